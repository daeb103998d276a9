// The Java bridge: every call reaches its Java method with the right
// signature and arguments, falls back to its default when the Java side lacks
// the method (or throws), and leaves no references or exceptions behind.
#include "app/SDKInterface.h"

#include "platform/JavaSide.h"
#include "platform/Jni.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <functional>

using platform::JavaSide;
using platform::JavaSideConfig;
using nlohmann::json;

namespace {

// A bridge call whose result the table does not record, with the Java method it must reach.
// Signatures are in JNI notation: "(Ljava/lang/String;I)V" takes a String and an int and returns
// nothing. The label `what` appears in failure messages and tells the two showVideo overloads
// apart.
struct VoidCase {
    const char* what;
    std::function<void()> call;
    const char* method;
    const char* signature;
    // The expected arguments as a JSON array in parameter order: {"normal", 7} becomes
    // ["normal",7]. A call without arguments needs json::array(), because empty braces would make
    // a null value, which does not equal an empty array.
    json args;
};

const std::vector<VoidCase>& voidCases()
{
    // Built on the first call and shared from then on. The Java name can differ from the C++ one:
    // setLifeTime goes to Vitality, hasSignIn to SignIn and showVideo with a text to
    // showExcitationVideo. hasNative stands here although its signature returns a boolean, since
    // the bridge answers true whatever Java says.
    static const std::vector<VoidCase> cases = {
        {"showInters", [] { SDKInterface::showInters("interstitialFail"); }, "showInterstitial",
            "(Ljava/lang/String;)V", {"interstitialFail"}},
        {"showBanner", [] { SDKInterface::showBanner(""); }, "showBanner", "(Ljava/lang/String;)V", {""}},
        {"hideBanner", [] { SDKInterface::hideBanner(0); }, "hideBanner", "(I)V", {0}},
        {"showExcitationAd", [] { SDKInterface::showExcitationAd("videoLife"); }, "showExcitation",
            "(Ljava/lang/String;)V", {"videoLife"}},
        {"isOpen", [] { SDKInterface::isOpen("incentive_ad"); }, "isOpen", "(Ljava/lang/String;)V", {"incentive_ad"}},
        {"UnlockStage", [] { SDKInterface::UnlockStage("normal", 7); }, "UnlockStage", "(Ljava/lang/String;I)V",
            {"normal", 7}},
        {"startLevel", [] { SDKInterface::startLevel("carnival", 3); }, "UMStartLevel", "(Ljava/lang/String;I)V",
            {"carnival", 3}},
        {"finishLevel", [] { SDKInterface::finishLevel("normal", 12, 0); }, "UMFinishLevel",
            "(Ljava/lang/String;II)V", {"normal", 12, 0}},
        {"failLevel", [] { SDKInterface::failLevel("normal", 9, 5); }, "UMFailLevel", "(Ljava/lang/String;II)V",
            {"normal", 9, 5}},
        {"UMExit", [] { SDKInterface::UMExit("normal", 2, -1); }, "UMExit", "(Ljava/lang/String;II)V",
            {"normal", 2, -1}},
        {"UMSaveProps", [] { SDKInterface::UMSaveProps("[{}]", "buy", ""); }, "UMSaveProps",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"[{}]", "buy", ""}},
        {"SavePlayerInfo", [] { SDKInterface::SavePlayerInfo(4, 8); }, "UMSavePlayerInfo", "(II)V", {4, 8}},
        {"getVer", [] { SDKInterface::getVer(); }, "getVer", "()V", json::array()},
        {"gotoMarket", [] { SDKInterface::gotoMarket(); }, "gotoMarket", "()V", json::array()},
        {"gameOut", [] { SDKInterface::gameOut(); }, "GameOut", "()V", json::array()},
        {"showNativeIconAd", [] { SDKInterface::showNativeIconAd("homeIcon", 1, 2, 3, 4); }, "showNativeIconAd",
            "(Ljava/lang/String;IIII)V", {"homeIcon", 1, 2, 3, 4}},
        {"hideNativeIconAd", [] { SDKInterface::hideNativeIconAd(); }, "hideNativeIconAd", "()V", json::array()},
        {"getNativeIconAdUrl", [] { SDKInterface::getNativeIconAdUrl(); }, "getNativeIconAdUrl", "()V",
            json::array()},
        {"onNativeIconAdShow", [] { SDKInterface::onNativeIconAdShow(); }, "onNativeIconAdShow", "()V",
            json::array()},
        {"onNativeIconAdClick", [] { SDKInterface::onNativeIconAdClick(); }, "onNativeIconAdClick", "()V",
            json::array()},
        {"showNative", [] { SDKInterface::showNative(2, "banner"); }, "showNative", "(ILjava/lang/String;)V",
            {2, "banner"}},
        {"showExcitationInterstitial", [] { SDKInterface::showExcitationInterstitial("x"); },
            "showExcitationInterstitial", "(Ljava/lang/String;)V", {"x"}},
        {"hasNative", [] { SDKInterface::hasNative("n"); }, "hasNative", "(Ljava/lang/String;)Z", {"n"}},
        {"showVideo(int)", [] { SDKInterface::showVideo(3); }, "showVideo", "(I)V", {3}},
        {"showVideo(text)", [] { SDKInterface::showVideo("videoWin"); }, "showExcitationVideo",
            "(Ljava/lang/String;)V", {"videoWin"}},
        {"hasSignIn", [] { SDKInterface::hasSignIn(5); }, "SignIn", "(I)V", {5}},
        {"setLifeTime", [] { SDKInterface::setLifeTime(1200); }, "Vitality", "(I)V", {1200}},
        {"openWechat", [] { SDKInterface::openWechat("w"); }, "openWechat", "(Ljava/lang/String;)V", {"w"}},
        {"closeAd", [] { SDKInterface::closeAd(1); }, "closeAd", "(I)V", {1}},
    };
    return cases;
}

