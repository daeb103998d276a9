// The level-start boosts on small boards: which candies a comet may take,
// when each special and each move arrives, what the wallet spends and saves,
// and when the board takes touches again.
#include "support/BoardHarness.h"
#include "support/TempDir.h"

#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "map/LevelScene.h"
#include "platform/JavaSide.h"
#include "platform/Log.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Tests put a small board on the scene, set the static choices in LevelScene, call one of the
// kernel's start methods and then let watch() step the board and turn state changes into timed
// events. Some checks read the state straight after the call, before a frame has run; others
// compare event times with a tolerance of 0.05 s. The choices, the wallet and the Java journal are
// static or singleton state, so the fixture resets them around each test, and loops over several
// boards restore what they changed themselves. What was saved is judged by closing the store file
// and opening it again.
constexpr double kFrame = 1.0 / 48;

// One observed change. The time is in seconds from the start of the watch() call that saw it, as a
// whole number of frames, and the text is "(x,y) special n", "input on", "input off" or "moves n".
struct Event {
    double at;
    std::string what;
};

// The choices are static members and outlive the board they were made for, so they are cleared
// both before and after a test. A flag left set would start a booster on the next board.
void clearStatics()
{
    LevelScene::freeBoots = 0;
    LevelScene::videoToos = false;
    for (bool& b : LevelScene::g_bringBoots) {
        b = false;
    }
}

class BoosterTest : public BoardTest {
protected:
    // The store has to be open before setWallet() saves into it, and the old PropSystem is dropped
    // first so that the wallet of an earlier test is not carried on. The journal is cleared after
    // the wallet is set, so nothing written during set-up can show up in reports().
    void SetUp() override
    {
        platform::JavaSide::reset();
        platform::JavaSide::install();
        BoardTest::SetUp();
        m_dir = makeTempDir("board_boosters_test");
        storeFile = (m_dir / "store.db").string();
        engine::PlayerStore::getInstance().open(storeFile);
        PropSystem::resetInstance();
        setWallet(5, 5, 5);
        platform::JavaSide::clearJournal();
        clearStatics();
    }
    void TearDown() override
    {
        clearStatics();
        BoardTest::TearDown();
        platform::JavaSide::reset();
        // With an error code remove_all does not throw, so a directory that can't be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Sets the three counters and saves them. Tests that spend nothing still read these values
    // back from the reopened file, so the save here has to reach it.
    static void setWallet(int a, int b, int c)
    {
        PropSystem* w = PropSystem::getInstance();
        w->outTool1 = a;
        w->outTool2 = b;
        w->outTool3 = c;
        w->SaveData();
    }

    // A 3 x 3 board of plain candies without a run.
    TestKernel* plainBoard(const BoardSetup& setup = {})
    {
        // No type repeats in a row or a column, which rules out runs. All nine pieces are plain,
        // so each is a candidate and three picks find three different candies.
        return makeBoard({"1 2 3", //
                          "2 3 1",
                          "3 1 2"},
                         setup);
    }

    // Steps frame by frame for `seconds`, recording the time of every change
    // of a piece's special, of the moves and of the input gate.
    std::vector<Event> watch(double seconds)
    {
        std::vector<Event> out;
        // The last special seen is kept by cell and not by piece. A piece that changes cells
        // therefore shows up as a change in the cell it left and in the one it entered.
        std::map<std::pair<int, int>, int> specials;
        auto look = [&](double t, bool record) {
            for (int x = 0; x < kernel->cols; ++x) {
                for (int y = 0; y < kernel->rows; ++y) {
                    const BaseBox* b = kernel->boxes[x][y];
                    // An empty cell counts as -1, which no piece's special uses in these tests, so
                    // a piece that vanishes is recorded as "special -1".
                    const int s = b ? b->special : -1;
                    // try_emplace leaves an existing entry alone and says whether it made a new
                    // one. The first look at a cell thus stores its value and is never taken for a
                    // change.
                    auto [it, fresh] = specials.try_emplace({x, y}, s);
                    if (!fresh && it->second != s) {
                        it->second = s;
                        if (record) {
                            out.push_back({t, cell(x, y) + " special " + std::to_string(s)});
                        }
                    }
                }
            }
        };
        // This look only fills the map with the state before the first frame. Changes made by the
        // start call itself are part of that baseline and give no event.
        look(0, false);
        bool input = kernel->canTouch;
        int moves = kernel->movesLeft;
        // Rounds to the nearest whole frame: 2.5 s gives 120 frames, and 2.3 s plus one frame is
        // 111.4, which gives 111.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int f = 1; f <= frames; ++f) {
            step();
            const double t = f * kFrame;
            // State is sampled once after each frame. Within a frame the specials are listed
            // first, then input, then moves, whatever order the board changed them in.
            look(t, true);
            if (kernel->canTouch != input) {
                input = kernel->canTouch;
                out.push_back({t, input ? "input on" : "input off"});
            }
            // Two increments inside one frame would give a single event with the final number, so
            // counting these events also shows that the moves arrived in separate frames.
            if (kernel->movesLeft != moves) {
                moves = kernel->movesLeft;
                out.push_back({t, "moves " + std::to_string(moves)});
            }
        }
        return out;
    }

