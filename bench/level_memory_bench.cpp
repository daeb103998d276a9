// Memory held while one process plays level after level: heap in use
// (mallinfo2) and resident set after 1, 100 and 600 levels, each played with
// matching swaps until it ends (or is left), the map back between levels. Whatever a
// level leaves behind (queued actions, journals, caches) shows as growth.
//
// Counters (KB): heap_N and rss_N after N levels, heap_growth = heap_600 -
// heap_1; actions_N, timers_N and textures_N are what the action manager, the
// scheduler and the texture cache hold then (the cache keeps every picture a
// level has shown); audio_journal and java_journal the in-memory journals.
#include "app/SDKUtil.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "platform/Clock.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"
#include "../tests/support/LevelRun.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kMaxSwapsPerLevel = 400;

double heapKb()
{
    return static_cast<double>(mallinfo2().uordblks) / 1024.0;
}

double rssKb()
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) {
            pages = 0;
        }
        std::fclose(f);
    }
    return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_LevelsInOneProcess(benchmark::State& state)
{
    platform::setLogQuiet(true);
    engine::Director* d = engine::Director::getInstance();
    for (auto _ : state) {
        d->reset();
        d->setAnimationInterval(1.0 / 48);
        platform::JavaSide::reset();
        platform::JavaSide::install();
        SDKUtil::registerNatives(nullptr);
        loadGameAssets();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
        LevelRun run;
        int ended = 0;
        for (int level = 1; level <= TargetUtils::kLevelCount; ++level) {
            ended += run.play(level, kMaxSwapsPerLevel) == LevelRun::Outcome::Ended;
            if (level == 1 || level == 100 || level == TargetUtils::kLevelCount) {
                malloc_trim(0);
                const std::string n = std::to_string(level);
                state.counters["heap_" + n] = heapKb();
                state.counters["rss_" + n] = rssKb();
                state.counters["actions_" + n] = static_cast<double>(d->getActionManager()->getNumberOfRunningActions());
                state.counters["timers_" + n] = static_cast<double>(d->getScheduler()->timerCount());
                state.counters["textures_" + n] =
                    static_cast<double>(engine::TextureCache::getInstance().getTextureCount());
            }
        }
        state.counters["levels_ended"] = ended;
        const std::string last = std::to_string(TargetUtils::kLevelCount);
        state.counters["heap_growth"] = state.counters["heap_" + last].value - state.counters["heap_1"].value;
        state.counters["audio_journal"] = static_cast<double>(engine::AudioEngine::getInstance()->journal().size());
        state.counters["java_journal"] = static_cast<double>(platform::JavaSide::journal().size());
        state.PauseTiming();
        d->reset();
        dropGameAssets();
        state.ResumeTiming();
    }
    platform::Clock::useRealTime();
}
BENCHMARK(BM_LevelsInOneProcess)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
