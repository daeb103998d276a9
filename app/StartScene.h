#pragma once
// The title screen: logo, a pulsing Play button that leads to the level map
// behind the transition cover, the fold-out settings menu in the bottom-left
// corner, and the back key, which ends the app through the platform.
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Types.h"
#include "engine/ui/UI.h"

class StartScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    PRALINOR_CREATE(StartScene)
    bool init() override;

    // Back key (6), while Play still takes touches: closes the child tagged
    // kBackClosesTag if there is one, else asks the platform to end the app.
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // Builds the settings menu (through initSetting_old; init calls that itself).
    void initSetting();
    void initSetting_old();

    // Tap handlers of the settings menu; each acts on a released touch only.
    void onGearTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onMaskTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onMusicTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onSoundTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void onQuitTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    static constexpr int kBackClosesTag = 10009;
    // Where the menu sits.
    static constexpr float kMenuX = 80;
    static constexpr float kMenuY = 180;

    engine::ui::Button* playButton = nullptr;
    engine::ui::Button* musicButton = nullptr;
    engine::ui::Button* soundButton = nullptr;
    engine::ui::Button* quitButton = nullptr;
    engine::ui::Layout* settingMask = nullptr;
    bool settingOpen = false;
    bool settingBusy = false;
    bool musicOn = true;
    bool soundOn = true;

private:
    void onPlayTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
};
