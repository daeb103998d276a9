#pragma once
// The prize wheel: eight prize segments, one free spin a day, then spins for
// 30 coins, and a spin for a rewarded video every 3000 seconds. A spin draws
// its segment by fixed weights, turns the wheel ten times in 3 s to stop on
// it, and grants the prize under a claim panel.
#include "app/BaseLayer.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Ref.h"

#include <array>
#include <string>

namespace engine {
class Sprite;
namespace ui {
class Button;
class Text;
} // namespace ui
} // namespace engine

class SpinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(SpinLayer)
    ~SpinLayer() override;
    bool init() override;
    void onExit() override;

    // Readiness of the free and the video spin as the wheel opens.
    void initData();
    // The layout and its buttons; false (logged) when the layout or a node is missing.
    bool initUi();
    // Arms both buttons from the two flags.
    void initButton();
    // Draws a segment and turns the wheel onto it.
    void spin();
    // Grants segment's prize (saving it) and shows it under the claim panel.
    void getReward(int segment);
    void videoResult(engine::Ref* sender);
    // Answers of "incentive_ad" and "pay_estimate"; each acts once for a question asked here.
    bool switchWork(const std::string& name, int value);
    // 1 offers the video spin on "btnVideo"; 0 leaves it disabled, without its glow.
    void hasVideo(int shown);
    // The one-second tick: the video spin's countdown and the day change.
    void updateTime(float dt);
    void close();

    // The segment a draw of lrand48 wins, in the wheel's single-precision arithmetic.
    static int segmentOf(long draw, const float* weights);
    // The turn of a spin stopping on segment with the second draw.
    static float turnOf(int segment, long draw);

    static constexpr const char* kLayout = "csb/SpinLayer.csb";
    static constexpr int kSegments = 8;
    static constexpr int kSpinPrice = 30;
    // Seconds from one video spin to the next.
    static constexpr int kVideoWait = 3000;
    // Rotation that brings segment k under the pointer: kRestAngle + kSegmentAngle * k.
    static constexpr float kRestAngle = 22.5f;
    static constexpr float kSegmentAngle = 45.0f;
    // The timeline's ranges.
    static constexpr int kSpinLoopStart = 0;
    static constexpr int kSpinLoopEnd = 15;
    static constexpr int kIdleStart = 25;
    static constexpr int kIdleEnd = 55;

    struct Prize {
        const char* icon;    // frame of the spin atlas
        const char* counter; // analytics id of the counter it raises; null: unlimited lives
    };
    static const std::array<Prize, kSegments> kPrizes;

    float weights[kSegments] = {0.3f, 0.1f, 0.03f, 0.2f, 0.1f, 0.05f, 0.02f, 0.2f};
    engine::Node* root = nullptr;
    engine::Node* wheel = nullptr;           // "bg"/"wheel"
    engine::ui::Button* btnStart = nullptr;
    engine::ui::Button* btnVideo = nullptr;
    engine::ui::Text* countdown = nullptr;   // "btnVideo"/"countdown"
    bool freeSpinReady = false;
    bool videoSpinReady = false;
    int spinTime = 0;
    bool videoSpinPending = false;

    engine::ui::Button* btnClose = nullptr;  // "bg"/"btnClose"
    engine::Node* glow = nullptr;            // "btnVideo"/"guang"
    engine::Node* videoMark = nullptr;       // "btnVideo"/"video"
    bool spinning() const { return m_spinning; }
    // The layout's timeline on the root (idle or spinning loop).
    engine::Timeline* timeline() const { return m_timeline.get(); }

private:
    void onStart(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onVideo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void coinSpin();
    // The wheel has stopped on segment: the spin's marks, the prize, the flags.
    void stop(int segment);
    void claim(engine::ui::Button* button);
    void showCountdown(int secondsLeft);
    void playTimeline(int start, int end);

    bool m_askedAd = false;      // "incentive_ad" asked, not yet answered
    bool m_askedPay = false;     // "pay_estimate" asked, not yet answered
    bool m_videoAsked = false;   // our video is playing, its result not yet in
    bool m_spinning = false;     // from the draw to the stop
    bool m_freeSpin = false;     // the running spin is the day's free one
    bool m_holdsRewarding = false; // the spin or its prize panel set LevelScene::rewarding
    bool m_closing = false;
    std::array<engine::Node*, 4> m_prizeNodes{}; // panel, burst, icon, claim button
    engine::RefPtr<engine::Timeline> m_timeline;
};
