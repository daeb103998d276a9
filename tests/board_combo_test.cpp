// Swapping two specials (or a colour bomb and a piece): which pairs combine,
// the wait they ask of the swap end, their score, what they mark, and how the
// colour combinations convert their targets and set them off one pass each.
#include "support/BoardHarness.h"

#include <functional>

namespace {

class BoardComboTest : public BoardTest {
protected:
    void runFor(double seconds) { step(static_cast<int>(seconds / director()->getAnimationInterval()) + 1); }
};

// a at (1, 1), b at (2, 1) on a 4 x 3 board unless the board says otherwise.
struct ComboCase {
    const char* name;
    Rows board;
    bool combines;
    float delay; // comboDelay after the call (0: untouched)
    int scoreGain;
    Rows marks;  // right after the call; empty: not checked
    int ax = 1, ay = 1, bx = 2, by = 1;
};

std::ostream& operator<<(std::ostream& o, const ComboCase& c) { return o << c.name; }

class BoardComboTableTest : public BoardComboTest, public ::testing::WithParamInterface<ComboCase> {};

const ComboCase kCombos[] = {
    {"ColourColourClearsTheWholeBoard", {"1 2 3 4", "5 B B 6", "# 3 4 5"}, true, 1.6f, 0,
     {"3 3 3 3", "3 3 3 3", "1 3 3 3"}},
    {"ColourStripeWaitsForItsOwnPasses", {"1 2 3 4", "5 B 3r 6", "2 3 4 5"}, true, -1.0f, 0,
     {"1 1 1 1", "1 3 1 1", "1 1 1 1"}},
    {"StripeColourWorksFromTheBomb", {"1 2 3 4", "5 3c B 6", "2 3 4 5"}, true, -1.0f, 0,
     {"1 1 1 1", "1 1 3 1", "1 1 1 1"}},
    {"ColourAreaWaitsForItsOwnPasses", {"1 2 3 4", "5 B 3a 6", "2 3 4 5"}, true, -1.0f, 0,
     {"1 1 1 1", "1 3 1 1", "1 1 1 1"}},
    {"AreaColourWorksFromTheBomb", {"1 2 3 4", "5 3a B 6", "2 3 4 5"}, true, -1.0f, 0,
     {"1 1 1 1", "1 1 3 1", "1 1 1 1"}},
    // Three 3s: the swapped one and two more; the one with a bubble is no target.
    {"ColourTouchedNoBonus", {"1 3 p:3 4", "5 B 3 6", "3 2 4 5"}, true, 3 * 0.06f + 1.0f, 0,
     {"1 3 1 1", "1 3 3 1", "3 1 1 1"}},
    {"PlainTouchedScores200", {"1 3 p:3 4", "5 3 B 6", "3 2 4 5"}, true, 3 * 0.06f + 1.0f, 200,
     {"1 3 1 1", "1 3 3 1", "3 1 1 1"}},
    {"ColourWithJamTargetsJam", {"9 2 3 4", "5 B 9 6", "2 9 Y 5"}, true, 3 * 0.06f + 1.0f, 0,
     {"3 1 1 1", "1 3 3 1", "1 3 1 1"}},
    {"AreaStripeThreeRowsThreeColumns", {"1 2 3 4 5", "2 3 4 5 1", "3 4a 5r 1 2", "4 5 1 2 3", "5 1 2 3 4"}, true, 0.2f,
     400, {"3 3 3 1 1", "3 3 3 3 3", "3 3 3 3 3", "3 3 3 3 3", "3 3 3 1 1"}, 1, 2, 2, 2},
    {"StripeAreaFromTheTouchedPiece", {"1 2 3 4 5", "2 3 4 5 1", "3 4c 5a 1 2", "4 5 1 2 3", "5 1 2 3 4"}, true, 0.2f,
     400, {"3 3 3 1 1", "3 3 3 3 3", "3 3 3 3 3", "3 3 3 3 3", "3 3 3 1 1"}, 1, 2, 2, 2},
    {"AreaAreaFiveByFive", {"1 2 3 4 5 1", "2 3 4 5 1 2", "3 4a 5a 1 2 3", "4 5 1 2 3 4", "5 1 2 3 4 5"}, true,
     0.55f, 400,
     {"3 3 3 3 1 1", "3 3 3 3 1 1", "3 3 3 3 1 1", "3 3 3 3 1 1", "3 3 3 3 1 1"}, 1, 2, 2, 2},
    {"StripeStripeRowAndColumn", {"1 2 3 4", "5 3r 4c 6", "2 3 4 5"}, true, 0.2f, 400,
     {"1 3 1 1", "3 3 3 3", "1 3 1 1"}},
    {"PlainStripeIsNoCombination", {"1 2 3 4", "5 3 4c 6", "2 3 4 5"}, false, 0.0f, 0, {"1 1 1 1", "1 1 1 1", "1 1 1 1"}},
    {"AreaPlainIsNoCombination", {"1 2 3 4", "5 3a 4 6", "2 3 4 5"}, false, 0.0f, 0, {"1 1 1 1", "1 1 1 1", "1 1 1 1"}},
    {"TwoPlainPiecesAreNoCombination", {"1 2 3 4", "5 3 4 6", "2 3 4 5"}, false, 0.0f, 0,
     {"1 1 1 1", "1 1 1 1", "1 1 1 1"}},
    {"ColourItemBoxIsNoCombination", {"1 2 3 4", "5 B H 6", "2 3 4 5"}, false, 0.0f, 0,
     {"1 1 1 1", "1 1 1 1", "1 1 1 1"}},
};

TEST_P(BoardComboTableTest, Row)
{
    const ComboCase& c = GetParam();
    TestKernel* k = makeBoard(c.board);
    ASSERT_NE(k, nullptr);
    BaseBox* a = k->boxes[c.ax][c.ay];
    BaseBox* b = k->boxes[c.bx][c.by];
    const int sa = a->special, sb = b->special;
    const int before = k->score;
    EXPECT_EQ(k->matchSuper(a, b), c.combines);
    EXPECT_FLOAT_EQ(k->comboDelay, c.delay);
    EXPECT_EQ(k->score - before, c.scoreGain);
    if (!c.marks.empty()) {
        EXPECT_EQ(marks(), c.marks);
    }
    if (c.combines) {
        EXPECT_EQ(a->special, SPECIAL_NONE);
        EXPECT_EQ(b->special, SPECIAL_NONE);
    } else {
        EXPECT_EQ(a->special, sa) << "no combination changes nothing";
        EXPECT_EQ(b->special, sb);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, BoardComboTableTest, ::testing::ValuesIn(kCombos),
                         [](const ::testing::TestParamInfo<ComboCase>& i) { return std::string(i.param.name); });

TEST_F(BoardComboTest, NullPieceIsNoCombination)
{
    TestKernel* k = makeBoard({"1 2 3", "4 B 5", "2 3 4"});
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->matchSuper(k->boxes[1][1], nullptr));
    EXPECT_FALSE(k->matchSuper(nullptr, k->boxes[1][1]));
}

TEST_F(BoardComboTest, ColourColourHitsEveryBlockerAndRaisesBothPieces)
{
    TestKernel* k = makeBoard({"o12 p:2 H", "B B 3", "c:4 # J"});
    ASSERT_NE(k, nullptr);
    BaseBox* a = k->boxes[0][1];
    BaseBox* b = k->boxes[1][1];
    ASSERT_TRUE(k->matchSuper(a, b));
    EXPECT_EQ(marks(), (Rows{"3 3 3", "3 3 3", "3 1 3"})) << "every playable cell, holes left alone";
    EXPECT_EQ(hits(), (Rows{"3 3 3", "1 1 1", "1 1 3"})) << "obstacles, bubbles and item boxes";
    EXPECT_EQ(a->getLocalZOrder(), kTouchedZ);
    EXPECT_EQ(b->getLocalZOrder(), kTouchedZ);
    runFor(1.2);
    EXPECT_EQ(a->getOpacity(), 0) << "both pieces flew to the middle and faded";
}

// Colour bomb + stripe with five red candies, one caged: four stripes are made
// 0.4 s after their rays start, the caged one is only marked; from
// n * 0.06 + 0.8 s on each stripe is set off 0.06 s after the one before
// (rows top down), each in a pass of its own.
TEST_F(BoardComboTest, ColourStripeConvertsThenSetsOffOneByOne)
{
    for (int area = 0; area < 2; ++area) {
        SCOPED_TRACE(area ? "colour + area" : "colour + stripe");
        TestKernel* k = makeBoard({area ? "B 1a 2 3 4" : "B 1c 2 3 4",
                                   "2 3 4 1 5",
                                   "1 4 5 2 3",
                                   "3 5 2 4 c:1",
                                   "4 2 1 5 2"});
        ASSERT_NE(k, nullptr);
        BaseBox* bomb = k->boxes[0][4];
        const double t0 = director()->getTotalTime();
        ASSERT_TRUE(k->matchSuper(bomb, k->boxes[1][4]));
        EXPECT_FLOAT_EQ(k->comboDelay, -1.0f);
        EXPECT_EQ(bomb->getTag(), kTakenTag);
        EXPECT_EQ(k->clearMarks[4][1], MARK_CLEAR) << "the caged red is marked at once";

        // The targets in firing order, and the caged one.
        const std::pair<int, int> order[] = {{1, 4}, {3, 3}, {0, 2}, {2, 0}};
        BaseBox* caged = k->boxes[4][1];
        std::vector<BaseBox*> converted;
        for (auto [x, y] : order) {
            converted.push_back(k->boxes[x][y]);
        }
        runFor(0.75); // every conversion done (the last at 5 * 0.06 + 0.4 s)
        for (BaseBox* p : converted) {
            EXPECT_TRUE(p->comboConverted);
            if (area) {
                EXPECT_EQ(p->special, SPECIAL_AREA);
                EXPECT_TRUE(p->bombArmed) << "made armed: it blasts once";
            } else {
                EXPECT_TRUE(p->special == SPECIAL_ROW || p->special == SPECIAL_COLUMN);
            }
        }
        EXPECT_EQ(caged->special, SPECIAL_NONE);
        EXPECT_FALSE(caged->comboConverted);

        // 1.1 s: the firing starts; the j-th stripe goes at 1.1 + j * 0.06 s.
        for (int j = 0; j <= 4; ++j) {
            double target = t0 + 1.1 + j * 0.06 + 0.02;
            while (director()->getTotalTime() < target) {
                step();
            }
            for (int i = 0; i < 4; ++i) {
                auto [x, y] = order[i];
                bool setOff = k->boxes[x][y] != converted[i] || k->clearMarks[x][y] >= MARK_CLEAR;
                EXPECT_EQ(setOff, i < j) << "stripe " << i + 1 << " at step " << j;
            }
        }
        kernel->removeFromParent();
    }
}

// A target that goes before its ray lands is not converted (the cell may hold
// a newcomer by then), and a converted piece that goes before its turn is not
// set off: only the pieces still on the board are.
TEST_F(BoardComboTest, ColourStripeSkipsTargetsThatWent)
{
    TestKernel* k = makeBoard({"B 1c 2 3 4", "2 3 4 1 5", "1 4 5 2 3", "3 5 2 4 1", "4 2 1 5 2"});
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->matchSuper(k->boxes[0][4], k->boxes[1][4]));
    // (3, 3) goes and a new red arrives before its ray lands.
    k->boxes[3][3]->removeFromParent();
    BaseBox* fresh = BaseBox::create(1, 3, 3);
    fresh->setPosition(k->getPoint(3, 3));
    k->boardClip->addChild(fresh, kPieceZ);
    k->boxes[3][3] = fresh;
    runFor(0.75);
    EXPECT_EQ(fresh->special, SPECIAL_NONE);
    EXPECT_FALSE(fresh->comboConverted);
    EXPECT_TRUE(k->boxes[2][0]->comboConverted);
    // (2, 0) goes after its conversion: never set off; the rest are.
    k->boxes[2][0]->removeFromParent();
    k->boxes[2][0] = nullptr;
    runFor(0.8);
    EXPECT_EQ(k->clearMarks[3][3], MARK_IDLE) << "the newcomer is no stripe to set off";
    EXPECT_EQ(k->clearMarks[2][0], MARK_IDLE);
}

