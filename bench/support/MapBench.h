#pragma once
// Starting the game headless on the demo pack for the map's benchmarks, the
// way the loading scene would have left it before the map opens. Each bench
// is its own program, so each starts the game once, before its first timing.
#include "app/SDKUtil.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/FrameQueue.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include "tests/support/GameAssets.h"

#include <functional>
#include <vector>

namespace mapbench {

// Whether the starting thread becomes the one the frame queue runs on.
enum class FrameThread { Take, Leave };

// A quiet log, a fresh Java side with the game's natives registered, the
// director reset to frames of frameInterval seconds, the demo pack loaded
// and the clock at now ("YYYY-MM-DD hh:mm:ss"). configureJava, when given,
// changes the Java side's answers (how and when it delivers them, its
// switches) before the natives register.
inline void startHeadless(const char* now, double frameInterval = 1.0 / 48,
                          FrameThread frameThread = FrameThread::Take,
                          const std::function<void(platform::JavaSideConfig&)>& configureJava = {})
{
    platform::setLogQuiet(true);
    if (frameThread == FrameThread::Take) {
        platform::FrameQueue::shared().setFrameThread();
    }
    platform::JavaSide::reset();
    platform::JavaSide::install();
    if (configureJava) {
        platform::JavaSideConfig c = platform::JavaSide::config();
        configureJava(c);
        platform::JavaSide::setConfig(c);
    }
    SDKUtil::registerNatives(nullptr);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setAnimationInterval(frameInterval);
    loadGameAssets();
    platform::Clock::setNow(platform::Clock::parse(now));
}

// The game started headless at now, running the map scene as the game
// builds it, after its first frame.
inline LevelScene* startOnMap(const char* now)
{
    startHeadless(now);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(LevelScene::createScene());
    director->stepFrame();
    return LevelScene::myLevelScene;
}

// A bare map layer (LevelScene::create()) in a plain scene, running after
// its first frame, for the pop-ups that only need a parent on the map.
inline LevelScene* runBareMap()
{
    engine::Scene* scene = engine::Scene::create();
    LevelScene* map = LevelScene::create();
    scene->addChild(map);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->stepFrame();
    return map;
}

// Takes every pop-up off the map with the pop-up flags down, runs one frame
// for the removals to settle, and forgets what the pop-ups asked the Java
// side and the answers it still held.
// Takes every pop-up, show and curtain off the map (all that lies at the
// pop-ups' z-order or above), leaving the map's own bars and buttons.
inline void removePopups(LevelScene* map)
{
    std::vector<engine::Node*> over;
    for (engine::Node* child : map->getChildren()) {
        if (child->getLocalZOrder() >= LevelScene::kPopupZ && child != map->coinPanel) {
            over.push_back(child);
        }
    }
    for (engine::Node* child : over) {
        child->removeFromParent();
    }
}

inline void clearPopups(LevelScene* map)
{
    removePopups(map);
    LevelScene::rewarding = false;
    LevelScene::popLayer = false;
    engine::Director::getInstance()->stepFrame();
    platform::JavaSide::clearJournal();
    platform::JavaSide::deliverPending();
}

} // namespace mapbench
