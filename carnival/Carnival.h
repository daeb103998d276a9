#pragma once
// The carnival hub: the path of eight missions with the marker over the one
// to play, the day's tickets, the countdown to midnight, the coins, and the
// play, video and close buttons. A run (the statics below) carries the path
// from the hub to the mission board and back until the player goes to the map.
//
// A start is paid once: the first start (Play, the play video or the retry
// video) turns off every road out of the hub, and a video result that
// arrives while a start is already leaving does nothing. A ticket spent on a
// start is on disk before the scene changes.
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

#include <array>
#include <string>

namespace engine {
class Sprite;
class Touch;
namespace ui {
class Button;
class Layout;
class Text;
} // namespace ui
} // namespace engine

class Carnival : public engine::Layer {
public:
    // A new plain scene holding the hub. A hub that cannot be built (its
    // layout or a node it needs is missing) leaves for the map instead.
    static engine::Scene* createScene();
    PRALINOR_CREATE(Carnival)
    Carnival();
    ~Carnival() override;
    bool init() override;
    void update(float dt) override;

    static int g_curLevel;
    static bool m_isPlay;
    static bool m_playNext;

    static constexpr int kMissionCount = 8;
    static constexpr int kPathDone = kMissionCount + 1; // "carnival-level" once all eight are passed
    static constexpr int kDailyTickets = 3;
    static constexpr int kPlayCoins = 30;   // a start with no ticket left
    static constexpr int kRetryCoins = 20;  // a start after a loss
    static constexpr const char* kLayout = "jiannianhua/shouye.csb";
    static constexpr const char* kLevelKey = "carnival-level";
    static constexpr const char* kTicketKey = "carnival-ticket";
    static constexpr const char* kDateKey = "JiaNianHua_Last_Date";

    // pendingVideoOffer's values.
    static constexpr int kOfferNone = -1;
    static constexpr int kOfferPlay = 1;
    static constexpr int kOfferRetry = 2;

    // ---- carnival/Carnival.cpp: entry, state, buttons, starts ----
    void initData();
    void initUi();
    void initBtn();
    void close();
    void hasVideo2(int show);
    void hasVideo(int show);
    bool switchWork(const std::string& name, int value);
    void videoResult(engine::Ref* sender);

    // ---- carnival/CarnivalPath.cpp: marker, gifts, tips, coins ----
    void initTop();
    void addTouchListen();
    void updataCoin(float dt);
    void jump();
    void getReward();

    // The coin label's next value on a tick, from the value shown and the wallet's.
    static int coinStep(int shown, int coins);
    // "%02d:%02d:%02d" of a count of seconds; below 0 reads as 0.
    static std::string countdownText(int seconds);

    int pendingVideoOffer = kOfferNone;
    engine::ui::Layout* touchBlocker = nullptr;
    engine::Node* root = nullptr;
    engine::Sprite* marker = nullptr;
    engine::ui::Button* playButton = nullptr;
    std::array<engine::Sprite*, kMissionCount + 1> missionNodes{}; // [1..8]
    int mission = 1;
    int tickets = kDailyTickets;
    std::array<engine::Sprite*, 3> giftNodes{}; // the gifts of missions 3, 5 and 8
    engine::Sprite* tipSprite = nullptr;
    engine::ui::Text* ticketLabel = nullptr;
    engine::ui::Text* countdownLabel = nullptr;
    int secondsToMidnight = 0;
    int shownCoins = 0;
    engine::Label* coinLabel = nullptr;
    engine::Sprite* coinPanel = nullptr;

    // Nodes found under "BG" (the layout's own names).
    engine::Node* bg = nullptr;
    engine::ui::Button* videoButton = nullptr;  // "btnVideo": play by video
    engine::ui::Button* retryButton = nullptr;  // made by hasVideo(1)
    engine::ui::Button* closeButton = nullptr;
    engine::Node* ticketPanel = nullptr;        // "ticketBG"

    // A start (or the way to the map) is leaving the hub: no other start,
    // video or close acts any more.
    bool leaving() const { return m_leaving; }

private:
    // Pays for a start by Play; false when the player is short of coins
    // (the shop or the notice is asked for and nothing starts).
    bool payForStart();
    // Into the mission behind the cover; `byVideo` starts report no level start.
    void startMission(bool byVideo);
    // Every road out of the hub off, once a start or the close has begun.
    void leaveHub();
    void askPayEstimate();
    void showMarkerAbove(int index);
    // The gift panel's grant, once: coins, tools and lives, reports, one save.
    void grantPathGift();
    void dismissReward();
    bool onTipTouch(engine::Touch* touch);

    bool m_leaving = false;
    bool m_rewardGranted = false;
    int m_askedVideo = -1; // the VideoType this hub asked for, -1 none
    engine::ui::Layout* m_rewardCurtain = nullptr;
    engine::Node* m_rewardBurst = nullptr;
    engine::Sprite* m_rewardPrize = nullptr;
    engine::ui::Button* m_rewardOk = nullptr;
};
