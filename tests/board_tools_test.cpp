// The in-level tools on small boards: the bar's states, aiming and putting a
// tool away, the hammer, the cross and the colour ball with their marks,
// rays and credits, spending from the wallet, the 4-moves hint and the
// re-sync after a purchase.
#include "app/PropSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PropLayer.h"
#include "support/BoardHarness.h"
#include "support/StoreFile.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ToolsTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        engine::PlayerStore::getInstance().open(":memory:");
        PropSystem::resetInstance();
        setWallet(3, 3, 3);
    }
    void TearDown() override
    {
        BoardTest::TearDown();
        PropSystem::resetInstance();
        engine::PlayerStore::getInstance().close();
    }

    static void setWallet(int hammer, int cross, int ball)
    {
        PropSystem* w = PropSystem::getInstance();
        w->tool1 = hammer;
        w->tool2 = cross;
        w->tool3 = ball;
    }
    static BoardSetup owned(int hammer = 3, int cross = 3, int ball = 3)
    {
        BoardSetup s;
        s.tools[0] = hammer;
        s.tools[1] = cross;
        s.tools[2] = ball;
        // Refills bring no colour 1, so what a tool takes of colour 1 is all there is.
        s.prob[0] = 0;
        s.targets = {{TARGET_CANDY + 1, 20}};
        return s;
    }

    void touch(engine::Vec2 at)
    {
        director()->queueTouchBegan(0, at);
        step();
        director()->queueTouchEnded(0, at);
        step();
    }
    engine::Vec2 buttonPoint(int tool) const
    {
        engine::Node* b = kernel->toolButtons[tool];
        return b->getParent()->convertToWorldSpace(b->getPosition());
    }
    // Aims the tool with its button, then touches cell (x, y).
    void aim(int tool) { touch(buttonPoint(tool)); }
    void useOn(int tool, int x, int y)
    {
        aim(tool);
        touch(kernel->screenPoint(x, y));
    }
    void runFor(double seconds) { step(static_cast<int>(seconds * 48 + 0.5)); }

    bool aiming() const { return kernel->selectedTool != -1 && kernel->toolHighlight; }
    // The item shop an empty tool opened on the board, or null.
    PropLayer* itemShop() const
    {
        for (engine::Node* child : kernel->getChildren()) {
            if (auto* shop = dynamic_cast<PropLayer*>(child)) {
                return shop;
            }
        }
        return nullptr;
    }
    std::string badge(int tool) const { return kernel->toolBadges[tool]->getPictureName(); }
    std::string countText(int tool) const
    {
        return kernel->toolCountLabels[tool] ? kernel->toolCountLabels[tool]->getString() : "(none)";
    }
};

// ---------------------------------------------------------------------------
// The bar

TEST_F(ToolsTest, TheBarShowsEachToolLockedEmptyOrCounted)
{
    struct Case {
        int count;
        const char* badge;
        bool buttonShown;
        const char* lockText; // null: no lock label
        const char* countText;
    };
    const Case cases[] = {
        {-1, "game/tool_suo.png", false, "9", "(none)"},
        {0, "game/tool_add.png", true, nullptr, ""},
        {3, "game/tool_yuan.png", true, nullptr, "3"},
    };
    const char* const lockTexts[3] = {"9", "12", "25"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned(c.count, c.count, c.count));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(badge(i), c.badge) << "tool " << i;
            EXPECT_EQ(kernel->toolButtons[i]->isVisible(), c.buttonShown) << "tool " << i;
            EXPECT_EQ(countText(i), c.countText) << "tool " << i;
            if (c.lockText) {
                ASSERT_NE(kernel->toolLockLabels[i], nullptr);
                EXPECT_EQ(kernel->toolLockLabels[i]->getString(), lockTexts[i]);
            } else {
                EXPECT_EQ(kernel->toolLockLabels[i], nullptr);
            }
        }
        kernel->removeFromParent();
    }
}

TEST_F(ToolsTest, ALockedToolCanNotBeAimed)
{
    makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned(-1, 3, 3));
    aim(0);
    EXPECT_FALSE(aiming());
    EXPECT_EQ(kernel->toolCounts[0], -1);
}

