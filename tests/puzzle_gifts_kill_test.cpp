// The puzzle's grants killed at random moments: a forked child plays a flow
// on the screen over a store file (a gift claimed after the piece that
// reaches it, or the last gift, its unlock and the completion story) and the
// parent kills it with SIGKILL somewhere along the way. The store read back
// with SQLite holds each grant with its record or neither, and finishing the
// flow in a fresh process grants it once in all.
#include "support/PuzzleScreenFixture.h"

#include "app/LoadingScene.h"
#include "app/SpinAnimation.h"
#include "engine/animation/Armature.h"
#include "puzzle/StoryLayer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr int kRounds = 24;
constexpr unsigned kSeed = 20261228;
// The wallet's keys, lives included: every item of a gift lands in one of them.
const char* const kWallet[] = {"coin",       "tool_0",     "tool_1",     "tool_2",   "out_tool_1",
                               "out_tool_2", "out_tool_3", "timeOver",   "istimeone"};

using Wallet = std::map<std::string, std::string>;

// The child's frame count, shared with the parent.
std::atomic<int>* g_frames = nullptr;

enum class Flow { Gift, Completion };

class PuzzleGiftKillTest : public PuzzleScreenTest {
protected:
    static void SetUpTestSuite()
    {
        g_frames = static_cast<std::atomic<int>*>(
            mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(g_frames, MAP_FAILED);
    }
    static void TearDownTestSuite()
    {
        munmap(g_frames, sizeof(std::atomic<int>));
        g_frames = nullptr;
    }
    void SetUp() override
    {
        PuzzleScreenTest::SetUp();
        platform::setLogQuiet(true);
        for (int i = 0; i < LoadingScene::kArmatureCount; ++i) {
            const std::string& base = aniNames[i];
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(base + "0.png", base + "0.plist",
                                                                            base + ".ExportJson");
        }
        LoadingScene::addSkeletons();
    }
    void TearDown() override
    {
        PuzzleScreenTest::TearDown();
        SpinAnimation::destroy();
        engine::ArmatureDataManager::destroyInstance();
        platform::setLogQuiet(false);
    }

    // A fresh store file: picture 1 with `pieces`, the gifts claimed as given,
    // an empty wallet and no unlimited lives. Closed, so that no connection crosses a fork.
    void seed(const std::string& pieces, std::vector<bool> claimed)
    {
        store().close();
        std::filesystem::remove(m_db);
        store().open(m_db);
        store().setIntegerForKey("PuzzleIndex", 1);
        store().setStringForKey("PiecesInf", pieces);
        store().setBoolForKey(PuzzleLayer::kFirstShowKey, true);
        for (int g = 0; g < 3; ++g) {
            store().setBoolForKey(PuzzleProgress::giftKey(1, g + 1), claimed[g]);
        }
        // The wallet as its own save writes it, so that a save without a grant changes nothing here.
        store().setIntegerForKey("coin", 0);
        for (const char* k : {"tool_0", "tool_1", "tool_2"}) {
            store().setIntegerForKey(k, -1);
        }
        for (const char* k : {"out_tool_1", "out_tool_2", "out_tool_3"}) {
            store().setIntegerForKey(k, 0);
        }
        store().setBoolForKey("istimeone", true);
        ASSERT_TRUE(store().flush());
        store().close();
    }

    // Counted frames, each with a short real pause, so a flow takes real time to be killed in.
    void run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) {
            director()->stepFrame();
            g_frames->fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    void tap(engine::Node* n)
    {
        const engine::Vec2 at = n->getParent()->convertToWorldSpace(n->getPosition());
        director()->queueTouchBegan(0, at);
        run(0.01f);
        director()->queueTouchEnded(0, at);
        run(0.01f);
    }
    engine::Node* named(const char* name) const { return screen->getChildByName(name); }
    StoryLayer* story() const
    {
        for (engine::Node* c : screen->getChildren()) {
            if (auto* s = dynamic_cast<StoryLayer*>(c)) {
                return s;
            }
        }
        return nullptr;
    }

    // The child: the screen opened on what the store holds, the flow played
    // from wherever it stands to its end. Exits without tearing anything down.
    [[noreturn]] void play(Flow flow)
    {
        store().open(m_db);
        PropSystem::resetInstance();
        if (store().getIntegerForKey("PuzzleIndex", 1) != 1) {
            _exit(0); // the picture is already complete
        }
        if (!open(store().getStringForKey("PiecesInf", ""))) {
            _exit(2);
        }
        run(0.5f); // a gift reached before this opening flies in with its claim
        if (screen->loosePieces[3]) {
            drag(centre(), slotAt(4));
            run(2.2f); // placing, particles, the bar, the box's flight
        }
        if (engine::Node* claim = named("claim")) {
            tap(claim);
            run(flow == Flow::Gift ? 3.8f : 4.2f); // the grant, then the display
        } else if (flow == Flow::Completion && screen->giftClaimed[2]) {
            // Killed after the grant, before the leave: the screen's removal saves the completed picture.
            map->removeChild(screen);
            _exit(0);
        }
        if (flow == Flow::Completion) {
            engine::Node* unlock = named("unlock");
            if (!unlock) {
                _exit(3);
            }
            tap(unlock);
            run(1.3f); // the story shows its first line
            StoryLayer* s = story();
            if (!s) {
                _exit(4);
            }
            tap(s->btnContinue);
            run(1.0f); // the leave on the cover
        }
        _exit(0);
    }

    // A child playing `flow`; killed once it has stepped `killAt` frames and `delay` more, unless negative.
    int runChild(Flow flow, int killAt = -1, std::chrono::microseconds delay = {})
    {
        g_frames->store(0);
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "no child process";
            return -1;
        }
        if (child == 0) {
            play(flow);
        }
        int status = 0;
        if (killAt >= 0) {
            while (g_frames->load() < killAt && waitpid(child, &status, WNOHANG) == 0) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        }
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) {
            return WTERMSIG(status) == SIGKILL ? -SIGKILL : -100;
        }
        return WEXITSTATUS(status);
    }

    Wallet wallet() const
    {
        Wallet w;
        for (const char* k : kWallet) {
            w[k] = onDisk(k);
        }
        return w;
    }
    static std::string show(const Wallet& w)
    {
        std::string s;
        for (const auto& [k, v] : w) {
            s += k + "=" + v + " ";
        }
        return s;
    }
};

