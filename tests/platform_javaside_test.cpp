/*
 * Drives a simulated Java side of a JNI bridge through the same lookups and calls a game makes,
 * and checks the answers that come back. A call found by name and signature is journalled and may
 * schedule an answer; advance, deliverPending or a delivery thread then invokes the registered
 * native. The natives here note each arrival and post it to a frame queue, whose drain runs the
 * work on the frame thread. The fixture connects them to its own record and queue through two
 * globals, and JavaSide state is shared by the process, so it is reset around each test.
 */
#include "platform/Charset.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Jni.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using platform::DeliveryMode;
using platform::JavaSide;
using platform::JavaSideConfig;
using platform::JniHelper;
using platform::MethodInfo;

// ---- the game's side of the bridge, as its calls are made -------------------------

template <class A>
auto toJava(JNIEnv* env, std::vector<jobject>& made, A v)
{
    // Strings become new local references, noted in made so that the caller can delete them after
    // the call. Other argument types are cast to jint, so this helper suits only signatures built
    // from strings and ints.
    if constexpr (std::is_convertible_v<A, const char*>) {
        jstring s = env->NewStringUTF(v);
        made.push_back(s);
        return s;
    } else {
        return static_cast<jint>(v);
    }
}

// Calls a static void method, or does nothing when the lookup fails. The compiler can't compare
// sig with args, because JNI takes them as variadic arguments; a mismatch would make the callee
// read wrong values.
template <class... A>
void callVoid(const char* method, const char* sig, A... args)
{
    MethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, JavaSide::kClassName, method, sig)) {
        return;
    }
    std::vector<jobject> made;
    // The order in which the arguments are converted is unspecified, so made may list the strings
    // in a different order. That is harmless, as the list serves only to delete them.
    t.env->CallStaticVoidMethod(t.classID, t.methodID, toJava(t.env, made, args)...);
    for (jobject r : made) {
        t.env->DeleteLocalRef(r);
    }
    t.env->DeleteLocalRef(t.classID);
}

// As callVoid, but with a result. The missing argument is what the caller gets when the method
// can't be found, which is how a game's own default is modelled.
template <class... A>
bool callBool(const char* method, const char* sig, bool missing, A... args)
{
    MethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, JavaSide::kClassName, method, sig)) {
        return missing;
    }
    std::vector<jobject> made;
    jboolean r = t.env->CallStaticBooleanMethod(t.classID, t.methodID, toJava(t.env, made, args)...);
    for (jobject o : made) {
        t.env->DeleteLocalRef(o);
    }
    t.env->DeleteLocalRef(t.classID);
    return r != JNI_FALSE;
}

// The entry points: record what arrives and hand it to the frame thread, as the game must.
struct Received {
    // Guards calls, since natives may run on a delivery thread while the test reads the list.
    // onFrame has no lock: it is filled by queue tasks and read by the test on the thread that
    // drains them.
    std::mutex mutex;
    std::vector<std::string> calls; // in arrival order
    std::atomic<int> offFrameThread{0};
    std::vector<std::string> onFrame; // what the frame thread ran, in order
};
// Native entry points have fixed JNI signatures with no room for a context pointer, so they reach
// the current fixture through these globals. The fixture owns both objects.
Received* g_rx = nullptr;
platform::FrameQueue* g_queue = nullptr;

// Shared tail of the native callbacks: it counts arrivals off the frame thread, logs the text at
// once, then queues a task that logs it again when drained. Comparing the two lists separates
// delivery from frame work.
void arrive(const std::string& what)
{
    if (!g_queue->isFrameThread()) {
        g_rx->offFrameThread++;
    }
    {
        std::lock_guard<std::mutex> lock(g_rx->mutex);
        g_rx->calls.push_back(what);
    }
    // Captured by value, because the caller's string is gone by the time the queue is drained.
    g_queue->post([what] { g_rx->onFrame.push_back(what); });
}

