#pragma once
// The pre-level pop-up: the level's number and whether it is hard, the three
// pre-level booster slots, Play (one life) and the video start (no life).
// Each opening clears the chosen boosters and unlocks at most one slot, the
// lowest locked one the player has reached (levels 18, 23, 28), with its show
// and a spotlight on the new slot. A rate button pays 5 coins once.
//
// The level learns what was chosen only through LevelScene::g_bringBoots and
// LevelScene::videoToos, and starts when the scene is replaced.
//
// PlayLayer.cpp builds the pop-up and holds its buttons, switch answers and
// the rate reward; PlayLayerBoosters.cpp the slots, the unlock, the spotlight
// and the booster shop's answer.
#include "app/BaseLayer.h"

#include <string>

namespace engine {
class Node;
class Sprite;
class Touch;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace engine

class PlayLayer : public BaseLayer {
public:
    PRALINOR_CREATE(PlayLayer)
    ~PlayLayer() override;
    bool init() override;

    void initUi();
    void initTool();
    // 1: the video start button is offered; anything else: it goes.
    void hasVideo(int show);
    bool switchWork(const std::string& name, int value);
    void videoResult(engine::Ref* object);
    void unlockTool(int i);
    void gradeTip(int i);
    void buyToolCallback(int i);
    void getReward();

    static constexpr const char* kLayout = "csb/play_layer.csb";
    static constexpr int kSlots = 3;
    // Levels whose reach unlocks slots 0, 1, 2.
    static constexpr int kUnlockLevels[kSlots] = {18, 23, 28};
    // The video start is offered from this level on.
    static constexpr int kFirstVideoLevel = 12;
    static constexpr int kUnlockGrant = 3;
    static constexpr int kRateCoins = 5;

    // Where the pop-up and the shops it opens sit.
    static constexpr int kTag = 10000;
    static constexpr int kZ = 500;
    static constexpr int kShopTag = 10002;     // the booster shop on the map, the lives pop-up on this
    static constexpr int kLifePackTag = 10005; // the life pack on the map

    bool isHard = false;
    engine::Sprite* panel = nullptr;
    bool boosterSelected[kSlots] = {};
    engine::Sprite* boosterBases[kSlots] = {};
    engine::ui::Button* boosterButtons[kSlots] = {};
    engine::Sprite* boosterBadges[kSlots] = {};
    engine::ui::Text* boosterCountLabels[kSlots] = {};
    engine::ui::Text* unlockLabels[kSlots] = {};
    engine::Node* lockIcons[kSlots] = {};
    int boosterCounts[kSlots] = {};
    engine::Node* rootNode = nullptr;
    engine::ui::Button* playButton = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::ui::Button* rateButton = nullptr;
    engine::ui::Button* videoButton = nullptr; // "Button_5"

private:
    // The ways a slot tap arrives: its booster button, or the panel around it.
    enum class TapForm { Button, Panel };

    // ---- PlayLayer.cpp ----
    void onPlay();
    void onClose();
    void onVideoStart();
    void onRate();
    // Asks a remote switch and remembers that its answer is awaited.
    void ask(const std::string& name);
    // The level cannot be played (past the last level): a log line and back to the map.
    bool refuseLevel();
    // From now on the pop-up leaves: its buttons take no more touches.
    void leaving();
    // Hides the pop-up and takes it off the map.
    void closePopup();

    // ---- PlayLayerBoosters.cpp ----
    void slotTap(int i, TapForm form);
    void attachPanelTouches();
    void attachSpotlightTouches(engine::Node* holder, int i);
    int slotAt(engine::Touch* touch) const;
    void showCount(int i);
    void lookChosen(int i);
    void lookAvailable(int i);
    void showUnlock(int i);
    void revealSlot(int i, engine::Node* picture);
    void addGuidePlay();
    engine::Node* showLayer() const;
    static engine::Sprite* makeHand();
    bool slotUnlocked(int i) const;

    // Switch questions asked and not yet answered.
    bool m_askedMarket = false;
    bool m_askedVideo = false;
    bool m_askedPay = false;
    // The video start was tapped; its result starts the level once.
    bool m_videoAsked = false;
    // The rate button asked for the store page.
    bool m_rateAsked = false;
    // Play, the video result or close has run: nothing else may act.
    bool m_leaving = false;
    bool m_closing = false;
    bool m_unlocked[kSlots] = {};
};
