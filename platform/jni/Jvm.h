#pragma once
// The VM's Java-facing side, used by the Java side and by tests: classes with
// their method bodies and declared natives, the bindings of those natives,
// Java strings and exceptions made from C++, and counts for leak checks.
#include "platform/jni/Interface.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct JniStats {
    size_t localRefs = 0;         // live local references on all attached threads
    size_t globalRefs = 0;
    size_t openStringChars = 0;   // GetStringUTFChars not yet released
    size_t openArrayElements = 0; // GetByteArrayElements not yet released
    size_t attachedThreads = 0;
    size_t misuses = 0;           // bad references, wrong threads, calls with an exception pending
};

class Jvm {
public:
    // A Java method body. `self` is the class (static) or the object; `args`
    // follow the signature. Throw with Jvm::throwNew and return {}.
    using MethodBody = std::function<jvalue(JNIEnv* env, jobject self, const jvalue* args)>;
    struct Method {
        std::string name;
        std::string signature;
        bool isStatic = true;
        MethodBody body;
    };
    struct Native {
        std::string name;
        std::string signature;
    };

    // Defines (or redefines) a class with its methods and declared native
    // methods. Bindings of natives survive a redefinition; method IDs of the old
    // definition stay safe to pass but their calls are refused with a log line.
    static void defineClass(const std::string& name, std::vector<Method> methods, std::vector<Native> natives);
    static void removeClass(const std::string& name);
    static bool hasClass(const std::string& name);

    static bool bindNative(const std::string& className, const std::string& name, void* fn);
    static void unbindNatives(const std::string& className);
    static bool isNativeBound(const std::string& className, const std::string& name);

    // Calls a static native method of `className` as Java would: the arguments
    // are passed with `env` and the class. A native that returns with an
    // exception pending gets it logged and cleared. False (and a log line) when
    // nothing is bound or the arguments cannot be passed.
    static bool callStaticNative(JNIEnv* env, const std::string& className, const std::string& name,
        const std::vector<jvalue>& args);

    static jstring newString(JNIEnv* env, std::string_view utf8);
    // Content of a live String reference; nullopt for null or anything else.
    static std::optional<std::string> stringValue(jobject obj);
    static void throwNew(JNIEnv* env, const std::string& className, const std::string& message);
    // "class: message" of the calling thread's pending exception, or "".
    static std::string pendingException();

    static JniStats stats();
};

} // namespace platform
