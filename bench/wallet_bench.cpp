#include "app/PropSystem.h"

#include "engine/store/PlayerStore.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// One PropSystem::SaveData: the seven wallet keys, changed, then the flush
// to a real file (fsync included), in a store that also holds a few hundred
// other keys as a played-in save would.
void BM_WalletSaveData(benchmark::State& state)
{
    std::string tmpl = (fs::temp_directory_path() / "pralinor-wallet-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temp dir");
        return;
    }
    platform::setLogQuiet(true);
    auto& store = engine::PlayerStore::getInstance();
    store.open(tmpl + "/player.db");
    for (int n = 1; n <= 300; ++n) {
        store.setIntegerForKey("lv-star-" + std::to_string(n), n % 4);
    }
    store.flush();
    PropSystem::resetInstance();
    PropSystem& w = *PropSystem::getInstance();

    for (auto _ : state) {
        w.coin += 10;
        w.addTool1(1);
        w.addTool2(1);
        w.addTool3(1);
        w.addOutTool1(1);
        w.addOutTool2(1);
        w.addOutTool3(1);
        w.SaveData();
    }
    PropSystem::resetInstance();
    store.close();
    fs::remove_all(tmpl);
}
BENCHMARK(BM_WalletSaveData)->Unit(benchmark::kMillisecond);

// The same save into a memory store: the cost without the disk.
void BM_WalletSaveDataMemory(benchmark::State& state)
{
    auto& store = engine::PlayerStore::getInstance();
    store.open(":memory:");
    PropSystem::resetInstance();
    PropSystem& w = *PropSystem::getInstance();
    for (auto _ : state) {
        w.coin += 10;
        w.addTool1(1);
        w.SaveData();
    }
    PropSystem::resetInstance();
    store.close();
}
BENCHMARK(BM_WalletSaveDataMemory)->Unit(benchmark::kMicrosecond);

} // namespace
