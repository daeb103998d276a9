#pragma once
// A map holding only its top bar and side buttons, built in the order the
// map's set-up builds them (column and carnival, bar, video gift), with the
// wheel button's badge and countdown strip and the native icon slot standing
// in for the bottom bar's, and the bar's three ticks scheduled. It replaces
// the fixture's map, so what a test sees is the bar's doing alone.
#include "MapPopupFixture.h"

#include "app/LifeSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include <algorithm>

class MapBarTest : public MapPopupTest {
protected:
    static constexpr int kNativeSlotTag = 100;

    void TearDown() override
    {
        LifeSystem::resetForTests();
        MapPopupTest::TearDown();
    }

    // Stores "maxlevel" and builds a fresh map on the running scene.
    LevelScene* buildMap(int level = 1)
    {
        // What Java still owes the map being replaced goes to it, and the
        // journal starts with this map's questions.
        platform::JavaSide::deliverPending();
        step();
        platform::JavaSide::clearJournal();
        // As the map's set-up starts: no pop-up up, no show running.
        LevelScene::popLayer = false;
        LevelScene::rewarding = false;
        auto& store = engine::PlayerStore::getInstance();
        store.setIntegerForKey("maxlevel", level);
        LifeSystem::getInstance();

        bar = new LevelScene();
        bar->engine::Layer::init();
        bar->autorelease();
        LevelScene::myLevelScene = bar;
        bar->winSize = director()->getVisibleSize();
        bar->maxLevel = std::clamp(store.getIntegerForKey("maxlevel", 1), 1, 601);
        bar->topOffset = SDKUtil::isNotch() ? 60 : 0;

        bar->spinButton = engine::ui::Button::create("level/btn_spin.png");
        bar->spinButton->setPosition(520, 110);
        bar->addChild(bar->spinButton, 19);
        auto* badge = engine::Sprite::create();
        badge->setName("spintishi");
        bar->spinButton->addChild(badge, 2);
        auto* strip = engine::Sprite::create();
        bar->spinButton->addChild(strip, 3);
        bar->spinCountdownLabel = engine::Label::createWithTTF("", "fonts/jianti.TTF", 20);
        strip->addChild(bar->spinCountdownLabel);

        bar->nativeAdButton = engine::ui::Button::create("CCOpacity.png");
        bar->nativeAdButton->setPosition(bar->winSize.width - 90, 450);
        bar->addChild(bar->nativeAdButton, 2, kNativeSlotTag);

        bar->initGift();
        bar->initJnh();
        bar->initTop();
        bar->initVideo();
        bar->schedule(&LevelScene::updata, 1.0f);
        bar->schedule(&LevelScene::updataCoin, 0.05f);
        bar->schedule(&LevelScene::updateSpinTime, 1.0f);
        bar->updateSpinTime(0);

        engine::Scene* next = engine::Scene::create();
        next->addChild(bar);
        director()->replaceScene(next);
        step();
        map = bar;
        return bar;
    }

    // Java answers every question at once, inside the asking call.
    static void answerAtOnce()
    {
        configure([](platform::JavaSideConfig& c) { c.delivery = platform::DeliveryMode::Immediate; });
    }
    static void setSwitch(const std::string& name, std::optional<int> value)
    {
        configure([&](platform::JavaSideConfig& c) { c.switches[name] = value; });
    }

    engine::Node* child(const std::string& name) const { return bar->getChildByName(name); }

    LevelScene* bar = nullptr;
};
