#pragma once
// The game's door to the Java platform layer: rewarded videos with their
// loading curtain, interstitials and banners, remote switches, the store page,
// the native icon ad, analytics and the quit flow.
//
// Requests are static and run on the frame thread. Answers come back through
// the native entry points (SDKEntryPoints.cpp), which may be called on any
// thread; their work always runs on the frame thread. A rewarded video's
// result reaches the screens as the notification "VideoCallBack".
//
// Each remote-switch question is answered to the screen that asked it:
// answers for a name go to that name's askers in asking order, one answer
// each. The text and rate answers have one slot each (the last registration
// wins). Questions and slots keep plain pointers to their targets; a target
// that is destroyed before its answer arrives is forgotten (its question or
// registration is withdrawn), so it is never called.
#include "engine/scene/Ref.h"
#include "platform/Jni.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>

namespace engine::ui {
class Layout;
}

class SDKUtil : public engine::Ref {
public:
    // Rewarded-video places; the value indexes placeNames.
    enum VideoType {
        videoGameFree5,
        videoGameStep1,
        videoGameFuhuo1,
        videoGameFuhuo2,
        videoCarnivalRetry,
        videoCarnivalWin,
        videoCarnivalPlay,
        videoDailySuccess,
        videoDailyDouble1,
        videoDailyDouble2,
        videoLife,
        videoFailRetry,
        videoPlay,
        videoGameProp,
        videoSpin,
        videoMap,
        videoWin,
        no_video
    };
    // Interstitial places; the text is placeNames[18 + value].
    enum InterstitialType {
        interstitialSpin,
        interstitialDaily,
        interstitialSuccess,
        interstitialFail,
        interstitialPuzzle,
        interstitialNone
    };
    static constexpr int kPlaceCount = 24;
    static const char* const placeNames[kPlaceCount];
    static const char* videoPlace(VideoType t);             // "" when out of range
    static const char* interstitialPlace(InterstitialType t); // "" when out of range

    static SDKUtil* getInstance();

    // ---- fields, kept as other screens reach them through getInstance() ----
    engine::Ref* rateTarget = nullptr;
    std::function<void()> rateCallback;
    std::function<void(int)> hasCallback; // nothing registers it
    engine::Ref* textTarget = nullptr;
    std::function<void(const std::string& text)> textCallback; // cleared after one answer
    engine::ui::Layout* curtain = nullptr; // the video curtain while it is up
    bool firstReviveShown = false;        // the board's
    bool giftPending = false;             // the level map's
    VideoType videoType = no_video;       // place of the last video asked for
    InterstitialType interstitialType = interstitialNone;

    // ---- rewarded videos ----
    // Records t, raises the 3 s curtain over the running scene (it swallows
    // touches) and asks Java. The curtain holds LevelScene::rewarding when it
    // raised the flag itself (it was false before); a posted video result
    // releases that hold, and the curtain's end clears the flag only while it
    // still holds it, so a prize display that set the flag meanwhile keeps it.
    static void playVideo(VideoType t);
    static bool hasVideo(VideoType t);
    static void addVideoEvent(VideoType t); // Java only, no curtain
    // A completed video: releases the curtain's hold on LevelScene::rewarding,
    // posts "VideoCallBack" (no object), then forgets the place so that a
    // repeated result cannot grant a second time.
    void getVideoResult();
    // Whether the video curtain holds LevelScene::rewarding.
    bool curtainHoldsRewarding() const { return curtainHold != nullptr; }

