// Dye cells and sugar backgrounds: their set-up, what each dye value does to
// the candy on its cell, the effect and the turn the dye cells end
// themselves, and the coat the sugar backgrounds give.
#include "support/BoardHarness.h"
#include "support/BoardPlay.h"
#include "support/LevelFiles.h"
#include "support/LevelPlayFixture.h"

#include "app/ParticalPool.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

// The journal keeps growing while the tests run, so an absolute count means little. Callers take
// the number before an action and compare the difference afterwards.
int effects(const std::string& file)
{
    const auto& j = engine::AudioEngine::getInstance()->journal();
    return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
}

// getChildByName() gives a single node, while several effects with the same name can be on the
// board at once; this counts them.
int childrenNamed(const engine::Node* parent, const std::string& name)
{
    int n = 0;
    for (engine::Node* c : parent->getChildren()) {
        n += c->getName() == name;
    }
    return n;
}

// Children that are not sprites, such as the armature markers, fail the cast and are skipped. The
// result keeps the order of the parent's children.
std::vector<engine::Sprite*> picturesOn(const engine::Node* parent, const std::string& file)
{
    std::vector<engine::Sprite*> out;
    for (engine::Node* c : parent->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(c);
        if (s && s->getPictureName() == file) {
            out.push_back(s);
        }
    }
    return out;
}

// No match on it; the swap (3, 0) left lines up the three 1s of the bottom row.
const Rows kBoard = {"3 4 5 3 4",
                     "4 5 3 4 5",
                     "5 3 4 5 3",
                     "2 4 2 3 4",
                     "1 1 2 1 3"};

// A level that is neither won nor lost by a move or two.
BoardSetup openLevel(int mode = MODE_COLLECT)
{
    BoardSetup s;
    s.mode = mode;
    s.targets = {{11, 50}};
    return s;
}

// Levels are numbered from 1 and the table from 0, so level 9 changes record 8. The record is
// edited in place and has to be written before the level starts. The first six entries of show get
// equal weight and the last four none.
void writeRecord(int level)
{
    TargetUtils& r = *TargetUtils::getLevels()[level - 1];
    r.mode = MODE_COLLECT;
    r.move = 20;
    r.conditionNumber = 1;
    r.condition = {{11, 30}};
    const int weights[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    std::copy(weights, weights + 10, r.show);
}

} // namespace

// Shared helpers for the dye tests. dye() puts a value on a cell of a board that was built without
// a map, and dyeNow() triggers the action directly, so that a test can look at the result before
// the turn goes on.
class BoardDyeTest : public BoardTest {
protected:
    // A dye cell of value v on (x, y), as the set-up leaves it.
    static void dye(GameKernel* k, int x, int y, int v)
    {
        k->dyeValues[x][y] = v;
        // Writing the value alone is not enough: hasDye tells the kernel that the level has dye
        // cells at all, and map loading sets it together with the values.
        k->hasDye = true;
    }
    // The dye action as the settle step and the opening run it.
    static void dyeNow(GameKernel* k)
    {
        // The flag goes up before the action because it marks the dye as used for this move. When
        // the board settles again after a match the dye made, the flag keeps it from acting a
        // second time.
        k->dyeDone = true;
        k->doRanSe();
    }
    static void seconds(double s) { director()->stepSeconds(s); }
};

// ---- what each value does ----

struct DyeCase {
    // One dye value applied to one piece. Pieces use the board's text form: a digit for the type,
    // then r, c or a for a row stripe, column stripe or area bomb and s for a sugar coat; a dot is
    // an empty cell. effect says whether sound and burst are expected.
    const char* name;
    int value;
    const char* before; // the piece on the dye cell
    const char* after;
    bool effect;
};

// googletest finds this function by its name and prints the case's own name in place of its raw
// bytes.
void PrintTo(const DyeCase& c, std::ostream* os) { *os << c.name; }

class DyeValueTest : public BoardDyeTest, public ::testing::WithParamInterface<DyeCase> {};