    static std::string cell(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

    // The time of the first event that ends with `what` (-1: none); the
    // number of events that contain it.
    static double timeOf(const std::vector<Event>& events, const std::string& what)
    {
        for (const Event& e : events) {
            // The length test must come first: for a shorter text the subtraction would wrap
            // around and compare() would throw. Matching the end keeps "moves 1" from finding
            // "moves 12".
            if (e.what.size() >= what.size() && e.what.compare(e.what.size() - what.size(), what.size(), what) == 0) {
                return e.at;
            }
        }
        return -1;
    }
    static size_t countOf(const std::vector<Event>& events, const std::string& what)
    {
        size_t n = 0;
        for (const Event& e : events) {
            // Adds 1 for a match and 0 otherwise. This looks anywhere in the text, so "moves "
            // counts all move events, while a full number such as "moves 1" would also count
            // "moves 12".
            n += e.what.find(what) != std::string::npos;
        }
        return n;
    }
    static std::string dump(const std::vector<Event>& events)
    {
        std::string s;
        for (const Event& e : events) {
            s += std::to_string(e.at) + " " + e.what + "\n";
        }
        return s;
    }

    // The pieces now waiting for a comet (raised to z 6).
    std::vector<BaseBox*> taken() const
    {
        std::vector<BaseBox*> out;
        // Goes through the rows from y 0 upwards, the same order in which boosterCandidates()
        // lists its pieces.
        for (int y = 0; y < kernel->rows; ++y) {
            for (int x = 0; x < kernel->cols; ++x) {
                BaseBox* b = kernel->boxes[x][y];
                if (b && b->getLocalZOrder() == kTouchedZ) {
                    out.push_back(b);
                }
            }
        }
        return out;
    }

    // The UMSaveProps reports so far: "prop=count/reason".
    static std::vector<std::string> reports()
    {
        std::vector<std::string> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (e.name == "UMSaveProps") {
                // The third argument is empty in the expected reports, which is why they end in a
                // slash: {..."propsLeft":4}] then "/stage/".
                out.push_back(e.text(0) + "/" + e.text(1) + "/" + e.text(2));
            }
        }
        return out;
    }

    // The three booster keys as a fresh start reads them from the file.
    std::vector<int> storedBoosters()
    {
        engine::PlayerStore& store = engine::PlayerStore::getInstance();
        store.close(); // what was not flushed is gone
        store.open(storeFile);
        // The default -99 is a value no test stores, so a key that never reached the file can be
        // told from a stored 0 or -1.
        std::vector<int> out = {store.getIntegerForKey("out_tool_1", -99), store.getIntegerForKey("out_tool_2", -99),
                                store.getIntegerForKey("out_tool_3", -99)};
        // The wallet object made before the file was reopened is dropped, so later code can't go
        // on with its counters.
        PropSystem::resetInstance();
        return out;
    }

