#pragma once
// The rate prompt: its rate button opens the store page; once the Java side
// reports the page opened, a short show grants 5 coins, marks the player as
// having rated ("has_aready_rate") and closes the prompt. Both ways out run
// the map's pop-up queue.
#include "app/BaseLayer.h"

namespace engine::ui {
class Button;
}

class RateLayer : public BaseLayer {
public:
    PRALINOR_CREATE(RateLayer)
    bool init() override;
    void onExit() override;

    // The panel and its buttons; false (with a log line) when the layout or
    // one of its nodes is missing.
    bool initUi();
    // The store page was opened: the show, with the prize and the mark saved
    // together at its middle. Once per opening.
    void getReward();
    // Pops the panel out, then hands the map back to its queue. Once.
    void close();

    static constexpr const char* kLayout = "csb/rate_layer.csb";
    static constexpr const char* kRatedKey = "has_aready_rate";
    static constexpr int kCoins = 5;

    engine::Node* root = nullptr;
    engine::ui::Button* rateButton = nullptr;  // "bg"/"btnRate"
    engine::ui::Button* closeButton = nullptr; // "bg"/"btnClose"
    bool rated = false; // the store page was reported opened

private:
    void grant();

    bool m_closing = false;
    bool m_showing = false; // the show runs; LevelScene::rewarding is ours
};