// Encodes a Java string by calling String.getBytes with the named charset. JNI's own UTF functions
// yield modified UTF-8, so they can't supply GB2312 bytes. A null array gives an empty result, and
// the references created here are deleted before returning.
std::string gbBytes(JNIEnv* env, jstring s, const char* charset)
{
    jclass strClass = env->FindClass("java/lang/String");
    jmethodID getBytes = env->GetMethodID(strClass, "getBytes", "(Ljava/lang/String;)[B");
    jstring cs = env->NewStringUTF(charset);
    auto arr = static_cast<jbyteArray>(env->CallObjectMethod(s, getBytes, cs));
    std::string out;
    if (arr) {
        jbyte* b = env->GetByteArrayElements(arr, nullptr);
        // The length has to come from the array, as Java byte arrays carry no terminating zero.
        out.assign(reinterpret_cast<const char*>(b), static_cast<size_t>(env->GetArrayLength(arr)));
        env->ReleaseByteArrayElements(arr, b, 0);
        env->DeleteLocalRef(arr);
    }
    env->DeleteLocalRef(cs);
    env->DeleteLocalRef(strClass);
    return out;
}

void JNICALL videoCallBack(JNIEnv*, jclass, jint result, jint extra)
{
    arrive("video " + std::to_string(result) + "," + std::to_string(extra));
}
void JNICALL isOpenCallBack(JNIEnv* env, jclass, jstring name, jint value)
{
    // The name crosses as GB2312 bytes; the test decodes them to compare.
    std::string bytes = gbBytes(env, name, "GB2312");
    // Bytes that can't be decoded show up as "?" in the record, so the comparison fails visibly
    // instead of reading an empty optional.
    arrive("switch " + platform::Charset::decode(bytes, "GB2312").value_or("?") + "=" + std::to_string(value));
}
void JNICALL dataCallback(JNIEnv* env, jclass, jstring text)
{
    arrive("data " + gbBytes(env, text, "UTF-8"));
}
void JNICALL getUrlCallback(JNIEnv* env, jclass, jstring text)
{
    arrive("url " + gbBytes(env, text, "UTF-8"));
}
void JNICALL gotoMarketCallBack(JNIEnv*, jclass)
{
    arrive("market");
}
void JNICALL hasCallBack(JNIEnv*, jclass, jint a, jint b)
{
    arrive("has " + std::to_string(a) + "," + std::to_string(b));
}

// Gives each test a fresh record and queue, a reset Java side and a full set of registered
// natives. Teardown also checks that the number of JNI local references is back where it started.
class JavaSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        JavaSide::reset();
        JavaSide::unregisterNatives();
        // Set before the natives are registered, because arrive dereferences both pointers without
        // a check.
        g_rx = &rx;
        g_queue = &queue;
        // Makes the test's own thread the frame thread, so offFrameThread counts only arrivals
        // from other threads.
        queue.setFrameThread();
        // Each row pairs a Java name and signature with a function. The cast to void* drops the
        // C++ type, so a changed parameter list has to be changed in the signature by hand too.
        const JNINativeMethod table[] = {
            {"VideoCallBack", "(II)V", reinterpret_cast<void*>(&videoCallBack)},
            {"isOpenCallBack", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(&isOpenCallBack)},
            {"DataCallback", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&dataCallback)},
            {"getUrlCallback", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&getUrlCallback)},
            {"gotoMarketCallBack", "()V", reinterpret_cast<void*>(&gotoMarketCallBack)},
            {"HasCallBack", "(II)V", reinterpret_cast<void*>(&hasCallBack)},
        };
        ASSERT_TRUE(JavaSide::registerNatives(table, 6));
        // Taken after registration, so that references held by the setup don't count as leaks.
        localsBefore = platform::Jvm::stats().localRefs;
    }
    void TearDown() override
    {
        // Comes before the globals are cleared: an answer delivered after that would go through a
        // null pointer.
        JavaSide::reset();
        EXPECT_EQ(platform::Jvm::stats().localRefs, localsBefore) << "a call or delivery leaked local references";
        g_rx = nullptr;
        g_queue = nullptr;
    }
    // Edits a copy of the current config and stores it back, so settings from earlier calls in the
    // same test stay in force.
    static void configure(const std::function<void(JavaSideConfig&)>& edit)
    {
        JavaSideConfig c = JavaSide::config();
        edit(c);
        JavaSide::setConfig(c);
    }
    std::vector<std::string> arrived()
    {
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // mutex.
        std::lock_guard<std::mutex> lock(rx.mutex);
        return rx.calls;
    }

    Received rx;
    platform::FrameQueue queue;
    size_t localsBefore = 0;
};