TEST_F(PuzzleGiftKillTest, AGiftKilledWhileClaimedIsKeptWithItsRecordAndGrantedOnceInAll)
{
    seed("2221000000000000", {false, false, false});
    const Wallet before = wallet();
    ASSERT_EQ(runChild(Flow::Gift), 0);
    const int frames = g_frames->load();
    const Wallet after = wallet();
    ASSERT_EQ(onDisk("puzzle1gift1"), "true");
    ASSERT_NE(after, before);

    const unsigned seed = kSeed;
    std::printf("kill seed %u\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> at(0, frames);
    std::uniform_int_distribution<int> delayUs(0, 300);
    std::map<std::string, int> seen;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        this->seed("2221000000000000", {false, false, false});
        const int code = runChild(Flow::Gift, at(rng), std::chrono::microseconds(delayUs(rng)));
        EXPECT_TRUE(code == -SIGKILL || code == 0) << code;
        const std::string pieces = onDisk("PiecesInf");
        const bool claimed = onDisk("puzzle1gift1") == "true";
        const Wallet w = wallet();
        // The placed piece is kept on its own; the gift's flag only with its items.
        if (claimed) {
            EXPECT_EQ(w, after) << show(w);
            EXPECT_EQ(pieces, "2222000000000000");
        } else {
            EXPECT_EQ(w, before) << show(w);
            EXPECT_TRUE(pieces == "2221000000000000" || pieces == "2222000000000000") << pieces;
        }
        ++seen[claimed ? "granted" : pieces == "2222000000000000" ? "placed" : "untouched"];

        EXPECT_EQ(runChild(Flow::Gift), 0);
        EXPECT_EQ(onDisk("puzzle1gift1"), "true");
        EXPECT_EQ(onDisk("PiecesInf"), "2222000000000000");
        EXPECT_EQ(wallet(), after) << "one gift in all: " << show(wallet());
    }
    for (const auto& [state, n] : seen) {
        std::printf("killed %s: %d\n", state.c_str(), n);
    }
    EXPECT_GT(seen["granted"], 0);
    EXPECT_LT(seen["granted"], kRounds);
}

TEST_F(PuzzleGiftKillTest, APictureKilledWhileCompletedIsEitherTheOldOneOrTheNextNeverHalfOrTwice)
{
    const std::string full(16, '2');
    seed(full, {true, true, false});
    const Wallet before = wallet();
    ASSERT_EQ(runChild(Flow::Completion), 0);
    const int frames = g_frames->load();
    const Wallet after = wallet();
    ASSERT_EQ(onDisk("PuzzleIndex"), "2");
    ASSERT_NE(after, before);

    const unsigned seed = kSeed;
    std::printf("kill seed %u\n", seed);
    std::mt19937 rng(seed);
    // Most kills after the grant, where the unlock, the story and its leave run.
    std::uniform_int_distribution<int> at(frames / 4, frames);
    std::uniform_int_distribution<int> delayUs(0, 300);
    std::map<std::string, int> seen;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
        this->seed(full, {true, true, false});
        const int code = runChild(Flow::Completion, at(rng), std::chrono::microseconds(delayUs(rng)));
        EXPECT_TRUE(code == -SIGKILL || code == 0) << code;
        const std::string index = onDisk("PuzzleIndex");
        const std::string pieces = onDisk("PiecesInf");
        const bool claimed = onDisk("puzzle1gift3") == "true";
        const Wallet w = wallet();
        if (index == "2") {
            EXPECT_EQ(pieces, "0000000000000000");
            EXPECT_TRUE(claimed);
            EXPECT_EQ(w, after) << show(w);
            ++seen["next picture"];
        } else {
            EXPECT_EQ(index, "1");
            EXPECT_EQ(pieces, full);
            EXPECT_EQ(w, claimed ? after : before) << show(w);
            ++seen[claimed ? "granted" : "untouched"];
        }

        EXPECT_EQ(runChild(Flow::Completion), 0);
        EXPECT_EQ(onDisk("PuzzleIndex"), "2");
        EXPECT_EQ(onDisk("PiecesInf"), "0000000000000000");
        EXPECT_EQ(wallet(), after) << "the picture completed once: " << show(wallet());
    }
    for (const auto& [state, n] : seen) {
        std::printf("killed %s: %d\n", state.c_str(), n);
    }
    EXPECT_GT(seen["granted"], 0);
    EXPECT_LT(seen["granted"], kRounds);
}

} // namespace
