// No more matches: the reshuffle's banner, wave and resume, the endings when
// it cannot help, the opening without a move; and the praise after a move.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "map/LevelScene.h"

#include <algorithm>

namespace {

// A level that is neither won nor lost yet.
BoardSetup openLevel(std::initializer_list<int> colours = {1, 2, 3, 4})
{
    BoardSetup s;
    s.moves = 10;
    s.targets = {{12, 50}};
    // All weights are cleared first, so a colour that is not asked for cannot be drawn.
    for (int& w : s.prob) {
        w = 0;
    }
    for (int c : colours) {
        // Colours count from 1 and the weights from 0, so colour 4 sets prob[3]. Equal weights
        // make the listed colours equally likely.
        s.prob[c - 1] = 1;
    }
    return s;
}

// No move; a caged candy, an item box and a stripe that keep their colours.
const Rows kDeadBoard = {"2 3 4 5 1", "5 c:1 2 3 4", "3 4 H 1 2", "1 2 3 4r 5"};

// Counts all children with the name, because a lookup by name returns a single node and could not
// reveal a second banner on top of the first.
int banners(GameKernel* k)
{
    int n = 0;
    for (engine::Node* c : k->getChildren()) {
        n += c->getName() == "No-More-Matches";
    }
    return n;
}

// The journal can already hold entries from earlier play, so the tests take a count beforehand and
// compare the difference.
int effects(const std::string& file)
{
    const auto& j = engine::AudioEngine::getInstance()->journal();
    return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
}

// Adds up the four swing sounds, so a test can expect one more swing without depending on which of
// them was played.
int swings()
{
    int n = 0;
    for (int i = 1; i <= 4; ++i) {
        n += effects("music/swing" + std::to_string(i) + ".mp3");
    }
    return n;
}

} // namespace

class BoardReshuffleTest : public BoardTest {
protected:
    void TearDown() override
    {
        // gameLose is static and outlives the board. A test that ran the lose ending would
        // otherwise pass it on to the next one.
        LevelScene::gameLose = false;
        BoardTest::TearDown();
    }
    bool anyPlainChanged(GameKernel* k, const Rows& before)
    {
        // Compares the description of the whole board, so a change in any cell counts. The callers
        // check separately that the caged, item and striped pieces stayed as they were.
        return static_cast<TestKernel*>(k)->describe() != before;
    }
    // Starts a reshuffle on `board`: it logs `line` after `reshuffles`
    // reshuffles (one banner at a time), and the lose ending follows 0.5 s later.
    void expectEnding(const Rows& board, std::initializer_list<int> colours, const char* line, int reshuffles)
    {
        platform::LogCapture log;
        TestKernel* k = makeBoard(board, openLevel(colours));
        ASSERT_NE(k, nullptr);
        const int sounds = effects("music/exchange.mp3");
        k->exchangeBox();
        int mostBanners = 0;
        // At 48 frames a second this waits up to 40 seconds, but it stops at the frame where the
        // line is logged. The check right after the loop that the level is not lost yet depends on
        // that early stop.
        for (int f = 0; f < 40 * 48 && !log.contains(line); ++f) {
            step();
            mostBanners = std::max(mostBanners, banners(k));
            ASSERT_FALSE(k->canTouch);
        }
        ASSERT_TRUE(log.contains(line));
        EXPECT_EQ(log.count(line), 1u);
        EXPECT_EQ(effects("music/exchange.mp3") - sounds, reshuffles);
        // The largest number seen in any frame: one if there were reshuffles, since banners must
        // not overlap, and zero if the level ended without one.
        EXPECT_EQ(mostBanners, reshuffles ? 1 : 0);
        EXPECT_FALSE(log.contains("level 1 lost"));
        // 0.6 * 48 is 28.8, cut to 28 frames. That is just past the 24 frames that half a second
        // takes.
        step(static_cast<int>(0.6 * 48));
        EXPECT_TRUE(log.contains("level 1 lost")) << "the lose ending 0.5 s later";
        EXPECT_FALSE(k->canTouch);
    }
};

