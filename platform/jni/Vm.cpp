// The VM itself: its one instance, the threads attached to it (each with its
// JNIEnv and local frames), the entry check every JNIEnv call makes, the
// JavaVM calls and the counts tests read for leaks.
#include "platform/jni/VmState.h"

#include "platform/Log.h"

#include <cstdarg>

namespace platform::detail {

// The static is initialised once, even when several threads make the first call together.
Vm& vm()
{
    // Never destroyed: threads may detach during static destruction.
    static Vm* v = [] {
        Vm* made = new Vm;
        // Gets the new Vm as an argument because calling vm() from inside its own initialiser
        // would be undefined.
        defineBuiltins(*made);
        return made;
    }();
    return *v;
}

void misuse(const char* fmt, ...)
{
    // Atomic, so a misuse can be counted with or without the VM lock held.
    vm().misuses++;
    std::string f = std::string("JNI: ") + fmt;
    va_list ap;
    va_start(ap, fmt);
    platform::vlog(f.c_str(), ap);
    va_end(ap);
}

// Its destructor runs at thread exit and detaches a thread that never called DetachCurrentThread.
struct ThreadGuard {
    ThreadState* state = nullptr;
    ~ThreadGuard();
};
thread_local ThreadGuard t_guard;

ThreadState* currentThread()
{
    return t_guard.state;
}

// Attaching again returns the same state. A new one must be built on the thread it serves, as
// ThreadState records the current thread's id.
ThreadState* attach()
{
    if (!t_guard.state) {
        auto* ts = new ThreadState;
        std::lock_guard<std::mutex> lock(vm().mutex);
        vm().threads.insert(ts);
        t_guard.state = ts;
    }
    return t_guard.state;
}

void detach()
{
    ThreadState* ts = t_guard.state;
    if (!ts) {
        return;
    }
    size_t leaked = 0;
    {
        std::lock_guard<std::mutex> lock(vm().mutex);
        // Counted before the frames are popped, since popping takes the references with it.
        for (auto& frame : ts->frames) {
            leaked += frame.size();
        }
        while (!ts->frames.empty()) {
            popFrameLocked(ts);
        }
        vm().threads.erase(ts);
    }
    if (leaked > 0) {
        platform::log("JNI: thread detached with %zu live local references", leaked);
    }
    // Cleared before the delete so that the guard's destructor does not detach a second time; the
    // thread may attach again later.
    t_guard.state = nullptr;
    delete ts;
}

ThreadGuard::~ThreadGuard()
{
    if (state) {
        detach();
    }
}

// Only reports: the call goes on with ts either way, and one call can count both misuses. stateOf,
// in contrast, refuses a foreign env with null.
ThreadState* enter(ThreadState* ts, const char* fn, bool allowedWithPending)
{
    if (ts->thread != std::this_thread::get_id()) {
        misuse("%s: JNIEnv used on a thread it does not belong to", fn);
    }
    if (!allowedWithPending && ts->pending) {
        misuse("%s called with an exception pending (%s: %s)", fn, ts->pending->className.c_str(),
            ts->pending->text.c_str());
    }
    return ts;
}

ThreadState* stateOf(JNIEnv* env)
{
    ThreadState* ts = currentThread();
    if (!env || !ts || &ts->env != env) {
        misuse("JNIEnv passed on a thread it does not belong to");
        return nullptr;
    }
    return ts;
}

} // namespace platform::detail

using namespace platform::detail;

// ---- JavaVM ------------------------------------------------------------------

jint JavaVM::AttachCurrentThread(JNIEnv** env, void*)
{
    ThreadState* ts = attach();
    if (env) {
        *env = &ts->env;
    }
    return JNI_OK;
}

jint JavaVM::AttachCurrentThreadAsDaemon(JNIEnv** env, void* args)
{
    return AttachCurrentThread(env, args);
}

jint JavaVM::DetachCurrentThread()
{
    if (!currentThread()) {
        return JNI_ERR;
    }
    detach();
    return JNI_OK;
}

jint JavaVM::GetEnv(void** env, jint version)
{
    // Nulled first, so both error returns leave the caller a null env.
    if (env) {
        *env = nullptr;
    }
    // Accepts JNI 1.1 up to 1.6: 0x00010008 gives JNI_EVERSION, even on an attached thread, as the
    // version is checked first.
    if (version < 0x00010001 || version > JNI_VERSION_1_6) {
        return JNI_EVERSION;
    }
    ThreadState* ts = currentThread();
    if (!ts) {
        return JNI_EDETACHED;
    }
    if (env) {
        *env = &ts->env;
    }
    return JNI_OK;
}

jint JNIEnv::GetVersion()
{
    return JNI_VERSION_1_6;
}

jint JNIEnv::GetJavaVM(JavaVM** out)
{
    if (out) {
        *out = vm().javaVm;
    }
    return JNI_OK;
}

namespace platform {

JniStats Jvm::stats()
{
    Vm& v = vm();
    std::lock_guard<std::mutex> lock(v.mutex);
    JniStats s;
    for (const auto& [ref, h] : v.handles) {
        // The handle table mixes local and global references, so locals are counted by scanning
        // it; globals have their own counter.
        s.localRefs += h.kind == RefKind::Local ? 1 : 0;
    }
    s.globalRefs = v.globalRefs;
    s.openStringChars = v.openChars.size();
    s.openArrayElements = v.openArrays.size();
    s.attachedThreads = v.threads.size();
    s.misuses = v.misuses.load();
    return s;
}

} // namespace platform
