// The clear pass: what one pass scores, credits, damages and removes, how a
// chain of passes ends in the reset and refill, and the neighbour rule that
// decides which blockers a cleared cell hits.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"

#include <algorithm>

namespace {

// The board with the bookkeeping of its clear passes readable.
// Boards are at least 3 x 3: a smaller layout is padded with empty cells
// above and to the right, and the views below show only the layout's part.
class ClearKernel : public TestKernel {
public:
    using GameKernel::cascadesEnded;
    using GameKernel::refillWanted;

    // Size of the layout the test wrote, not of the padded board. board() fills both in; while
    // they are 0 the views come back empty.
    int shownCols = 0;
    int shownRows = 0;

    Rows view() const { return cut(describe()); }
    Rows markView(bool hits) const { return cut(marks(hits)); }

private:
    // Keeps the last shownRows strings, because rows run top first and the padding sits above, and
    // the first shownCols tokens of each, because the side padding is on the right. For the layout
    // "1 2" on a 3 x 3 board, r starts at 3 - 1 = 2 and ". ." style padding is dropped, leaving "1
    // 2".
    Rows cut(const Rows& whole) const
    {
        Rows out;
        for (int r = rows - shownRows; r < rows; ++r) {
            std::istringstream in(whole[r]);
            std::string line, t;
            // Cells are split at blanks, not by character position, since one cell can take
            // several characters, as in "c2:1" or ".f2".
            for (int x = 0; x < shownCols && in >> t; ++x) {
                line += (x ? " " : "") + t;
            }
            out.push_back(line);
        }
        return out;
    }
};

// Digits written into clearMarks (or hitMarks), top row first, over the layout's part.
void setGrid(ClearKernel* k, const Rows& lines, bool hits)
{
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        std::istringstream in(lines[r]);
        int y = k->shownRows - 1 - r;
        int v = 0;
        for (int x = 0; x < k->cols && in >> v; ++x) {
            (hits ? k->hitMarks : k->clearMarks)[x][y] = v;
        }
    }
}

// The amounts left of the first n targets.
std::vector<int> leftOf(const GameKernel* k, size_t n)
{
    // Copies the amounts, so the result does not change with later credits. With n = 0 it is
    // empty, which is how the cases without targets compare equal.
    return std::vector<int>(k->targetLeft, k->targetLeft + n);
}

// Counts journal entries equal to the whole string "effect " plus the file name. The count runs
// from the last clearJournal(), so a test that expects exact numbers clears the journal first.
int effectCount(const std::string& file)
{
    const auto& j = engine::AudioEngine::getInstance()->journal();
    return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
}

} // namespace

// Fixture that starts a padded board from a short text layout, hands it to the test with its marks
// idle and keeps a reference to it until the test is over.
class BoardClearTest : public BoardTest {
protected:
    // Builds and shows a board for the given layout. The width is taken from the first line, so
    // the lines must have equal numbers of cells, and an empty layout throws at lines.at(0). For
    // {"1 2 3 4"} the board is 4 x 3 with two empty rows above; for {". 1"} it is 3 x 3 with one
    // more empty column on the right. The result is null if the board did not start, so callers
    // check it before use.
    ClearKernel* board(const Rows& lines, const BoardSetup& setup = {})
    {
        int shownCols = 0;
        std::istringstream in(lines.at(0));
        for (std::string t; in >> t;) {
            ++shownCols;
        }
        int shownRows = static_cast<int>(lines.size());
        int boardCols = std::max(3, shownCols);
        int boardRows = std::max(3, shownRows);
        Rows padded;
        std::string empty = ".";
        for (int x = 1; x < boardCols; ++x) {
            empty += " .";
        }
        // The padding rows go in ahead of the layout because strings run top first. That keeps the
        // layout on the bottom rows, so cell (0, 0) is the first token of its last line.
        for (int r = shownRows; r < boardRows; ++r) {
            padded.push_back(empty);
        }
        for (const std::string& line : lines) {
            std::string l = line;
            for (int x = shownCols; x < boardCols; ++x) {
                l += " .";
            }
            padded.push_back(l);
        }
        // A target nobody collects keeps the level going after the refill
        // (a finished level would take the test's scene down).
        BoardSetup running = setup;
        if (running.targets.empty()) {
            running.targets = {{17, 99}};
        }
        auto* k = engine::createWithInit<ClearKernel>(boardCols, boardRows, running);
        if (!k) {
            // The ASSERT macros return without a value and cannot be used in a function with a
            // result, so the failure is recorded here and null tells the caller to stop.
            ADD_FAILURE() << "the test board did not start";
            return nullptr;
        }
        k->shownCols = shownCols;
        k->shownRows = shownRows;
        // Kept alive even when a finished level takes its scene down after the refill.
        held.emplace_back(k);
        scene->addChild(k, 2, "GameKernel");
        k->layout(padded);
        k->canTouch = false;
        kernel = k;
        return k;
    }
    // Time is simulated: the test moves the director's clock itself, which lets it look a few
    // hundredths of a second before and after a step is due.
    static void seconds(double s) { director()->stepSeconds(s); }
    void TearDown() override
    {
        // The references go first, so the boards are let go while what the base fixture set up is
        // still there.
        held.clear();
        BoardTest::TearDown();
    }
    // One entry per board() call. A test that loops over cases therefore keeps its earlier boards
    // as well, even after removing them from the scene.
    std::vector<engine::RefPtr<ClearKernel>> held;
};

