// Java byte arrays: made, measured, lent out as element buffers (copied back
// on release unless aborted) and read or written by region.
#include "platform/jni/VmState.h"

#include "platform/Log.h"

#include <algorithm>

namespace platform::detail {

ObjectPtr makeBytes(std::string_view data)
{
    auto a = std::make_shared<Object>();
    a->kind = Kind::ByteArray;
    a->className = "[B";
    a->bytes.assign(data.begin(), data.end());
    return a;
}

} // namespace platform::detail

using namespace platform::detail;

// Resolves an array reference for the functions below. Null means the reference was null, dead or
// not a byte array and has been reported; otherwise the returned pointer keeps the array alive
// while the caller works on it.
static ObjectPtr bytesOf(ThreadState* ts, jobject a, const char* fn)
{
    ObjectPtr o = resolve(ts, a, fn);
    if (!o || o->kind != Kind::ByteArray) {
        misuse("%s: not a byte array", fn);
        return nullptr;
    }
    return o;
}

jsize JNIEnv::GetArrayLength(jarray a)
{
    ObjectPtr o = bytesOf(enter(m_state, "GetArrayLength"), a, "GetArrayLength");
    return o ? static_cast<jsize>(o->bytes.size()) : 0;
}

jbyteArray JNIEnv::NewByteArray(jsize length)
{
    ThreadState* ts = enter(m_state, "NewByteArray");
    if (length < 0) {
        setPending(ts, "java/lang/NegativeArraySizeException", std::to_string(length));
        return nullptr;
    }
    return static_cast<jbyteArray>(newLocal(ts, makeBytes(std::string(static_cast<size_t>(length), '\0'))));
}

jbyte* JNIEnv::GetByteArrayElements(jbyteArray a, jboolean* isCopy)
{
    ObjectPtr o = bytesOf(enter(m_state, "GetByteArrayElements"), a, "GetByteArrayElements");
    if (!o) {
        return nullptr;
    }
    // The caller gets a private copy, so its writes reach the array only through
    // ReleaseByteArrayElements. The table entry maps the buffer's address to its array and keeps
    // that array alive until release. Two loans of one array are separate buffers, and the one
    // copied back last wins.
    jbyte* elems = new jbyte[std::max<size_t>(o->bytes.size(), 1)];
    std::copy(o->bytes.begin(), o->bytes.end(), elems);
    if (isCopy) {
        *isCopy = JNI_TRUE;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    vm().openArrays[elems] = o;
    return elems;
}

void JNIEnv::ReleaseByteArrayElements(jbyteArray, jbyte* elems, jint mode)
{
    enter(m_state, "ReleaseByteArrayElements", true);
    std::lock_guard<std::mutex> lock(vm().mutex);
    // The buffer address alone finds the array; the array argument is ignored. Mode 0 copies back
    // and frees, JNI_COMMIT copies back and keeps the loan open, JNI_ABORT frees without copying.
    auto it = vm().openArrays.find(elems);
    if (it == vm().openArrays.end()) {
        vm().misuses++;
        platform::log("JNI: ReleaseByteArrayElements: buffer %p was not handed out (or released twice)",
            static_cast<void*>(elems));
        return;
    }
    if (mode != JNI_ABORT) {
        std::copy(elems, elems + it->second->bytes.size(), it->second->bytes.begin());
    }
    if (mode != JNI_COMMIT) {
        vm().openArrays.erase(it);
        delete[] elems;
    }
}

void JNIEnv::GetByteArrayRegion(jbyteArray a, jsize start, jsize len, jbyte* buf)
{
    ThreadState* ts = enter(m_state, "GetByteArrayRegion");
    ObjectPtr o = bytesOf(ts, a, "GetByteArrayRegion");
    if (!o) {
        return;
    }
    // Signs are tested first because a negative value cast to size_t becomes huge, and the sum is
    // taken in size_t so it cannot overflow jsize. For 10 bytes, start 8 and length 3 give 11 and
    // raise the exception with nothing copied; start 10 and length 0 pass.
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > o->bytes.size()) {
        setPending(ts, "java/lang/ArrayIndexOutOfBoundsException", "region out of range");
        return;
    }
    std::copy_n(o->bytes.begin() + start, len, buf);
}

void JNIEnv::SetByteArrayRegion(jbyteArray a, jsize start, jsize len, const jbyte* buf)
{
    ThreadState* ts = enter(m_state, "SetByteArrayRegion");
    ObjectPtr o = bytesOf(ts, a, "SetByteArrayRegion");
    if (!o) {
        return;
    }
    // A bad range leaves the array untouched. A buffer still on loan does not see this write, and
    // copying that buffer back later overwrites it.
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > o->bytes.size()) {
        setPending(ts, "java/lang/ArrayIndexOutOfBoundsException", "region out of range");
        return;
    }
    std::copy_n(buf, len, o->bytes.begin() + start);
}
