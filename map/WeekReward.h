#pragma once
// The weekend challenge: 48 hours from a start on a Saturday or Sunday, with
// two goals counted from the level reached at the start ("week-level"):
// beating its level + 5 and its level + 16. Each goal pays once. The pop-up
// shows the time left, the two goals and their prizes, and pays them; it
// opens and closes with its layout's own frames.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>
#include <vector>

namespace engine {
class Timeline;
}

class WeekReward : public BaseLayer {
public:
    PRALINOR_CREATE(WeekReward)
    ~WeekReward() override;
    // False (so create() gives null) when the layout or a node it needs is missing.
    bool init() override;
    void update(float dt) override;
    void onExit() override;

    // The challenge's state from the store and the live map.
    void initData();
    // The layout, the goals and their prizes, the first tick.
    bool initUi();
    // Pays goal 1, or goal 2 when goal 1 is not ready.
    void getReward();
    void getReward2();
    // The goal's ticks on the screen after its show.
    void setState();
    void setState2();
    // Plays the closing frames and leaves, once.
    void close();

    static constexpr const char* kLayout = "csb/bonus.csb";
    static constexpr int kDuration = 172800; // seconds a challenge runs
    static constexpr int kGoal1Levels = 5;
    static constexpr int kGoal2Levels = 16;
    static constexpr int kOpenFrom = 0;
    static constexpr int kOpenTo = 40;
    static constexpr int kCloseFrom = 55;
    static constexpr int kCloseTo = 85;
    static constexpr int kTickCount = 5;

    engine::Node* root = nullptr;
    engine::Timeline* timeline = nullptr;
    int weekLevel = 0;
    engine::ui::Text* countdown = nullptr;
    int secondsLeft = 0;
    bool queueNext = false;
    bool goal1Ready = false;
    bool goal2Ready = false;
    bool reward1Taken = false;
    bool reward2Taken = false;
    engine::Node* ticks[kTickCount] = {};
    engine::ui::Button* btnGet = nullptr;
    engine::ui::Button* btnClose = nullptr;

private:
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onGet(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The show of a goal's prizes, 1.5 s apart; the last one's end step runs done.
    void showPrizes(const std::vector<const char*>& icons, float panelHold, std::function<void()> done);
    // Ticks first to last fade in.
    void showTicks(int first, int last);
    // Both buttons do nothing during a payment and after the close.
    bool busy() const;

    bool m_paying = false;   // a goal's show runs; LevelScene::rewarding is ours
    bool m_closing = false;
    double m_lastTick = 0;   // the wall clock at the previous tick
};