// A bridge call with a boolean answer. In every row `configured` and `missing` differ, so one
// comparison tells whether the answer came from Java or from the default.
struct BoolCase {
    const char* what;
    std::function<bool()> call;
    const char* method;
    const char* signature;
    bool configured; // the answer of the Java side set up in the fixture
    bool missing;    // the call's default
};

const std::vector<BoolCase>& boolCases()
{
    // Without a Java answer hasRewardAd and hasVideo fall back to false, so no video is promised;
    // the other rows fall back to true.
    static const std::vector<BoolCase> cases = {
        {"hasRewardAd", [] { return SDKInterface::hasRewardAd("videoPlay"); }, "hasRewardAd", "(Ljava/lang/String;)Z",
            true, false},
        {"isTest", [] { return SDKInterface::isTest(); }, "isTestEnv", "()Z", false, true},
        {"isIncludeAd", [] { return SDKInterface::isIncludeAd(); }, "isIncludeAd", "()Z", false, true},
        {"isBangs", [] { return SDKInterface::isBangs(); }, "isBangs", "()Z", false, true},
        {"hasVideo", [] { return SDKInterface::hasVideo(1); }, "hasVideo", "(I)Z", true, false},
        {"isAllCheckpointOpen", [] { return SDKInterface::isAllCheckpointOpen(); }, "isAllCheckpointOpen", "()Z",
            false, true},
    };
    return cases;
}

class SdkBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        JavaSide::reset();
        // Answers opposite to the defaults, so a default cannot pass for a real answer.
        configure([](JavaSideConfig& c) {
            c.video.ready = true;
            c.includeAd = false;
            c.notch = false;
            c.testEnv = false;
            c.allLevelsOpen = false;
        });
        // Taken after the setup, so references made by the reset and the configuration are not
        // charged to the test.
        before = platform::Jvm::stats();
    }
    // Runs after each test, so leaks are looked for behind the calls of the whole suite, not in
    // one test alone. The counts are read after the reset and must equal those of SetUp; the last
    // check finds an exception still pending on this thread.
    void TearDown() override
    {
        JavaSide::reset();
        auto after = platform::Jvm::stats();
        EXPECT_EQ(after.localRefs, before.localRefs) << "a call left local references behind";
        EXPECT_EQ(after.globalRefs, before.globalRefs);
        EXPECT_EQ(after.misuses, before.misuses) << "a call misused JNI (e.g. called with an exception pending)";
        EXPECT_FALSE(platform::JniHelper::getEnv()->ExceptionCheck());
    }
    // Edits a copy of the current configuration and stores it whole, so settings made earlier
    // stay: a second call that changes nativeReady keeps the notch set before it.
    static void configure(const std::function<void(JavaSideConfig&)>& edit)
    {
        JavaSideConfig c = JavaSide::config();
        edit(c);
        JavaSide::setConfig(c);
    }
    platform::JniStats before;
};

TEST_F(SdkBridgeTest, EachCallReachesItsMethodWithSignatureAndArguments)
{
    for (const auto& c : voidCases()) {
        // Clearing the journal before each call makes the size check mean one Java call, no more.
        // That check has to stop the test, because the lines after it index the first entry.
        JavaSide::clearJournal();
        c.call();
        auto journal = JavaSide::journal();
        ASSERT_EQ(journal.size(), 1u) << c.what;
        EXPECT_EQ(journal[0].name, c.method) << c.what;
        EXPECT_EQ(journal[0].signature, c.signature) << c.what;
        EXPECT_EQ(journal[0].args, c.args) << c.what;
    }
    for (const auto& c : boolCases()) {
        JavaSide::clearJournal();
        // The expected answer is the fixture's and thus the opposite of the default. This table
        // carries no arguments, so name and signature are what is compared afterwards.
        EXPECT_EQ(c.call(), c.configured) << c.what;
        auto journal = JavaSide::journal();
        ASSERT_EQ(journal.size(), 1u) << c.what;
        EXPECT_EQ(journal[0].name, c.method) << c.what;
        EXPECT_EQ(journal[0].signature, c.signature) << c.what;
    }
}