TEST_F(ToolsTest, AnEmptyToolLogsGoToBuyAndOpensTheItemShopOnly)
{
    platform::LogCapture log;
    makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned(0, 3, 3));
    setWallet(0, 3, 3);
    aim(0);
    EXPECT_EQ(log.count("go to buy tools"), 1u);
    PropLayer* shop = itemShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 200);
    EXPECT_EQ(shop->offerType, 0);
    EXPECT_FALSE(aiming());
    EXPECT_EQ(kernel->getChildByName("tool_snow"), nullptr);
    EXPECT_TRUE(kernel->canTouch);
    EXPECT_EQ(kernel->toolCounts[0], 0);
    EXPECT_EQ(PropSystem::getInstance()->tool1, 0);
    EXPECT_EQ(badge(0), "game/tool_add.png");
}

// ---------------------------------------------------------------------------
// Aiming

TEST_F(ToolsTest, AimingRaisesTheButtonDarkensTheBoardAndAnyTouchEndPutsItAway)
{
    makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned());
    aim(1);
    runFor(0.2);
    ASSERT_TRUE(aiming());
    EXPECT_EQ(kernel->selectedTool, TOOL_CROSS);
    engine::Node* button = kernel->toolButtons[1];
    EXPECT_FLOAT_EQ(button->getScale(), 1.25f);
    EXPECT_EQ(button->getLocalZOrder(), 100);
    EXPECT_EQ(kernel->toolHighlight->getOpacity(), 150);
    ASSERT_NE(kernel->getChildByName("tool_snow"), nullptr);
    ASSERT_NE(kernel->toolShade, nullptr);
    EXPECT_EQ(kernel->toolShade->getOpacity(), 120);
    ASSERT_NE(kernel->pauseButton, nullptr);
    EXPECT_FALSE(kernel->pauseButton->isTouchEnabled());
    // A second button while one is aimed is refused.
    aim(0);
    EXPECT_EQ(kernel->selectedTool, TOOL_CROSS);

    // A touch beside the board uses nothing and ends the aim.
    touch(engine::Vec2(700, 1000));
    runFor(0.2);
    EXPECT_FALSE(aiming());
    EXPECT_EQ(kernel->selectedTool, -1);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(button->getLocalZOrder(), 11);
    EXPECT_EQ(kernel->getChildByName("tool_snow"), nullptr);
    EXPECT_EQ(kernel->toolShade->getOpacity(), 0);
    EXPECT_TRUE(kernel->pauseButton->isTouchEnabled());
    EXPECT_EQ(kernel->toolCounts[1], 3);
    EXPECT_EQ(PropSystem::getInstance()->tool2, 3);

    // The shade is made once and faded in again.
    engine::Node* shade = kernel->toolShade;
    aim(2);
    runFor(0.2);
    EXPECT_EQ(kernel->toolShade, shade);
    EXPECT_EQ(shade->getOpacity(), 120);
}

// ---------------------------------------------------------------------------
// The three tools

TEST_F(ToolsTest, TheHammerClearsOneCellOrHitsItsObstacleOnce)
{
    platform::LogCapture log;
    makeBoard({"2 3 2", "3 o12 3", "1 2 3"}, owned());
    useOn(TOOL_HAMMER, 0, 0);
    EXPECT_FALSE(kernel->canTouch);
    EXPECT_TRUE(kernel->conveyorPending);
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 1", "3 1 1"}));
    EXPECT_EQ(kernel->toolCounts[0], 2);
    EXPECT_EQ(countText(0), "2");
    EXPECT_EQ(PropSystem::getInstance()->tool1, 2);
    EXPECT_EQ(log.count("[{\"propsId\":\"tool1\",\"propsLeft\":2}]"), 1u);
    runFor(0.3);
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(kernel->targetLeft[0], 19);

    // On the obstacle: one hit, no piece cleared.
    useOn(TOOL_HAMMER, 1, 1);
    EXPECT_EQ(hits(), (Rows{"1 1 1", "1 3 1", "1 1 1"}));
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 1", "1 1 1"}));
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(kernel->describe()[1].substr(2, 3), "o11");
    EXPECT_EQ(kernel->toolCounts[0], 1);
}