// The piece stands at (0,0), the first entry of the last row, and its neighbours must come through
// unchanged. A dye that does nothing stays silent but still switches input off, since its turn has
// to run to the end either way.
TEST_P(DyeValueTest, ChangesTheCandyOnItsCell)
{
    const DyeCase& c = GetParam();
    TestKernel* k = makeBoard({"4 5 6", "5 6 4", std::string(c.before) + " 4 5"}, openLevel());
    ASSERT_NE(k, nullptr);
    dye(k, 0, 0, c.value);
    const int sounds = effects("music/tool_2.mp3");
    const size_t pooled = ParticalPool::getInstance()->inUseCount();

    dyeNow(k);
    EXPECT_EQ(k->describe()[2], std::string(c.after) + " 4 5");
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(effects("music/tool_2.mp3"), sounds + (c.effect ? 1 : 0));
    // Values 11 to 14 share one burst picture, so the number is capped: 13 looks for lizi/11.png,
    // while 5 looks for lizi/5.png.
    const std::string effect = "lizi/" + std::to_string(std::min(c.value, 11)) + ".png";
    engine::Node* burst = k->boardRoot->getChildByName(effect);
    if (!c.effect) {
        EXPECT_EQ(burst, nullptr);
        return;
    }
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getLocalZOrder(), 19);
    EXPECT_EQ(burst->getPosition(), k->getPoint(0, 0));
    EXPECT_EQ(ParticalPool::getInstance()->inUseCount(), pooled + 1);
    // The burst lasts about a second: it is still there at 0.9 s and gone at 1.1 s. Removing it is
    // not enough; the pool's count must fall back to its old value, or repeated dyes would use up
    // more and more particles.
    seconds(0.9);
    EXPECT_NE(k->boardRoot->getChildByName(effect), nullptr);
    seconds(0.2);
    EXPECT_EQ(k->boardRoot->getChildByName(effect), nullptr);
    EXPECT_EQ(ParticalPool::getInstance()->inUseCount(), pooled) << "the burst is back in the pool";
}

