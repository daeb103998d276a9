#pragma once
// The pop-up that ends a won level: it gives back the life Play took, stores
// the best stars, pays the stars gained over the best as coins, gives a
// puzzle piece on a listed level's first win, unlocks the next level, offers
// a video that pays the reward twice more, and leads on (the first story
// after level 1, the next level at once among the first five, else the map).
//
// Everything the win records is flushed once, at the end of setData.
#include "app/BaseLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {
class Timeline;
}

class WinLayer : public BaseLayer {
public:
    PRALINOR_CREATE(WinLayer)
    ~WinLayer() override;
    bool init() override;
    void initUi();
    // The stars reached and the score of the level just won (the score is not used).
    void setData(int stars, int score);
    // Answer of the "incentive_ad" switch asked by setData.
    bool switchWork(const std::string& name, int value);
    // 1: the double video is offered; anything else withdraws it.
    void hasVideo(int available);
    void videoResult(engine::Ref* sender);
    // Leaves behind the cover: the map, or the next level among the first five.
    void close();
    // Two star bursts at `point` on the layout.
    void shake(const engine::Vec2& point);

    static constexpr const char* kLayout = "csb/win_layer.csb";
    static constexpr const char* kCoin = "win/zuanshi1.png";
    static constexpr const char* kBurst = "lizi/stat1.plist";
    // The layout's opening runs to this frame; the buttons wake up there.
    static constexpr int kOpenEndFrame = 85;
    // The story that follows the first win of level 1 plays above the pop-up.
    static constexpr int kStoryZ = 10;
    static constexpr int kBurstZ = 20;
    // Among the first five levels a win goes straight on to the next one.
    static constexpr int kStraightOnUpTo = 5;
    // Without a way out (layout or Next missing) the pop-up leaves by itself.
    static constexpr float kNoWayOutDelay = 2;

    engine::Node* root = nullptr;
    engine::ui::Button* btnDouble = nullptr;
    engine::ui::Button* btnNext = nullptr;
    engine::Node* rewardBG = nullptr;
    engine::ui::Text* rewardNum = nullptr;
    engine::Timeline* opening = nullptr;
    int reward = 0;
    int shownReward = 0;

    // The level that was won (LevelScene::curLevel before setData raised it).
    int levelWon = 0;
    bool dataSet = false;
    // The opening has reached its end: the buttons take touches.
    bool opened = false;
    // "incentive_ad" was asked and not answered yet.
    bool switchPending = false;
    bool doubleOffered = false;
    // The double video was asked for; its result pays once.
    bool doubleAsked = false;
    bool doublePaid = false;
    // A road out has been taken (Next, the story, or the leave without a way out).
    bool leaving = false;

private:
    void onNext(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onDouble(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void withdrawDouble();
    void showReward(int n);
    // The first story, then level 2.
    void playFirstStory();
    // Starts `level` behind the cover, or goes to the map when it is past the last level.
    static void startLevel(int level);
    static void toMap();
};
