// The title screen's settings menu: a gear in the bottom-left corner that
// folds out the music switch, the sound switch and quit over a dark backdrop.
// Quit here asks the platform to end the app.
#include "app/AudioUtils.h"
#include "app/SDKUtil.h"
#include "app/SettingFold.h"
#include "app/StartScene.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

using engine::ui::Widget;

void StartScene::initSetting()
{
    initSetting_old();
}

void StartScene::initSetting_old()
{
    const SettingFold::Nodes n = SettingFold::build(this, engine::Vec2(kMenuX, kMenuY),
                                                    engine::Director::getInstance()->getVisibleSize(), musicOn,
                                                    soundOn);
    musicButton = n.music;
    soundButton = n.sound;
    quitButton = n.quit;
    settingMask = n.mask;
    auto handler = [this](void (StartScene::*fn)(engine::Ref*, Widget::TouchEventType)) {
        return [this, fn](engine::Ref* sender, Widget::TouchEventType type) { (this->*fn)(sender, type); };
    };
    musicButton->addTouchEventListener(handler(&StartScene::onMusicTouched));
    soundButton->addTouchEventListener(handler(&StartScene::onSoundTouched));
    quitButton->addTouchEventListener(handler(&StartScene::onQuitTouched));
    n.gear->addTouchEventListener(handler(&StartScene::onGearTouched));
    settingMask->addTouchEventListener(handler(&StartScene::onMaskTouched));
}

void StartScene::onGearTouched(engine::Ref*, Widget::TouchEventType type)
{
    // Once Play was tapped the screen is on its way out: the menu stays as it is.
    if (type != Widget::TouchEventType::ENDED || !playButton->isTouchEnabled() || settingBusy) {
        return;
    }
    SettingFold::toggle(this);
}

void StartScene::onMaskTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::ENDED) {
        SettingFold::closeByBackdrop(this);
    }
}

void StartScene::onMusicTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::ENDED) {
        musicOn = SettingFold::switchMusic(musicButton, musicOn);
    }
}

void StartScene::onSoundTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::ENDED) {
        soundOn = SettingFold::switchSound(soundButton, soundOn);
    }
}

void StartScene::onQuitTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    AudioUtils::playClickSound();
    // While a fold runs the buttons are moving by relative steps: homing them
    // now would mix two animations and leave them off their places, so only a
    // settled open menu folds home.
    if (settingOpen && !settingBusy) {
        settingOpen = false;
        settingBusy = true;
        SettingFold::setTouches(settingMask, musicButton, soundButton, quitButton, false);
        SettingFold::foldHome(musicButton, soundButton, quitButton, engine::Vec2(kMenuX, kMenuY),
                              [this] { settingBusy = false; });
    }
    // Asked at once: when the platform's quit flow lets the game go on, the menu is already closed.
    SDKUtil::gameOut();
}