TEST_F(JavaSideTest, EveryMethodIsFoundWithItsSignatureUnlessRemoved)
{
    for (const auto& m : JavaSide::methods()) {
        MethodInfo info;
        EXPECT_TRUE(JniHelper::getStaticMethodInfo(info, JavaSide::kClassName, m.name, m.signature)) << m.name;
        info.env->DeleteLocalRef(info.classID);
    }
    // Removing one method must affect that lookup alone, so isBangs is still expected to resolve
    // afterwards. The log text checked below names the method, its signature and the class.
    configure([](JavaSideConfig& c) { c.removed = {"hasRewardAd"}; });
    platform::LogCapture cap;
    MethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, JavaSide::kClassName, "hasRewardAd", "(Ljava/lang/String;)Z"));
    EXPECT_TRUE(cap.contains("hasRewardAd(Ljava/lang/String;)Z not found in com/quorvel/QuorvelSdk"));
    EXPECT_TRUE(JniHelper::getStaticMethodInfo(info, JavaSide::kClassName, "isBangs", "()Z"));
    info.env->DeleteLocalRef(info.classID);
}

TEST_F(JavaSideTest, MissingMethodsOrClassLeaveTheGameItsDefaults)
{
    // The game's defaults: no video, ads included, notch assumed.
    struct Setup {
        const char* what;
        std::function<void(JavaSideConfig&)> edit;
    };
    const Setup setups[] = {
        {"every method removed", [](JavaSideConfig& c) { c.removed = {"*"}; }},
        {"class missing", [](JavaSideConfig& c) { c.classMissing = true; }},
    };
    for (const auto& s : setups) {
        SCOPED_TRACE(s.what);
        JavaSide::reset();
        configure([&](JavaSideConfig& c) {
            // These settings are the opposite of the expected results. If a call got through,
            // hasRewardAd would answer true and the other two queries false, so the checks can
            // pass only on the callers' defaults.
            c.video.ready = true;
            c.includeAd = false;
            c.notch = false;
            s.edit(c);
        });
        EXPECT_FALSE(callBool("hasRewardAd", "(Ljava/lang/String;)Z", false, "videoPlay"));
        EXPECT_TRUE(callBool("isIncludeAd", "()Z", true));
        EXPECT_TRUE(callBool("isBangs", "()Z", true));
        callVoid("isOpen", "(Ljava/lang/String;)V", "incentive_ad");
        // Calls whose lookup failed leave no trace: nothing is journalled and no answer to isOpen
        // is waiting.
        EXPECT_TRUE(JavaSide::journal().empty());
        EXPECT_EQ(JavaSide::pendingCount(), 0u);
    }
    // Natives registered while the class was gone bind again when it returns.
    JavaSide::reset();
    callVoid("gotoMarket", "()V");
    JavaSide::deliverPending();
    EXPECT_EQ(arrived(), std::vector<std::string>{"market"});
}

