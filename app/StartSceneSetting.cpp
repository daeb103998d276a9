// The title screen's settings menu: a gear in the bottom-left corner that
// folds out the music switch, the sound switch and quit over a dark backdrop.
#include "app/AudioUtils.h"
#include "app/SDKUtil.h"
#include "app/SettingFold.h"
#include "app/StartScene.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"

using engine::ui::Button;
using engine::ui::TextureResType;
using engine::ui::Widget;

namespace {

const char* const kMusicOn = "game/btn_music.png";
const char* const kMusicOff = "game/btn_music_x.png";
const char* const kSoundOn = "game/btn_sound.png";
const char* const kSoundOff = "game/btn_sound_x.png";
const char* const kQuit = "game/btn_quit.png";
const char* const kGear = "game/game_pause.png";

// Same frame for normal and pressed, no disabled picture.
Button* frameButton(const char* frame)
{
    return Button::create(frame, frame, "", TextureResType::PLIST);
}

void showFrame(Button* button, const char* frame)
{
    button->loadTextureNormal(frame, TextureResType::PLIST);
    button->loadTexturePressed(frame, TextureResType::PLIST);
}

} // namespace

void StartScene::initSetting()
{
    initSetting_old();
}

void StartScene::initSetting_old()
{
    const engine::Vec2 place(kMenuX, kMenuY);
    auto handler = [this](void (StartScene::*fn)(engine::Ref*, Widget::TouchEventType)) {
        return [this, fn](engine::Ref* sender, Widget::TouchEventType type) { (this->*fn)(sender, type); };
    };

    musicButton = frameButton(kMusicOn);
    musicButton->setPosition(place);
    musicButton->setScale(0.5f);
    musicButton->setTouchEnabled(false);
    musicButton->addTouchEventListener(handler(&StartScene::onMusicTouched));
    addChild(musicButton, kMenuZ);

    soundButton = frameButton(kSoundOn);
    soundButton->setPosition(place);
    soundButton->setScale(0.5f);
    soundButton->setTouchEnabled(false);
    soundButton->addTouchEventListener(handler(&StartScene::onSoundTouched));
    addChild(soundButton, kMenuZ);

    quitButton = frameButton(kQuit);
    quitButton->setPosition(place);
    quitButton->setScale(0.5f);
    quitButton->setTouchEnabled(false);
    quitButton->addTouchEventListener(handler(&StartScene::onQuitTouched));
    addChild(quitButton, kMenuZ);

    // Added after the three at the same place and z, so it covers them.
    Button* gear = frameButton(kGear);
    gear->setPosition(place);
    gear->setScale(0.8f);
    gear->addTouchEventListener(handler(&StartScene::onGearTouched));
    addChild(gear, kMenuZ);

    settingMask = engine::ui::Layout::create();
    settingMask->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    settingMask->setBackGroundColor(engine::Color3B(0, 0, 0));
    settingMask->setBackGroundColorOpacity(200);
    settingMask->setContentSize(engine::Director::getInstance()->getVisibleSize());
    settingMask->setPosition(0, 0);
    settingMask->setVisible(false);
    settingMask->setTouchEnabled(false);
    settingMask->addTouchEventListener(handler(&StartScene::onMaskTouched));
    addChild(settingMask, kMaskZ);

    const engine::PlayerStore& store = engine::PlayerStore::getInstance();
    soundOn = store.getBoolForKey("sound", true);
    musicOn = store.getBoolForKey("music", true);
    if (!musicOn) {
        showFrame(musicButton, kMusicOff);
    }
    if (!soundOn) {
        showFrame(soundButton, kSoundOff);
    }
}

void StartScene::setMenuTouches(bool on)
{
    settingMask->setVisible(on);
    settingMask->setTouchEnabled(on);
    musicButton->setTouchEnabled(on);
    soundButton->setTouchEnabled(on);
    quitButton->setTouchEnabled(on);
}

void StartScene::onGearTouched(engine::Ref*, Widget::TouchEventType type)
{
    // Once Play was tapped the screen is on its way out: the menu stays as it is.
    if (type != Widget::TouchEventType::ENDED || !playButton->isTouchEnabled() || settingBusy) {
        return;
    }
    settingBusy = true;
    settingOpen = !settingOpen;
    auto idle = [this] { settingBusy = false; };
    if (settingOpen) {
        setMenuTouches(true);
        SettingFold::foldOut(musicButton, soundButton, quitButton, idle);
    } else {
        setMenuTouches(false);
        SettingFold::foldBack(musicButton, soundButton, quitButton, idle);
    }
}

void StartScene::onMaskTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED || !settingOpen || settingBusy) {
        return;
    }
    settingOpen = false;
    settingBusy = true;
    setMenuTouches(false);
    SettingFold::foldBack(musicButton, soundButton, quitButton, [this] { settingBusy = false; });
}

void StartScene::onMusicTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    AudioUtils::playClickSound();
    showFrame(musicButton, musicOn ? kMusicOff : kMusicOn);
    musicOn = !musicOn;
    AudioUtils::music = musicOn;
    AudioUtils::playLevelMusic();
    engine::PlayerStore::getInstance().setBoolForKey("music", musicOn);
}

void StartScene::onSoundTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // The click goes first: switching off is still heard, switching on is silent.
    AudioUtils::playClickSound();
    showFrame(soundButton, soundOn ? kSoundOff : kSoundOn);
    soundOn = !soundOn;
    AudioUtils::sound = soundOn;
    engine::PlayerStore::getInstance().setBoolForKey("sound", soundOn);
}

void StartScene::onQuitTouched(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    AudioUtils::playClickSound();
    if (settingOpen) {
        settingOpen = false;
        settingBusy = true;
        setMenuTouches(false);
        SettingFold::foldHome(musicButton, soundButton, quitButton, engine::Vec2(kMenuX, kMenuY),
                              [this] { settingBusy = false; });
    }
    // Asked at once: when the platform's quit flow lets the game go on, the menu is already closed.
    SDKUtil::gameOut();
}
