#pragma once
// Levels played in this process from the level scene: the real pack loaded,
// the director at 48 frames a second, the clock fixed, the log quiet (a test
// reads it through LogCapture), the map's state as at a fresh start.
#include "GameAssets.h"

#include "app/SDKUtil.h"
#include "engine/scene/Director.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

template <class Base = ::testing::Test>
class LevelPlayTest : public Base {
protected:
    static constexpr double kFrame = 1.0 / 48;

    void SetUp() override
    {
        platform::setLogQuiet(true);
        director()->reset();
        director()->setAnimationInterval(kFrame);
        loadGameAssets();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
        LevelScene::myLevelScene = nullptr;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
    }
    void TearDown() override
    {
        director()->reset();
        dropGameAssets();
        platform::Clock::useRealTime();
        platform::setLogQuiet(false);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
};

// The same with the Java side installed and the game's natives bound, as the
// loading scene has them.
template <class Base = ::testing::Test>
class JavaLevelPlayTest : public LevelPlayTest<Base> {
protected:
    void SetUp() override
    {
        platform::JavaSide::reset();
        platform::JavaSide::install();
        SDKUtil::registerNatives(nullptr);
        LevelPlayTest<Base>::SetUp();
    }
    void TearDown() override
    {
        LevelPlayTest<Base>::TearDown();
        platform::JavaSide::reset();
    }
};
