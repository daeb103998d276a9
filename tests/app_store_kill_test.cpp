// A process killed while the wallet is being saved: the reopened store must
// hold one whole saved wallet, the last one whose flush completed.
#include "app/PropSystem.h"

#include "engine/store/PlayerStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>


#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::PlayerStore;

// Generation g of the wallet: coin g, the six item counters g+1 .. g+6.
void fill(PropSystem& w, int g)
{
    w.coin = g;
    w.tool1 = g + 1;
    w.tool2 = g + 2;
    w.tool3 = g + 3;
    w.outTool1 = g + 4;
    w.outTool2 = g + 5;
    w.outTool3 = g + 6;
}

// Set by the saving child for as long as it is inside a save.
volatile int* g_inSave = nullptr;

[[noreturn]] void saveForever(const std::string& file)
{
    platform::setLogQuiet(true);
    PlayerStore& store = PlayerStore::getInstance();
    store.open(file);
    PropSystem::resetInstance();
    PropSystem& w = *PropSystem::getInstance();
    for (int g = w.coin + 1;; ++g) {
        fill(w, g);
        store.setIntegerForKey("maxlevel", g); // another screen's key, saved by the same flush
        *g_inSave = 1;
        w.SaveData();
        *g_inSave = 0;
        // A change after the flush that no flush ever carries.
        store.setIntegerForKey("coin", -999);
        store.setIntegerForKey("maxlevel", -999);
    }
}

TEST(StoreKillTest, KilledDuringSavesKeepsTheLastFlushedWallet)
{
    std::string tmpl = (fs::temp_directory_path() / "pralinor-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string file = (fs::path(tmpl) / "player.db").string();

    PlayerStore& store = PlayerStore::getInstance();
    store.open(file);
    PropSystem::resetInstance();
    fill(*PropSystem::getInstance(), 0);
    store.setIntegerForKey("maxlevel", 0);
    PropSystem::getInstance()->SaveData();
    store.close(); // no open connection may cross the fork

    std::mt19937 rng(20250310);
    std::uniform_int_distribution<int> delayUs(5000, 60000);
    int last = 0;
    int midFlush = 0; // kills that landed inside a save
    g_inSave = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(g_inSave, MAP_FAILED);
    *g_inSave = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            saveForever(file);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        midFlush += *g_inSave;
        *g_inSave = 0;

        platform::LogCapture cap;
        store.open(file);
        EXPECT_FALSE(cap.contains("unreadable"));
        PropSystem::resetInstance();
        const PropSystem& w = *PropSystem::getInstance();
        const int g = w.coin;
        EXPECT_GE(g, last);
        EXPECT_EQ(w.tool1, g + 1);
        EXPECT_EQ(w.tool2, g + 2);
        EXPECT_EQ(w.tool3, g + 3);
        EXPECT_EQ(w.outTool1, g + 4);
        EXPECT_EQ(w.outTool2, g + 5);
        EXPECT_EQ(w.outTool3, g + 6);
        EXPECT_EQ(store.getIntegerForKey("maxlevel", -1), g);
        last = g;
        store.close();
    }
    EXPECT_GT(last, 0); // the children did get saves through
    RecordProperty("generations", last);
    RecordProperty("killedMidFlush", midFlush);
    munmap(const_cast<int*>(g_inSave), sizeof(int));
    PropSystem::resetInstance();
    fs::remove_all(tmpl);
}

} // namespace