TEST_F(ToolsTest, TheCrossClearsItsRowAndColumnUpToAJelly)
{
    makeBoard({"2 3 2 3 2", "1 1 J 1 1", "3 2 3 2 3"}, owned());
    useOn(TOOL_CROSS, 1, 1);
    EXPECT_EQ(kernel->toolCounts[1], 2);
    EXPECT_FALSE(kernel->conveyorPending);
    runFor(0.5);
    EXPECT_NE(kernel->boardRoot->getChildByName("hengshuxiao"), nullptr);
    ASSERT_TRUE(runUntilInput(10));
    // (0, 1) and (1, 1); the beam to the right stops at the jelly.
    EXPECT_EQ(kernel->targetLeft[0], 18);
    EXPECT_EQ(kernel->describe()[1].substr(6, 3), "1 1");
}

TEST_F(ToolsTest, TheCrossAimedAtAJellyIsIgnoredAndTheToolKept)
{
    makeBoard({"2 3 2", "1 J 1", "3 2 3"}, owned());
    useOn(TOOL_CROSS, 1, 1);
    EXPECT_TRUE(aiming());
    EXPECT_TRUE(kernel->canTouch);
    EXPECT_EQ(kernel->toolCounts[1], 3);
    EXPECT_EQ(PropSystem::getInstance()->tool2, 3);
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 1", "1 1 1"}));
}

TEST_F(ToolsTest, TheColourBallOnAnItemBoxIsIgnoredAndTheToolKept)
{
    makeBoard({"2 3 2", "1 H 1", "3 2 3"}, owned());
    useOn(TOOL_COLOR_BALL, 1, 1);
    EXPECT_TRUE(aiming());
    EXPECT_TRUE(kernel->canTouch);
    EXPECT_EQ(kernel->toolCounts[2], 3);
    EXPECT_EQ(PropSystem::getInstance()->tool3, 3);
}

// Every piece of the touched colour gets a ray; each is scored and credited
// when its own ray lands, 0.06 s apart, before the clear pass runs.
TEST_F(ToolsTest, TheColourBallCreditsEachTargetAtItsOwnRay)
{
    makeBoard({"1 2 3 2", "3 3 2 1", "2 1 3 3"}, owned());
    aim(TOOL_COLOR_BALL);
    director()->queueTouchBegan(0, kernel->screenPoint(0, 2));
    const double used = director()->getTotalTime();
    auto runTo = [&](double s) {
        while (director()->getTotalTime() < used + s) {
            step();
        }
    };
    runTo(1.25);
    EXPECT_EQ(kernel->toolCounts[2], 2);
    // The ball's cell and its two targets are marked; nothing is scored yet.
    EXPECT_EQ(marks(), (Rows{"3 1 1 1", "1 1 1 3", "1 3 1 1"}));
    EXPECT_EQ(kernel->score, 0);
    // One ray from the ball's cell to each target, growing from there.
    int rays = 0;
    for (engine::Node* n : kernel->boardRoot->getChildren()) {
        if (auto* ray = dynamic_cast<engine::Sprite*>(n); ray && ray->getPictureName() == "game/colorline.png") {
            ++rays;
            EXPECT_EQ(ray->getPosition(), kernel->getPoint(0, 2));
        }
    }
    EXPECT_EQ(rays, 2);
    runTo(1.95); // the first ray lands at 2.06 s, the second at 2.12 s
    EXPECT_EQ(kernel->score, 0);
    runTo(2.09);
    EXPECT_EQ(kernel->score, 20);
    EXPECT_EQ(kernel->targetLeft[0], 19);
    runTo(2.25); // both landed, the pass (2.32 s) not yet run
    EXPECT_EQ(kernel->score, 40);
    EXPECT_EQ(kernel->targetLeft[0], 18);
    director()->queueTouchEnded(0, kernel->screenPoint(0, 2));
    ASSERT_TRUE(runUntilInput(10));
    // The touched piece is counted by the pass, the ray targets are not counted twice.
    EXPECT_EQ(kernel->targetLeft[0], 17);
}

