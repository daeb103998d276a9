/*
 * Times writing 100 values into the player store together with the flush that follows. A first
 * flush puts 1000 keys on disk before the timing, so the timed ones work on a filled file. Each
 * run has its own temporary directory, removed at the end.
 */
#include "engine/store/PlayerStore.h"

#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One flush that writes 100 changed keys to a real file (fsync included):
// what a save at the end of a level costs.
void BM_FlushHundredChangedKeys(benchmark::State& state)
{
    std::string tmpl = (fs::temp_directory_path() / "pralinor-store-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temp dir");
        return;
    }
    auto& store = engine::PlayerStore::getInstance();
    store.open(tmpl + "/player.db");
    std::vector<std::string> keys;
    for (int n = 0; n < 1000; ++n) {
        keys.push_back("level." + std::to_string(n) + ".score");
        store.setIntegerForKey(keys.back(), n);
    }
    store.flush();

    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int n = 0; n < 100; ++n) {
            // Round 1 writes keys 100 to 199 and round 10 wraps to 0 to 99, so a key returns after
            // ten rounds.
            store.setIntegerForKey(keys[static_cast<size_t>((round * 100 + n) % 1000)], round);
        }
        benchmark::DoNotOptimize(store.flush());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    store.close();
    fs::remove_all(tmpl);
}
BENCHMARK(BM_FlushHundredChangedKeys)->Unit(benchmark::kMillisecond);

} // namespace
