// References: the table of live handles, local frames per thread, and the
// JNIEnv calls that make and drop local and global references. A deleted or
// foreign reference resolves to null with a log line instead of a crash.
#include "platform/jni/VmState.h"

#include "platform/Log.h"

#include <algorithm>

namespace platform::detail {

// Large enough for any sane frame; a frame growing past it is a leak in a loop.
constexpr size_t kLocalFrameLimit = 512;

// Gives each reference its own small heap object, whose address is the key into the VM's handles
// table; the entry there holds the shared Object, the reference kind and the owning thread. A
// local reference is also listed in its thread's newest frame, so popping the frame drops it,
// while a global one is only counted and lives until deleted. resolve leads from a reference back
// to its Object. Functions ending in Locked expect the VM mutex to be held; resolve and newLocal
// take it themselves.
_jobject* allocateHandle(Kind kind)
{
    switch (kind) {
    case Kind::Class:
        return new _jclass;
    case Kind::String:
        return new _jstring;
    case Kind::ByteArray:
        return new _jbyteArray;
    case Kind::Throwable:
        return new _jthrowable;
    }
    return nullptr;
}

void freeHandle(_jobject* ref, Kind kind)
{
    // _jobject has no virtual destructor, so the handle must be deleted as the type allocateHandle
    // created; the kind passed in must be that of its Object.
    switch (kind) {
    case Kind::Class:
        delete static_cast<_jclass*>(ref);
        break;
    case Kind::String:
        delete static_cast<_jstring*>(ref);
        break;
    case Kind::ByteArray:
        delete static_cast<_jbyteArray*>(ref);
        break;
    case Kind::Throwable:
        delete static_cast<_jthrowable*>(ref);
        break;
    }
}

// Caller holds the VM lock.
_jobject* newLocalLocked(ThreadState* ts, ObjectPtr obj)
{
    // Passing null through lets NewLocalRef, ExceptionOccurred and PopLocalFrame hand on an empty
    // result unchecked.
    if (!obj) {
        return nullptr;
    }
    // The kind is read here because the next line moves obj away.
    _jobject* ref = allocateHandle(obj->kind);
    vm().handles[ref] = Handle{std::move(obj), RefKind::Local, ts};
    auto& frame = ts->frames.back();
    frame.push_back(ref);
    // Testing for equality reports once as the frame grows to 513, not for every reference after
    // that. The reference is still made.
    if (frame.size() == kLocalFrameLimit + 1) {
        misuse("local reference frame holds more than %zu references (a leak?)", kLocalFrameLimit);
    }
    return ref;
}

_jobject* newLocal(ThreadState* ts, ObjectPtr obj)
{
    std::lock_guard<std::mutex> lock(vm().mutex);
    return newLocalLocked(ts, std::move(obj));
}

// Caller holds the VM lock.
void eraseHandleLocked(_jobject* ref)
{
    auto it = vm().handles.find(ref);
    if (it == vm().handles.end()) {
        return;
    }
    // Read before the erase, which may release the last pointer to the Object.
    Kind kind = it->second.obj->kind;
    vm().handles.erase(it);
    freeHandle(ref, kind);
}

void popFrameLocked(ThreadState* ts)
{
    for (_jobject* ref : ts->frames.back()) {
        eraseHandleLocked(ref);
    }
    ts->frames.pop_back();
}

// The returned pointer shares ownership, so the Object stays alive for the caller even if the
// reference is deleted meanwhile.
ObjectPtr resolve(ThreadState* ts, jobject ref, const char* fn)
{
    if (!ref) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(ref);
    if (it == vm().handles.end()) {
        misuse("%s: invalid reference %p (deleted, or never made)", fn, static_cast<void*>(ref));
        return nullptr;
    }
    // A local reference of another thread is reported, yet its Object is still returned.
    if (it->second.kind == RefKind::Local && it->second.owner != ts) {
        misuse("%s: local reference %p used on another thread", fn, static_cast<void*>(ref));
    }
    return it->second.obj;
}

} // namespace platform::detail

