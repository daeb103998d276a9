#pragma once
// The daily sign-in reward: a seven-day calendar whose streak picks the day's
// prize, the claim and its prize display, the day's double by video (in the
// display, or on a later opening that day) and up to three coin videos a day.
#include "app/BaseLayer.h"
#include "app/SDKUtil.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

#include <deque>
#include <functional>
#include <string>

namespace engine::ui {
class Text;
}

class DailyLayer : public BaseLayer {
public:
    PRALINOR_CREATE(DailyLayer)
    ~DailyLayer() override;
    // False, with a log line naming the file and the node, when the layout
    // or one of the nodes looked up is missing.
    bool init() override;
    void onExit() override;

    // The streak and today's video counters.
    void initData();
    // The day cells, the claim button's guide and the opening video question.
    void initUi();
    // "incentive_ad" answers, each for the question it answers (asking order).
    bool switchWork(const std::string& name, int value);
    // The claim button: 1 with the double offer where due; else claim or close.
    void hasVideo1(int show);
    // The coin video panel: 1 offers it while videos are left today; else greyed.
    void hasVideo3(int show);
    // 1 adds the double offer to the prize display.
    void hasVideo2(int show);
    // Claims today's prize.
    void getReward();
    // The prize display of `displayDay`, whose prize it grants.
    void getReward2();
    void videoResult(engine::Ref* sender);
    // Pops out and hands the map back to its queue; runs once.
    void close();

    static constexpr const char* kLayout = "csb/daily_layer.csb";
    static constexpr int kDays = 7;
    static constexpr int kDailyVideos = 3;
    static constexpr int kVideoCoins = 5;
    // Up to this stored "maxlevel" a hand shows the claim button.
    static constexpr int kHandGuideLevel = 29;

    static constexpr const char* kSerialKey = "Daily_Reward_Serial_Day";
    static constexpr const char* kRewardDateKey = "Daily_Reward_Last_Date";
    static constexpr const char* kOpenDateKey = "Daily_Open_Last_Date";
    static constexpr const char* kVideoNumKey = "Daily_Video_Num";
    static constexpr const char* kVideoDateKey = "Daily_Video_Last_Date";
    static constexpr const char* kDoubleKey = "videoDouble";

    engine::Node* root = nullptr;
    engine::Node* bgNode = nullptr;
    engine::ui::Button* okButton = nullptr;
    engine::ui::Button* closeButton = nullptr;
    engine::Sprite* dayCells[kDays] = {};
    engine::Sprite* dayGifts[kDays] = {};
    engine::Sprite* dayTops[kDays] = {};
    engine::Node* dayTicks[kDays] = {};
    engine::Sprite* videoPanel = nullptr;     // "video"
    engine::ui::Button* videoButton = nullptr; // "video"/"liwu"
    engine::Node* videoNumBG = nullptr;
    engine::ui::Text* videoNumText = nullptr;  // "videoNumBG"/"Text_1"
    engine::Node* videoShine = nullptr;        // "video"/"guang"
    engine::Sprite* freeLabel = nullptr;       // "video"/"shipingfree_45"

    int serial = 0;
    bool claimedToday = false;
    engine::Sprite* todayCell = nullptr;
    engine::Sprite* todayTop = nullptr;
    engine::Node* todayTick = nullptr;
    engine::Sprite* todayGift = nullptr;
    int videoLeft = 0;
    bool videoDouble = true;
    // The "incentive_ad" question waiting for its answer: -1 none, 1 opening, 2 prize display.
    int pendingQuestion = -1;
    // The video last asked for here: 0 coin video, 1 double on reopening, 2 double in the display.
    int videoKind = 0;
    // The streak day the prize display shows and grants.
    int displayDay = 0;

    // The prize display (kept until the pop-up goes, so a late step finds them).
    engine::RefPtr<engine::ui::Layout> dimPanel;
    engine::RefPtr<engine::Node> burst;
    engine::RefPtr<engine::Sprite> prizePicture;
    engine::RefPtr<engine::Sprite> secondPrize;
    engine::RefPtr<engine::ui::Button> displayClaimButton;
    engine::RefPtr<engine::ui::Button> doubleButton;

private:
    enum class OkAction { Claim, Double, Close };
    enum class Pending { None, Claim, ReopenDouble };

    bool bindLayout();
    void setOkAction(OkAction action);
    void onOk(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onClose(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onCoinVideo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onDisplayClaim(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void askIncentiveAd(int question);
    void play(SDKUtil::VideoType type, int kind);
    // The display's own pay-out (the claim, or the double on reopening); once.
    void payDisplayed();
    // One pay-out step: marks, the day's prize, its reports, one flush.
    void payOut(int day, const char* reason, const std::function<void()>& marks);
    void showCoinVideoPrize();
    void showDoubleInDisplay();
    void holdRewarding(bool on);

    OkAction m_okAction = OkAction::Claim;
    Pending m_pending = Pending::None;
    std::deque<int> m_questions;           // unanswered "incentive_ad" questions, asking order
    SDKUtil::VideoType m_videoAsked = SDKUtil::no_video;
    bool m_holdsRewarding = false;
    bool m_closing = false;
};