TEST_F(JavaSideTest, QueriesAnswerFromTheConfig)
{
    struct Case {
        const char* method;
        const char* sig;
        const char* place; // null: no argument
        std::function<void(JavaSideConfig&)> edit;
        bool want;
    };
    // A place listed under video.places overrides video.ready for that place only: with videoSpin
    // set to false, videoWin still answers true.
    const Case cases[] = {
        {"hasRewardAd", "(Ljava/lang/String;)Z", "videoSpin", [](JavaSideConfig&) {}, true},
        {"hasRewardAd", "(Ljava/lang/String;)Z", "videoSpin", [](JavaSideConfig& c) { c.video.ready = false; }, false},
        {"hasRewardAd", "(Ljava/lang/String;)Z", "videoSpin",
            [](JavaSideConfig& c) { c.video.places["videoSpin"] = false; }, false},
        {"hasRewardAd", "(Ljava/lang/String;)Z", "videoWin",
            [](JavaSideConfig& c) { c.video.places["videoSpin"] = false; }, true},
        {"isBangs", "()Z", nullptr, [](JavaSideConfig& c) { c.notch = true; }, true},
        {"isBangs", "()Z", nullptr, [](JavaSideConfig&) {}, false},
        {"isIncludeAd", "()Z", nullptr, [](JavaSideConfig& c) { c.includeAd = false; }, false},
        {"isTestEnv", "()Z", nullptr, [](JavaSideConfig& c) { c.testEnv = true; }, true},
        {"isAllCheckpointOpen", "()Z", nullptr, [](JavaSideConfig&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.place ? std::string(" ") + c.place : ""));
        JavaSide::reset();
        configure(c.edit);
        // The fallback is the opposite of the wanted answer, so a failed lookup can't pass as a
        // correct reply.
        bool got = c.place ? callBool(c.method, c.sig, !c.want, c.place) : callBool(c.method, c.sig, !c.want);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(JavaSideTest, JournalRecordsEveryCallWithItsArguments)
{
    // The journal file lies in the build directory and is removed at the end of the test.
    std::string path = std::string(PRALINOR_BINARY_DIR) + "/javaside_journal_test.jsonl";
    configure([&](JavaSideConfig& c) { c.journalFile = path; });
    callVoid("UMFinishLevel", "(Ljava/lang/String;II)V", "normal", 12, 0);
    callVoid("UMSaveProps", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        R"([{"propsId":"coin","propsLeft":120}])", "\xE8\xB4\xAD\xE4\xB9\xB0", "");
    callVoid("showNativeIconAd", "(Ljava/lang/String;IIII)V", "homeIcon", 10, -20, 30, 40);
    EXPECT_TRUE(callBool("hasRewardAd", "(Ljava/lang/String;)Z", false, "videoPlay"));
    {
        // A null string reaches Java as null.
        MethodInfo t;
        ASSERT_TRUE(JniHelper::getStaticMethodInfo(t, JavaSide::kClassName, "showBanner", "(Ljava/lang/String;)V"));
        t.env->CallStaticVoidMethod(t.classID, t.methodID, static_cast<jstring>(nullptr));
        t.env->DeleteLocalRef(t.classID);
    }
    auto j = JavaSide::journal();
    // Five entries: three void calls, the hasRewardAd query and the banner call with null. Queries
    // are journalled like other calls.
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[0].line(), R"({"method":"UMFinishLevel","args":["normal",12,0]})");
    EXPECT_EQ(j[1].text(0), R"([{"propsId":"coin","propsLeft":120}])");
    EXPECT_EQ(j[1].text(1), "\xE8\xB4\xAD\xE4\xB9\xB0");
    EXPECT_EQ(j[2].integer(2), -20);
    EXPECT_EQ(j[2].signature, "(Ljava/lang/String;IIII)V");
    EXPECT_EQ(j[3].name, "hasRewardAd");
    EXPECT_EQ(j[4].line(), R"({"method":"showBanner","args":[null]})");

    // getVer answers through DataCallback with the configured version, by default 1.0.0.
    callVoid("getVer", "()V");
    JavaSide::deliverPending();
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    // Five earlier calls, then getVer, then its answer: 5 + 1 + 1 = 7. The file holds calls and
    // deliveries in one sequence, told apart by the "method" and "native" keys.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], j[0].line());
    EXPECT_EQ(lines[6], R"({"native":"DataCallback","args":["1.0.0"]})");
    JavaSide::clearJournal();
    EXPECT_TRUE(JavaSide::journal().empty());
    std::remove(path.c_str());
}

// A long run makes Java calls without end: memory keeps the latest of them
// (and of the deliveries), the file every one.
TEST_F(JavaSideTest, JournalInMemoryKeepsTheLatestCallsAndTheFileEveryOne)
{
    std::string path = std::string(PRALINOR_BINARY_DIR) + "/javaside_long_journal_test.jsonl";
    configure([&](JavaSideConfig& c) { c.journalFile = path; });
    const size_t keep = JavaSide::kJournalKeep;
    // More than three times the number kept, so both lists must have been trimmed to stay within
    // the bound of 2 * keep checked below.
    const size_t calls = 3 * keep + 7;
    for (size_t i = 0; i < calls; ++i) {
        callVoid("UMSavePlayerInfo", "(II)V", static_cast<int>(i), 0);
        // The loop number is the first argument of the call and of the answer, so each entry shows
        // its place in the run.
        JavaSide::schedule("HasCallBack", nlohmann::json::array({static_cast<int>(i), 0}));
    }
    JavaSide::deliverPending();
    // The same checks run on calls and on deliveries. The totals count everything since the last
    // clear, including entries already dropped from memory.
    for (const auto& [list, total] : {std::pair{JavaSide::journal(), JavaSide::journalTotal()},
                                      std::pair{JavaSide::deliveries(), JavaSide::deliveriesTotal()}}) {
        EXPECT_EQ(total, calls);
        ASSERT_GE(list.size(), keep);
        ASSERT_LE(list.size(), 2 * keep);
        for (size_t i = 0; i < list.size(); ++i) {
            // The list must be the unbroken tail of the run. If keep were 100, there would be 307
            // calls, and a list of 107 entries would have to start at 307 - 107 = 200 and end at
            // 306.
            ASSERT_EQ(list[i].integer(0), static_cast<long long>(calls - list.size() + i)) << list[i].line();
        }
    }
    std::ifstream in(path);
    size_t lines = 0;
    for (std::string l; std::getline(in, l);) {
        ++lines;
    }
    // One line for each call and one for each delivery.
    EXPECT_EQ(lines, 2 * calls);
    JavaSide::clearJournal();
    EXPECT_TRUE(JavaSide::journal().empty());
    EXPECT_EQ(JavaSide::journalTotal(), 0u);
    EXPECT_EQ(JavaSide::deliveriesTotal(), 0u);
    std::remove(path.c_str());
}

TEST_F(JavaSideTest, SwitchAnswersComeBackThroughTheEntryPoint)
{
    const std::string chinese = "\xE6\xB5\x8B\xE8\xAF\x95"; // 测试: crosses as GB2312 bytes
    configure([&](JavaSideConfig& c) {
        // Covers the kinds of switch: an explicit value, one that gets no answer, a non-ASCII
        // name, and a name without an entry, which takes switchDefault. incentive_ad isn't set
        // here and keeps its built-in 1.
        c.switches["pay_estimate"] = 0;
        c.switches["showMarket"] = std::nullopt; // the phone never answers this one
        c.switches[chinese] = 3;
        c.switchDefault = 7;
        c.switchDelay = 0.5;
    });
    for (const char* name : {"incentive_ad", "pay_estimate", "showMarket", "unheard_of", chinese.c_str()}) {
        callVoid("isOpen", "(Ljava/lang/String;)V", name);
    }
    EXPECT_TRUE(arrived().empty()); // nothing until Java's time comes
    // Five calls but four answers, since showMarket has none.
    EXPECT_EQ(JavaSide::pendingCount(), 4u);
    // The answers are due at 0.5 s: 0.49 is too early, and the next 0.01 reaches the due time and
    // releases all four. With equal due times they keep the order of the calls.
    EXPECT_EQ(JavaSide::advance(0.49), 0u);
    EXPECT_EQ(JavaSide::advance(0.01), 4u);
    const std::vector<std::string> want = {
        "switch incentive_ad=1", "switch pay_estimate=0", "switch unheard_of=7", "switch " + chinese + "=3"};
    EXPECT_EQ(arrived(), want);
    EXPECT_TRUE(rx.onFrame.empty()); // handed to the frame thread, not run yet
    EXPECT_EQ(queue.drain(), 4u);
    EXPECT_EQ(rx.onFrame, want);
}

TEST_F(JavaSideTest, VideoResultArrivesAfterItsDelayInTimeOrder)
{
    // Three requests are made at time 0 under different settings. videoPlay is due at 2.0 with
    // result 1, videoWin at 1.0 with 0, and videoSpin at 3.0 with 0 because its place is off,
    // although result is 1 by then. Delay and result are fixed when the call is made; later edits
    // don't touch answers already waiting.
    configure([](JavaSideConfig& c) {
        c.video.delay = 2.0;
        c.video.extra = 5;
        c.video.places["videoSpin"] = false;
    });
    callVoid("showExcitation", "(Ljava/lang/String;)V", "videoPlay");
    configure([](JavaSideConfig& c) {
        c.video.delay = 1.0;
        c.video.result = 0;
    });
    callVoid("showExcitation", "(Ljava/lang/String;)V", "videoWin");
    configure([](JavaSideConfig& c) {
        c.video.delay = 3.0;
        c.video.result = 1;
    });
    callVoid("showExcitation", "(Ljava/lang/String;)V", "videoSpin"); // no video loaded: fails

    EXPECT_EQ(JavaSide::advance(0.5), 0u);
    // The clock is now at 1.0, so videoWin arrives first though it was requested second.
    EXPECT_EQ(JavaSide::advance(0.5), 1u);
    EXPECT_EQ(arrived(), std::vector<std::string>{"video 0,5"});
    EXPECT_EQ(JavaSide::advance(1.0), 1u);
    // Delivers the remaining answer without waiting for its time; the simulated clock moves on to
    // 3.0, as checked below.
    EXPECT_EQ(JavaSide::deliverPending(), 1u);
    EXPECT_EQ(arrived(), (std::vector<std::string>{"video 0,5", "video 1,5", "video 0,5"}));
    EXPECT_DOUBLE_EQ(JavaSide::now(), 3.0);
    auto d = JavaSide::deliveries();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].line(), R"({"native":"VideoCallBack","args":[1,5]})");
}

