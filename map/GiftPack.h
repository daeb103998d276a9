#pragma once
// What the two one-time gift packs share: the panel with its no-ads badge,
// close and buy buttons, the grant (an unlimited-lives period, tools and
// coins, saved with the pack's bought flag in one flush) and the prize show
// that closes the pack at its end. Each pack supplies only its contents.
#include "app/BaseLayer.h"

#include <string>
#include <vector>

namespace engine::ui {
class Button;
}

// One pack: its layout, what it grants and what marks it bought.
struct GiftPackContents {
    const char* layout;
    int unlimitedSeconds;
    int hammers;     // "tool1"
    int crosses;     // "tool2"
    int colourBalls; // "tool3"
    int coins;
    const char* boughtKey; // bool in the store, true once bought
    const char* mapButton; // the map's button for this pack, removed once bought
    std::vector<const char*> prizeIcons; // one show step each, in show order
};

class GiftPack : public BaseLayer {
public:
    bool init() override;
    void onExit() override;

    // The panel and its buttons; false (with a log line) when the layout or
    // one of its nodes is missing.
    bool initUi();
    // "removead": 1 shows the no-ads badge, anything else hides it.
    bool switchWork(const std::string& name, int value);
    // Grants the pack, saved at once, and starts the show, which closes the pack.
    void getReward();
    // Pops the panel out and removes the pack; the map's queue does not run.
    void close();

    engine::Node* root = nullptr;
    engine::Node* noAdBadge = nullptr;           // "noad_1"
    engine::ui::Button* closeButton = nullptr;   // "Button_close"
    engine::ui::Button* buyButton = nullptr;     // "Button_1"
    bool bought = false;

protected:
    virtual const GiftPackContents& contents() const = 0;
    // The pack's name in log lines.
    virtual const char* who() const = 0;

private:
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onBuy(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Step i of the show: its sound, the burst and the i-th prize picture;
    // the last one ends the show and closes the pack.
    void showPrize(int i);

    bool m_closing = false;
    bool m_showing = false; // the show runs; LevelScene::rewarding is ours
};