using namespace platform::detail;

// ---- JNIEnv: references ------------------------------------------------------------

jobject JNIEnv::NewLocalRef(jobject obj)
{
    ThreadState* ts = enter(m_state, "NewLocalRef");
    return newLocal(ts, resolve(ts, obj, "NewLocalRef"));
}

void JNIEnv::DeleteLocalRef(jobject obj)
{
    ThreadState* ts = enter(m_state, "DeleteLocalRef", true);
    if (!obj) {
        return;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(obj);
    if (it == vm().handles.end() || it->second.kind != RefKind::Local || it->second.owner != ts) {
        vm().misuses++;
        platform::log("JNI: DeleteLocalRef: %p is not a live local reference of this thread", static_cast<void*>(obj));
        return;
    }
    // The reference may sit in an outer frame, so the frames are searched until it is found. An
    // address left behind would be erased again when its frame is popped, and by then the
    // allocator may have given it to a new handle.
    for (auto& frame : ts->frames) {
        auto pos = std::find(frame.begin(), frame.end(), obj);
        if (pos != frame.end()) {
            frame.erase(pos);
            break;
        }
    }
    eraseHandleLocked(obj);
}

jobject JNIEnv::NewGlobalRef(jobject obj)
{
    ThreadState* ts = enter(m_state, "NewGlobalRef");
    ObjectPtr o = resolve(ts, obj, "NewGlobalRef");
    if (!o) {
        return nullptr;
    }
    _jobject* ref = allocateHandle(o->kind);
    std::lock_guard<std::mutex> lock(vm().mutex);
    // A global reference has no owner and enters no frame, so any thread can use it and no
    // PopLocalFrame frees it.
    vm().handles[ref] = Handle{std::move(o), RefKind::Global, nullptr};
    vm().globalRefs++;
    return ref;
}

void JNIEnv::DeleteGlobalRef(jobject obj)
{
    enter(m_state, "DeleteGlobalRef", true);
    if (!obj) {
        return;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    auto it = vm().handles.find(obj);
    // Checking the kind first keeps globalRefs in step with the table, as a local reference never
    // added to that count.
    if (it == vm().handles.end() || it->second.kind != RefKind::Global) {
        vm().misuses++;
        platform::log("JNI: DeleteGlobalRef: %p is not a live global reference", static_cast<void*>(obj));
        return;
    }
    eraseHandleLocked(obj);
    vm().globalRefs--;
}

jint JNIEnv::PushLocalFrame(jint capacity)
{
    ThreadState* ts = enter(m_state, "PushLocalFrame");
    // The capacity is only checked for a negative value and not stored; the frame grows as needed.
    if (capacity < 0) {
        return JNI_ERR;
    }
    std::lock_guard<std::mutex> lock(vm().mutex);
    ts->frames.emplace_back();
    return JNI_OK;
}

jobject JNIEnv::PopLocalFrame(jobject result)
{
    ThreadState* ts = enter(m_state, "PopLocalFrame", true);
    // Resolved before the pop, because result usually lives in the frame about to go. keep holds
    // the Object alive until it gets a new reference in the outer frame.
    ObjectPtr keep = resolve(ts, result, "PopLocalFrame");
    std::lock_guard<std::mutex> lock(vm().mutex);
    // The bottom frame must stay, since newLocalLocked writes to frames.back().
    if (ts->frames.size() <= 1) {
        vm().misuses++;
        platform::log("JNI: PopLocalFrame without a matching PushLocalFrame");
        return nullptr;
    }
    popFrameLocked(ts);
    return newLocalLocked(ts, std::move(keep));
}

jint JNIEnv::EnsureLocalCapacity(jint capacity)
{
    enter(m_state, "EnsureLocalCapacity");
    // Reserves nothing and only answers: 512 is accepted, 513 is not.
    return capacity >= 0 && static_cast<size_t>(capacity) <= kLocalFrameLimit ? JNI_OK : JNI_ERR;
}