TEST_F(JavaSideTest, TextMarketAndScriptedAnswers)
{
    configure([](JavaSideConfig& c) {
        c.version = "2.3.4";
        c.nativeIconUrl = "/data/icon.png";
        // Scripted answers are listed by method name; an entry holds the native to invoke, its
        // arguments and a delay in seconds. This is how SignIn comes to answer through
        // HasCallBack.
        c.scripted["SignIn"] = {{"HasCallBack", nlohmann::json::array({1, 2}), 0}};
    });
    callVoid("getVer", "()V");
    callVoid("getNativeIconAdUrl", "()V");
    callVoid("gotoMarket", "()V");
    callVoid("SignIn", "(I)V", 4);
    // Has no callback: it adds nothing to the arrivals and only raises the gameOutRequests
    // counter.
    callVoid("GameOut", "()V");
    JavaSide::deliverPending();
    EXPECT_EQ(arrived(), (std::vector<std::string>{"data 2.3.4", "url /data/icon.png", "market", "has 1,2"}));
    EXPECT_EQ(JavaSide::gameOutRequests(), 1);
}

TEST_F(JavaSideTest, ThreadModeDeliversFromAnotherThreadIntoFrameOrder)
{
    configure([](JavaSideConfig& c) {
        c.delivery = DeliveryMode::Thread;
        c.video.delay = 0;
    });
    // Posted before the Java calls, so it must also run before the work their answers queue.
    queue.post([] { g_rx->onFrame.push_back("earlier frame work"); });
    callVoid("showExcitation", "(Ljava/lang/String;)V", "videoLife");
    callVoid("isOpen", "(Ljava/lang/String;)V", "littlegame");
    callVoid("isOpen", "(Ljava/lang/String;)V", "removead");
    // Delivery runs on another thread here, so the test has to wait for it before it looks at the
    // counters or drains the queue.
    JavaSide::waitIdle();
    // All three natives ran off the frame thread, yet onFrame stays empty until this thread drains
    // the queue.
    EXPECT_EQ(rx.offFrameThread.load(), 3);
    EXPECT_TRUE(rx.onFrame.empty());
    queue.drain();
    EXPECT_EQ(rx.onFrame,
        (std::vector<std::string>{"earlier frame work", "video 1,0", "switch littlegame=1", "switch removead=0"}));
}