// ---------------------------------------------------------------------------
// One pass, case by case: the board right after doClear(true).

struct PassCase {
    // Printed through SCOPED_TRACE, so a failing check names its case.
    const char* name;
    Rows board;
    // Clear marks by cell: 1 is idle, 3 clears, 4 gives the piece to the comet, and 5 to 8 turn it
    // into the special written as c, r, a or B.
    Rows marks;
    // Hit marks by cell: 1 is no hit, 3 is a hit.
    Rows hits;
    // Pairs of target code and amount wanted. In these cases a piece of colour 1 counts for code
    // 11 and one of colour 4 for code 14.
    std::vector<CollectTarget> targets;
    Rows after;
    int score;
    // Amounts left right after the pass, in the order of targets. An obstacle or haystack credits
    // its target later, after its animation, so its amount is still the full 5 here.
    std::vector<int> left;
    // Cascade step set before the pass. At step 0 three pieces give 3 x 20 = 60; at step 2 the
    // same three give 3 x 60 = 180.
    int combo = 0;
    // Left empty when the hit marks should all be idle after the pass.
    Rows hitsAfter = {};
};

// Every case gets its own board and is checked without moving the clock, so what is seen is the
// immediate effect of the pass, before reset, refill or delayed credits.
TEST_F(BoardClearTest, OnePassScoresCreditsDamagesAndRemoves)
{
    // The scores add up from 20 for a piece taken and 50 for a blocker or stray hit. The caged
    // piece with a special mark earns both, 50 + 20 = 70, while the beam over bare floor earns 0.
    // Floors credit on their last level: of ".f2 .f1" one is removed, so code 31 goes from 5 to 4.
    // In the sugar box case the box and the marked 3 give 40, and of the neighbours just the
    // plain, unmarked 5 gets its coat.
    const PassCase cases[] = {
        {"a match of three scores 20 each and counts its colour",
         {"1 1 1"}, {"3 3 3"}, {"1 1 1"}, {{11, 5}}, {". . ."}, 60, {2}},
        {"the cascade step raises the piece score",
         {"1 1 1"}, {"3 3 3"}, {"1 1 1"}, {{11, 5}}, {". . ."}, 180, {2}, 2},
        {"a sugar-coated red counts for red and for sugar",
         {"3s 2 2"}, {"3 1 1"}, {"1 1 1"}, {{13, 5}, {70, 5}}, {". 2 2"}, 20, {4, 4}},
        {"a plain red counts for red only",
         {"3 2 2"}, {"3 1 1"}, {"1 1 1"}, {{70, 5}, {13, 5}}, {". 2 2"}, 20, {5, 4}},
        {"a popcorn item counts for type 9 and for popcorn",
         {"P 2 2"}, {"3 1 1"}, {"1 1 1"}, {{19, 3}, {81, 3}}, {". 2 2"}, 20, {2, 2}},
        {"a square mark takes the piece for the comet",
         {"1 2 3"}, {"4 1 1"}, {"1 1 1"}, {{11, 5}}, {". 2 3"}, 20, {4}},
        {"special marks are scored, credited and become their specials",
         {"1 2 3 4"}, {"5 6 7 8"}, {"1 1 1 1"}, {{11, 5}, {14, 5}}, {"1c 2r 3a B"}, 80, {4, 4}},
        {"a caged candy in a match: the cage takes the hit, the candy stays",
         {"c2:1 2 3"}, {"3 1 1"}, {"1 1 1"}, {{11, 5}}, {"c:1 2 3"}, 50, {5}},
        {"the cage's last level breaks it",
         {"c:1 2 3"}, {"3 1 1"}, {"1 1 1"}, {{11, 5}}, {"1 2 3"}, 50, {5}},
        {"a caged piece with a special mark loses its cage and becomes the special",
         {"c:1 2 3"}, {"5 1 1"}, {"1 1 1"}, {{11, 5}}, {"1c 2 3"}, 70, {4}},
        {"a bubble loses a level, its piece stays",
         {"p2:1 2 3"}, {"1 1 1"}, {"3 1 1"}, {{11, 5}}, {"p:1 2 3"}, 50, {5}},
        {"a bubble's last level bursts it",
         {"p:1 2 3"}, {"1 1 1"}, {"3 1 1"}, {{11, 5}}, {"1 2 3"}, 50, {5}},
        {"a beam over empty floor damages it",
         {".f2 .f1 1"}, {"3 3 1"}, {"1 1 1"}, {{31, 5}}, {".f1 . 1"}, 0, {4}},
        {"a floor under a caged cell is not damaged",
         {"c:1f2 2 3"}, {"3 1 1"}, {"1 1 1"}, {{31, 5}}, {"1f2 2 3"}, 50, {5}},
        {"jam cleared without a floor lays a jam floor",
         {"9 2 3"}, {"3 1 1"}, {"1 1 1"}, {{19, 5}, {31, 5}}, {".f1 2 3"}, 20, {4, 5}},
        {"jam on its own floor credits the floor and keeps it",
         {"9f1 2 3"}, {"3 1 1"}, {"1 1 1"}, {{19, 5}, {31, 5}}, {".f1 2 3"}, 20, {4, 4}},
        {"jam on another floor damages it and lays nothing while it stands",
         {"9f32 2 3"}, {"3 1 1"}, {"1 1 1"}, {{33, 5}}, {".f31 2 3"}, 20, {5}},
        {"an obstacle loses a level",
         {"o12 1 2"}, {"1 1 1"}, {"3 1 1"}, {{41, 5}}, {"o11 1 2"}, 50, {5}},
        {"an obstacle's last level leaves the grid at once",
         {"o11 1 2"}, {"1 1 1"}, {"3 1 1"}, {{41, 5}}, {". 1 2"}, 50, {5}},
        {"a haystack of level 2 shows level 1",
         {"H2 1 2"}, {"1 1 1"}, {"3 1 1"}, {{21, 5}}, {"H 1 2"}, 50, {5}},
        {"a haystack's last level leaves the grid at once",
         {"H 1 2"}, {"1 1 1"}, {"3 1 1"}, {{21, 5}}, {". 1 2"}, 50, {5}},
        {"an egg cracks",
         {"E 1 2"}, {"1 1 1"}, {"3 1 1"}, {}, {"E2 1 2"}, 50, {}},
        {"an egg at its last level stays to hatch",
         {"E1 1 2"}, {"1 1 1"}, {"3 1 1"}, {}, {"E0 1 2"}, 50, {}},
        {"a stray hit on a candy scores and waits for the end of the cascade",
         {"1 2 3"}, {"1 1 1"}, {"3 1 1"}, {}, {"1 2 3"}, 50, {}, 0, {"3 1 1"}},
        {"a sugar box coats its idle plain neighbours only",
         {"2 3r 4", "3 Y 2s", "1 5 6"}, {"1 1 1", "3 3 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1"}, {{19, 5}},
         {"2 3r 4", ". . 2s", "1 5s 6"}, 40, {4}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSetup setup;
        setup.targets = c.targets;
        ClearKernel* k = board(c.board, setup);
        ASSERT_NE(k, nullptr);
        // The combo and both mark grids have to be in place before doClear, which works through
        // them during the call.
        k->comboCount = c.combo;
        setGrid(k, c.marks, false);
        setGrid(k, c.hits, true);
        k->doClear(true);
        EXPECT_EQ(k->view(), c.after);
        EXPECT_EQ(k->score, c.score);
        EXPECT_EQ(leftOf(k, c.left.size()), c.left);
        // The expected grids of 1s are built to the layout's size, since the views are cut to that
        // size too.
        Rows marksAfter, hitsAfter;
        for (int y = k->shownRows - 1; y >= 0; --y) {
            std::string m, h;
            for (int x = 0; x < k->shownCols; ++x) {
                m += (x ? " 1" : "1");
                h += (x ? " 1" : "1");
            }
            marksAfter.push_back(m);
            hitsAfter.push_back(h);
        }
        EXPECT_EQ(k->markView(false), marksAfter) << "every handled cell is idle again";
        EXPECT_EQ(k->markView(true), c.hitsAfter.empty() ? hitsAfter : c.hitsAfter);
        // Each case leaves the scene before the next board is added, and the fixture's pointer is
        // dropped so it does not keep naming a removed board.
        k->removeFromParent();
        kernel = nullptr;
    }
}

// Marks 5, 6 and 7 build three specials with three sounds and no extra move; mark 8 on the last
// piece adds the fourth sound and sets extraMove. The direct makeCombine calls then cover what a
// pass does not reach: a mark that builds nothing, and an empty cell.
TEST_F(BoardClearTest, AColourBombMarkGivesTheSameSideAnotherMoveAndEveryBuildSounds)
{
    ClearKernel* k = board({"1 2 3 4"});
    ASSERT_NE(k, nullptr);
    engine::AudioEngine::getInstance()->clearJournal();
    setGrid(k, {"5 6 7 1"}, false);
    k->doClear(true);
    EXPECT_FALSE(k->extraMove);
    EXPECT_EQ(effectCount("music/build.mp3"), 3);
    setGrid(k, {"1 1 1 8"}, false);
    k->doClear(true);
    EXPECT_TRUE(k->extraMove);
    EXPECT_EQ(effectCount("music/build.mp3"), 4);
    // Any other mark builds nothing but still sounds; an empty cell does nothing.
    k->makeCombine(0, 0, 0);
    EXPECT_EQ(effectCount("music/build.mp3"), 5);
    EXPECT_EQ(k->view(), (Rows{"1c 2r 3a B"}));
    // Emptying a cell by hand takes two steps: the piece leaves the scene and the grid entry is
    // cleared, otherwise makeCombine would still find a piece there.
    k->boxes[3][0]->removeFromParent();
    k->boxes[3][0] = nullptr;
    k->makeCombine(3, 0, 5);
    EXPECT_EQ(effectCount("music/build.mp3"), 5);
}

// Compares three ways out of the grid on one clock. At 0.25 s the comet's piece (0.2 s) is gone
// and the plain one (0.3 s) is not; at 0.35 s the plain one is gone and the taken one stays; at
// 0.55 s the taken one (0.5 s) is gone too.
TEST_F(BoardClearTest, ClearedPiecesAnimateAwayAndTakenOnesOnlyWait)
{
    ClearKernel* k = board({"1 2 3"});
    ASSERT_NE(k, nullptr);
    // The references keep the pieces alive after grid and scene let go of them, so getParent() can
    // still be asked.
    engine::RefPtr<BaseBox> plain(k->boxes[0][0]);
    engine::RefPtr<BaseBox> taken(k->boxes[1][0]);
    engine::RefPtr<BaseBox> comet(k->boxes[2][0]);
    // The tag must be set before the pass, which chooses between animating and waiting and leaves
    // a tagged piece out of the score: two of three pieces count, 2 x 20 = 40.
    taken->setTag(kTakenTag);
    setGrid(k, {"3 3 4"}, false);
    k->doClear(true);
    EXPECT_EQ(k->score, 40) << "the taken piece was scored by its effect";
    seconds(0.25);
    EXPECT_EQ(comet->getParent(), nullptr) << "the comet's piece fades and shrinks in 0.2 s";
    EXPECT_NE(plain->getParent(), nullptr);
    EXPECT_FLOAT_EQ(taken->getScaleX(), 1.0f) << "a taken piece only waits";
    seconds(0.1);
    EXPECT_EQ(plain->getParent(), nullptr) << "grow 0.15 s, shrink 0.15 s";
    EXPECT_NE(taken->getParent(), nullptr);
    seconds(0.2);
    EXPECT_EQ(taken->getParent(), nullptr) << "gone after 0.5 s";
}

// ---------------------------------------------------------------------------
// The end of a chain: reset and refill.

TEST_F(BoardClearTest, TheLastPassResetsEveryMarkAfterItsCometsAndRefillsOnce)
{
    struct Case {
        const char* name;
        Rows marks;
        // Delay from the pass to the reset: 0.3 s plus 0.1 s for each comet, so two comets give
        // 0.5 s.
        double wait;
    };
    const Case cases[] = {
        {"no comet: 0.3 s", {"3 1 1 1"}, 0.3},
        {"one comet: 0.4 s", {"4 1 1 1"}, 0.4},
        {"two comets: 0.5 s", {"4 4 1 1"}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearKernel* k = board({"1 2 3 4"});
        ASSERT_NE(k, nullptr);
        setGrid(k, c.marks, false);
        k->hitMarks[3][0] = 3; // a hit no blocker took
        k->clearMarks[2][0] = MARK_HELD; // a held area bomb's cell
        k->doClear(true);
        // No special fired, so the chain is over as soon as doClear returns; just the delayed
        // reset and refill are still to come.
        EXPECT_EQ(k->liveChains, 0);
        // Looks 0.05 s before the reset and, after the next step, 0.05 s past it. Before it the
        // held mark and the unused hit must still be there; afterwards both read 1.
        seconds(c.wait - 0.05);
        EXPECT_EQ(k->cascadesEnded, 0);
        EXPECT_EQ(k->clearMarks[2][0], MARK_HELD);
        EXPECT_EQ(k->hitMarks[3][0], 3);
        seconds(0.1);
        EXPECT_EQ(k->cascadesEnded, 1);
        EXPECT_EQ(k->markView(false), (Rows{"1 1 1 1"}));
        EXPECT_EQ(k->markView(true), (Rows{"1 1 1 1"})) << "hit marks are reset with the marks";
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardClearTest, AStrayHitScoresOncePerCascadeOnly)
{
    // An item box taken earlier in the pass leaves its hit mark behind; the
    // reset clears it, so the next cascade step does not score it again.
    ClearKernel* k = board({"1 2 3"});
    // The first pass scores the stray hit, 50. The reset comes 0.3 s later, so after 0.4 s the
    // mark is idle and the second pass adds nothing.
    ASSERT_NE(k, nullptr);
    k->hitMarks[1][0] = 3;
    k->doClear(true);
    EXPECT_EQ(k->score, 50);
    seconds(0.4);
    k->doClear(true);
    EXPECT_EQ(k->score, 50);
}

// The pass itself works as usual and removes the marked piece. Two seconds is far beyond the 0.3 s
// reset delay, so the hit mark still being 3 shows that no reset was due.
TEST_F(BoardClearTest, APassWithoutLastEndsItsChainWithoutARefill)
{
    ClearKernel* k = board({"1 2 3"});
    ASSERT_NE(k, nullptr);
    k->hitMarks[2][0] = 3;
    setGrid(k, {"3 1 1"}, false);
    k->doClear(false);
    EXPECT_EQ(k->view(), (Rows{". 2 3"}));
    seconds(2.0);
    EXPECT_EQ(k->liveChains, 0);
    EXPECT_EQ(k->cascadesEnded, 0);
    EXPECT_EQ(k->hitMarks[2][0], 3) << "no reset";
}

TEST_F(BoardClearTest, ConcurrentChainsResetAndRefillOnceWhenTheLastEnds)
{
    // Chains held back (as behind a colour bomb's rays) stay live; the one
    // passing `last` may end first: the reset waits for the others.
    struct Case {
        const char* name;
        // Parallel to last: entry i of both describes chain i, so the two need the same length.
        std::vector<bool> heldBack; // per chain, in start order: held back 1 s
        std::vector<bool> last;
        double resetAt;             // seconds after the start; < 0: never
    };
    // A held chain ends at 1.0 s and the reset follows 0.3 s later, which gives 1.3. Without a
    // held chain the reset comes at 0.3.
    const Case cases[] = {
        {"the last chain ends while an earlier one still runs", {true, false}, {false, true}, 1.3},
        {"three chains, only the middle one passes last", {true, false, true}, {false, true, false}, 1.3},
        {"only chains without last: no refill", {true, false}, {false, false}, -1},
        {"a single chain passing last", {false}, {true}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is 3 x 3 already, so no padding is added and the board has no empty cell.
        ClearKernel* k = board({"1 2 3", "2 3 1", "3 1 2"}); // nothing to refill
        ASSERT_NE(k, nullptr);
        k->hitMarks[0][0] = 3;
        double start = director()->getTotalTime();
        for (size_t i = 0; i < c.last.size(); ++i) {
            // Set anew for every chain, because a chain that should run at once would otherwise
            // inherit the hold of the one before it. The holds count from the common start time.
            k->nextPassNotBefore = c.heldBack[i] ? start + 1.0 : 0.0;
            k->doClear(c.last[i]);
        }
        // Lifted after the chains have started, so that the hold does not carry over to passes
        // started later.
        k->nextPassNotBefore = 0;
        int held = static_cast<int>(std::count(c.heldBack.begin(), c.heldBack.end(), true));
        // Chains that are not held have ended inside doClear, so exactly the held ones are still
        // counted.
        EXPECT_EQ(k->liveChains, held);
        if (c.resetAt < 0) {
            seconds(3.0);
            EXPECT_EQ(k->cascadesEnded, 0);
            EXPECT_EQ(k->liveChains, 0);
        } else {
            seconds(c.resetAt - 0.05);
            EXPECT_EQ(k->cascadesEnded, 0);
            EXPECT_EQ(k->hitMarks[0][0], 3) << "marks stay while a chain is live";
            seconds(0.1);
            EXPECT_EQ(k->cascadesEnded, 1);
            EXPECT_EQ(k->hitMarks[0][0], 1);
            seconds(2.0);
            EXPECT_EQ(k->cascadesEnded, 1) << "one reset and refill for all the chains";
        }
        // Holds on both paths: the wish for a refill was either used up by the one reset or not
        // raised at all.
        EXPECT_FALSE(k->refillWanted);
        k->removeFromParent();
        kernel = nullptr;
    }
}

// Timeline: the reset is due at 0.3 s, but from 0.1 s a second chain is live until 1.1 s. At 0.6 s
// the due time has passed and the marks still stand. The reset then runs at 1.1 + 0.3 = 1.4 s, and
// the last look is at 1.5 s.
TEST_F(BoardClearTest, AResetDueWhileANewChainRunsWaitsForThatChain)
{
    ClearKernel* k = board({"1 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    k->hitMarks[0][0] = 3;
    k->doClear(true); // reset due in 0.3 s
    seconds(0.1);
    k->nextPassNotBefore = director()->getTotalTime() + 1.0;
    k->doClear(false); // live until then
    seconds(0.5);
    EXPECT_EQ(k->cascadesEnded, 0);
    EXPECT_EQ(k->hitMarks[0][0], 3);
    seconds(0.9); // the held chain ends at 1.1 s, the reset follows 0.3 s later
    EXPECT_EQ(k->cascadesEnded, 1);
    EXPECT_EQ(k->hitMarks[0][0], 1);
}

// A held pass leaves the grid alone until its time: pieces are still there at 0.75 s and gone at
// 0.85 s. The score of 40 is two pieces at 20, so the wait does not make the pass count twice.
TEST_F(BoardClearTest, APassDueBeforeAColourBombsRaysLandWaitsForThem)
{
    ClearKernel* k = board({"1 2 3"});
    ASSERT_NE(k, nullptr);
    setGrid(k, {"3 3 1"}, false);
    k->nextPassNotBefore = director()->getTotalTime() + 0.8;
    k->doClear(true);
    EXPECT_EQ(k->view(), (Rows{"1 2 3"}));
    seconds(0.75);
    EXPECT_EQ(k->view(), (Rows{"1 2 3"}));
    seconds(0.1);
    EXPECT_EQ(k->view(), (Rows{". . 3"}));
    EXPECT_EQ(k->score, 40);
}

// ---------------------------------------------------------------------------
// Which blockers a cleared cell hits.

TEST_F(BoardClearTest, ACellHitsTheIdleBlockersBesideIt)
{
    struct Case {
        const char* name;
        Rows board;
        // The cell whose neighbours are looked at. y counts from the bottom, so (0, 2) is the top
        // left corner of a 3 x 3 layout.
        int x, y;
        Rows marks;
        // Hits recorded by the rule. markObstacle just writes hit marks; levels and score change
        // when a pass handles them.
        Rows hitsAfter;
        bool armed = false;
    };
    // In the first case the 3s form a cross around (1, 1): the four sides are hit, the cell itself
    // is not. In the case with marked neighbours the same blockers stay at 1, because a cell with
    // a clear mark of its own is left out.
    const Case cases[] = {
        {"obstacles, bubbles and item boxes beside a cell are hit",
         {"1 H 1", "o11 2 p:3", "1 J 1"}, 1, 1, {"1 1 1", "1 3 1", "1 1 1"}, {"1 3 1", "3 1 3", "1 3 1"}},
        {"candies and jam beside it are not",
         {"1 9 1", "2 2 Y", "1 3 1"}, 1, 1, {"1 1 1", "1 3 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1"}},
        {"an empty cell hits like any other",
         {"1 H 1", "o11 . 1", "1 2 1"}, 1, 1, {"1 1 1", "1 3 1", "1 1 1"}, {"1 3 1", "3 1 1", "1 1 1"}},
        {"a neighbour that is marked itself is not hit",
         {"1 H 1", "o11 2 1", "1 2 1"}, 1, 1, {"1 3 1", "3 3 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1"}},
        {"an armed area bomb hits nothing",
         {"1 H 1", "o11 2a 1", "1 2 1"}, 1, 1, {"1 1 1", "1 0 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1"}, true},
        {"at the corner only the cells on the board",
         {"H 1 1", "2 1 1", "1 1 1"}, 0, 2, {"3 1 1", "1 1 1", "1 1 1"}, {"1 1 1", "1 1 1", "1 1 1"}},
        {"a corner cell beside item boxes",
         {"1 H 1", "H 1 1", "1 1 1"}, 0, 2, {"3 1 1", "1 1 1", "1 1 1"}, {"1 3 1", "3 1 1", "1 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearKernel* k = board(c.board);
        ASSERT_NE(k, nullptr);
        setGrid(k, c.marks, false);
        if (c.armed) {
            k->boxes[c.x][c.y]->bombArmed = true;
        }
        k->markObstacle(c.x, c.y);
        EXPECT_EQ(k->markView(true), c.hitsAfter);
        k->removeFromParent();
        kernel = nullptr;
    }
}

// Without arguments the rule runs from each marked cell. (1, 2) hits the obstacles left and right
// of it, but not the marked cell below. The caged (1, 1) passes nothing on, so the haystack at (0,
// 1) stays at 1, as do the blockers beside idle cells.
TEST_F(BoardClearTest, TheBoardWideRuleSkipsCagedAndIdleCells)
{
    ClearKernel* k = board({"o11 1 o11 2", "H c:1 1 H", "1 2 3 J"});
    ASSERT_NE(k, nullptr);
    setGrid(k, {"1 3 1 1", "1 3 1 1", "1 1 1 1"}, false); // (1,2) and the caged (1,1)
    k->markObstacle();
    EXPECT_EQ(k->markView(true), (Rows{"3 1 3 1", "1 1 1 1", "1 1 1 1"}));
    // Off the board: nothing happens.
    k->markObstacle(-1, 0);
    // The board is 4 columns by 3 rows, so x = 4 and y = 3 are the first values past its edges.
    k->markObstacle(4, 2);
    k->markObstacle(0, 3);
}

// ---------------------------------------------------------------------------
// Credits that land after the blocker's own animation.

TEST_F(BoardClearTest, BlockersCreditWhenTheirAnimationSaysSo)
{
    struct Case {
        const char* name;
        Rows board;
        int code;
        // Seconds from the pass to the credit. The score does not wait for it: the 50 points are
        // there as soon as doClear returns.
        double creditAt;
        bool grow = false;
    };
    const Case cases[] = {
        {"obstacle type 1: 0.4 s", {"o11 1 2"}, 41, 0.4},
        {"obstacle type 3: 0.3 s + 0.2 s", {"o31 1 2"}, 43, 0.5},
        {"other obstacles: 0.1 s + 0.2 s", {"o41 1 2"}, 44, 0.3},
        {"a cloud on a growing level", {"o51 1 2"}, 45, 0.3, true},
        {"a haystack: 0.1 s", {"H 1 2"}, 21, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSetup setup;
        setup.targets = {{c.code, 3}};
        setup.grow = c.grow;
        ClearKernel* k = board(c.board, setup);
        ASSERT_NE(k, nullptr);
        // Armed in every case, so the check after the pass can tell a hit that disarms spreading
        // from one that leaves it alone.
        k->spreadArmed = true;
        k->hitMarks[0][0] = 3;
        k->doClear(true);
        EXPECT_EQ(k->score, 50);
        EXPECT_EQ(k->spreadArmed, !c.grow) << "a hit cloud stops spreading this move";
        // Checks 0.04 s before and 0.04 s after the credit is due, for example at 0.26 s and 0.34
        // s for 0.3 s.
        seconds(c.creditAt - 0.04);
        EXPECT_EQ(k->targetLeft[0], 3);
        seconds(0.08);
        EXPECT_EQ(k->targetLeft[0], 2);
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardClearTest, AJellysLastHitCreditsIt)
{
    BoardSetup setup;
    setup.targets = {{84, 2}};
    ClearKernel* k = board({"J J 1"}, setup);
    ASSERT_NE(k, nullptr);
    // One jelly is brought down to its last level and the other keeps its starting level. The same
    // hit then removes the first and takes the second to 2, and just the removed one is credited,
    // from 2 to 1.
    k->boxes[0][0]->level = 1;
    k->hitMarks[0][0] = 3;
    k->hitMarks[1][0] = 3;
    k->doClear(true);
    EXPECT_EQ(k->boxes[0][0], nullptr);
    ASSERT_NE(k->boxes[1][0], nullptr);
    EXPECT_EQ(k->boxes[1][0]->level, 2) << "a jelly takes three hits";
    seconds(0.15);
    EXPECT_EQ(k->targetLeft[0], 1);
}

TEST_F(BoardClearTest, KalaAndMilkBottlesCreditTheirTargets)
{
    BoardSetup setup;
    setup.targets = {{61, 3}, {62, 3}};
    ClearKernel* k = board({"1 . . 2"}, setup);
    ASSERT_NE(k, nullptr);
    for (int x : {1, 2}) {
        // The first argument tells the two apart: 1 credits code 61 and 2 credits code 62.
        Obstacle* o = Obstacle::create(x == 1 ? 1 : 2, 1, OBSTACLE_KALA);
        ASSERT_NE(o, nullptr);
        // The layout text leaves these cells empty, so the blocker is put in by hand: placed,
        // added to the clip node for display and entered in the grid, where the pass looks it up.
        o->setPosition(k->getPoint(x, 0));
        k->boardClip->addChild(o, kObstacleZ);
        k->obstacles[x][0] = o;
        k->hitMarks[x][0] = 3;
    }
    k->doClear(true);
    EXPECT_EQ(k->score, 100);
    // A kala counts when its hit brings it back to stage 1.
    EXPECT_EQ(k->targetLeft[0], k->obstacles[1][0]->level == 1 ? 2 : 3);
    EXPECT_EQ(k->targetLeft[1], 3);
    seconds(0.25);
    EXPECT_EQ(k->targetLeft[1], 2) << "milk counts 0.2 s later";
}

// Calls checkGiftBox directly with levels set by hand. One box above level 0 keeps the whole group
// closed, as in {0, 0, 2}; levels at or below 0 count as open. An opening group leaves the grid at
// once, and its three credits arrive at 0.3 s, taking the target from 3 to 0.
TEST_F(BoardClearTest, AGiftBoxGroupOpensTogetherWithItsLastBox)
{
    struct Case {
        const char* name;
        std::vector<int> levels; // the group's boxes, cells (0..n-1, 0)
        bool opens;
    };
    const Case cases[] = {
        {"two of three still closed", {0, 1, 1}, false},
        {"one still closed", {0, 0, 2}, false},
        {"all open", {0, 0, 0}, true},
        {"all below zero", {-1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSetup setup;
        setup.targets = {{92, 3}};
        ClearKernel* k = board({". . . . 1"}, setup);
        ASSERT_NE(k, nullptr);
        for (int x = 0; x < static_cast<int>(c.levels.size()); ++x) {
            Obstacle* o = Obstacle::create(2, 1, OBSTACLE_GIFT_BOX);
            ASSERT_NE(o, nullptr);
            o->level = c.levels[x];
            o->setPosition(k->getPoint(x, 0));
            k->boardClip->addChild(o, kObstacleZ);
            k->obstacles[x][0] = o;
        }
        // A box of another group stays whatever happens.
        Obstacle* other = Obstacle::create(3, 1, OBSTACLE_GIFT_BOX);
        // Open by its level but in group 3, so it shows that the group number is compared as well.
        other->level = 0;
        k->boardClip->addChild(other, kObstacleZ);
        k->obstacles[3][0] = other;
        k->checkGiftBox(2);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(k->obstacles[x][0] == nullptr, c.opens) << "cell " << x;
        }
        EXPECT_EQ(k->obstacles[3][0], other);
        seconds(0.25);
        EXPECT_EQ(k->targetLeft[0], 3);
        seconds(0.1);
        EXPECT_EQ(k->targetLeft[0], c.opens ? 0 : 3) << "each credits 92 after 0.1 s + 0.2 s";
        k->removeFromParent();
        kernel = nullptr;
    }
}

// The box starts at level 1 in a group of its own, so a single hit both opens it and completes the
// group, and the cell is empty when doClear returns.
TEST_F(BoardClearTest, HittingAGiftBoxOpensItByOne)
{
    ClearKernel* k = board({". 1"});
    ASSERT_NE(k, nullptr);
    Obstacle* o = Obstacle::create(1, 1, OBSTACLE_GIFT_BOX);
    k->boardClip->addChild(o, kObstacleZ);
    k->obstacles[0][0] = o;
    engine::AudioEngine::getInstance()->clearJournal();
    k->hitMarks[0][0] = 3;
    k->doClear(true);
    EXPECT_EQ(effectCount("music/soil.mp3"), 1);
    EXPECT_EQ(k->score, 50);
    EXPECT_EQ(k->obstacles[0][0], nullptr) << "a group of one opens with its only box";
    // An open box takes no further hit.
    EXPECT_EQ(effectCount("music/soil.mp3"), 1);
}

TEST_F(BoardClearTest, ABigObstacleIsCollectedOncePerSettle)
{
    ClearKernel* k = board({". . 1"});
    ASSERT_NE(k, nullptr);
    BigObstacle* big = BigObstacle::create(1, 1, OBSTACLE_BIG);
    ASSERT_NE(big, nullptr);
    k->boardClip->addChild(big, kObstacleZ);
    // Two cells point to the same obstacle and both are marked. Each cell scores its 50, which
    // makes 100, while the cleared collectable flag keeps the second hit from collecting it again.
    k->obstacles[0][0] = k->obstacles[1][0] = big;
    k->hitMarks[0][0] = k->hitMarks[1][0] = 3;
    // Has to exist before the pass so that it catches the message logged during the pass.
    platform::LogCapture cap;
    k->doClear(true);
    EXPECT_TRUE(cap.contains("big obstacle"));
    EXPECT_FALSE(big->collectable);
    EXPECT_EQ(k->score, 100);
    EXPECT_EQ(k->obstacles[0][0], big) << "it stays until its last stage";
}

TEST_F(BoardClearTest, ARemovedCloudTakesTheLinksTouchingItsCell)
{
    ClearKernel* k = board({"1 1 1", "1 1 1", "1 1 1"});
    ASSERT_NE(k, nullptr);
    std::vector<engine::RefPtr<engine::Node>> made;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            for (int s = 0; s < 3; ++s) {
                engine::Node* n = engine::Node::create();
                k->boardRoot->addChild(n);
                k->linkSprites[x][y][s] = n;
                made.emplace_back(n);
            }
        }
    }
    k->removeObstacleUi(1, 1);
    // (x, y) slots 0..2; (x, y-1) 0 and 2; (x-1, y) 1 and 2; (x-1, y-1) 2.
    auto gone = [&](int x, int y, int s) { return k->linkSprites[x][y][s] == nullptr; };
    // Counting over the whole grid shows that nothing else went: 3 + 2 + 2 + 1 = 8 of the 27
    // links, and the checks below say which.
    int removed = 0;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            for (int s = 0; s < 3; ++s) {
                removed += gone(x, y, s);
            }
        }
    }
    EXPECT_EQ(removed, 8);
    EXPECT_TRUE(gone(1, 1, 0) && gone(1, 1, 1) && gone(1, 1, 2));
    EXPECT_TRUE(gone(1, 0, 0) && gone(1, 0, 2));
    EXPECT_TRUE(gone(0, 1, 1) && gone(0, 1, 2));
    EXPECT_TRUE(gone(0, 0, 2));
    seconds(0.35);
    // Index (1 * 3 + 1) * 3 = 12 is slot 0 of cell (1, 1). The grid entry is empty at once, but
    // the node stays in the scene until its animation ends at 0.3 s.
    EXPECT_EQ(made[(1 * 3 + 1) * 3]->getParent(), nullptr) << "0.1 s, grow 0.2 s, removed";
    // At the board's corner only the cells that exist are looked at.
    k->removeObstacleUi(0, 0);
    EXPECT_TRUE(gone(0, 0, 0) && gone(0, 0, 1));
}

// ---------------------------------------------------------------------------
// Passes with firing specials.

namespace {
// Tells whether the piece in the bottom left cell is a special that fires when matched by its own
// type. An empty cell or a plain piece gives false before matchSpecial is called.
bool specialsFire(GameKernel* k)
{
    BaseBox* b = k->boxes[0][0];
    return b && b->special != SPECIAL_NONE && k->matchSpecial(0, 0, b->type) > 0;
}
} // namespace

TEST_F(BoardClearTest, APassWithAFiredSpecialRunsAgainAfterItsEffect)
{
    struct Case {
        const char* name;
        Rows board;
        // Seconds until the follow-up pass, during which the chain stays live.
        double again;
    };
    const Case cases[] = {
        {"a stripe: 0.3 s", {"1r 2 3 4", "2 3 4 1"}, 0.3},
        {"an area bomb: 0.2 s", {"1a 2 3 4", "2 3 4 1"}, 0.2},
        {"a colour bomb: 1.5 s", {"B 2 3 4", "2 3 4 1"}, 1.5},
    };
    {
        // Uses a board of its own, because asking matchSpecial may fire the special and would
        // disturb the cases below.
        ClearKernel* probe = board({"1r 2"});
        ASSERT_NE(probe, nullptr);
        ASSERT_TRUE(specialsFire(probe)) << "a matched stripe fires";
        probe->removeFromParent();
        kernel = nullptr;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearKernel* k = board(c.board);
        ASSERT_NE(k, nullptr);
        // Row 1 is the upper of the two layout rows, so this marks the special and nothing else.
        // The chain can then stay live just because the special fired.
        k->clearMarks[0][1] = MARK_CLEAR;
        k->doClear(true);
        EXPECT_EQ(k->liveChains, 1);
        seconds(c.again - 0.05);
        EXPECT_EQ(k->liveChains, 1);
        // Leaves 0.55 s beyond the due time for the follow-up pass to run and end the chain.
        seconds(0.6);
        EXPECT_EQ(k->liveChains, 0);
        k->removeFromParent();
        kernel = nullptr;
    }
}
