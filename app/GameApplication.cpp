/*
 * Carries the game through its life in the engine: launch sets up the view, the first scene and
 * the play-time counter, background and foreground stop and restart them, and the destructor winds
 * them down. A single owner holds the application; the two C hooks fill and empty it. Store
 * changes stay pending until a flush, which happens on the way to the background and at shutdown.
 */
#include "app/GameApplication.h"

#include "app/GlobalSchedule.h"
#include "app/LifeSystem.h"
#include "app/LoadingScene.h"
#include "app/ParticalPool.h"
#include "app/AudioUtils.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "app/TargetUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/store/PlayerStore.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

#include <memory>

namespace {

// Replacing what it holds deletes the old application. appExitHook empties it
// before the engine's own statics go; at process exit it would otherwise run
// the shutdown after the store and the director are gone.
std::unique_ptr<GameApplication>& owner()
{
    // Built on first use, so it exists however early the library's load hook calls in.
    static std::unique_ptr<GameApplication> app;
    return app;
}

void flushStore(const char* when)
{
    if (!engine::PlayerStore::getInstance().flush()) {
        platform::log("GameApplication: the store could not be written %s; the changes stay pending", when);
    }
}

} // namespace

GameApplication::GameApplication() = default;

GameApplication::~GameApplication()
{
    // Cut off first, so the host cannot start a level while the parts below are being taken down.
    platform::setLevelStarter(nullptr);
    // Must come before the flush: stop puts the last play-time count into the store, and the flush
    // then writes it out with the rest.
    GlobalSchedule::stop();
    flushStore("at shutdown");
    ParticalPool::getInstance()->destroy();
    TargetUtils::destroy();
    SpinAnimation::destroy();
    platform::log("GameApplication: shut down");
}

void GameApplication::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view the director already has is kept; one is created only when there is none.
    if (!view) {
        view = engine::GLView::create("Pralinor");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    // 48 frames a second, about 20.8 ms each.
    director->setAnimationInterval(1.0 / 48);
    // The height always shows 1280 points; wider screens show more width.
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->runWithScene(LoadingScene::createScene());
    // The host gets its way in only after the first scene has been handed to the director.
    platform::setLevelStarter(&LoadingScene::startFromHost);
    // The counter adds one per tick whatever time has passed, so the interval has to stay 1 s for
    // it to count seconds.
    GlobalSchedule::start(1.0f, 0.0f);
    return true;
}

void GameApplication::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    flushStore("on the way to the background");
}

void GameApplication::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    // Music the player switched off stays paused on return.
    if (AudioUtils::music) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    // The lives' own tick stood still with the frame loop, so the time away is credited from the
    // wall clock.
    LifeSystem::getInstance()->timeAndTime();
}

GameApplication* GameApplication::owned()
{
    return owner().get();
}

extern "C" void appInitHook(void* jniEnv)
{
    platform::androidLog(platform::LOG_DEBUG, "main", "appInitHook");
    SDKUtil::registerNatives(static_cast<JNIEnv*>(jniEnv));
    // The new application is built before the old one is deleted, so the old shutdown runs with
    // the new one already in the owner.
    owner().reset(new GameApplication());
}

extern "C" void appExitHook()
{
    // The owner is already empty while the destructor runs, so owned() gives null during shutdown.
    owner().reset();
}