TEST_F(JavaSideTest, ImmediateModeAnswersBeforeTheCallReturns)
{
    configure([](JavaSideConfig& c) { c.delivery = DeliveryMode::Immediate; });
    callVoid("isOpen", "(Ljava/lang/String;)V", "incentive_ad");
    // Neither advance nor deliverPending was called; the native ran inside callVoid, on the
    // calling thread. That is the frame thread, hence the zero below.
    EXPECT_EQ(arrived(), std::vector<std::string>{"switch incentive_ad=1"});
    EXPECT_EQ(rx.offFrameThread.load(), 0);
    EXPECT_EQ(JavaSide::pendingCount(), 0u);
}

TEST_F(JavaSideTest, ThrowingMethodLeavesAnExceptionForTheGameToClear)
{
    configure([](JavaSideConfig& c) { c.throws["isOpen"] = "java/lang/IllegalStateException: sdk not ready"; });
    // The call is written out instead of using callVoid, so that the exception can be examined
    // right after the method returns.
    MethodInfo t;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(t, JavaSide::kClassName, "isOpen", "(Ljava/lang/String;)V"));
    jstring name = t.env->NewStringUTF("incentive_ad");
    t.env->CallStaticVoidMethod(t.classID, t.methodID, name);
    ASSERT_TRUE(t.env->ExceptionCheck());
    EXPECT_EQ(platform::Jvm::pendingException(), "java/lang/IllegalStateException: sdk not ready");
    // JNI permits only a few functions while an exception is pending, so it is cleared before the
    // test goes on.
    t.env->ExceptionClear();
    EXPECT_FALSE(t.env->ExceptionCheck());
    t.env->DeleteLocalRef(name);
    t.env->DeleteLocalRef(t.classID);
    EXPECT_EQ(JavaSide::journal().size(), 1u); // the call was made
    EXPECT_EQ(JavaSide::pendingCount(), 0u);   // but it answers nothing
}