    std::string storeFile;

private:
    std::filesystem::path m_dir;
};

// ---- the candidate rule ----

struct CandidateCase {
    const char* token; // the one piece on an otherwise empty 3 x 3 board, at (1, 1)
    int mark;          // its clear mark
    bool raised;       // already taken by an earlier pick (z 6)
    bool candidate;
};

// The rows start from a plain candy and vary coat, cage, clear mark, height, special and kind of
// piece. For the marks the border lies between MARK_HELD, which still allows a pick, and
// MARK_CLEAR, which does not.
const CandidateCase kCandidateCases[] = {
    {"4", MARK_IDLE, false, true},
    {"4s", MARK_IDLE, false, true},   // a sugar coat is no special
    {"c:4", MARK_IDLE, false, true},  // cages and bubbles do not matter
    {"p:4", MARK_IDLE, false, true},
    {"4", MARK_HELD, false, true},    // marks below 2
    {"4", MARK_CLEAR, false, false},
    {"4", MARK_ROW, false, false},
    {"4", MARK_IDLE, true, false},
    {"4r", MARK_IDLE, false, false},
    {"4c", MARK_IDLE, false, false},
    {"4a", MARK_IDLE, false, false},
    {"B", MARK_IDLE, false, false},
    {"9", MARK_IDLE, false, false},
    {"Y", MARK_IDLE, false, false},
    {"P", MARK_IDLE, false, false},
    {"H", MARK_IDLE, false, false},
    {"E", MARK_IDLE, false, false},
    {"J", MARK_IDLE, false, false},
};

TEST_F(BoosterTest, CandidateRule)
{
    for (const CandidateCase& c : kCandidateCases) {
        SCOPED_TRACE(std::string(c.token) + " mark " + std::to_string(c.mark) + (c.raised ? " raised" : ""));
        TestKernel* k = makeBoard({". . .", //
                                   std::string(". ") + c.token + " .",
                                   ". . ."});
        ASSERT_TRUE(k);
        // The mark belongs to the cell and is kept outside the piece, so the test writes it into
        // the kernel's grid after the board is built.
        k->clearMarks[1][1] = c.mark;
        if (c.raised) {
            k->boxes[1][1]->setLocalZOrder(kTouchedZ);
        }
        const std::vector<BaseBox*> list = k->boosterCandidates();
        EXPECT_EQ(list.size(), c.candidate ? 1u : 0u);

        // Booster 2 converts it exactly when it is a candidate.
        setWallet(5, 5, 5);
        LevelScene::g_bringBoots[2] = true;
        k->initBringTools();
        EXPECT_FALSE(LevelScene::g_bringBoots[2]);
        // The booster is paid for in every row of the table, also when the only piece can't be
        // converted: 5 becomes 4 either way.
        EXPECT_EQ(PropSystem::getInstance()->outTool3, 4);
        watch(1.0);
        const std::string token = c.token;
        const size_t colon = token.find(':');
        // Keeps the cover and swaps the piece: "c:4" has its colon at index 1, so the prefix is
        // "c:" and the expected cell "c:B". "4s" has no prefix and becomes plain "B", so the sugar
        // coat is lost. A piece that is no candidate must read exactly as before.
        const std::string prefix = colon == std::string::npos ? "" : token.substr(0, colon + 1);
        EXPECT_EQ(k->describe()[1], ". " + (c.candidate ? prefix + "B" : token) + " .");
        EXPECT_TRUE(k->canTouch) << "input back also when nothing was converted";
        // The board leaves the scene before the next one is made, and the fixture's pointer is
        // cleared with it so that it does not outlive the board.
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoosterTest, CandidatesInRowsFromTheBottomAndPicksByTheDraw)
{
    TestKernel* k = makeBoard({"1 B 3", //
                               "2r 3 1",
                               "3 1 H"});
    const std::vector<BaseBox*> list = k->boosterCandidates();
    std::vector<std::string> cells;
    for (const BaseBox* b : list) {
        cells.push_back(cell(b->x, b->y));
    }
    // The last string of a board is row y 0. The colour bomb at (1,2), the striped piece at (0,1)
    // and the H at (2,0) are left out, so six of nine cells remain.
    EXPECT_EQ(cells, (std::vector<std::string>{"(0,0)", "(1,0)", "(1,1)", "(2,1)", "(0,2)", "(2,2)"}));

    // Seeding twice with the same number lets the test make the board's draw in advance: the first
    // lrand48() modulo 6 is the index in the list. This holds only while the pick is the first
    // draw made by initBringTools(); one more draw before it would shift the result.
    srand48(7);
    const size_t first = static_cast<size_t>(lrand48()) % 6;
    srand48(7);
    LevelScene::g_bringBoots[2] = true;
    k->initBringTools();
    const std::vector<BaseBox*> picked = taken();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], list[first]);
    watch(1.0);
    EXPECT_EQ(list[first]->special, SPECIAL_COLOR);
    EXPECT_EQ(list[first]->getLocalZOrder(), kPieceZ);
}

