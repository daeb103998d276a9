/*
 * Forwards game requests to static methods of one Java class through JNI. Every wrapper goes
 * through callVoid() or callBool(), which build a JavaCall, convert the arguments, make the call
 * and check for an exception. JavaCall looks the method up anew each time and releases its local
 * references when it goes out of scope, so nothing is cached between calls. A method that cannot
 * be found or that throws does not stop the game: void calls just return, and bool calls give the
 * default chosen by the wrapper.
 */
#include "app/SDKInterface.h"

#include "platform/Jni.h"
#include "platform/Log.h"

#include <type_traits>
#include <vector>

// Slashes, not dots, as JNI lookups expect. The registration of the native entry points uses the
// same name, so both directions follow a change here.
const char* SDKJavaClassName = "com/quorvel/QuorvelSdk";

namespace {

// One Java call: the lookup, the strings made for it and their release.
class JavaCall {
public:
    // When the lookup fails, m_info must not be used; callers test found() before anything else.
    JavaCall(const char* method, const char* signature) : m_method(method)
    {
        m_found = platform::JniHelper::getStaticMethodInfo(m_info, SDKJavaClassName, method, signature);
    }
    ~JavaCall()
    {
        if (!m_found) {
            return;
        }
        // Local references are otherwise kept until control returns to Java, which for a
        // long-running native thread may be never, so they would pile up with each call.
        for (jstring s : m_strings) {
            m_info.env->DeleteLocalRef(s);
        }
        m_info.env->DeleteLocalRef(m_info.classID);
    }
    // A copy would delete the same local references a second time.
    JavaCall(const JavaCall&) = delete;
    JavaCall& operator=(const JavaCall&) = delete;

    bool found() const { return m_found; }
    JNIEnv* env() const { return m_info.env; }
    jclass cls() const { return m_info.classID; }
    jmethodID method() const { return m_info.methodID; }

    // Arguments as the signature takes them (C strings become Java strings).
    jstring arg(const char* text)
    {
        // A null text reaches Java as an empty string, not as null. The new reference is
        // remembered so that the destructor can release it.
        jstring s = m_info.env->NewStringUTF(text ? text : "");
        m_strings.push_back(s);
        return s;
    }
    // Overload for numbers: with it, call.arg(args)... turns a pack such as ("x", 5) into a
    // jstring and a jint by type alone.
    jint arg(int value) { return value; }

    // True when the call returned normally. A thrown exception is logged and
    // cleared here, and the caller falls back to its default.
    bool returnedNormally()
    {
        // Ask this directly after the Java call, before further JNI work, since a pending
        // exception rules out most JNI functions.
        if (!m_info.env->ExceptionCheck()) {
            return true;
        }
        platform::log("SDKInterface: Java %s threw; using the default", m_method);
        m_info.env->ExceptionDescribe();
        m_info.env->ExceptionClear();
        return false;
    }

private:
    // Only the pointer is kept, so the name must outlive the call; the wrappers pass string
    // literals.
    const char* m_method;
    platform::MethodInfo m_info;
    bool m_found = false;
    std::vector<jstring> m_strings;
};

// The arguments must match the signature in number, order and type. They go through C varargs,
// where the compiler cannot notice a mismatch.
template <class... Args>
void callVoid(const char* method, const char* signature, Args... args)
{
    JavaCall call(method, signature);
    if (!call.found()) {
        return;
    }
    call.env()->CallStaticVoidMethod(call.cls(), call.method(), call.arg(args)...);
    // The result is not needed, but the call is: it clears an exception that would otherwise stay
    // pending.
    call.returnedNormally();
}

// missing is the answer both when the method is not found and when it throws. With false, as in
// hasRewardAd(), a failed query reads as "no ad".
template <class... Args>
bool callBool(bool missing, const char* method, const char* signature, Args... args)
{
    JavaCall call(method, signature);
    if (!call.found()) {
        return missing;
    }
    jboolean r = call.env()->CallStaticBooleanMethod(call.cls(), call.method(), call.arg(args)...);
    if (!call.returnedNormally()) {
        return missing;
    }
    return r != JNI_FALSE;
}

constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kTextInt = "(Ljava/lang/String;I)V";
constexpr const char* kTextIntInt = "(Ljava/lang/String;II)V";
constexpr const char* kNone = "()V";
constexpr const char* kInt = "(I)V";

} // namespace

