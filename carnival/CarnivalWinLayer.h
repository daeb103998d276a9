#pragma once
// The carnival's mission-won pop-up on the board: it pays the mission's two
// coins and moves the path on as soon as it is built, offers a video that
// pays four more, and leads back to the hub with Next.
//
// The pay and the path are flushed together, so a kill leaves both or
// neither. Without its layout or its Next button the pop-up still records the
// win, and create() gives null: the board then leaves for the hub itself.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {
class Timeline;
}

class CarnivalWinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(CarnivalWinLayer)
    ~CarnivalWinLayer() override;
    bool init() override;
    void initUi();
    // Answer of the "incentive_ad" switch asked by initUi.
    bool switchWork(const std::string& name, int value);
    // 1 arms the double; anything else hides it.
    void hasVideo(int show);
    void videoResult(engine::Ref* sender);
    // Back to the hub behind the cover, with the interstitial of a win.
    void close();

    static constexpr const char* kLayout = "csb/win_layer.csb";
    static constexpr const char* kDiamond = "win/zuanshi1.png";
    static constexpr int kMissionPay = 2;
    static constexpr int kDoublePay = 4;
    // The layout's opening runs to this frame; the buttons wake up there.
    static constexpr int kOpenEndFrame = 140;

    engine::Node* root = nullptr;
    int shownCount = 0;
    engine::ui::Button* btnDouble = nullptr;
    engine::ui::Button* btnNext = nullptr;
    engine::ui::Text* rewardNum = nullptr;
    engine::Node* rewardBG = nullptr;
    engine::Timeline* opening = nullptr;

    // The opening has ended: the buttons take touches.
    bool opened = false;
    // "incentive_ad" was asked and not answered yet.
    bool switchPending = false;
    // The double was armed, then tapped; its video result pays once.
    bool doubleArmed = false;
    bool doubleAsked = false;
    bool doublePaid = false;
    // Next was tapped: the pop-up is on its way out.
    bool leaving = false;

private:
    // The mission's coins and the path's next mission, in one flush.
    void payMission();
    void wakeButtons();
    void hideDouble();
    void showCount(int n);
    void onDouble(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};