// ---- the free boost ----

TEST_F(BoosterTest, FreeBoostBringsAColumnStripeThenAnAreaBomb)
{
    TestKernel* k = plainBoard();
    LevelScene::freeBoots = 1;
    k->initFreeBoots();
    EXPECT_EQ(LevelScene::freeBoots, 0);
    EXPECT_FALSE(k->canTouch);
    // Both candies are chosen during the call, before a comet has landed. Raising the first pick
    // takes it off the candidate list, so the second can't land on the same piece.
    EXPECT_EQ(taken().size(), 2u);
    const std::vector<Event> events = watch(2.0);
    // The tolerance of 0.05 s is 2.4 frames at 48 frames a second, enough for an event that shows
    // up a frame or two beside its nominal time.
    EXPECT_NEAR(timeOf(events, "special 2"), 1.0, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "special 3"), 1.3, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "input on"), 1.3, 0.05) << dump(events);
    EXPECT_EQ(countOf(events, "input on"), 1u);
    EXPECT_EQ(countOf(events, "special 2") + countOf(events, "special 3"), 2u) << "on two different candies";
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(reports().empty()) << "the free boost costs nothing";
}

TEST_F(BoosterTest, FreeBoostOnlyForOneAndAlwaysCleared)
{
    // Values other than 1 give no boost, take no input and pick no candy, yet the static is still
    // set back to 0.
    for (int value : {0, 2, -1}) {
        SCOPED_TRACE(value);
        TestKernel* k = plainBoard();
        LevelScene::freeBoots = value;
        k->initFreeBoots();
        EXPECT_EQ(LevelScene::freeBoots, 0);
        EXPECT_TRUE(k->canTouch);
        EXPECT_TRUE(taken().empty());
        k->removeFromParent();
        kernel = nullptr;
    }
}

// ---- the pre-level boosters ----

TEST_F(BoosterTest, AllThreeBoostersFollowTheirTimeline)
{
    TestKernel* k = plainBoard();
    const int moves = k->movesLeft;
    for (bool& b : LevelScene::g_bringBoots) {
        b = true;
    }
    k->initBringTools();
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(taken().size(), 3u) << "three different candies";
    for (bool b : LevelScene::g_bringBoots) {
        EXPECT_FALSE(b);
    }
    const std::vector<Event> events = watch(2.5);
    // The picks are made together but land apart: booster 2 brings the colour bomb at 0.75 s,
    // booster 1 the stripe at 1.0 s and the area bomb at 1.3 s. Input returns with the last
    // conversion and does not wait for the moves of booster 0.
    EXPECT_NEAR(timeOf(events, "special 4"), 0.75, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "special 2"), 1.0, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "special 3"), 1.3, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "input on"), 1.3, 0.05) << dump(events);
    // The three moves come 0.06 s apart, at 1.46, 1.52 and 1.58 s, so the third is due 0.12 s
    // after the first.
    EXPECT_NEAR(timeOf(events, "moves " + std::to_string(moves + 1)), 1.46, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "moves " + std::to_string(moves + 3)), 1.58, 0.05) << dump(events);
    // Input went off inside initBringTools(), before watch() took its baseline. An event here
    // would mean that it was taken a second time.
    EXPECT_EQ(countOf(events, "input off"), 0u) << dump(events);
    EXPECT_EQ(k->movesLeft, moves + 3);
    EXPECT_TRUE(k->canTouch);
}

