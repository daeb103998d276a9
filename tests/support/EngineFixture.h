#pragma once
// A running scene on a fresh director at 48 frames a second, stepped frame by
// frame; the director's own 60 a second is back afterwards.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setAnimationInterval(1.0 / 48);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        step();
    }
    void TearDown() override
    {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setAnimationInterval(1.0 / 60);
    }
    static void step(int frames = 1) { engine::Director::getInstance()->stepFrames(frames); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    engine::Scene* scene = nullptr;
};
