#pragma once
// The level map: the one screen between levels. Behind it the current
// puzzle's picture, along the bottom the Play, puzzle, daily and wheel
// buttons, above them the top bar, the offer and event buttons and the
// fold-out menu. It runs a queue of pop-ups each time it is entered and each
// time one of them closes. Its statics carry state between the level
// screens, the pop-ups and the map.
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
namespace ui {
class Button;
class Layout;
}
} // namespace engine

class LevelScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(LevelScene)
    LevelScene();
    ~LevelScene() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // Map pop-up tags on the map layer (z 500).
    static constexpr int kTagPlay = 10000;
    static constexpr int kTagShop = 10001;    // coin shop, video gift, short-of-coins notice
    static constexpr int kTagLives = 10002;   // lives pop-ups, item shop
    static constexpr int kTagDaily = 10003;
    static constexpr int kTagSpin = 10004;
    static constexpr int kTagOffer = 10005;   // weekend challenge, gift packs
    static constexpr int kTagPuzzle = 10007;
    static constexpr int kTagRate = 10008;
    static constexpr int kTagSpare = 10009;   // carried by no pop-up; the back key still looks
    static constexpr int kPopupZ = 500;
    static constexpr int kPieceLevelCount = 128;

    static int curLevel;
    static LevelScene* myLevelScene; // the live map, not owned
    static bool popLayer;
    static bool rewarding;
    static bool gameLose;
    static bool tryPopDaily;
    static bool tryPopSpin;
    static bool unlockNew;
    static bool popPuzzle;
    static bool playNext;
    static bool popDaily;
    static bool popSpin;
    static bool popRate;
    static bool popWeek;
    static bool videoToos;
    static bool gameExit;
    static int newPiecesIndex;
    static int freeBoots;
    static bool g_bringBoots[3];
    static int gameMode;
    static bool refuseLife; // the life gift pack was declined
    static int unplacedPieces; // won puzzle pieces not yet placed (counted from the store as the map opens)

    // ---- map/LevelScene.cpp: the scene, background, bottom bar, switches, back key ----
    void initScroll();
    void initButton();
    // The one handler of the map's switch answers: "littlegame", "showMarket",
    // "pay_estimate" and "incentive_ad"; any other name is logged and ignored.
    bool switchWork(const std::string& name, int value);

    int maxLevel = 0;
    engine::Size winSize;
    int topOffset = 0;
    engine::Sprite* bottomBar = nullptr;
    engine::ui::Button* playButton = nullptr;
    engine::ui::Button* puzzleButton = nullptr;
    engine::ui::Button* dailyButton = nullptr;
    engine::ui::Button* spinButton = nullptr;
    engine::Label* levelLabel = nullptr;
    // The count on the puzzle button's badge; its parent is the badge. Null: no badge.
    engine::Label* pieceBadgeLabel = nullptr;
    bool playLocked = false;
    int pieceLevels[kPieceLevelCount] = {};

    // "maxlevel" as the map reads it: 1 (never played) to 601 (every level done).
    static int readMaxLevel();
    // The picture behind the map (1..8) for the stored "PuzzleIndex".
    static int backgroundPicture();
    // The picture as a sprite, or an empty one (with a log line) when the pack lacks it.
    static engine::Sprite* mapPicture(const std::string& path);
    bool isPieceLevel(int level) const;
    // Play takes the off picture and shows the unlock tip instead of opening.
    void lockPlay();
    // The unlock tip over the bottom bar, with the arrow over the puzzle button.
    void showUnlockTip();
    void hideUnlockTip();
    // The guide arrow "arrow", bobbing 200 above `over` (replaces one already up).
    void addGuideArrow(engine::Node* over);
    // Removes the map's child of that name, if it is there.
    void removeNamed(const char* name);

    static constexpr int kLastLevel = 600;
    static constexpr int kAllDoneLevel = kLastLevel + 1;
    static constexpr int kBackgroundZ = -1000;
    static constexpr int kBottomBarZ = 19;
    static constexpr int kBarButtonZ = 2;
    static constexpr int kNativeAdZ = 2;
    static constexpr int kNativeAdTag = 100;
    static constexpr int kGuideZ = 9999; // the arrow and the unlock tip
    static constexpr int kDailyLevel = 6;
    static constexpr int kPuzzleLevel = 7;
    static constexpr int kSpinLevel = 8;
    static constexpr const char* kArrowName = "arrow";
    static constexpr const char* kUnlockTipName = "unlockTip";
    static constexpr const char* kUnlockTipLayout = "csb/UnlockTip.csb";
    static constexpr const char* kPlayOffPicture = "level/playButtonOff.png";

    // ---- map/MapQueue.cpp: the pop-up decisions and the queue ----
    void checkPopLayer();
    // One run of the queue (at entry, after the unlock, after a queue pop-up closes).
    void initPopLayer();

    bool firstQueuePass = true;
    int weekSecondsLeft = 0;
    engine::ui::Button* weekButton = nullptr;

    static constexpr int kRateLevels[7] = {22, 62, 102, 161, 221, 296, 402};
    static constexpr int kQuietLevels[7] = {81, 160, 295, 401, 501, 600, 999};
    // A weekend challenge lasts 48 hours and runs for these "maxlevel" values.
    static constexpr int kWeekSeconds = 172800;
    static constexpr int kWeekFirstLevel = 22;
    static constexpr int kWeekLastLevel = 582;
    static constexpr float kQueueDelay = 0.1f;
    static constexpr float kGuideSeconds = 3.0f;
    static constexpr const char* kSpotlightName = "grade_clip";
    static constexpr int kSpotlightZ = 100;

    // A switch answer that carries the queue on (the map's other answers go elsewhere).
    void littlegameAnswer(int value);
    void marketAnswer(int value);
    // Asks "littlegame"; `forQueue` tells the queue's question from the one init asks.
    void askLittlegame(bool forQueue);
    // Sets popLayer now and adds what `make` builds at `tag` 0.1 s later.
    void openQueued(int tag, const char* what, bool clearRewarding, engine::Node* (*make)());
    void openPreLevelOrGuide();
    void showPlayGuide();
    void showUnlockSpotlight();

    // The "littlegame" questions not yet answered, oldest first: true for the
    // queue's, false for init's (answers come back in asking order).
    std::vector<bool> littlegameAsked;
    int marketAsked = 0;

    // ---- map/MapReveal.cpp: the piece reveal and the level unlock ----
    void getNewPiece();
    void changeBtnPlay();
    int checkUnfinishedPieces();
    int checkTotalPieces();
    // The claim's released tap: the piece flies into the puzzle button.
    void claimPiece();

    static constexpr int kRevealZ = 501;   // the reveal's light, effect, piece and halo
    static constexpr int kClaimZ = 502;

    // The reveal's nodes while it runs (children of the map layer).
    engine::ui::Layout* revealCurtain = nullptr;
    engine::Node* revealLight = nullptr;
    engine::Node* revealEffect = nullptr;
    engine::Sprite* revealPiece = nullptr;
    engine::Sprite* revealHalo = nullptr;
    engine::ui::Button* claimButton = nullptr;

    // ---- map/MapTopBar.cpp: lives, coins, the wheel's countdown ----
    void initTop();
    void updata(float dt);
    void updataCoin(float dt);
    void updateSpinTime(float dt);
    void popGiftLayer();
    // The map's actions waiting on "pay_estimate" (pendingSwitchAction, the offer buttons).
    void payEstimateAnswer(int value);
    // Asks "pay_estimate" for one of the pending actions below.
    void askPayEstimate(int action);
    void onLifePlus();
    void onCoinPlus();
    // Hides the gift-pack buttons (found by name, so a bought or missing one is fine).
    void hideGiftButtons();
    // Adds a map pop-up at z 500 under tag (0: none); a null one clears popLayer.
    void addMapPopup(engine::Node* popup, int tag, const char* what);

    // pendingSwitchAction's values: what waits for the "pay_estimate" answer.
    static constexpr int kPayNone = -1;     // the offer column (its answer only hides the packs)
    static constexpr int kPayLives = 1;     // the lives "+" with no life left
    static constexpr int kPayBar = 2;       // the bar just built
    static constexpr int kWheelVideoWait = 3000; // seconds between video spins
    static constexpr int kBarZ = 10;

    bool freeSpinReady = false;
    bool videoSpinReady = false;
    int spinTime = 0;
    engine::Label* spinCountdownLabel = nullptr;
    // The latest unanswered "pay_estimate" question's action (kPayNone when none waits).
    int pendingSwitchAction = -1;
    // Every unanswered "pay_estimate" question of this map, in asking order:
    // answers come one per question, in that order. The column and the bar
    // ask once per visit and the lives "+" asks again only once answered.
    static constexpr int kMaxPayAsks = 3;
    int payAsks[kMaxPayAsks] = {};
    int payAskCount = 0;
    engine::ui::Button* lifePanel = nullptr;
    engine::Sprite* heartSprite = nullptr;
    engine::Label* lifeLabel = nullptr;
    engine::Label* lifeTimeLabel = nullptr;
    engine::Sprite* lifeFullSprite = nullptr;
    engine::ui::Button* lifePlusButton = nullptr;
    // The top bar's coin panel.
    engine::Node* coinPanel = nullptr;
    engine::ui::Button* coinPlusButton = nullptr;
    engine::Label* coinLabel = nullptr;
    int shownCoins = 0;
    // The wall clock (seconds) at the previous one-second tick (0 before the first).
    long long lastBarTick = 0;

    // ---- map/MapButtons.cpp: offer, event and video buttons, the native icon ad ----
    void initGift();
    void initJnh();
    void initVideo();
    void hasVideo(bool shown);
    void hasURLCallBack(const std::string& path);
    void onCarnivalTap();
    // The spotlight on the carnival button and the pointing hand, once ever.
    void showCarnivalGuide(engine::Node* carnival);

    static constexpr int kGiftLevel = 10;      // both packs from here
    static constexpr int kCarnivalLevel = 31;  // the carnival button from here
    static constexpr int kCarnivalOpen = 50;   // locked below this
    static constexpr int kVideoGiftLevel = 22; // the video gift from here
    static constexpr int kMapVideosPerDay = 5;

    engine::ui::Button* nativeAdButton = nullptr;
    engine::Label* weekTimeLabel = nullptr;
    int mapVideosLeft = 0;

    // ---- map/MapSetting.cpp: the fold-out settings menu ----
    void initSetting_old();
    // The menu's released taps (the gear's and backdrop's only under their conditions).
    void tapSettingGear();
    void tapSettingMusic();
    void tapSettingSound();
    void tapSettingQuit();

    // The menu's place on the bottom bar.
    static constexpr float kSettingX = 80;
    static constexpr float kSettingY = 200;

    engine::ui::Button* musicButton = nullptr;
    engine::ui::Button* soundButton = nullptr;
    engine::ui::Button* quitButton = nullptr;
    engine::ui::Layout* settingMask = nullptr;
    bool settingOpen = false;
    bool settingBusy = false;
    bool musicOn = true;
    bool soundOn = true;
};
