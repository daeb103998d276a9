#pragma once
// One static function per static method of the app's Java class. Each looks
// the method up, passes its arguments, releases what it made and returns the
// Java result, or a fixed default when the class lacks the method (a build
// whose Java side leaves a service out still runs) or the method throws (the
// exception is logged and cleared so later calls are not poisoned).
//
// Call these on the frame thread; nothing else in the game calls Java.

// The Java class every call goes to.
extern const char* SDKJavaClassName;

class SDKInterface {
public:
    SDKInterface() = delete;

    static void showInters(const char* place);
    static void showBanner(const char* place);
    static void hideBanner(int which);
    static void showExcitationAd(const char* place);
    static bool hasRewardAd(const char* place); // false when missing
    static void isOpen(const char* name);       // answer: isOpenCallBack
    static void UnlockStage(const char* kind, int level);
    static void startLevel(const char* kind, int level);
    static void finishLevel(const char* kind, int level, int score);
    static void failLevel(const char* kind, int level, int score);
    static void UMExit(const char* kind, int level, int score);
    static void UMSaveProps(const char* json, const char* reason, const char* extra);
    static void SavePlayerInfo(int a, int b);
    static bool isTest();      // true when missing
    static void getVer();      // answer: DataCallback
    static bool isIncludeAd(); // true when missing
    static bool isBangs();     // true when missing
    static void gotoMarket();  // answer: gotoMarketCallBack
    static void gameOut();
    static void showNativeIconAd(const char* place, int x, int y, int w, int h);
    static void hideNativeIconAd();
    static void getNativeIconAdUrl(); // answer: getUrlCallback
    static void onNativeIconAdShow();
    static void onNativeIconAdClick();

    // Kept for Java services the game does not use at the moment.
    static void showNative(int kind, const char* text);
    static void showExcitationInterstitial(const char* text);
    static bool hasNative(const char* text); // called as a void method: always true
    static bool hasVideo(int kind);          // false when missing
    static void showVideo(int kind);
    static bool isAllCheckpointOpen();       // true when missing
    static void showVideo(const char* text);
    static void hasSignIn(int day);
    static void setLifeTime(int seconds);
    static void openWechat(const char* text);
    static void closeAd(int kind);
};
