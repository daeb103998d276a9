// The native methods the Java class calls with its answers. Java may call
// them on any thread: each one converts its Java arguments at once, on the
// calling thread (its JNIEnv is only valid there), then acts on the frame
// thread: at once when it already is the frame thread, otherwise through the
// frame queue, which runs the work at the start of the next frame.
#include "app/SDKInterface.h"
#include "app/SDKUtil.h"

#include "platform/FrameQueue.h"
#include "platform/Jni.h"
#include "platform/Log.h"

#include <functional>
#include <string>

namespace {

// On the frame thread the work is finished when this returns; elsewhere it may run after the
// native method has returned to Java. Work must therefore own its data, which is why the callers
// capture by value and hand over no JNI references.
void onFrameThread(std::function<void()> work)
{
    auto& queue = platform::FrameQueue::shared();
    if (queue.isFrameThread()) {
        work();
    } else {
        queue.post(std::move(work));
    }
}

// Returns true when an exception was pending. It must be cleared before going on, because most JNI
// functions may not be called while one is pending.
bool clearPending(JNIEnv* env, const char* what)
{
    if (!env->ExceptionCheck()) {
        return false;
    }
    platform::log("SDKUtil: %s failed in Java", what);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// String.getBytes(charset): the bytes of a Java text in that charset ("" on any failure).
std::string javaBytes(JNIEnv* env, jstring text, const char* charset)
{
    if (!env || !text) {
        return {};
    }
    std::string out;
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        clearPending(env, "java/lang/String lookup");
        return out;
    }
    // The signature picks the overload that takes a charset name and returns a byte array.
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    if (!getBytes) {
        clearPending(env, "String.getBytes lookup");
        env->DeleteLocalRef(stringClass);
        return out;
    }
    jstring charsetName = env->NewStringUTF(charset);
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, getBytes, charsetName));
    // The exception check comes first: after a throw the returned reference means nothing, and the
    // array calls below would be made with an exception pending.
    if (!clearPending(env, "String.getBytes") && bytes) {
        jsize length = env->GetArrayLength(bytes);
        jbyte* data = env->GetByteArrayElements(bytes, nullptr);
        if (data && length > 0) {
            out.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        }
        if (data) {
            // The bytes were only read, so JNI_ABORT frees the buffer without copying it back into
            // the Java array.
            env->ReleaseByteArrayElements(bytes, data, JNI_ABORT);
        }
    }
    if (bytes) {
        env->DeleteLocalRef(bytes);
    }
    env->DeleteLocalRef(charsetName);
    env->DeleteLocalRef(stringClass);
    return out;
}

// Shared end of the two text callbacks. The text is moved into the closure, and SDKUtil is first
// touched inside it, on the frame thread.
void textAnswer(std::string text)
{
    onFrameThread([text = std::move(text)] { SDKUtil::getInstance()->onTextAnswer(text); });
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_VideoCallBack(JNIEnv*, jclass, jint result, jint)
{
    platform::log("--OnGetVideoResponse");
    // Only a result of 1 reaches SDKUtil; other values are logged and go no further. The second
    // number is ignored.
    if (result == 1) {
        onFrameThread([] { SDKUtil::getInstance()->getVideoResult(); });
    } else {
        platform::log("fail");
    }
}

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_isOpenCallBack(JNIEnv* env, jclass, jstring name, jint value)
{
    // This name travels as GB2312 bytes, unlike the UTF-8 text answers: a common Chinese character
    // takes two bytes here and three there. Whatever onSwitchAnswer() compares it with has to be
    // in the same encoding.
    std::string bytes = javaBytes(env, name, "GB2312");
    onFrameThread([bytes = std::move(bytes), value] { SDKUtil::getInstance()->onSwitchAnswer(bytes, value); });
}

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_DataCallback(JNIEnv* env, jclass, jstring text)
{
    textAnswer(javaBytes(env, text, "UTF-8"));
}

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_getUrlCallback(JNIEnv* env, jclass, jstring text)
{
    std::string bytes = javaBytes(env, text, "UTF-8");
    platform::log("back to c++");
    // Log before the move below, which leaves bytes without its text.
    platform::log("%s", bytes.c_str());
    textAnswer(std::move(bytes));
}

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_gotoMarketCallBack(JNIEnv*, jclass)
{
    platform::log("OnGotoMarket");
    onFrameThread([] { SDKUtil::getInstance()->onRateAnswer(); });
}

JNIEXPORT void JNICALL Java_com_quorvel_QuorvelSdk_HasCallBack(JNIEnv*, jclass, jint a, jint)
{
    platform::log("here here here");
    platform::log("getHasResult : %d", a);
    onFrameThread([a] { SDKUtil::getInstance()->onHasAnswer(a); });
}

} // extern "C"

// Binds the C++ functions above to the native methods of the Java class. A null env is replaced by
// the one JniHelper supplies, and false means that the binding did not succeed.
bool SDKUtil::registerNatives(JNIEnv* env)
{
    if (!env) {
        env = platform::JniHelper::getEnv();
    }
    if (!env) {
        platform::log("SDKUtil: no JNI environment; entry points not registered");
        return false;
    }
    // Each row gives the Java method name, its signature and the function.
    // "(Ljava/lang/String;I)V" is a String and an int returning nothing, which arrive after the
    // JNIEnv and jclass parameters. A changed parameter must be changed in the row, the function
    // and the Java declaration together.
    static const JNINativeMethod table[] = {
        {"VideoCallBack", "(II)V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_VideoCallBack)},
        {"isOpenCallBack", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_isOpenCallBack)},
        {"DataCallback", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_DataCallback)},
        {"getUrlCallback", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_getUrlCallback)},
        {"gotoMarketCallBack", "()V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_gotoMarketCallBack)},
        {"HasCallBack", "(II)V", reinterpret_cast<void*>(&Java_com_quorvel_QuorvelSdk_HasCallBack)},
    };
    // FindClass searches with the class loader of the calling Java code. On a thread attached from
    // native code it uses the system loader, which normally does not know the application's
    // classes.
    jclass cls = env->FindClass(SDKJavaClassName);
    if (!cls) {
        clearPending(env, "finding the Java class");
        platform::log("SDKUtil: class %s not found; entry points not registered", SDKJavaClassName);
        return false;
    }
    // The count comes from the array itself, 6 at present, so an added row is registered without
    // another edit.
    jint rc = env->RegisterNatives(cls, table, static_cast<jint>(sizeof table / sizeof table[0]));
    bool ok = rc == JNI_OK && !clearPending(env, "RegisterNatives");
    env->DeleteLocalRef(cls);
    if (!ok) {
        platform::log("SDKUtil: entry points not registered (%d)", rc);
    }
    return ok;
}
