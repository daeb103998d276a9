// A process killed while a carnival mission is won, or while its double is
// taken: the store read back from the file holds each grant with its record
// or neither (the mission's 2 coins with the path's next mission, the
// double's 4 coins only after both), and finishing the flow afterwards grants
// the mission once in all.
//
// Each round forks a child that plays the flow on the real pack with its own
// store file, frame by frame with a short real pause between frames; the
// parent waits for the child to reach a step, then kills it at a random
// moment shortly after.
#include "support/GameAssets.h"
#include "support/StoreFile.h"
#include "support/TempDir.h"

#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalWinLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 24;
// A mission whose passing pays no path gift, so the hub adds no coins of its own.
constexpr int kMission = 4;
constexpr int kCoins = 40;
constexpr const char* kNow = "2026-03-02 10:00:00";

// Where the child is, shared with the parent.
enum Step : int { Started = 1, Building, Built, Opened, VideoDue, VideoPaid, Done };

struct Shared {
    std::atomic<int> step;
};
Shared* g_shared = nullptr;

engine::Director* director()
{
    return engine::Director::getInstance();
}

// One frame, then a pause so that the flow takes real time to be killed in.
void frame()
{
    director()->stepFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void frames(double seconds)
{
    for (double t = 0; t < seconds; t += 1.0 / 48) {
        frame();
    }
}

// A finger down and up on the centre of `node`, a frame apart.
void tap(engine::Node* node)
{
    const engine::Size s = node->getContentSize();
    const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    director()->queueTouchBegan(0, p);
    frame();
    director()->queueTouchEnded(0, p);
    frame();
}

// The child: mission kMission won on a stand-in board, the double taken when
// `takeDouble`, then Next to the hub.
[[noreturn]] void playWin(const std::string& db, bool takeDouble)
{
    platform::setLogQuiet(true);
    platform::JavaSide::reset();
    platform::JavaSide::install();
    SDKUtil::registerNatives(nullptr);
    engine::PlayerStore::getInstance().open(db);
    PropSystem::resetInstance();
    director()->reset();
    director()->setAnimationInterval(1.0 / 48);
    Carnival::g_curLevel = kMission;
    Carnival::m_isPlay = true;
    Carnival::m_playNext = false;
    GameScene::g_sceneType = 1;
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* board = engine::Layer::create();
    scene->addChild(board, 2);
    director()->runWithScene(scene);
    g_shared->step = Started;
    frame();

    g_shared->step = Building;
    CarnivalWinLayer* w = CarnivalWinLayer::create();
    if (!w) {
        _exit(2);
    }
    board->addChild(w, 500);
    g_shared->step = Built;
    platform::JavaSide::advance(0);
    frames(140.0 / 60 + 0.1);
    g_shared->step = Opened;
    if (takeDouble) {
        if (!w->btnDouble->isVisible() || !w->btnDouble->isTouchEnabled()) {
            _exit(3);
        }
        tap(w->btnDouble);
        g_shared->step = VideoDue;
        platform::JavaSide::advance(1.0);
        frame();
        if (!w->doublePaid) {
            _exit(4);
        }
        g_shared->step = VideoPaid;
        frames(3.1); // the curtain and the diamonds
    }
    tap(w->btnNext);
    frames(1.0);
    g_shared->step = Done;
    _exit(0);
}

class CarnivalWinKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::setLogQuiet(true);
        platform::Clock::setNow(platform::Clock::parse(kNow));
        director()->reset();
        loadGameAssets();
        engine::PlayerStore::getInstance().close(); // no open connection may cross a fork
        g_shared = static_cast<Shared*>(
            mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(g_shared, MAP_FAILED);
    }
    static void TearDownTestSuite()
    {
        munmap(g_shared, sizeof(Shared));
        g_shared = nullptr;
        director()->reset();
        dropGameAssets();
        platform::Clock::useRealTime();
        platform::setLogQuiet(false);
    }
    void SetUp() override
    {
        m_dir = makeTempDir("carnival-win-kill");
        m_db = (m_dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A store left by earlier sessions: today's tickets taken, mission kMission next.
    void seed() const
    {
        fs::remove(m_db);
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.open(m_db);
        store.setIntegerForKey("coin", kCoins);
        store.setIntegerForKey("maxlevel", 60);
        store.setIntegerForKey("carnival-level", kMission);
        store.setIntegerForKey("carnival-ticket", 2);
        TimeRecorder::recordCurrentDate("JiaNianHua_Last_Date");
        EXPECT_TRUE(store.flush());
        store.close();
    }

    // A child playing the flow; when `killAt` is set, killed `delay` after it reaches that step.
    struct Round {
        bool killed = false;
        int exitCode = -1;
        // When each step was first seen (the epoch for those never seen).
        Clock::time_point seen[Done + 1]{};
        // From one step to the next, as the parent saw it, in microseconds (at least 1).
        long span(Step from) const
        {
            const auto d = seen[from + 1] - seen[from];
            return std::max<long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count(), 1);
        }
    };
    Round run(bool takeDouble, Step killAt = Done, std::chrono::microseconds delay = {}) const
    {
        g_shared->step = 0;
        const pid_t child = fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return {};
        }
        if (child == 0) {
            playWin(m_db, takeDouble);
        }
        Round r;
        int status = 0;
        auto note = [&r] {
            const int now = g_shared->step.load();
            for (int s = 1; s <= now && s <= Done; ++s) {
                if (r.seen[s] == Clock::time_point{}) {
                    r.seen[s] = Clock::now();
                }
            }
            return now;
        };
        while (note() < killAt && waitpid(child, &status, WNOHANG) == 0) {
            std::this_thread::yield();
        }
        if (killAt != Done && note() >= killAt) {
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        }
        waitpid(child, &status, 0);
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    int coins() const { return storedInt(m_db, "coin"); }
    int path() const { return storedInt(m_db, "carnival-level"); }

    // Each grant with its record or neither.
    void expectWhole(const char* when) const
    {
        SCOPED_TRACE(when);
        const int c = coins();
        EXPECT_TRUE(c == kCoins || c == kCoins + 2 || c == kCoins + 6) << c;
        EXPECT_EQ(path(), c == kCoins ? kMission : kMission + 1) << "coins " << c;
    }

    // The flow started again from what the store holds: the win not
    // recorded plays again; a recorded one is over with the run.
    void finish(bool takeDouble)
    {
        if (path() == kMission) {
            const Round again = run(takeDouble);
            ASSERT_EQ(again.exitCode, 0);
        }
        EXPECT_EQ(path(), kMission + 1);
        const int c = coins();
        EXPECT_TRUE(c == kCoins + 2 || c == kCoins + 6) << "the mission's coins once in all: " << c;
    }

    fs::path m_dir;
    std::string m_db;
};

TEST_F(CarnivalWinKillTest, AWinPlayedToItsEndPaysOnceWithItsPath)
{
    for (const bool takeDouble : {false, true}) {
        SCOPED_TRACE(takeDouble ? "with the double" : "without");
        seed();
        const Round r = run(takeDouble);
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(coins(), kCoins + (takeDouble ? 6 : 2));
        EXPECT_EQ(path(), kMission + 1);
    }
}

TEST_F(CarnivalWinKillTest, KilledWhileTheWinIsRecordedKeepsTheCoinsWithThePath)
{
    seed();
    const Round probe = run(false);
    ASSERT_EQ(probe.exitCode, 0);
    // Kills spread over the pop-up's build and as long again after it.
    std::mt19937 rng(20260302);
    std::uniform_int_distribution<long> delayUs(0, 2 * probe.span(Building));
    int before = 0;
    int after = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        seed();
        const Round r = run(false, Building, std::chrono::microseconds(delayUs(rng)));
        EXPECT_TRUE(r.killed || r.exitCode == 0) << r.exitCode;
        expectWhole("after the kill");
        (coins() == kCoins ? before : after) += 1;
        finish(false);
    }
    RecordProperty("killedBeforeThePay", before);
    RecordProperty("killedAfterThePay", after);
}

TEST_F(CarnivalWinKillTest, KilledWhileTheDoubleIsPaidKeepsTheMissionAndAtMostOneDouble)
{
    seed();
    const Round probe = run(true);
    ASSERT_EQ(probe.exitCode, 0);
    // Kills spread over the video's result and as long again after it.
    std::mt19937 rng(20260303);
    std::uniform_int_distribution<long> delayUs(0, 2 * probe.span(VideoDue));
    int paid = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        seed();
        const Round r = run(true, VideoDue, std::chrono::microseconds(delayUs(rng)));
        EXPECT_TRUE(r.killed || r.exitCode == 0) << r.exitCode;
        expectWhole("after the kill");
        EXPECT_EQ(path(), kMission + 1) << "the win was recorded before the double";
        paid += coins() == kCoins + 6;
        finish(true);
    }
    RecordProperty("killedAfterTheDouble", paid);
}

} // namespace
