// Pending exceptions: one per thread, thrown from C++ or by the VM itself,
// checked, described (logged) and cleared.
#include "platform/jni/VmState.h"

#include "platform/Log.h"

namespace platform::detail {

// Keeps a thread's pending exception as one Object pointer in its ThreadState, so a later throw
// replaces an earlier one. setPending builds a new throwable, while Throw stores one that already
// exists. ExceptionOccurred hands out a reference and leaves the exception pending;
// ExceptionDescribe and ExceptionClear reset the pointer.
ObjectPtr makeThrowable(const std::string& className, const std::string& message)
{
    auto t = std::make_shared<Object>();
    t->kind = Kind::Throwable;
    t->className = className;
    t->text = message;
    return t;
}

void setPending(ThreadState* ts, const std::string& className, const std::string& message)
{
    // Takes no VM lock, and must not: FindClass and lookupMethod call this while they hold it.
    ts->pending = makeThrowable(className, message);
}

} // namespace platform::detail

using namespace platform::detail;

jint JNIEnv::Throw(jthrowable t)
{
    ThreadState* ts = enter(m_state, "Throw", true);
    ObjectPtr o = resolve(ts, t, "Throw");
    if (!o || o->kind != Kind::Throwable) {
        misuse("Throw: not a throwable");
        return JNI_ERR;
    }
    // Stores the same Object, so a reference from ExceptionOccurred is IsSameObject with the one
    // thrown.
    ts->pending = o;
    return JNI_OK;
}

jint JNIEnv::ThrowNew(jclass cls, const char* message)
{
    ThreadState* ts = enter(m_state, "ThrowNew", true);
    ObjectPtr c = resolve(ts, cls, "ThrowNew");
    if (!c || c->kind != Kind::Class) {
        misuse("ThrowNew: not a class");
        return JNI_ERR;
    }
    // A null message becomes "", since a std::string cannot be built from a null pointer.
    setPending(ts, c->className, message ? message : "");
    return JNI_OK;
}

jthrowable JNIEnv::ExceptionOccurred()
{
    ThreadState* ts = enter(m_state, "ExceptionOccurred", true);
    // With nothing pending, newLocal receives null and returns null without making a handle.
    return static_cast<jthrowable>(newLocal(ts, ts->pending));
}

void JNIEnv::ExceptionDescribe()
{
    ThreadState* ts = enter(m_state, "ExceptionDescribe", true);
    if (ts->pending) {
        platform::log("JNI: pending exception %s: %s", ts->pending->className.c_str(), ts->pending->text.c_str());
        ts->pending.reset();
    }
}

void JNIEnv::ExceptionClear()
{
    enter(m_state, "ExceptionClear", true)->pending.reset();
}

jboolean JNIEnv::ExceptionCheck()
{
    return enter(m_state, "ExceptionCheck", true)->pending ? JNI_TRUE : JNI_FALSE;
}

namespace platform {

void Jvm::throwNew(JNIEnv* env, const std::string& className, const std::string& message)
{
    if (ThreadState* ts = stateOf(env)) {
        setPending(ts, className, message);
    }
}

std::string Jvm::pendingException()
{
    ThreadState* ts = currentThread();
    // A thread without state gives the same empty result as one without an exception.
    if (!ts || !ts->pending) {
        return {};
    }
    return ts->pending->className + ": " + ts->pending->text;
}

} // namespace platform