// A whole move through the clear pass and the refill: every colour
// combination, however many chains it starts and however many of its targets
// are caged, ends in one reset and refill, and input comes back.
TEST_F(BoardComboTest, ColourMovesEndWithTheRefill)
{
    struct Case {
        const char* name;
        Rows board;
        int x, y;
        char dir;
    } cases[] = {
        {"colour + stripe, one red caged", {"B 1c 2 3 4", "2 3 4 1 5", "1 4 5 2 3", "3 5 2 4 c:1", "4 2 1 5 2"}, 0, 4, 'd'},
        {"colour + area, every other target caged",
         {"B 1a 2 3 4", "2 3 4 c:1 5", "c:1 4 5 2 3", "3 5 2 4 c:1", "4 2 c:1 5 2"}, 0, 4, 'd'},
        {"colour + plain", {"B 1 2 3 4", "2 3 4 1 5", "1 4 5 2 3", "3 5 2 4 1", "4 2 1 5 2"}, 0, 4, 'd'},
        {"fired colour bomb", {"2 3 4 2 3", "3 4 1 3 2", "1r 1 2 4 B"}, 2, 1, 's'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSetup setup;
        setup.targets = {{5, 99}}; // never met: the level goes on
        TestKernel* k = makeBoard(c.board, setup);
        ASSERT_NE(k, nullptr);
        drag(c.x, c.y, c.dir);
        ASSERT_TRUE(runUntilInput(10));
        EXPECT_EQ(k->movesLeft, 19);
        EXPECT_EQ(k->liveChains, 0);
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                EXPECT_NE(k->boxes[x][y], nullptr) << "refilled at " << x << "," << y;
                EXPECT_EQ(k->clearMarks[x][y], MARK_IDLE);
            }
        }
        kernel->removeFromParent();
    }
}

} // namespace
