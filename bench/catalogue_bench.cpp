#include "app/TargetUtils.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

namespace {

// The first TargetUtils::getLevels(): read and parse the shipped
// 600-level target.xml and build every record. Freeing the table is not timed.
void BM_CatalogueLoad(benchmark::State& state)
{
    platform::setLogQuiet(true);
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    TargetUtils::destroy();
    for (auto _ : state) {
        TargetUtils** levels = TargetUtils::getLevels();
        benchmark::DoNotOptimize(levels);
        if (!levels[599] || levels[599]->mode == 0) {
            state.SkipWithError("target.xml did not load");
            break;
        }
        state.PauseTiming();
        TargetUtils::destroy();
        state.ResumeTiming();
    }
    TargetUtils::destroy();
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

// Later calls: the cached table.
void BM_CatalogueCached(benchmark::State& state)
{
    platform::setLogQuiet(true);
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    TargetUtils::getLevels();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TargetUtils::getLevels());
    }
    TargetUtils::destroy();
}
BENCHMARK(BM_CatalogueCached);

} // namespace