// The second half holds the less obvious rules. A dye equal to what is there does nothing, and a
// colour keeps the stripe or coat. A stripe replaces the coat: 2s becomes 2r. Value 10 on a stripe
// leaves the piece as it was but still shows its effect. Colour bombs, item boxes, jam and empty
// cells are passed over.
INSTANTIATE_TEST_SUITE_P(
    Values, DyeValueTest,
    ::testing::Values(DyeCase{"Yellow", 1, "2", "1", true}, DyeCase{"Orange", 2, "3", "2", true},
                      DyeCase{"Red", 3, "2", "3", true}, DyeCase{"DarkBlue", 4, "2", "4", true},
                      DyeCase{"Green", 5, "2", "5", true}, DyeCase{"Purple", 6, "2", "6", true},
                      DyeCase{"Blue", 7, "2", "7", true}, DyeCase{"Pink", 8, "2", "8", true},
                      DyeCase{"TypeNine", 9, "2", "9", true}, DyeCase{"Haystack", 10, "2", "H", true},
                      DyeCase{"RowStripe", 11, "2", "2r", true}, DyeCase{"ColumnStripe", 12, "2", "2c", true},
                      DyeCase{"AreaBomb", 13, "2", "2a", true}, DyeCase{"ColourBomb", 14, "2", "B", true},
                      DyeCase{"RedOnRed", 3, "3", "3", false},
                      DyeCase{"ColumnStripeOnColumnStripe", 12, "2c", "2c", false},
                      DyeCase{"ColumnStripeOnRowStripe", 12, "2r", "2c", true},
                      DyeCase{"HaystackOnStripe", 10, "2r", "2r", true},
                      DyeCase{"HaystackOnSugar", 10, "2s", "H", true},
                      DyeCase{"TypeNineOnSugar", 9, "2s", "9", true},
                      DyeCase{"ColourKeepsTheStripe", 5, "2r", "5r", true},
                      DyeCase{"ColourKeepsTheCoat", 5, "2s", "5s", true},
                      DyeCase{"StripeTakesTheCoat", 11, "2s", "2r", true},
                      DyeCase{"ColourBombStays", 5, "B", "B", false}, DyeCase{"ItemBoxStays", 5, "H", "H", false},
                      DyeCase{"JamStays", 5, "9", "9", false}, DyeCase{"EmptyCell", 5, ".", ".", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the turn the dye cells end ----

TEST_F(BoardDyeTest, ContinuationHandsInputBackHalfASecondLater)
{
    TestKernel* k = makeBoard(kBoard, openLevel());
    ASSERT_NE(k, nullptr);
    // The dye turns the 4 in the top right corner into 4c and makes no match. The continuation,
    // due after 0.5 s, then has nothing to clear and only returns input; the two steps stop at
    // 0.45 s and 0.55 s.
    dye(k, 4, 4, 12);
    dyeNow(k);
    seconds(0.45);
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(k->getNumberOfRunningActions(), 1u) << "the continuation waits on the board";
    seconds(0.1);
    EXPECT_TRUE(k->canTouch);
    EXPECT_EQ(k->boxes[4][4]->special, SPECIAL_COLUMN);
}

TEST_F(BoardDyeTest, ContinuationClearsTheMatchTheDyeMade)
{
    TestKernel* k = makeBoard(kBoard, openLevel());
    ASSERT_NE(k, nullptr);
    dye(k, 1, 1, 2); // the second row becomes 2 2 2 3 4
    const int clears = effects("music/clear02.mp3");
    const int sounds = effects("music/tool_2.mp3");
    dyeNow(k);
    // The dyed row is complete at once, but the score stays at 0 until the continuation runs.
    // Three candies at 20 points each then give 60, without a bonus for a later round.
    seconds(0.45);
    EXPECT_EQ(k->describe()[3], "2 2 2 3 4");
    EXPECT_EQ(k->score, 0);
    seconds(0.1);
    EXPECT_EQ(effects("music/clear02.mp3"), clears + 1);
    EXPECT_EQ(k->score, 3 * 20) << "scored as the first pass of a move";
    EXPECT_EQ(k->comboCount, 0) << "the continuation does not count a cascade round";
    EXPECT_FALSE(k->canTouch);

    // The clear makes the board fall and settle again in the same turn. One sound in total shows
    // that the second settling did not run the dye once more.
    ASSERT_TRUE(runUntilInput(20));
    EXPECT_EQ(effects("music/tool_2.mp3"), sounds + 1) << "the dye acts once a move";
}

TEST_F(BoardDyeTest, SettleStepRunsTheDyeOnceAMove)
{
    TestKernel* k = makeBoard(kBoard, openLevel());
    ASSERT_NE(k, nullptr);
    dye(k, 4, 4, 11);
    const int sounds = effects("music/tool_2.mp3");
    // The swap turns 1 1 2 1 3 into 1 1 1 2 3 and clears the first three columns. While the move
    // is running the dye is still to come; it acts when the board has settled and then stays used
    // until the next move.
    drag(3, 0, 'a');
    EXPECT_FALSE(k->dyeDone);
    ASSERT_TRUE(runUntilInput(20));
    EXPECT_TRUE(k->dyeDone);
    EXPECT_EQ(effects("music/tool_2.mp3"), sounds + 1);
    EXPECT_EQ(k->boxes[4][4]->special, SPECIAL_ROW);
}

// The opening runs the dye and its continuation gives input back.
TEST_F(BoardDyeTest, LevelStartDyeEndsWithInputOn)
{
    TestKernel* k = makeBoard(kBoard, openLevel());
    ASSERT_NE(k, nullptr);
    dye(k, 4, 4, 7);
    k->canTouch = false;
    // The opening has no move to settle, so startPlay() has to run the dye itself. It acts within
    // the call, while input returns only through the continuation 0.5 s later.
    k->startPlay(k->turnHold());
    EXPECT_TRUE(k->dyeDone);
    EXPECT_FALSE(k->canTouch);
    EXPECT_EQ(k->boxes[4][4]->type, 7);
    seconds(0.45);
    EXPECT_FALSE(k->canTouch);
    seconds(0.1);
    EXPECT_TRUE(k->canTouch);
}

// A first board without a move dyes all the same; the dye's turn then finds
// no move and reshuffles, once.
TEST_F(BoardDyeTest, AnOpeningWithoutAMoveDyesFirstThenReshuffles)
{
    // No move; colour 6 is nowhere, so dyeing a candy 6 makes none.
    TestKernel* k = makeBoard({"2 3 4 5 1", "5 c:1 2 3 4", "3 4 H 1 2", "1 2 3 4r 5"}, openLevel());
    ASSERT_NE(k, nullptr);
    // The test depends on a board without a move, so this is checked first. The 2 at (0,3) becomes
    // the only 6 on the board, and a single candy can not create a match or a new swap.
    ASSERT_FALSE(k->validateBox());
    dye(k, 0, 3, 6);
    k->canTouch = false;
    k->startPlay(k->turnHold());
    EXPECT_EQ(k->boxes[0][3]->type, 6) << "the level-start dye acts";
    EXPECT_FALSE(k->reshuffling) << "the dye's turn decides, not the opening";
    // Just past the 0.5 s of the continuation. The counter of 1 shows that the opening and the
    // dye's turn did not each start a reshuffle of their own.
    seconds(0.55);
    EXPECT_TRUE(k->reshuffling);
    EXPECT_EQ(k->reshufflesInRow, 1);
}

// In a duel the continuation's hand-over starts the player's turn, never the opponent's.
TEST_F(BoardDyeTest, DuelOpeningDyeLeavesTheFirstTurnToThePlayer)
{
    TestKernel* k = makeBoard(kBoard, openLevel(MODE_DUEL));
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->isDuel);
    dye(k, 4, 4, 7);
    k->canTouch = false;
    k->startPlay(k->turnHold());
    EXPECT_EQ(k->boxes[4][4]->type, 7);
    // 0.6 s is enough for the continuation to hand over. Since the duel has not started yet, the
    // turn must stay with the player, although a hand-over normally changes sides.
    seconds(0.6);
    EXPECT_FALSE(k->aiTurn);
}

// A dye level of the pack from its level scene: the opening's dye turn ends
// with input on, and so does the dye turn after a move.
class DyeLevelPlayTest : public LevelPlayTest<> {};

TEST_F(DyeLevelPlayTest, PackDyeLevelOpensAndPlaysThroughItsDyeTurns)
{
    constexpr int kDyeLevel = 15;
    const int sounds = effects("music/tool_2.mp3");
    boardplay::StartedLevel played = boardplay::startLevel(kDyeLevel);
    GameKernel* k = played.kernel.get();
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->hasDye);
    ASSERT_TRUE(boardplay::waitForInput(k, played.scene.get()));
    ASSERT_TRUE(k->canTouch);
    EXPECT_TRUE(k->dyeDone);
    // The sound is played once for the whole action, however many cells it dyes, so a difference
    // of 1 stands for one dye turn.
    EXPECT_EQ(effects("music/tool_2.mp3"), sounds + 1) << "the opening dyed its cells";

    for (const boardplay::Swap& s : boardplay::swaps(k)) {
        if (s.matches) {
            boardplay::drag(k, s);
            break;
        }
    }
    // One frame lets the drag take effect. Without it the next wait could find input still on from
    // before the move and return at once, and the dye turn would not be tested.
    director()->stepFrame();
    EXPECT_FALSE(k->canTouch);
    ASSERT_TRUE(boardplay::waitForInput(k, played.scene.get()));
    EXPECT_TRUE(k->dyeDone) << "the move's dye turn ran";
}

// ---- set-up and bad values ----

class BoardDyeLoadTest : public BoardDyeTest {
protected:
    LevelFiles files;
};

TEST_F(BoardDyeLoadTest, EveryValueGetsItsGrooveAndMarker)
{
    // The index is the dye value. Entry 0 is a filler, and 9 has no marker because its piece is
    // shown in the groove. Values 11 to 14 use the same one.
    static const char* const markers[15] = {
        nullptr,           "guojiangcaohuangse", "guojiangcaochengse", "guojiangcaohongse",
        "guojiangcaolanse", "guojiangcaolvse",    "guojiangcaozise",    "guojiangcaoqianlanse",
        "guojiangcaofense", nullptr,              "guojiangcaodaocao",  "guojiangcaoniunai",
        "guojiangcaoniunai", "guojiangcaoniunai", "guojiangcaoniunai"};
    std::vector<MapObject> objects;
    for (int v = 1; v <= 14; ++v) {
        // The fourteen values fill the 5 by 5 map from the bottom row, left to right: value 8
        // lands on (2,1). Each has a cell to itself, so a marker can be found by position alone.
        objects.push_back({"ranse_" + std::to_string(v), (v - 1) % 5, (v - 1) / 5});
    }
    writeRecord(9);
    files.writeMap(9, 5, 5, objects);
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    // The kernel must be in the running scene before time is stepped, or the markers' delayed
    // loops would not start.
    scene->addChild(k, 2, "GameKernel");
    EXPECT_TRUE(k->hasDye);

    std::vector<engine::Sprite*> grooves = picturesOn(k->boardClip, "box/aocao.png");
    ASSERT_EQ(grooves.size(), 14u);
    for (engine::Sprite* g : grooves) {
        EXPECT_EQ(g->getLocalZOrder(), 1);
    }
    for (int v = 1; v <= 14; ++v) {
        SCOPED_TRACE(v);
        const int x = (v - 1) % 5;
        const int y = (v - 1) / 5;
        EXPECT_EQ(k->dyeValues[x][y], v);
        engine::Armature* marker = nullptr;
        for (engine::Node* c : k->boardClip->getChildren()) {
            auto* a = dynamic_cast<engine::Armature*>(c);
            if (a && a->getPosition() == k->getPoint(x, y)) {
                marker = a;
            }
        }
        if (!markers[v]) {
            EXPECT_EQ(marker, nullptr) << "value 9 shows its piece in the groove";
            continue;
        }
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getName(), markers[v]);
        EXPECT_EQ(marker->getLocalZOrder(), 2);
        EXPECT_FLOAT_EQ(marker->getScale(), 0.9f);
    }
    // Every marker has started its loop 0.7 s at the latest.
    seconds(0.75);
    for (engine::Node* c : k->boardClip->getChildren()) {
        if (auto* a = dynamic_cast<engine::Armature*>(c)) {
            EXPECT_TRUE(a->getAnimation()->isPlaying()) << a->getName();
            EXPECT_TRUE(a->getAnimation()->isLooping()) << a->getName();
        }
    }
}

