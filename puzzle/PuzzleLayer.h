#pragma once
// The puzzle screen: the current picture's 16 slots, the won pieces heaped at
// the board's centre (the highest number on top), and the progress bar with
// its rider particle and the three gift buttons. The player drags each loose
// piece into its own slot, where it is placed for good.
//
// A map pop-up: a child of the map layer at z 500 with tag 10007, the map's
// pop-up flag set while it is open. The destructor saves the progress.
#include "app/BaseLayer.h"
#include "engine/input/EventListener.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "puzzle/PuzzleProgress.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class EventDispatcher;
class ParticleSystemQuad;
} // namespace engine

class PuzzleLayer : public BaseLayer, public PuzzleProgress {
public:
    static PuzzleLayer* create();
    ~PuzzleLayer() override;
    void update(float dt) override;
    bool init() override;

    static constexpr int kZ = 500;
    static constexpr int kTag = 10007;
    static constexpr const char* kLayout = "csb/PuzzleLayer.csb";
    // Loose pieces lie above the slots; the hand and the placing effect above them.
    static constexpr int kLooseZ = 20;
    static constexpr int kHandZ = 21;
    // The hit rectangle of a piece or slot is this much smaller than its picture,
    // at the top and right.
    static constexpr float kDeadBand = 37;
    // The bar's rider particle moves in these steps, not every frame.
    static constexpr float kUpdateInterval = 0.05f;
    static constexpr const char* kFirstShowKey = "first-show-puzzle";
    // Gift opening, display and story, above the board.
    static constexpr int kGiftDimZ = 21;
    static constexpr int kGiftButtonOverZ = 26;
    static constexpr int kRewardShadeZ = 20;
    static constexpr int kStoryZ = 999;
    // A gift button's state, kept in its z-order among the bar's children.
    static constexpr int GIFT_NEW = 1;
    static constexpr int GIFT_PREVIEW = 2;
    static constexpr int GIFT_REACHED = 3;

    void initUi();
    void initPuzzle();
    bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    void onTouchesEnded(engine::Touch* touch, engine::Event* event);
    static engine::Rect getPieceRect(const engine::Node* node);
    void autoClose();
    void close();
    // Animates the bar to the placed pieces, then runs the gift check.
    void checkPuzzle();
    // Opens gift `gift` of picture `picture`: the box grows, the claim opens it.
    void getGifts(int picture, int gift);
    // Records the claimed gift, adds its items and starts their display.
    void grantPuzzleGift(int picture, int gift);
    // Shows `count` (1, 2 or 5) of the display pictures.
    void getRewards(const std::vector<std::string>& pictures, int count);
    // The preview bubble of gift 1, 2 or 3 on its button.
    void createTips1();
    void createTips2();
    void createTips3();
    // True once the screen is destroyed: the completion story's leave runs on
    // the cover after the screen may have gone.
    std::shared_ptr<const bool> goneFlag() const { return m_goneFlag; }

    bool guideActive = false;
    engine::Node* root = nullptr;
    engine::Node* board = nullptr; // "Sprite_1"
    engine::Sprite* slots[kPiecesPerPicture] = {};
    bool busy = false;
    engine::ProgressTimer* progressBar = nullptr;
    engine::ui::Button* giftButtons[kGiftCount] = {};
    engine::ParticleSystemQuad* barParticle = nullptr;
    engine::ui::Button* closeButton = nullptr;
    int selectedPiece = -1;
    engine::Sprite* loosePieces[kPiecesPerPicture] = {};

private:
    PuzzleLayer() = default;
    engine::Vec2 boardPoint(const engine::Touch* touch) const;
    engine::Vec2 boardCentre() const;
    void placePiece(int i);
    void showTip(int gift);
    void giftCheck();
    void createTips(int gift);
    void rewardShown(engine::Node* glow);
    void showUnlock();
    void onUnlock(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void showGuideEnd();
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::EventDispatcher* m_dispatcher = nullptr;
    engine::EventListenerTouchOneByOne* m_listener = nullptr;
    // The finger this screen has taken, -1 for none: one drag at a time.
    int m_finger = -1;
    // A gift claimed whose items have not been added yet (0: none).
    int m_ungranted = 0;
    bool m_tourRunning = false;
    // Set by the destructor: a story leave that outlives the screen sees it.
    std::shared_ptr<bool> m_goneFlag = std::make_shared<bool>(false);
};
