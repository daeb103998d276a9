// Java strings: made from UTF-8 (bad bytes become U+FFFD), measured in
// UTF-16 units or bytes, and lent out as UTF-8 buffers that must come back.
#include "platform/jni/VmState.h"

#include "platform/Charset.h"

#include <cstring>

namespace platform::detail {

// Builds the object only; it has no reference until newLocal gives it one. Callers pass text that
// has already been through sanitizeUtf8.
ObjectPtr makeString(std::string text)
{
    auto s = std::make_shared<Object>();
    s->kind = Kind::String;
    s->className = "java/lang/String";
    s->text = std::move(text);
    return s;
}

} // namespace platform::detail

using namespace platform::detail;

jstring JNIEnv::NewStringUTF(const char* utf8)
{
    ThreadState* ts = enter(m_state, "NewStringUTF");
    if (!utf8) {
        return nullptr;
    }
    std::string text = utf8;
    // Repairs text in place and returns false if it had to, so the string is still made and the
    // misuse only counted.
    if (!platform::Charset::sanitizeUtf8(text)) {
        misuse("NewStringUTF: input is not valid UTF-8; bad bytes replaced");
    }
    return static_cast<jstring>(newLocal(ts, makeString(std::move(text))));
}

static ObjectPtr stringOf(ThreadState* ts, jstring s, const char* fn)
{
    ObjectPtr o = resolve(ts, s, fn);
    if (!o || o->kind != Kind::String) {
        misuse("%s: not a string", fn);
        return nullptr;
    }
    return o;
}

// Counts UTF-16 units where GetStringUTFLength counts bytes: "é" gives 1 here and 2 there.
jsize JNIEnv::GetStringLength(jstring s)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringLength"), s, "GetStringLength");
    return o ? static_cast<jsize>(platform::Charset::utf16Length(o->text)) : 0;
}

jsize JNIEnv::GetStringUTFLength(jstring s)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringUTFLength"), s, "GetStringUTFLength");
    return o ? static_cast<jsize>(o->text.size()) : 0;
}

const char* JNIEnv::GetStringUTFChars(jstring s, jboolean* isCopy)
{
    ObjectPtr o = stringOf(enter(m_state, "GetStringUTFChars"), s, "GetStringUTFChars");
    if (!o) {
        return nullptr;
    }
    // One byte more than the text for the terminating NUL, which c_str() supplies to the copy.
    char* chars = new char[o->text.size() + 1];
    std::memcpy(chars, o->text.c_str(), o->text.size() + 1);
    if (isCopy) {
        *isCopy = JNI_TRUE;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    // Remembered so that ReleaseStringUTFChars can recognise the pointer and stats can count
    // buffers not yet returned.
    vm().openChars.insert(chars);
    return chars;
}

void JNIEnv::ReleaseStringUTFChars(jstring, const char* chars)
{
    // Allowed with an exception pending, so cleanup code can return its buffers after a failure.
    enter(m_state, "ReleaseStringUTFChars", true);
    {
        std::lock_guard<std::mutex> lock(vm().mutex);
        // Only a pointer still in the set is freed. A second release, a null or a foreign pointer
        // erases nothing and falls through to the misuse.
        if (vm().openChars.erase(chars)) {
            delete[] chars;
            return;
        }
    }
    misuse("ReleaseStringUTFChars: buffer %p was not handed out (or released twice)", static_cast<const void*>(chars));
}

namespace platform {

// Takes a view with a length, so NUL bytes inside the text are kept, while NewStringUTF stops at
// the first. Bad bytes are replaced without counting a misuse.
jstring Jvm::newString(JNIEnv* env, std::string_view utf8)
{
    if (!env) {
        return nullptr;
    }
    std::string text(utf8);
    Charset::sanitizeUtf8(text);
    return static_cast<jstring>(newLocal(stateOf(env), makeString(std::move(text))));
}

// Returns a copy of the text, which outlives the reference. It works on the calling thread's
// state, so an unattached thread gets nullopt, as does an object that is not a string.
std::optional<std::string> Jvm::stringValue(jobject obj)
{
    ThreadState* ts = currentThread();
    if (!obj || !ts) {
        return std::nullopt;
    }
    ObjectPtr o = resolve(ts, obj, "stringValue");
    if (!o || o->kind != Kind::String) {
        return std::nullopt;
    }
    return o->text;
}

} // namespace platform
