#pragma once
// The pop-up that ends a lost level, on the normal and the carnival board: it
// reports the failure, shows the lives bar with its countdown, and offers
// three roads: continue (the map with the after-loss offers queued, or the
// carnival hub), back to the map, and a retry of the same level by video with
// two free specials.
#include "app/BaseLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

class LoseLayer : public BaseLayer {
public:
    PRALINOR_CREATE(LoseLayer)
    ~LoseLayer() override;
    bool init() override;
    void initUi();
    // The lives bar at the top left, refreshed every second.
    void initTop();
    void updata(float dt);
    // 1: the video retry is offered; anything else withdraws it. Always true.
    bool hasVideo(int available);
    // Answer of the "incentive_ad" switch asked by initUi.
    bool switchWork(const std::string& name, int value);
    void videoResult(engine::Ref* sender);

    static constexpr const char* kLayout = "csb/lose_layer.csb";
    static constexpr const char* kBar = "level/dinglan.png";
    static constexpr const char* kHeart = "level/aixin.png";
    static constexpr const char* kUnlimitedHeart = "level/aixin4.png";
    static constexpr const char* kFull = "level/full.png";
    static constexpr int kBarZ = 100;
    static constexpr int kBarTextZ = 10;
    // Continue shows an interstitial only to players past this level.
    static constexpr int kInterstitialAbove = 13;
    // Without a way out (layout or both leave buttons missing) the pop-up goes back to the map by itself.
    static constexpr float kNoWayOutDelay = 2;

    engine::Node* root = nullptr;
    engine::Sprite* livesBar = nullptr;
    engine::Sprite* heartIcon = nullptr;
    engine::Sprite* fullMark = nullptr;
    engine::ui::Text* lifeCount = nullptr;
    engine::ui::Text* lifeTimer = nullptr;

    engine::ui::Button* btnBack = nullptr;     // "Button_1"
    engine::ui::Button* btnContinue = nullptr; // "Button_2"
    engine::ui::Button* btnVideo = nullptr;    // "Button_3"
    engine::Node* videoGlow = nullptr;         // "boom013_10"

    // "incentive_ad" was asked and not answered yet.
    bool switchPending = false;
    bool videoOffered = false;
    // The retry video was asked for; its result restarts the level once.
    bool videoAsked = false;
    bool videoWithdrawn = false;
    // A road out has been taken: the other ways out are off.
    bool leaving = false;

private:
    void onContinue(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onVideo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Turns every way out off and records the loss ("failTimes" + 1, flushed).
    void leaveWithLoss();
    static void setHeart(engine::Sprite* heart, const char* picture);
};
