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
// Registration slots (switch, text, rate) keep plain pointers to their
// targets; a target that is destroyed before its answer arrives is forgotten
// (its registration is withdrawn), so it is never called.
#include "engine/scene/Ref.h"
#include "platform/Jni.h"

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
    engine::Ref* switchTarget = nullptr;
    std::function<bool(const std::string& name, int value)> switchCallback; // kept after an answer
    engine::Ref* textTarget = nullptr;
    std::function<void(const std::string& text)> textCallback; // cleared after one answer
    engine::ui::Layout* curtain = nullptr; // the video curtain while it is up
    bool firstReviveShown = false;        // the board's
    bool giftPending = false;             // the level map's
    VideoType videoType = no_video;       // place of the last video asked for
    InterstitialType interstitialType = interstitialNone;

    // ---- rewarded videos ----
    // Records t, raises the 3 s curtain over the running scene (it swallows
    // touches; LevelScene::rewarding is true while it is up) and asks Java.
    static void playVideo(VideoType t);
    static bool hasVideo(VideoType t);
    static void addVideoEvent(VideoType t); // Java only, no curtain
    // A completed video: posts "VideoCallBack" (no object), then forgets the
    // place so that a repeated result cannot grant a second time.
    void getVideoResult();

    // ---- answers by registration ----
    // Remote switch `name`; callback(name, value) later, value 1 meaning on.
    // (U is T or a base of T, so a handler inherited from a base class can be passed.)
    template <class T, class U>
    static void isOpen(T* target, bool (U::*callback)(const std::string& name, int value), const std::string& name)
    {
        static_assert(std::is_base_of_v<engine::Ref, T>, "switch targets are engine objects");
        static_assert(std::is_base_of_v<U, T>, "the handler must be the target's");
        setSwitchSlot(target, [target, callback](const std::string& n, int v) { return (target->*callback)(n, v); });
        askSwitch(name);
    }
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

    static void setSwitchSlot(engine::Ref* target, std::function<bool(const std::string&, int)> callback);
    static void setRateSlot(engine::Ref* target, std::function<void()> callback);
    static void setTextSlot(engine::Ref* target, std::function<void(const std::string&)> callback);
    static void askSwitch(const std::string& name);
    static void askRate();
    static void askIconUrl();
    static void askVersion();

    static void forget(engine::Ref* dead);
    void endCurtain(engine::ui::Layout* which);
};
