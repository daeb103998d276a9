#pragma once
// A running scene on a fresh director with no window, for screens and
// pop-ups: stepped `interval` seconds a frame, the sound effects on and the
// audio journal empty. useScreenWidth gives the director a window of another
// width (the design height stays 1280).
#include "app/AudioUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(double interval = 0.01) : m_interval(interval) {}

    void SetUp() override
    {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        d->setOpenGLView(nullptr);
        d->setAnimationInterval(m_interval);
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::sound = true;
        scene = engine::Scene::create();
        d->runWithScene(scene);
        d->stepFrame();
    }
    void TearDown() override
    {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        d->setOpenGLView(nullptr);
        d->setAnimationInterval(1.0 / 60);
    }
    static void useScreenWidth(float width)
    {
        auto* view = engine::GLView::createWithFrameSize("test", engine::Size(width, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    engine::Scene* scene = nullptr;

private:
    double m_interval;
};