TEST_F(JavaSideTest, AnswersForUnregisteredNativesAreDropped)
{
    JavaSide::unregisterNatives();
    platform::LogCapture cap;
    // Registration is refused for a name the bridge doesn't know, even with a usable function
    // pointer.
    EXPECT_FALSE(JavaSide::registerNative("NoSuchCallBack", reinterpret_cast<void*>(&hasCallBack)));
    callVoid("gotoMarket", "()V");
    JavaSide::schedule("HasCallBack", nlohmann::json::array({1}), 0); // one argument short
    // Both answers count as processed although neither reached a native. One has no registered
    // function; the other is reported for its argument count, even though HasCallBack isn't
    // registered here either.
    EXPECT_EQ(JavaSide::deliverPending(), 2u);
    EXPECT_TRUE(arrived().empty());
    EXPECT_TRUE(cap.contains("answer {\"native\":\"gotoMarketCallBack\",\"args\":[]} dropped"));
    EXPECT_TRUE(cap.contains("HasCallBack takes 2 arguments"));
}

TEST_F(JavaSideTest, ConfigFileIsReadAndBadValuesKeepDefaults)
{
    std::string path = std::string(PRALINOR_BINARY_DIR) + "/javaside_config_test.json";
    {
        std::ofstream out(path);
        // Mixes valid entries with one wrong type and one unknown key. In the valid part, null
        // marks a switch that gets no answer and "fail" stands for result 0.
        out << R"({
            "switches": {"incentive_ad": 0, "showMarket": null},
            "video": {"ready": false, "places": {"videoWin": true}, "result": "fail", "delay": 0.25},
            "notch": true,
            "includeAd": "yes",
            "remove": ["isBangs"],
            "throws": {"getVer": "java/lang/RuntimeException: boom"},
            "scripted": {"SignIn": [{"native": "HasCallBack", "args": [3, 4], "delay": 1}]},
            "colour": "blue"
        })";
    }
    platform::LogCapture cap;
    // False means that something was rejected, not that the file was ignored: the valid entries
    // are applied and includeAd keeps its default of true.
    EXPECT_FALSE(JavaSide::loadConfigFile(path)); // "includeAd" has the wrong type
    JavaSideConfig c = JavaSide::config();
    EXPECT_EQ(c.switches["incentive_ad"], 0);
    EXPECT_FALSE(c.switches["showMarket"].has_value());
    EXPECT_EQ(c.switches["pay_estimate"], 1); // default kept
    EXPECT_FALSE(c.video.ready);
    EXPECT_TRUE(c.video.places["videoWin"]);
    EXPECT_EQ(c.video.result, 0);
    EXPECT_DOUBLE_EQ(c.video.delay, 0.25);
    EXPECT_TRUE(c.notch);
    EXPECT_TRUE(c.includeAd);
    EXPECT_TRUE(c.removed.count("isBangs"));
    EXPECT_EQ(c.throws["getVer"], "java/lang/RuntimeException: boom");
    ASSERT_EQ(c.scripted["SignIn"].size(), 1u);
    EXPECT_DOUBLE_EQ(c.scripted["SignIn"][0].delay, 1.0);
    EXPECT_TRUE(cap.contains("\"includeAd\" must be true or false"));
    EXPECT_TRUE(cap.contains("unknown config key \"colour\""));

    struct Bad {
        const char* text;
        const char* logged;
    };
    // Each text fails at a different stage: JSON syntax, top-level type, a word outside the
    // allowed set, a negative delay, and a scripted answer naming an unknown native. The second
    // column is a fragment the log must contain.
    const Bad bads[] = {
        {"{not json", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"delivery": "sometimes"})", "\"delivery\" must be"},
        {R"({"video": {"delay": -1}})", "\"video.delay\" must be a number of seconds"},
        {R"({"scripted": {"SignIn": [{"native": "Nope"}]}})", "scripted.SignIn"},
    };
    for (const auto& b : bads) {
        SCOPED_TRACE(b.text);
        platform::LogCapture badCap;
        EXPECT_FALSE(JavaSide::loadConfigText(b.text));
        EXPECT_TRUE(badCap.contains(b.logged));
        // The file loaded above set ready to false, so true here shows that a load starts from the
        // defaults and not from the previous config, even when the text can't be parsed.
        EXPECT_TRUE(JavaSide::config().video.ready); // everything else at its default
    }
    EXPECT_FALSE(JavaSide::loadConfigFile(path + ".missing"));
    std::remove(path.c_str());
}

