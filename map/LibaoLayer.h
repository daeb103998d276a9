#pragma once
// The life gift pack, offered to a player with no life left: its buy button
// sets the lives to 5 and adds 50 coins, with a short two-item show. Turned
// down, or taken away untaken, it leaves the lives refill pop-up in its place.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"

class LibaoLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LibaoLayer)
    bool init() override;
    void onExit() override;

    // The layout and its two buttons.
    void initUi();
    // Grants the pack (saved at once) and starts the show, which closes the pack.
    void getReward();
    void close();

    static constexpr const char* kLayout = "csb/tili_gift.csb";
    static constexpr int kLives = 5;  // the lives are set to this, not raised by it
    static constexpr int kCoins = 50;

    engine::Node* root = nullptr;
    bool bought = false;
    engine::ui::Button* btnClose = nullptr; // "BG"/"btnClose"
    engine::ui::Button* btnTili = nullptr;  // "BG"/"btnTili"

private:
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onBuy(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Item i of the show: its sound, the burst and the picture; the second one closes the pack.
    void showItem(int i);
    // The pack was taken off a parent that stays in the running scene (not
    // torn down with its scene).
    bool leftForGood(engine::Node* parent) const;

    bool m_closing = false;
    bool m_showing = false; // the show runs; LevelScene::rewarding is ours
};
