#pragma once
// The video gift: up to five rewarded videos a day, each paying a small
// prize. A bar fills by a fifth per video; the second and the fifth video
// pay the two gifts marked on it instead of coins. Opened over the map by
// the video button and the gift offer, it leaves the map's pop-up flag and
// queue alone, and closes by itself after each prize.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"

#include <string>

namespace engine {
class ProgressTimer;
}

class WatchVideo : public BaseLayer {
public:
    PRALINOR_CREATE(WatchVideo)
    ~WatchVideo() override;
    // False (so create() gives null) when the layout or a node it needs is missing.
    bool init() override;
    void onExit() override;

    // Today's videos left, resetting the count on a new day.
    void initData();
    // The layout, the bar with its gift marks and the video question.
    bool initUi();
    void videoResult(engine::Ref* sender);
    // The answer to "incentive_ad"; acts once, for the question asked here.
    bool switchWork(const std::string& name, int value);
    // 1 offers the video; anything else takes the offer away.
    void hasVideo(int shown);
    // Leaves, once.
    void close();

    static constexpr const char* kLayout = "csb/watch_layer.csb";
    static constexpr const char* kVideoNumKey = "Map_Video_Num";
    static constexpr const char* kVideoDateKey = "Map_Video_Last_Date";
    static constexpr int kDailyVideos = 5;
    // The gift marks pay at these counts of videos left: the first gift
    // (the second video), the second gift (the fifth).
    static constexpr int kFirstGiftAt = 3;
    static constexpr int kSecondGiftAt = 0;
    // The bar's share of one video, in percent.
    static constexpr int kPercentPerVideo = 20;

    engine::ui::Button* gift1 = nullptr;
    engine::ui::Button* gift2 = nullptr;
    engine::Node* root = nullptr;
    engine::ProgressTimer* progress = nullptr;
    int videosLeft = 0;
    engine::ui::Button* btnVideo = nullptr;
    engine::ui::Button* btnClose = nullptr;

private:
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onVideo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Holding a gift still to come shows its preview until the finger lifts.
    void onGift(engine::ui::Button* gift, const char* preview, engine::ui::Widget::TouchEventType type);
    // The prize of the video just counted, shown over the pop-up.
    void showPrize();
    // Pays the counted video: the day's count, the wallet and lives, one save.
    void payOut();

    engine::Node* m_shine = nullptr;     // "btnVideo"/"guang"
    engine::Node* m_videoMark = nullptr; // "btnVideo"/"video"
    bool m_askedAd = false;      // "incentive_ad" asked, not yet answered
    bool m_videoAsked = false;   // a video plays for this pop-up
    bool m_counted = false;      // a video was counted and is not paid yet
    bool m_holdsRewarding = false;
    bool m_closing = false;
};
