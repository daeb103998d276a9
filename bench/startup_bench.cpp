// CPU cost of starting the game headless, from the hook to the title screen
// (or, on the very first start, to level 1). The simulated clock runs the
// screens' own delays (about 5.4 s of logo drop and one item per 0.1 s tick)
// in frames; what is measured is the work those frames do.
#include "app/GameApplication.h"
#include "app/GlobalSchedule.h"
#include "app/LifeSystem.h"
#include "app/ParticalPool.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "app/StartScene.h"
#include "app/TargetUtils.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scene.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "level/GameScene.h"
#include "platform/Clock.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

namespace {

// Only the direct children of the running scene are looked at, so the layer has to sit right under
// the scene to count. The cast also accepts classes derived from T. With no scene running yet the
// answer is false, which keeps startUp() stepping.
template <class T>
bool running()
{
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) {
        return false;
    }
    for (engine::Node* n : s->getChildren()) {
        if (dynamic_cast<T*>(n)) {
            return true;
        }
    }
    return false;
}

// The singletons outlive an iteration, so what the last start left in them is put back here by
// hand; one left out would let later iterations start warm. The store is opened in memory, so no
// save on disk is read or written.
void freshProcess(bool firstStart)
{
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::AutoreleasePool::getInstance().clear();
    LifeSystem::resetForTests();
    SDKUtil::resetForTests();
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AudioEngine::getInstance()->reset();
    engine::PlayerStore::getInstance().open(":memory:");
    if (!firstStart) {
        // Only a later start writes the key; on a first start it stays unset.
        engine::PlayerStore::getInstance().setBoolForKey("isOneComeOn1Level", false);
    }
    platform::JavaSide::reset();
    engine::GLView* view = engine::GLView::createWithFrameSize("bench", engine::Size(1080, 1920));
    d->setOpenGLView(view);
}

template <class Target>
void startUp(benchmark::State& state, bool firstStart)
{
    platform::setLogQuiet(true);
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    platform::JavaSide::install();
    platform::Clock::setNow(platform::Clock::parse("2026-03-10 12:00:00"));
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess(firstStart);
        state.ResumeTiming();

        appInitHook(nullptr);
        engine::Application* app = engine::Application::getInstance();
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
        engine::Director* d = engine::Director::getInstance();
        int n = 0;
        // The cap is 48 * 30 = 1440 frames, 30 simulated seconds at 48 frames a second. A target
        // that never appears ends the loop there and counts as 1440.
        while (!running<Target>() && n < 48 * 30) {
            d->stepFrame();
            ++n;
        }
        frames += n;

        state.PauseTiming();
        appExitHook();
        state.ResumeTiming();
    }
    // Averages over the iterations: 4800 frames in 10 iterations give 480 frames, and divided by
    // 48 that is 10 simulated seconds.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["simulated_s"] = benchmark::Counter(static_cast<double>(frames) / state.iterations() / 48.0);
    platform::setLogQuiet(false);
}

void BM_StartUpToTitle(benchmark::State& state)
{
    startUp<StartScene>(state, false);
}

void BM_FirstStartToLevelOne(benchmark::State& state)
{
    startUp<GameScene>(state, true);
}

} // namespace

// MeasureProcessCPUTime counts the CPU time of the whole process, so work done on other threads is
// included.
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FirstStartToLevelOne)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
