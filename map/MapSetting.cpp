// The map's fold-out settings menu on the bottom bar: music, sound and quit to
// the title. The gear acts only while no map pop-up is up.
#include "map/LevelScene.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "app/SettingFold.h"
#include "app/StartScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

using engine::ui::Widget;

// SettingFold::build makes the nodes. This method keeps the buttons and the mask in fields for the
// tap handlers and then attaches the touch listeners. The gear goes into no field, so its listener
// has to be attached here while n is still in scope.
void LevelScene::initSetting_old()
{
    // The menu sits on the bottom bar and scales with it.
    engine::Node* parent = bottomBar;
    if (!parent) {
        platform::log("LevelScene: no bottom bar for the settings menu, it sits on the map");
        parent = this;
    }
    const engine::Size vis = engine::Director::getInstance()->getVisibleSize();
    const SettingFold::Nodes n = SettingFold::build(parent, engine::Vec2(kSettingX, kSettingY),
                                                    engine::Size(vis.width * 2, vis.height * 2), musicOn, soundOn);
    musicButton = n.music;
    soundButton = n.sound;
    quitButton = n.quit;
    settingMask = n.mask;

    // Builds a listener that runs one member function when the finger lifts and ignores the other
    // touch phases. fn and self are captured by value because the listener outlives this call.
    auto released = [](void (LevelScene::*fn)(), LevelScene* self) {
        return [fn, self](engine::Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                (self->*fn)();
            }
        };
    };
    n.gear->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type == Widget::TouchEventType::ENDED) {
            tapSettingGear();
        }
    });
    settingMask->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            SettingFold::closeByBackdrop(this);
        }
    });
    musicButton->addTouchEventListener(released(&LevelScene::tapSettingMusic, this));
    soundButton->addTouchEventListener(released(&LevelScene::tapSettingSound, this));
    quitButton->addTouchEventListener(released(&LevelScene::tapSettingQuit, this));
}

void LevelScene::tapSettingGear()
{
    // settingBusy keeps a second tap from starting another toggle while one is marked as under
    // way.
    if (popLayer || settingBusy) {
        return;
    }
    SettingFold::toggle(this);
}

void LevelScene::tapSettingMusic()
{
    // The current state goes in and the returned one is stored, so musicOn follows what
    // switchMusic reports.
    musicOn = SettingFold::switchMusic(musicButton, musicOn);
}

void LevelScene::tapSettingSound()
{
    soundOn = SettingFold::switchSound(soundButton, soundOn);
}

void LevelScene::tapSettingQuit()
{
    // playNext is cleared before the scene is replaced, because the flag belongs to this scene.
    // The click is played here since the listener from released() gives no feedback of its own.
    playNext = false;
    AudioUtils::playClickSound();
    engine::Director::getInstance()->replaceScene(StartScene::createScene());
}