TEST_F(SdkBridgeTest, BooleanAnswersFollowTheJavaSide)
{
    configure([](JavaSideConfig& c) {
        // An entry in `places` overrides `ready` for its place: videoPlay answers true, while
        // videoWin has no entry and follows the general false.
        c.video.ready = false;
        c.video.places["videoPlay"] = true;
        c.includeAd = true;
        c.notch = true;
    });
    EXPECT_TRUE(SDKInterface::hasRewardAd("videoPlay"));
    EXPECT_FALSE(SDKInterface::hasRewardAd("videoWin"));
    EXPECT_TRUE(SDKInterface::isIncludeAd());
    EXPECT_TRUE(SDKInterface::isBangs());
    configure([](JavaSideConfig& c) { c.nativeReady = false; });
    EXPECT_TRUE(SDKInterface::hasNative("n")) << "the answer of hasNative is never read";
}

TEST_F(SdkBridgeTest, MissingMethodsOrClassGiveDefaultsAndCallNothing)
{
    struct Setup {
        const char* what;
        std::function<void(JavaSideConfig&)> edit;
    };
    // Two ways for a lookup to fail: the class exists without its methods, or the class itself is
    // not found. Both must end in the same defaults.
    const Setup setups[] = {
        {"every method removed", [](JavaSideConfig& c) { c.removed = {"*"}; }},
        {"no class", [](JavaSideConfig& c) { c.classMissing = true; }},
    };
    for (const auto& s : setups) {
        configure(s.edit);
        JavaSide::clearJournal();
        for (const auto& c : voidCases()) {
            c.call();
        }
        for (const auto& c : boolCases()) {
            EXPECT_EQ(c.call(), c.missing) << s.what << ": " << c.what;
        }
        EXPECT_TRUE(SDKInterface::hasNative("n")) << s.what;
        EXPECT_TRUE(JavaSide::journal().empty()) << s.what;
        EXPECT_EQ(JavaSide::gameOutRequests(), 0) << s.what;
        // Without this reset the second setup would inherit the removed methods of the first and
        // no longer test a missing class alone.
        JavaSide::reset();
    }
}

TEST_F(SdkBridgeTest, OneRemovedMethodLeavesTheOthersWorking)
{
    // Three calls follow, two of them to removed methods, so the journal holds a single entry: a
    // failed lookup must not disable the next one.
    configure([](JavaSideConfig& c) { c.removed = {"hasRewardAd", "showBanner"}; });
    EXPECT_FALSE(SDKInterface::hasRewardAd("videoPlay"));
    SDKInterface::showBanner("");
    SDKInterface::showInters("");
    auto journal = JavaSide::journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].name, "showInterstitial");
}

TEST_F(SdkBridgeTest, ThrowingMethodsGiveDefaultsAndLeaveNoExceptionPending)
{
    // `throws` is keyed by the Java method name, not the C++ one, so the tables supply the keys
    // through their `method` field.
    configure([](JavaSideConfig& c) {
        for (const auto& v : voidCases()) {
            c.throws[v.method] = "java/lang/IllegalStateException: sdk not ready";
        }
        for (const auto& b : boolCases()) {
            c.throws[b.method] = "java/lang/IllegalStateException: sdk not ready";
        }
    });
    platform::LogCapture cap;
    JNIEnv* env = platform::JniHelper::getEnv();
    for (const auto& c : voidCases()) {
        c.call();
        // Checked after each call, because JNI permits few calls while an exception is pending:
        // one left behind would disturb the next bridge call.
        EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    }
    for (const auto& c : boolCases()) {
        EXPECT_EQ(c.call(), c.missing) << c.what;
        EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    }
    EXPECT_TRUE(cap.contains("Java isBangs threw"));
    EXPECT_TRUE(cap.contains("sdk not ready"));
    // Each throwing call was still made once (the Java side journals it).
    EXPECT_EQ(JavaSide::journal().size(), voidCases().size() + boolCases().size());

    // The Java side recovers: the next call answers normally.
    configure([](JavaSideConfig& c) { c.throws.clear(); c.notch = false; });
    EXPECT_FALSE(SDKInterface::isBangs());
}

TEST_F(SdkBridgeTest, TextsCrossAsUtf8)
{
    // The quotes inside the JSON and the Chinese characters must arrive unchanged, and the null of
    // the next call must become a real Java string on the way.
    SDKInterface::UMSaveProps("[{\"propsId\":\"金币\",\"propsLeft\":3}]", "商店", "");
    SDKInterface::showInters(nullptr);
    auto journal = JavaSide::journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].text(0), "[{\"propsId\":\"金币\",\"propsLeft\":3}]");
    EXPECT_EQ(journal[0].text(1), "商店");
    EXPECT_EQ(journal[1].text(0), "") << "a null text goes as an empty string";
}

} // namespace
