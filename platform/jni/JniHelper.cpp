// The engine's lookup service: the calling thread's JNIEnv (attached on first
// use) and methods found by name with nothing left behind on failure.
#include "platform/jni/VmState.h"

#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <algorithm>

using namespace platform::detail;

namespace platform {

// Finds methods for engine code through the same JNIEnv calls the game uses. Each lookup goes
// through getEnv, which goes through getJavaVM, so the app's class is installed and the thread
// attached before FindClass runs. A successful lookup fills MethodInfo with a live class
// reference; a failed one undoes its own steps.
JavaVM* JniHelper::getJavaVM()
{
    JavaVM* jvm = vm().javaVm;
    JavaSide::install(); // the app's class is there before the game first looks for it
    return jvm;
}

JNIEnv* JniHelper::getEnv()
{
    JNIEnv* env = nullptr;
    JavaVM* jvm = getJavaVM();
    // Only a detached thread is attached here; later calls on it get their JNIEnv from GetEnv
    // directly.
    if (jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_EDETACHED) {
        if (jvm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
            platform::log("JniHelper: could not attach the thread");
            return nullptr;
        }
    }
    return env;
}

static bool lookup(MethodInfo& info, const char* className, const char* methodName, const char* signature,
    bool wantStatic)
{
    // Reset first, so a failed lookup leaves null members even when the caller reuses an old
    // MethodInfo.
    info = MethodInfo{};
    if (!className || !methodName || !signature) {
        platform::log("JniHelper: lookup without class, method or signature");
        return false;
    }
    JNIEnv* env = JniHelper::getEnv();
    if (!env) {
        return false;
    }
    if (env->ExceptionCheck()) {
        // The text has to be read before ExceptionClear drops it.
        platform::log("JniHelper: clearing a Java exception left pending: %s", Jvm::pendingException().c_str());
        env->ExceptionClear();
    }
    std::string name = className;
    // The class table is searched by exact name, so "java.lang.String" must become
    // "java/lang/String".
    std::replace(name.begin(), name.end(), '.', '/');
    jclass cls = env->FindClass(name.c_str());
    if (!cls) {
        // FindClass left NoClassDefFoundError pending; the caller learns of the failure from the
        // return value instead.
        env->ExceptionClear();
        platform::log("JniHelper: class %s not found", name.c_str());
        return false;
    }
    jmethodID m = wantStatic ? env->GetStaticMethodID(cls, methodName, signature)
                             : env->GetMethodID(cls, methodName, signature);
    if (!m) {
        env->ExceptionClear();
        // On this path the caller gets no classID to delete, so the reference would otherwise stay
        // in the thread's frame.
        env->DeleteLocalRef(cls);
        platform::log("JniHelper: %smethod %s%s not found in %s", wantStatic ? "static " : "", methodName, signature,
            name.c_str());
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = m;
    return true;
}

bool JniHelper::getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
    const char* signature)
{
    return lookup(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(MethodInfo& info, const char* className, const char* methodName, const char* signature)
{
    return lookup(info, className, methodName, signature, false);
}

std::string JniHelper::jstring2string(jstring s)
{
    if (!s) {
        return {};
    }
    // A reference that is not a live String also gives "", so callers cannot tell it from an empty
    // string.
    return Jvm::stringValue(s).value_or(std::string());
}

} // namespace platform