TEST_F(BoardReshuffleTest, TheSettleStepReshufflesADeadBoardIntoOneWithAMove)
{
    for (long seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes the colours drawn repeatable, so a failure can be traced to its seed.
        // Five seeds cover different outcomes of the reshuffle.
        srand48(seed);
        TestKernel* k = makeBoard(kDeadBoard, openLevel());
        ASSERT_NE(k, nullptr);
        // The rest of the test only means something if the starting board really has no move.
        ASSERT_FALSE(k->validateBox());
        k->comboCount = 2;
        k->canTouch = false;
        k->afterFill();
        EXPECT_FALSE(k->canTouch);
        EXPECT_TRUE(k->reshuffling);
        EXPECT_EQ(k->comboCount, 2) << "no praise for a move that ends in a reshuffle";
        EXPECT_EQ(k->getChildByName("praise"), nullptr);
        ASSERT_EQ(banners(k), 1);
        EXPECT_EQ(k->getChildByName("No-More-Matches")->getLocalZOrder(), 200);

        // Poll until the new colours are drawn: only plain candies change.
        const Rows before = k->describe();
        int frames = 0;
        // Waits at most 240 frames, five seconds. The colours change some time after the banner
        // appears, so a fixed number of steps would tie the test to the exact delay.
        while (!anyPlainChanged(k, before) && frames++ < 5 * 48) {
            step();
            EXPECT_LE(banners(k), 1);
            EXPECT_FALSE(k->canTouch);
        }
        ASSERT_TRUE(anyPlainChanged(k, before));
        // Row index 1 is the second row from the top, "5 c:1 2 3 4", and four characters from
        // position 2 are its caged cell. The blank at the end rules out a 1 that has gained a
        // special suffix.
        EXPECT_EQ(k->describe()[1].substr(2, 4), "c:1 ") << "the caged candy keeps its colour";
        EXPECT_EQ(k->boxes[2][1]->type, BOX_ITEM);
        EXPECT_EQ(k->boxes[3][0]->special, SPECIAL_ROW);
        EXPECT_EQ(k->boxes[3][0]->type, 4);
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                int t = k->boxes[x][y]->type;
                if (t == BOX_ITEM) {
                    continue;
                }
                // The dead board held three plain 5s, a colour with weight zero in this setup, so
                // finding none shows that those candies were redrawn.
                EXPECT_TRUE(t >= 1 && t <= 4) << "only the level's colours: " << t;
            }
        }
        // The wave starts at the top-left cell and runs to the bottom right.
        step(2);
        // Shortly after the recolouring the top left piece is already raised while the bottom
        // right one is still at its normal height, which shows that the wave travels instead of
        // lifting all pieces at once.
        EXPECT_EQ(k->boxes[0][3]->getLocalZOrder(), kTouchedZ);
        EXPECT_EQ(k->boxes[4][0]->getLocalZOrder(), kPieceZ);
        bool spark = false;
        for (engine::Node* c : k->getChildren()) {
            // The burst is a child of the kernel while the pieces sit on the clip, so the cell's
            // point goes through getActualPoint() before the positions are compared.
            if (dynamic_cast<engine::ParticleSystemQuad*>(c) && c->getLocalZOrder() == 20 &&
                c->getPosition() == k->getActualPoint(k->getPoint(0, 3))) {
                spark = true;
            }
        }
        EXPECT_TRUE(spark) << "a burst over the first cell";

        ASSERT_TRUE(runUntilInput(30));
        EXPECT_FALSE(k->reshuffling);
        EXPECT_TRUE(k->validateBox());
        EXPECT_FALSE(k->matchAll(false));
        EXPECT_EQ(banners(k), 0) << "the banner goes once it has popped";
        EXPECT_EQ(k->reshufflesInRow, 0);
        EXPECT_EQ(k->comboCount, 0);
        EXPECT_TRUE(k->isScheduled(&GameKernel::showTip));
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                // Each piece the wave raised must have been lowered again, or it would go on being
                // drawn over its neighbours.
                EXPECT_EQ(k->boxes[x][y]->getLocalZOrder() == kTouchedZ, false) << x << "," << y;
            }
        }
        k->removeFromParent();
    }
}