    // ---- answers by registration ----
    // Remote switch `name`; callback(name, value) once, with the answer to
    // this question, value 1 meaning on. The answer may come inside this call,
    // later, or never. (U is T or a base of T, so a handler inherited from a
    // base class can be passed.)
    template <class T, class U>
    static void isOpen(T* target, bool (U::*callback)(const std::string& name, int value), const std::string& name)
    {
        static_assert(std::is_base_of_v<engine::Ref, T>, "switch targets are engine objects");
        static_assert(std::is_base_of_v<U, T>, "the handler must be the target's");
        addSwitchQuestion(target, name,
            [target, callback](const std::string& n, int v) { return (target->*callback)(n, v); });
        askSwitch(name);
    }
    // Questions still waiting for their answers: all of them, or those for one name.
    size_t pendingSwitchQuestions() const { return switchQuestions.size(); }
    size_t pendingSwitchQuestions(const std::string& name) const;
    // A screen that asks again and again a switch the Java side never answers
    // would grow the list for as long as it lives; no screen waits on more
    // than a few answers at once, so past this the oldest question goes.
    static constexpr size_t kMaxSwitchQuestions = 256;
    // The store page; callback() once Java has opened it.
    template <class T, class U>
    static void gotoRate(T* target, void (U::*callback)())
    {
        static_assert(std::is_base_of_v<engine::Ref, T>, "rate targets are engine objects");
        static_assert(std::is_base_of_v<U, T>, "the handler must be the target's");
        setRateSlot(target, [target, callback] { (target->*callback)(); });
        askRate();
    }
    // The native icon ad's local picture path; callback(path) once.
    template <class T, class U>
    static void getNativeIconAdUrl(T* target, void (U::*callback)(const std::string&))
    {
        static_assert(std::is_base_of_v<engine::Ref, T>, "text targets are engine objects");
        static_assert(std::is_base_of_v<U, T>, "the handler must be the target's");
        setTextSlot(target, [target, callback](const std::string& t) { (target->*callback)(t); });
        askIconUrl();
    }
    // The app's version text; callback(text) once.
    template <class T, class U>
    static void getVersion(T* target, void (U::*callback)(const std::string&))
    {
        static_assert(std::is_base_of_v<engine::Ref, T>, "text targets are engine objects");
        static_assert(std::is_base_of_v<U, T>, "the handler must be the target's");
        setTextSlot(target, [target, callback](const std::string& t) { (target->*callback)(t); });
        askVersion();
    }
    // Switch handler of the interstitial offer ("incentive_ad").
    bool switchWork(const std::string& name, int value);

    // ---- ads ----
    static void addInterstitialEvent(InterstitialType t); // only from "maxlevel" 6 on
    static void addBannerEvent();
    static void hideBanner();
    static bool isIncludeAd();
    static bool isNotch();
    static void showNativeIconAd(const std::string& text, int x, int y, int w, int h);
    static void hideNativeIconAd();
    static void onNativeIconAdShow();
    static void onNativeIconAdClick();

    // ---- analytics (kind "normal" or "carnival") ----
    static void UnlockStage(const std::string& kind, int level);
    static void startLevel(const std::string& kind, int level);
    static void finishLevel(const std::string& kind, int level, int score);
    static void failLevel(const std::string& kind, int level, int score);
    static void UMExit(const std::string& kind, int level, int score);
    // Sends [{"propsId":"ID","propsLeft":N}]; a text too long for the report is logged and not sent.
    static void UMSaveProps(const std::string& propsId, int propsLeft, const std::string& reason,
        const std::string& extra);
    static void SavePlayerInfo(int a, int b);

    // ---- other ----
    static void gameOut();
    static bool isTest();

    // Binds the six native entry points to the Java class (at start-up, like JNI_OnLoad).
    // A null env means the calling thread's.
    static bool registerNatives(JNIEnv* env);

    // Tests: every slot and field back to its start value (a curtain still up is left to its scene).
    static void resetForTests();

    // Entry-point work, on the frame thread (SDKEntryPoints.cpp hands it over).
    void onSwitchAnswer(const std::string& name, int value);
    void onTextAnswer(const std::string& text);
    void onRateAnswer();
    void onHasAnswer(int result);

private:
    SDKUtil();
    ~SDKUtil() override;

    // One remote-switch question waiting for its answer.
    struct SwitchQuestion {
        engine::Ref* target = nullptr;
        std::string answerName; // the name as its answer carries it (GB2312 bytes)
        std::function<bool(const std::string&, int)> callback;
    };
    std::deque<SwitchQuestion> switchQuestions; // in asking order
    engine::ui::Layout* curtainHold = nullptr;  // the curtain holding LevelScene::rewarding

    static void addSwitchQuestion(engine::Ref* target, const std::string& name,
        std::function<bool(const std::string&, int)> callback);
    static void setRateSlot(engine::Ref* target, std::function<void()> callback);
    static void setTextSlot(engine::Ref* target, std::function<void(const std::string&)> callback);
    static void askSwitch(const std::string& name);
    static void askRate();
    static void askIconUrl();
    static void askVersion();

    static void forget(engine::Ref* dead);
    void endCurtain(engine::ui::Layout* which);
};