TEST_F(ToolsTest, TheColourBallOnABubbledPieceHitsTheBubble)
{
    makeBoard({"p:1 2 3", "3 3 1", "2 1 2"}, owned());
    useOn(TOOL_COLOR_BALL, 0, 2);
    EXPECT_EQ(kernel->toolCounts[2], 2);
    runFor(1.25);
    EXPECT_EQ(hits()[0].substr(0, 1), "3");
    EXPECT_EQ(marks(), (Rows{"1 1 1", "1 1 3", "1 3 1"}));
    EXPECT_TRUE(kernel->boxes[0][2]->isVisible());
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(kernel->describe()[0].substr(0, 1), "1");
    EXPECT_EQ(kernel->targetLeft[0], 18);
}

TEST_F(ToolsTest, TheColourBallOnAColourBombClearsTheWholeBoard)
{
    makeBoard({"B 2 3", "3 3 1", "2 1 2"}, owned());
    useOn(TOOL_COLOR_BALL, 0, 2);
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(kernel->targetLeft[0], 18);
    EXPECT_EQ(kernel->toolCounts[2], 2);
}

// ---------------------------------------------------------------------------
// Spending

TEST_F(ToolsTest, UsingTheLastOneShowsThePlusAndNeverGoesBelowNone)
{
    platform::LogCapture log;
    makeBoard({"2 3 2", "3 1 3", "1 2 3"}, owned(1, 3, 3));
    setWallet(1, 3, 3);
    useOn(TOOL_HAMMER, 1, 1);
    EXPECT_EQ(kernel->toolCounts[0], 0);
    EXPECT_EQ(badge(0), "game/tool_add.png");
    EXPECT_EQ(countText(0), "");
    EXPECT_EQ(PropSystem::getInstance()->tool1, 0);
    EXPECT_EQ(log.count("[{\"propsId\":\"tool1\",\"propsLeft\":0}]"), 1u);
    ASSERT_TRUE(runUntilInput(10));
    aim(TOOL_HAMMER);
    EXPECT_FALSE(aiming());
    EXPECT_EQ(log.count("go to buy tools"), 1u);
    // The item shop that opened is closed unused.
    PropLayer* shop = itemShop();
    ASSERT_NE(shop, nullptr);
    shop->removeFromParent();

    // The board believes in one more than the wallet holds: the wallet stays at 0.
    kernel->toolCounts[1] = 1;
    setWallet(0, 0, 3);
    useOn(TOOL_CROSS, 1, 1);
    EXPECT_EQ(kernel->toolCounts[1], 0);
    EXPECT_EQ(PropSystem::getInstance()->tool2, 0);
}