TEST_F(BoardReshuffleTest, TheResumeHandsTheTurnOver)
{
    // The columns are the state before the reshuffle and aiTurn after it. The side changes in the
    // first and third case; in the second the extra move is used up and the side stays.
    struct Case {
        bool extraMove, aiTurn;
        bool aiAfter;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "extra " << c.extraMove << ", ai " << c.aiTurn);
        // Every candy becomes 1: no match, and the two stripes swap.
        TestKernel* k = makeBoard({"4 2r H", "H 3c 4", "4 H 2a"}, openLevel({1}));
        ASSERT_NE(k, nullptr);
        k->extraMove = c.extraMove;
        k->aiTurn = c.aiTurn;
        k->comboCount = 3;
        k->exchangeBox();
        EXPECT_FALSE(k->canTouch);
        step(48);
        EXPECT_FALSE(k->canTouch) << "touches are not taken during a reshuffle";
        ASSERT_TRUE(runUntilInput(10));
        EXPECT_EQ(k->describe(), (Rows{"1 2r H", "H 3c 1", "1 H 2a"}));
        EXPECT_FALSE(k->extraMove);
        EXPECT_EQ(k->aiTurn, c.aiAfter);
        EXPECT_EQ(k->comboCount, 0) << "the next move scores from a fresh count";
        EXPECT_TRUE(k->isScheduled(&GameKernel::showTip));
        k->removeFromParent();
    }
}

TEST_F(BoardReshuffleTest, NewMatchesClearLikeACascade)
{
    TestKernel* k = makeBoard({"4 5 6", "H H H", "H H H"}, openLevel({1}));
    ASSERT_NE(k, nullptr);
    const int clears = effects("music/clear02.mp3");
    // The references keep the three pieces alive after the board lets go of them, so their parent
    // can still be asked for at the end.
    engine::RefPtr<BaseBox> top[3] = {k->boxes[0][2], k->boxes[1][2], k->boxes[2][2]};
    k->exchangeBox();
    // Waits for the reshuffle flag rather than for input, because the new run of three starts to
    // clear at once and input is still off at that moment.
    for (int f = 0; f < 10 * 48 && k->reshuffling; ++f) {
        step();
    }
    ASSERT_FALSE(k->reshuffling);
    EXPECT_EQ(effects("music/clear02.mp3"), clears + 1);
    EXPECT_FALSE(k->canTouch);
    step(48);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(top[x]->getParent(), nullptr) << "the run of 1 is cleared";
    }
}

// Each ending leaves for the map, so each case has a test (and a scene) of its own.
TEST_F(BoardReshuffleTest, NothingToRecolourEndsTheLevel)
{
    // No cell holds a free plain candy: there is a stripe, a caged and a bubbled candy, and item
    // boxes. The level ends with no banner and no reshuffle sound.
    expectEnding({"H 2r H", "c:1 p:3 H", "H H H"}, {1, 2}, "level 1: no move and nothing to reshuffle, the level ends", 0);
}

TEST_F(BoardReshuffleTest, FiveReshufflesInARowWithoutAMoveEndTheLevel)
{
    // Two candies in opposite corners: all 1 and never in line.
    expectEnding({"H H 2", "H H H", "3 H H"}, {1}, "level 1: no move after 5 reshuffles, the level ends", 5);
}