TEST(FrameQueue, RunsInOrderAndDefersWorkPostedWhileDraining)
{
    platform::FrameQueue q;
    std::vector<int> ran;
    // The inner task is posted while the queue is being drained and must wait for the next drain.
    // Otherwise a task that posts itself again would keep one drain running forever.
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(3); });
    });
    q.post([] { throw std::runtime_error("bad task"); });
    q.post([&] { ran.push_back(2); });
    platform::LogCapture cap;
    // Counts the task that threw as well: its exception is caught and logged, and the task behind
    // it still runs.
    EXPECT_EQ(q.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(cap.contains("task threw: bad task"));
    EXPECT_EQ(q.pending(), 1u);
    q.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(FrameQueue, FirstDrainMarksTheFrameThreadAndPostsFromAnyThreadArrive)
{
    platform::FrameQueue q;
    // A new queue has no frame thread until one is set or the first drain claims the thread it
    // runs on.
    EXPECT_FALSE(q.isFrameThread());
    q.drain();
    EXPECT_TRUE(q.isFrameThread());
    std::atomic<int> sum{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            EXPECT_FALSE(q.isFrameThread());
            for (int i = 0; i < 250; ++i) {
                // t is copied into the task, because the poster's own variable is gone when the
                // task runs. sum may be a reference, as it outlives the drain.
                q.post([&, t] { sum += t + 1; });
            }
        });
    }
    for (auto& p : posters) {
        p.join();
    }
    // The posters are joined first, so a single drain must find all 4 x 250 = 1000 tasks. Each
    // thread adds its number plus one 250 times, 2500 in total.
    EXPECT_EQ(q.drain(), 1000u);
    EXPECT_EQ(sum.load(), 250 * (1 + 2 + 3 + 4));
}

} // namespace