void SDKInterface::showInters(const char* place) { callVoid("showInterstitial", kText, place); }
void SDKInterface::showBanner(const char* place) { callVoid("showBanner", kText, place); }
void SDKInterface::hideBanner(int which) { callVoid("hideBanner", kInt, which); }
void SDKInterface::showExcitationAd(const char* place) { callVoid("showExcitation", kText, place); }
bool SDKInterface::hasRewardAd(const char* place)
{
    return callBool(false, "hasRewardAd", "(Ljava/lang/String;)Z", place);
}
void SDKInterface::isOpen(const char* name) { callVoid("isOpen", kText, name); }
void SDKInterface::UnlockStage(const char* kind, int level) { callVoid("UnlockStage", kTextInt, kind, level); }
void SDKInterface::startLevel(const char* kind, int level) { callVoid("UMStartLevel", kTextInt, kind, level); }
void SDKInterface::finishLevel(const char* kind, int level, int score)
{
    callVoid("UMFinishLevel", kTextIntInt, kind, level, score);
}
void SDKInterface::failLevel(const char* kind, int level, int score)
{
    callVoid("UMFailLevel", kTextIntInt, kind, level, score);
}
void SDKInterface::UMExit(const char* kind, int level, int score)
{
    callVoid("UMExit", kTextIntInt, kind, level, score);
}
void SDKInterface::UMSaveProps(const char* json, const char* reason, const char* extra)
{
    callVoid("UMSaveProps", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", json, reason, extra);
}
void SDKInterface::SavePlayerInfo(int a, int b) { callVoid("UMSavePlayerInfo", "(II)V", a, b); }
// True is also the answer when Java gives none, as for isIncludeAd(), isBangs() and
// isAllCheckpointOpen(); a caller cannot tell that from a real yes.
bool SDKInterface::isTest() { return callBool(true, "isTestEnv", "()Z"); }
void SDKInterface::getVer() { callVoid("getVer", kNone); }
bool SDKInterface::isIncludeAd() { return callBool(true, "isIncludeAd", "()Z"); }
bool SDKInterface::isBangs() { return callBool(true, "isBangs", "()Z"); }
void SDKInterface::gotoMarket() { callVoid("gotoMarket", kNone); }
void SDKInterface::gameOut() { callVoid("GameOut", kNone); }
void SDKInterface::showNativeIconAd(const char* place, int x, int y, int w, int h)
{
    callVoid("showNativeIconAd", "(Ljava/lang/String;IIII)V", place, x, y, w, h);
}
void SDKInterface::hideNativeIconAd() { callVoid("hideNativeIconAd", kNone); }
void SDKInterface::getNativeIconAdUrl() { callVoid("getNativeIconAdUrl", kNone); }
void SDKInterface::onNativeIconAdShow() { callVoid("onNativeIconAdShow", kNone); }
void SDKInterface::onNativeIconAdClick() { callVoid("onNativeIconAdClick", kNone); }

// The number comes first here, in the call and in the signature alike, unlike the wrappers that
// start with a text.
void SDKInterface::showNative(int kind, const char* text) { callVoid("showNative", "(ILjava/lang/String;)V", kind, text); }
void SDKInterface::showExcitationInterstitial(const char* text)
{
    callVoid("showExcitationInterstitial", kText, text);
}
bool SDKInterface::hasNative(const char* text)
{
    // The Java answer was never read: the query only tells Java to get one ready.
    callVoid("hasNative", "(Ljava/lang/String;)Z", text);
    return true;
}
bool SDKInterface::hasVideo(int kind) { return callBool(false, "hasVideo", "(I)Z", kind); }
void SDKInterface::showVideo(int kind) { callVoid("showVideo", kInt, kind); }
bool SDKInterface::isAllCheckpointOpen() { return callBool(true, "isAllCheckpointOpen", "()Z"); }
// The argument type selects a different Java method: a text goes to "showExcitationVideo", a
// number to "showVideo".
void SDKInterface::showVideo(const char* text) { callVoid("showExcitationVideo", kText, text); }
// Returns no answer despite its name; it only passes the day to Java's "SignIn".
void SDKInterface::hasSignIn(int day) { callVoid("SignIn", kInt, day); }
void SDKInterface::setLifeTime(int seconds) { callVoid("Vitality", kInt, seconds); }
void SDKInterface::openWechat(const char* text) { callVoid("openWechat", kText, text); }
void SDKInterface::closeAd(int kind) { callVoid("closeAd", kInt, kind); }