// The WAL's committed transactions since the log started: one per flush.
int commits(const std::string& db)
{
    std::ifstream in(db + "-wal", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    if (bytes.size() < 32) {
        return 0;
    }
    const uint32_t page = be32(8);
    const uint32_t salt1 = be32(16), salt2 = be32(20);
    int n = 0;
    for (size_t at = 32; at + 24 + page <= bytes.size(); at += 24 + page) {
        if (be32(at + 8) == salt1 && be32(at + 12) == salt2 && be32(at + 4) != 0) {
            ++n;
        }
    }
    return n;
}

TEST_F(ToolsTest, AUseSavesTheWalletInOneFlush)
{
    const fs::path dir = makeTempDir("tools-store");
    const std::string db = (dir / "store.db").string();
    auto& store = engine::PlayerStore::getInstance();
    store.open(db);
    PropSystem::resetInstance();
    setWallet(3, 3, 3);
    PropSystem::getInstance()->SaveData();
    makeBoard({"2 3 2", "3 1 3", "1 2 3"}, owned());
    store.setIntegerForKey("maxlevel", 7); // another key waiting for the next flush
    const int before = commits(db);

    useOn(TOOL_CROSS, 1, 1);
    EXPECT_EQ(commits(db), before + 1);
    EXPECT_EQ(storedInt(db, "tool_1"), 2);
    EXPECT_EQ(storedInt(db, "tool_0"), 3);
    EXPECT_EQ(storedInt(db, "maxlevel"), 7);
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(commits(db), before + 1);
}

// A process killed right after a use has the spent wallet on disk.
TEST_F(ToolsTest, AUseSurvivesAKillRightAfterIt)
{
    const fs::path dir = makeTempDir("tools-kill");
    const std::string db = (dir / "store.db").string();
    auto& store = engine::PlayerStore::getInstance();
    store.open(db);
    PropSystem::resetInstance();
    setWallet(3, 3, 3);
    PropSystem::getInstance()->SaveData();
    store.close(); // no open connection may cross the fork

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        store.open(db);
        PropSystem::resetInstance();
        makeBoard({"2 3 2", "3 1 3", "1 2 3"}, owned());
        useOn(TOOL_COLOR_BALL, 1, 1);
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    store.open(db); // folds in the log the killed process left
    store.close();
    EXPECT_EQ(storedInt(db, "tool_2"), 2);
    EXPECT_EQ(storedInt(db, "tool_0"), 3);
}

// ---------------------------------------------------------------------------
// The hint at 4 moves left and the re-sync

TEST_F(ToolsTest, TheFourMovesHintWigglesTheLevelsTool)
{
    struct Case {
        int level, moves;
        bool bonus;
        std::vector<int> possible; // tools the hint may pick; empty: no hint
    };
    const Case cases[] = {
        {11, 4, false, {0}},      {20, 4, false, {0, 1}}, {30, 4, false, {0, 1, 2}},
        {9, 4, false, {}},        {11, 5, false, {}},     {11, 4, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", moves " << c.moves << (c.bonus ? ", bonus" : ""));
        makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned(0, -1, 3));
        kernel->levelNumber = c.level;
        kernel->movesLeft = c.moves;
        kernel->bonusPhase = c.bonus;
        for (int run = 0; run < 12; ++run) {
            kernel->showToolTip();
        }
        for (int i = 0; i < 3; ++i) {
            const size_t actions = kernel->toolButtons[i]->getNumberOfRunningActions();
            const bool may = std::find(c.possible.begin(), c.possible.end(), i) != c.possible.end();
            EXPECT_LE(actions, may ? 1u : 0u) << "tool " << i; // never a second wiggle
        }
        if (!c.possible.empty()) {
            size_t wiggling = 0;
            for (int i = 0; i < 3; ++i) {
                wiggling += kernel->toolButtons[i]->getNumberOfRunningActions();
            }
            EXPECT_GE(wiggling, 1u);
        }
        kernel->removeFromParent();
    }
}

TEST_F(ToolsTest, TheSettleStepLeavingFourMovesShowsTheHint)
{
    BoardSetup s = owned();
    s.moves = 5;
    makeBoard({"1 2 1", "3 1 3", "2 3 2"}, s);
    kernel->levelNumber = 11;
    drag(1, 1, 'w');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(kernel->movesLeft, 4);
    EXPECT_EQ(kernel->toolButtons[0]->getNumberOfRunningActions(), 1u);
    runFor(1.5); // wait 1.0 s, then it grows and turns
    EXPECT_GT(kernel->toolButtons[0]->getScale(), 1.0f);
}

TEST_F(ToolsTest, ABoughtToolArrivesOneUnitAFrameAndIsAimed)
{
    makeBoard({"1 2 3", "2 3 1", "3 1 2"}, owned(-1, 0, 3));
    setWallet(2, 2, 3); // the hammer is still locked: never re-synced
    step();
    EXPECT_EQ(kernel->toolCounts[1], 1);
    EXPECT_EQ(badge(1), "game/tool_yuan.png");
    EXPECT_EQ(countText(1), "1");
    EXPECT_EQ(kernel->selectedTool, TOOL_CROSS);
    EXPECT_TRUE(aiming());
    step();
    EXPECT_EQ(kernel->toolCounts[1], 2);
    EXPECT_EQ(countText(1), "2");
    step();
    EXPECT_EQ(kernel->toolCounts[0], -1);
    EXPECT_EQ(kernel->toolCounts[2], 3);
}

} // namespace
