#pragma once
// The lives refill pop-up: five lives for 27 coins, and up to three times a
// day one more life for a rewarded video. Closed by a player who is out of
// lives, past level 49 and has just turned the life pack down, it suggests
// the carnival instead.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"

#include <string>

class LifeLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LifeLayer)
    ~LifeLayer() override;
    bool init() override;
    void onExit() override;

    // Today's life videos (the daily reset).
    void initData();
    // The layout, its buttons and the video question.
    void initUi();
    // Answers of "incentive_ad" and "pay_estimate"; each acts once for a question asked here.
    bool switchWork(const std::string& name, int value);
    // 1 offers the video life; anything else hides the offer and centres the refill panel.
    void hasVideo(int show);
    void videoResult(engine::Ref* sender);
    // The coin shop over this pop-up, which hides until the shop leaves.
    void showShop();
    void close();

    static constexpr const char* kLayout = "csb/life_layer.csb";
    static constexpr int kRefillPrice = 27;
    static constexpr int kFullLives = 5;
    static constexpr int kDailyVideos = 3;
    // From this level a player with no life left is shown the carnival instead.
    static constexpr int kCarnivalLevel = 50;
    static constexpr const char* kVideoNumKey = "Life_Video_Num";
    static constexpr const char* kVideoDateKey = "Life_Video_Last_Date";

    engine::Node* root = nullptr;
    int videoLeft = 0;
    engine::ui::Button* btnClose = nullptr;   // "Button_3"
    engine::ui::Button* btnVideo = nullptr;   // "Button_2"
    engine::Node* shine = nullptr;            // "Button_2"/"boom013_5"
    engine::Node* refillPanel = nullptr;      // "bg12_3"
    engine::ui::Button* btnRefill = nullptr;  // "bg12_3"/"Button_1"

private:
    void onRefill(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onVideo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void refill();
    void showNotice();
    // Removes the pre-level pop-up and puts the carnival suggestion on the running scene.
    void suggestCarnival();
    // Every button off: the pop-up is on its way out.
    void shutButtons();

    bool m_askedAd = false;     // "incentive_ad" asked, not yet answered
    bool m_askedPay = false;    // "pay_estimate" asked, not yet answered
    bool m_videoAsked = false;  // the life video is playing for this pop-up
    bool m_closing = false;
};
