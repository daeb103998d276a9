#pragma once
// The engine's lookup service: the calling thread's JNIEnv and a static or
// instance method found by class name, method name and signature.
#include "platform/jni/Interface.h"

#include <string>

namespace platform {

struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr; // a local reference the caller deletes
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static JavaVM* getJavaVM();
    // The calling thread's JNIEnv, attaching the thread when it is not yet attached.
    // The thread is detached when it ends.
    static JNIEnv* getEnv();

    // Looks up a static method. On failure: false, a log line, no reference
    // left behind and no exception left pending. Class names take '/' or '.'.
    // An exception still pending from an earlier call is logged and cleared
    // first, so one throwing Java method cannot break every later lookup.
    static bool getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
        const char* signature);
    static bool getMethodInfo(MethodInfo& info, const char* className, const char* methodName,
        const char* signature);

    // UTF-8 content of a Java string ("" for null).
    static std::string jstring2string(jstring s);
};

} // namespace platform
