/*
 * Builds the title screen and wires its input. init() places the background, logo and Play button
 * by the visible size, then adds the settings menu and the back key listener. The touch flag of
 * the Play button doubles as the screen's state: a released tap on Play clears it, and from then
 * on the back key and the gear do nothing while the level scene is brought in.
 */
#include "app/StartScene.h"

#include "app/JumpScene.h"
#include "app/MyUtils.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

using engine::ui::Widget;

engine::Scene* StartScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(StartScene::create());
    return scene;
}

bool StartScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    settingOpen = false;
    settingBusy = false;

    engine::Director* director = engine::Director::getInstance();
    const engine::Size vis = director->getVisibleSize();
    const float w = vis.width;
    const float h = vis.height;

    engine::Sprite* home = engine::Sprite::create("home.png");
    if (!home) {
        platform::log("StartScene: home.png is missing");
        // An empty sprite stands in, so the positioning and scaling below still have a node to
        // work on.
        home = engine::Sprite::create();
    }
    home->setPosition(w / 2, h / 2);
    addChild(home);

    engine::Sprite* logo = engine::Sprite::create("logo.png");
    if (!logo) {
        platform::log("StartScene: logo.png is missing");
        logo = engine::Sprite::create();
    }
    logo->setPosition(w / 2 + 5, 950);
    logo->setScale(1);
    addChild(logo);
    // The two relative moves cancel out, so the logo ends each two-second round where it began.
    logo->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.0f, engine::Vec2(0, -10)), engine::MoveBy::create(1.0f, engine::Vec2(0, 10)))));
    // Above a width of 720 the background grows to fill it, otherwise the logo shrinks to fit: at
    // 1080 home is scaled by 1.5, at 540 the logo by 0.75.
    if (w > 720) {
        home->setScale(w / 720);
    } else {
        logo->setScale(w / 720);
    }

    playButton = engine::ui::Button::create("btn_play.png", "btn_play.png");
    playButton->setPosition(w / 2, 300);
    playButton->setScale(0.9f);
    addChild(playButton);
    playButton->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(1.0f, 1.0f), engine::ScaleTo::create(1.0f, 0.9f))));
    playButton->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { onPlayTouched(sender, type); });

    initSetting_old();

    LevelScene::myLevelScene = nullptr;

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void StartScene::onPlayTouched(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack2(sender, type);
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // Turned off before leaving, so a second tap cannot start another scene change.
    playButton->setTouchEnabled(false);
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}

void StartScene::onKeyReleased(engine::KeyCode code, engine::Event*)
{
    if (code != engine::KeyCode::KEY_BACK || !playButton->isTouchEnabled()) {
        return;
    }
    // A press that closes the popup stops there; it takes another one to reach gameOut().
    if (engine::Node* popup = getChildByTag(kBackClosesTag)) {
        popup->removeFromParent();
        return;
    }
    SDKUtil::gameOut();
}