TEST_F(BoardDyeLoadTest, ValueOutsideOneToFourteenIsIgnoredWithALogLine)
{
    writeRecord(9);
    // One value above the range, one below it and a good one in the same map. The bad cells stay
    // at 0 and get no groove, and they do not stop the good one from being set up.
    files.writeMap(9, 5, 5, {{"ranse_15", 1, 1}, {"ranse_0", 2, 2}, {"ranse_3", 3, 3}});
    platform::LogCapture log;
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(log.contains("level 9: \"ranse_15\" at (1, 1): dye value 15 is outside 1..14, ignored"))
        << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("dye value 0 is outside 1..14"));
    EXPECT_EQ(k->dyeValues[1][1], 0);
    EXPECT_EQ(k->dyeValues[2][2], 0);
    EXPECT_EQ(k->dyeValues[3][3], 3);
    EXPECT_EQ(picturesOn(k->boardClip, "box/aocao.png").size(), 1u);
}

TEST_F(BoardDyeLoadTest, LevelWithoutDyeCellsHasNoDye)
{
    writeRecord(9);
    // The sugar background is another kind of special cell, and it must not switch the dye on.
    files.writeMap(9, 5, 5, {{"sugar_bg", 1, 1}});
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->hasDye);
    EXPECT_TRUE(picturesOn(k->boardClip, "box/aocao.png").empty());
}