TEST_F(BoosterTest, ExtraMovesNeverTurnInputOff)
{
    TestKernel* k = plainBoard();
    const int moves = k->movesLeft;
    LevelScene::g_bringBoots[0] = true;
    k->initBringTools();
    EXPECT_TRUE(k->canTouch);
    const std::vector<Event> events = watch(2.0);
    EXPECT_EQ(countOf(events, "input off"), 0u) << dump(events);
    const double one = timeOf(events, "moves " + std::to_string(moves + 1));
    const double two = timeOf(events, "moves " + std::to_string(moves + 2));
    const double three = timeOf(events, "moves " + std::to_string(moves + 3));
    EXPECT_NEAR(one, 1.46, 0.05) << dump(events);
    // 0.06 s is 2.88 frames, so the gap can't be hit exactly. Two frames (0.042 s) or three
    // (0.0625 s) both pass.
    EXPECT_NEAR(two - one, 0.06, 0.025);
    EXPECT_NEAR(three - two, 0.06, 0.025);
    EXPECT_EQ(k->movesLeft, moves + 3);
    EXPECT_FALSE(LevelScene::g_bringBoots[0]);
}

// Each spend lowers the counter, reports it with "stage" and reaches the file
// at once.
TEST_F(BoosterTest, EachSpendIsReportedAndFlushed)
{
    struct Case {
        int id;
        const char* report;
        std::vector<int> stored;
    };
    // The id counts from 0 and the reported name from 1, so id 1 is outTool2. The stored list then
    // reads {5, 4, 5}: one counter down by one, the others untouched.
    const Case cases[] = {
        {0, "[{\"propsId\":\"outTool1\",\"propsLeft\":4}]/stage/", {4, 5, 5}},
        {1, "[{\"propsId\":\"outTool2\",\"propsLeft\":4}]/stage/", {5, 4, 5}},
        {2, "[{\"propsId\":\"outTool3\",\"propsLeft\":4}]/stage/", {5, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The previous round left one counter at 4 and its report in the journal. Both are reset
        // before the board is made, so exactly one new report is expected.
        setWallet(5, 5, 5);
        platform::JavaSide::clearJournal();
        TestKernel* k = plainBoard();
        LevelScene::g_bringBoots[c.id] = true;
        k->initBringTools();
        EXPECT_EQ(reports(), (std::vector<std::string>{c.report}));
        // Read back before any frame: the spend itself saved the wallet.
        EXPECT_EQ(storedBoosters(), c.stored);
        watch(2.0);
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoosterTest, AChosenBoosterTheWalletLacksIsDropped)
{
    for (int id = 0; id < 3; ++id) {
        // An empty counter and a negative one are treated alike: nothing is spent in either case.
        for (int have : {0, -1}) {
            SCOPED_TRACE("booster " + std::to_string(id) + " with " + std::to_string(have));
            int counts[3] = {5, 5, 5};
            counts[id] = have;
            setWallet(counts[0], counts[1], counts[2]);
            platform::JavaSide::clearJournal();
            platform::LogCapture log;
            TestKernel* k = plainBoard();
            const int moves = k->movesLeft;
            LevelScene::g_bringBoots[id] = true;
            k->initBringTools();
            EXPECT_FALSE(LevelScene::g_bringBoots[id]);
            // A dropped booster never takes input, so there is nothing to wait for before the
            // player can move.
            EXPECT_TRUE(k->canTouch);
            EXPECT_TRUE(taken().empty());
            EXPECT_TRUE(reports().empty());
            EXPECT_TRUE(log.contains("booster " + std::to_string(id)));
            watch(2.0);
            EXPECT_EQ(k->movesLeft, moves);
            // The counters come back unchanged, the -1 included: dropping a choice does not raise
            // a negative count to 0.
            EXPECT_EQ(storedBoosters(), (std::vector<int>{counts[0], counts[1], counts[2]}));
            k->removeFromParent();
            kernel = nullptr;
        }
    }
}

// A first board without a move and nothing to recolour ends the level at
// the opening: the boosters chosen for it stay in the wallet.
TEST_F(BoosterTest, AnOpeningThatEndsTheLevelSpendsNoBooster)
{
    // By the candidate rule "c:1" and "p:3" could both be converted. The boosters are thus kept
    // because the level ends, not because they found no candy.
    TestKernel* k = makeBoard({"H 2r H", "c:1 p:3 H", "H H H"});
    ASSERT_NE(k, nullptr);
    for (bool& chosen : LevelScene::g_bringBoots) {
        chosen = true;
    }
    k->canTouch = false;
    k->startPlay(k->turnHold());
    watch(1.0);
    EXPECT_EQ(storedBoosters(), (std::vector<int>{5, 5, 5}));
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(k->canTouch);
}

TEST_F(BoosterTest, InADuelExtraMovesStayChosenAndTheOthersApply)
{
    BoardSetup duel;
    duel.mode = MODE_DUEL;
    TestKernel* k = plainBoard(duel);
    const int moves = k->movesLeft;
    for (bool& b : LevelScene::g_bringBoots) {
        b = true;
    }
    k->initBringTools();
    // In a duel booster 0 is skipped before it is paid for: its flag stays set and its counter
    // stays at 5, while the other two are spent and cleared.
    EXPECT_TRUE(LevelScene::g_bringBoots[0]);
    EXPECT_FALSE(LevelScene::g_bringBoots[1]);
    EXPECT_FALSE(LevelScene::g_bringBoots[2]);
    const std::vector<Event> events = watch(2.5);
    EXPECT_EQ(k->movesLeft, moves);
    // One stripe and one area bomb from booster 1 and one colour bomb from booster 2 make three
    // conversions.
    EXPECT_EQ(countOf(events, "special 2") + countOf(events, "special 3") + countOf(events, "special 4"), 3u);
    EXPECT_EQ(storedBoosters(), (std::vector<int>{5, 4, 4}));
}

// Too few candies for booster 1: booster 2 waits for the next start, and the
// board takes touches again after the last conversion that did happen.
TEST_F(BoosterTest, TooFewCandiesKeepBoosterTwoAndGiveInputBack)
{
    struct Case {
        Rows board;
        size_t stripes;
    };
    // With one candy the stripe takes it and the area bomb finds none. With only an H not even the
    // stripe finds a target, so no comet flies at all.
    const Case cases[] = {
        {{". . .", ". 4 .", ". . ."}, 1},
        {{". . .", ". H .", ". . ."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stripes);
        TestKernel* k = makeBoard(c.board);
        LevelScene::g_bringBoots[1] = true;
        LevelScene::g_bringBoots[2] = true;
        k->initBringTools();
        EXPECT_FALSE(LevelScene::g_bringBoots[1]);
        EXPECT_TRUE(LevelScene::g_bringBoots[2]) << "booster 2 stays chosen";
        EXPECT_EQ(k->canTouch, c.stripes == 0) << "no conversion: input back at once";
        const std::vector<Event> events = watch(2.0);
        EXPECT_EQ(countOf(events, "special 2"), c.stripes);
        if (c.stripes) {
            // Input comes back at 1.0 s with the stripe and not at 1.3 s, because the area bomb
            // that would have landed then had no candy.
            EXPECT_NEAR(timeOf(events, "input on"), 1.0, 0.05) << dump(events);
        }
        EXPECT_TRUE(k->canTouch);
        EXPECT_EQ(storedBoosters(), (std::vector<int>{5, 4, 5})) << "booster 1 spent, booster 2 not";
        // Booster 1 was spent and booster 2 is still chosen at this point; both are put back so
        // that the next board starts from the same state.
        setWallet(5, 5, 5);
        clearStatics();
        k->removeFromParent();
        kernel = nullptr;
    }
}

// ---- comets whose piece has gone ----

TEST_F(BoosterTest, ACometWhosePieceWentTakesAnotherCandidateOrNothing)
{
    struct Case {
        Rows board;
        bool another;
    };
    // Two candies leave one to fall back on when the picked one is removed. A single candy leaves
    // none, and then the comet has to end without a special.
    const Case cases[] = {
        {{". . .", "4 . 5", ". . ."}, true},
        {{". . .", ". 4 .", ". . ."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.another);
        TestKernel* k = makeBoard(c.board);
        LevelScene::g_bringBoots[2] = true;
        k->initBringTools();
        std::vector<BaseBox*> picked = taken();
        ASSERT_EQ(picked.size(), 1u);
        // The cell is noted before the piece is removed, since the pointer may no longer be valid
        // after that.
        const int x = picked[0]->x;
        const int y = picked[0]->y;
        // Ten frames are about 0.21 s, well before the colour bomb is due at 0.75 s.
        step(10); // the comet has not landed yet
        picked[0]->removeFromParent();
        k->boxes[x][y] = nullptr;
        platform::LogCapture log;
        const std::vector<Event> events = watch(1.0);
        EXPECT_EQ(countOf(events, "special 4"), c.another ? 1u : 0u) << dump(events);
        EXPECT_TRUE(log.contains("has gone"));
        // Input must come back and the count of open conversions return to 0 in both cases, also
        // when the comet found no other candy.
        EXPECT_TRUE(k->canTouch);
        EXPECT_EQ(k->boosterConversions, 0);
        k->removeFromParent();
        kernel = nullptr;
    }
}

// A piece that fell to another cell is not its cell's piece any more: it is
// put back among the candies and the special goes to a candidate.
TEST_F(BoosterTest, APieceThatMovedIsNoLongerTaken)
{
    TestKernel* k = makeBoard({". . .", //
                               ". 4 .",
                               ". . ."});
    LevelScene::g_bringBoots[2] = true;
    k->initBringTools();
    BaseBox* b = k->boxes[1][1];
    ASSERT_EQ(b->getLocalZOrder(), kTouchedZ);
    // Makes the fall by hand. The grid slot and the piece's own y are changed together; the piece
    // stays raised, so the comet finds its old cell empty on landing.
    k->boxes[1][0] = b;
    k->boxes[1][1] = nullptr;
    b->y = 0;
    watch(1.0);
    EXPECT_EQ(b->special, SPECIAL_COLOR) << "the only candy is picked again";
    EXPECT_EQ(b->getLocalZOrder(), kPieceZ);
}

// ---- input and the rest rule ----

// The settle step of a move that ran meanwhile does not turn input on while a
// booster comet is on its way; the conversion does.
TEST_F(BoosterTest, NoInputWhileACometIsOnItsWay)
{
    TestKernel* k = plainBoard();
    LevelScene::g_bringBoots[2] = true;
    k->initBringTools();
    step(5);
    k->releaseInput(k->turnHold()); // the end of a turn asks for input
    EXPECT_FALSE(k->canTouch);
    const std::vector<Event> events = watch(1.0);
    // This watch() starts five frames after the booster, about 0.104 s, so that time is added
    // before comparing with the 0.75 s of the whole flight.
    EXPECT_NEAR(timeOf(events, "input on") + 5 * kFrame, 0.75, 0.05) << dump(events);
}

// A move the player started before a booster took input is the board's work:
// the booster's conversion leaves input to that move's settle step.
TEST_F(BoosterTest, AConversionDuringAMoveLeavesInputToTheMove)
{
    TestKernel* k = plainBoard();
    k->takeInput(); // a swap is running
    // The hold is read after takeInput() and before the booster starts, so it stands for the
    // running move. Read later, it could no longer show that the move's own release still works
    // after a booster has come in between.
    const GameKernel::InputHold move = k->turnHold();
    LevelScene::g_bringBoots[2] = true;
    k->initBringTools();
    const std::vector<Event> events = watch(1.0);
    EXPECT_EQ(countOf(events, "special 4"), 1u);
    EXPECT_FALSE(k->canTouch) << "the move has not settled";
    k->releaseInput(move);
    EXPECT_TRUE(k->canTouch);
}

// ---- the video boost ----

TEST_F(BoosterTest, VideoBoostAddsAMoveAndARowStripeThenThePreLevelBoosters)
{
    TestKernel* k = plainBoard();
    const int moves = k->movesLeft;
    LevelScene::videoToos = true;
    LevelScene::g_bringBoots[0] = true;
    k->initVideoTools();
    EXPECT_FALSE(LevelScene::videoToos);
    EXPECT_TRUE(k->canTouch) << "input stays on until the second step";
    EXPECT_TRUE(k->getChildByName("video_boost"));
    EXPECT_TRUE(LevelScene::g_bringBoots[0]) << "the boosters wait for the second step";

    // The video comet starts 2.3 s in, 50 points above where the skeleton stood.
    std::vector<Event> events = watch(2.3 + kFrame);
    // The comet is looked for by its place among the board's children, half a point either way.
    // The watch before this ran 111 frames, 2.3125 s, so it stops on the first frame after the
    // comet's start at 2.3 s.
    bool cometAtStart = false;
    for (engine::Node* child : k->getChildren()) {
        const engine::Vec2 p = child->getPosition();
        cometAtStart = cometAtStart || (std::fabs(p.x - k->winSize.width / 2) < 0.5f &&
                                        std::fabs(p.y - (k->winSize.height / 2 + 50)) < 0.5f);
    }
    EXPECT_TRUE(cometAtStart);
    const std::vector<Event> rest = watch(4.0);
    // The second watch() counts from 0 again, so its events are shifted to the time since
    // initVideoTools(). The shift is about 0.008 s more than the 111 frames that ran, far inside
    // the tolerance.
    for (Event e : rest) {
        e.at += 2.3 + kFrame;
        events.push_back(e);
    }
    // The second step at 1.5 s takes input, and the landing of the row stripe at 2.8 s gives it
    // back.
    EXPECT_NEAR(timeOf(events, "input off"), 1.5, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "special 1"), 2.8, 0.05) << dump(events);
    EXPECT_NEAR(timeOf(events, "input on"), 2.8, 0.05) << dump(events);
    EXPECT_EQ(k->movesLeft, moves + 4) << "one from the video, three from the booster";
    // Four separate events mean that the video's move and the booster's three never fell into the
    // same frame, where watch() would have merged them.
    EXPECT_EQ(countOf(events, "moves "), 4u) << "each increment shown";
    EXPECT_FALSE(LevelScene::g_bringBoots[0]);
    EXPECT_FALSE(k->getChildByName("video_boost"));
    EXPECT_TRUE(k->canTouch);
}

TEST_F(BoosterTest, WithoutTheVideoBoostThePreLevelBoostersStartAtOnce)
{
    TestKernel* k = plainBoard();
    LevelScene::g_bringBoots[2] = true;
    // With no video boost set, the same call goes straight on to the boosters: the flag is cleared
    // and input taken before it returns.
    k->initVideoTools();
    EXPECT_FALSE(LevelScene::g_bringBoots[2]);
    EXPECT_FALSE(k->canTouch);
    EXPECT_FALSE(k->getChildByName("video_boost"));
}

} // namespace