// A reshuffle whose colours cascade comes back through the settle step: a dead
// board there after five reshuffles in a row ends the level too.
TEST_F(BoardReshuffleTest, TheSettleStepAfterFiveReshufflesWithoutAMoveEndsTheLevel)
{
    platform::LogCapture log;
    TestKernel* k = makeBoard({"H H 2", "H H H", "3 H H"}, openLevel({1}));
    ASSERT_NE(k, nullptr);
    const int sounds = effects("music/exchange.mp3");
    // The count is set directly instead of playing five reshuffles, so the settle step meets a
    // dead board with the limit already reached.
    k->reshufflesInRow = 5;
    k->afterFill();
    EXPECT_TRUE(log.contains("level 1: no move after 5 reshuffles, the level ends"));
    EXPECT_FALSE(k->reshuffling);
    step(static_cast<int>(0.6 * 48));
    EXPECT_TRUE(log.contains("level 1 lost"));
    EXPECT_EQ(effects("music/exchange.mp3"), sounds) << "no sixth reshuffle";
    EXPECT_FALSE(k->canTouch);
}

TEST_F(BoardReshuffleTest, AMoveFoundRestartsTheCount)
{
    // This board has a move: swapping (1, 2) with (2, 2) puts a third 3 on top of the two in
    // column 1. The settle step therefore has no reason to reshuffle and clears the count of 4.
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "1 3 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    k->reshufflesInRow = 4;
    k->canTouch = false;
    k->afterFill();
    EXPECT_EQ(k->reshufflesInRow, 0);
    EXPECT_TRUE(k->canTouch);
}

TEST_F(BoardReshuffleTest, TheOpeningReshufflesABoardWithoutAMove)
{
    class DisplayKernel : public TestKernel {
    public:
        static DisplayKernel* create(int c, int r, const BoardSetup& s)
        {
            return engine::createWithInit<DisplayKernel>(c, r, s);
        }
        // Skips TestKernel's own version and runs the game's, since the test also checks the pause
        // button.
        void initUi() override { GameKernel::initUi(); }
    };
    auto* k = DisplayKernel::create(5, 4, openLevel());
    ASSERT_NE(k, nullptr);
    scene->addChild(k, 2, "GameKernel");
    // makeBoard() is not used here, so the fixture's pointer has to be set by hand for helpers
    // such as runUntilInput(), which take no kernel.
    kernel = k;
    k->layout(kDeadBoard);
    k->canTouch = false;
    // 148 frames, a little over three seconds: the opening has then ended and the dead board has
    // brought up the banner instead of giving input.
    step(static_cast<int>(3.1 * 48));
    EXPECT_FALSE(k->canTouch) << "no input on a board without a move";
    EXPECT_EQ(banners(k), 1);
    EXPECT_TRUE(k->pauseButton->isVisible());
    ASSERT_TRUE(runUntilInput(30));
    EXPECT_TRUE(k->validateBox());
    EXPECT_TRUE(k->isScheduled(&GameKernel::showTip));
}

TEST_F(BoardReshuffleTest, ThePraiseByCascadeRounds)
{
    // Six rounds give the same picture as three: Perfect is the highest praise and longer cascades
    // stay with it.
    struct Case {
        int rounds;
        const char* picture; // "" none
    } cases[] = {{0, ""}, {1, "wenzi/good.png"}, {2, "wenzi/nice.png"}, {3, "wenzi/Perfect.png"}, {6, "wenzi/Perfect.png"}};
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "1 3 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        const int before = swings();
        k->comboCount = c.rounds;
        k->doCombo();
        EXPECT_EQ(k->comboCount, 0);
        auto* praise = dynamic_cast<engine::Sprite*>(k->getChildByName("praise"));
        if (*c.picture == 0) {
            EXPECT_EQ(praise, nullptr);
            EXPECT_EQ(swings(), before) << "no sound without praise";
            // Nothing was shown, so there is no pop to wait for and no node to be removed.
            continue;
        }
        ASSERT_NE(praise, nullptr);
        EXPECT_EQ(praise->getPictureName(), c.picture);
        EXPECT_EQ(praise->getLocalZOrder(), 20);
        EXPECT_EQ(praise->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height / 2));
        EXPECT_EQ(swings(), before + 1);
        // All cases share one kernel, so the praise has to be gone before the next case, or the
        // lookup by name could find the old sprite. 1.6 seconds come to 76 frames.
        step(static_cast<int>(1.6 * 48));
        EXPECT_EQ(k->getChildByName("praise"), nullptr) << "removed after its pop";
    }
}