// ---- sugar backgrounds ----

TEST_F(BoardDyeLoadTest, SugarBackgroundCoatsItsCandyAtSetUp)
{
    writeRecord(9);
    files.writeMap(9, 5, 5, {{"sugar_bg", 1, 1}, {"sugar_bg", 3, 2}});
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    std::vector<engine::Sprite*> backgrounds = picturesOn(k->boardClip, "box/sugar_bg.png");
    ASSERT_EQ(backgrounds.size(), 2u);
    for (engine::Sprite* b : backgrounds) {
        EXPECT_EQ(b->getLocalZOrder(), 2);
    }
    EXPECT_EQ(backgrounds[0]->getPosition(), k->getPoint(1, 1));
    ASSERT_NE(k->boxes[1][1], nullptr);
    EXPECT_TRUE(k->boxes[1][1]->isSugar);
    ASSERT_NE(k->boxes[3][2], nullptr);
    EXPECT_TRUE(k->boxes[3][2]->isSugar);
    ASSERT_NE(k->boxes[2][2], nullptr);
    EXPECT_FALSE(k->boxes[2][2]->isSugar);
}

TEST_F(BoardDyeTest, SugarBackgroundCoatsOnlyUncoatedPlainCandies)
{
    TestKernel* k = makeBoard({"3 3r 3s", "9 H B", "Y E 2"}, openLevel());
    ASSERT_NE(k, nullptr);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            k->sugarBackground[x][y] = true;
        }
    }
    const int sounds = effects("music/niba.mp3");
    k->doSugarBg();
    // Only the plain 3 and the plain 2 change. Striped and already coated candies keep their
    // state, and the other pieces take no coat. The two shines counted below belong to these two
    // cells, while the sound is played once for both.
    EXPECT_EQ(k->describe(), (Rows{"3s 3r 3s", "9 H B", "Y E 2s"}));
    EXPECT_EQ(effects("music/niba.mp3"), sounds + 1);
    EXPECT_EQ(childrenNamed(k->boardRoot, "yuansubiansheng"), 2);
    engine::Node* shine = k->boardRoot->getChildByName("yuansubiansheng");
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getLocalZOrder(), 20);

    seconds(0.8);
    EXPECT_EQ(childrenNamed(k->boardRoot, "yuansubiansheng"), 0);
    k->doSugarBg();
    EXPECT_EQ(effects("music/niba.mp3"), sounds + 1) << "nothing left to coat: no sound";
}

TEST_F(BoardDyeTest, SugarBackgroundCoatsTheNewCandiesOnceTheMoveHasSettled)
{
    TestKernel* k = makeBoard(kBoard, openLevel());
    ASSERT_NE(k, nullptr);
    for (int x = 0; x < 3; ++x) {
        // The backgrounds lie under the three cells the move clears, so the candies that receive
        // the coat are new ones which fell in during the turn.
        k->sugarBackground[x][0] = true;
    }
    drag(3, 0, 'a');
    ASSERT_TRUE(runUntilInput(20));
    EXPECT_TRUE(k->sugarBgDone);
    for (int x = 0; x < 3; ++x) {
        const BaseBox* b = k->boxes[x][0];
        ASSERT_NE(b, nullptr);
        // What falls in is not fixed, so the check applies only to plain candies of types 1 to 8,
        // the ones a sugar background can coat. Another piece on the cell is no failure.
        if (b->type >= 1 && b->type <= 8 && b->special == SPECIAL_NONE) {
            EXPECT_TRUE(b->isSugar) << "cell " << x;
        }
    }
}
