// The guided lessons on small boards: the step table, the dispatcher (the
// counter, the flags, the carnival), the forced-move, information and tool
// spotlight overlays with their touch gates, the steps skipped when the level
// file gives them no hand cells, the tool gift and the reminder spotlight.
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "level/TutorialSteps.h"
#include "support/BoardHarness.h"
#include "support/StoreFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

// Five by five, no match; (2, 0) and (3, 0) swapped make 1 1 1 on the bottom
// row, (2, 4) and (3, 4) swapped make 2 2 2 on the top row.
const Rows kBoard = {"2 2 4 2 5",
                     "3 4 5 2 3",
                     "4 5 2 3 4",
                     "5 2 3 4 5",
                     "1 1 3 1 4"};

// Fixture for lessons on a small board. level() builds the board and marks guide cells, the test
// then calls showGrade() itself, and the helpers read the resulting overlay back from the node
// tree. The store is a real file in a temporary directory, so a test can compare what the store
// answers with what has reached the disk.
class TutorialTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        dir = makeTempDir("level_tutorial_test");
        db = (dir / "store.db").string();
        engine::PlayerStore::getInstance().open(db);
        // Drops the tool counts an earlier test left behind, once the empty store is open.
        PropSystem::resetInstance();
        GameScene::g_sceneType = 0;
    }
    void TearDown() override
    {
        // The board goes while the store is still open, and the store is closed before its
        // directory is removed.
        BoardTest::TearDown();
        PropSystem::resetInstance();
        engine::PlayerStore::getInstance().close();
        GameScene::g_sceneType = 0;
        std::filesystem::remove_all(dir);
    }

    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }

    // The board on `level` with the forced pair of the bottom row at `index`:
    // (0, 0) and (1, 0) lit, (2, 0) and (3, 0) hand cells.
    TestKernel* level(int n, int index = -1, BoardSetup setup = {})
    {
        // Targets given by the test itself are kept.
        if (setup.targets.empty()) {
            setup.targets = {{TARGET_CANDY + 6, 99}}; // the level goes on
        }
        TestKernel* k = makeBoard(kBoard, setup);
        // The number is set on the finished board, and no lesson is up until the test calls
        // showGrade().
        k->levelNumber = n;
        // With -1 no guide cell is marked, which is what the tests of skipped steps start from.
        if (index >= 0) {
            forcedPair(k, index);
        }
        return k;
    }
    // The pair a second step uses, untouched by the first swap: (4, 1)
    // swapped onto (3, 1) makes 4 4 4 in column 4.
    static void secondPair(GameKernel* k, int index)
    {
        // The cells are column, row and step index; 1 lights a cell and 2 makes it a hand cell.
        // Column 4 reads 4 5 4 from the bottom and (3, 1) holds a 4, so the swap puts that 4
        // between the other two.
        k->guideValues[4][0][index] = 1;
        k->guideValues[4][2][index] = 1;
        k->guideValues[3][1][index] = 2;
        k->guideValues[4][1][index] = 2;
    }
    static void forcedPair(GameKernel* k, int index)
    {
        // The step index is the last subscript, so the cells of several steps can lie on one board
        // without mixing.
        k->guideValues[0][0][index] = 1;
        k->guideValues[1][0][index] = 1;
        k->guideValues[2][0][index] = 2;
        k->guideValues[3][0][index] = 2;
    }

    engine::Node* root() const { return kernel->boardRoot; }
    // The three kinds of lesson share this name, so a null result means that no lesson is up.
    engine::Node* overlay() const { return root()->getChildByName("grade_clip"); }
    // The first colour layer of the overlay, or null if it has none. The overlay itself must be
    // up.
    engine::LayerColor* dark() const
    {
        for (engine::Node* c : overlay()->getChildren()) {
            if (auto* layer = dynamic_cast<engine::LayerColor*>(c)) {
                return layer;
            }
        }
        return nullptr;
    }
    // The pictures of the stencil's children, in child order; the overlay must be up. Equal lists
    // mean the same holes in the same order.
    std::vector<std::string> holes() const
    {
        std::vector<std::string> out;
        auto* clip = static_cast<engine::ClippingNode*>(overlay());
        for (engine::Node* c : clip->getStencil()->getChildren()) {
            out.push_back(static_cast<engine::Sprite*>(c)->getPictureName());
        }
        return out;
    }
    // Rounds to the nearest frame: 0.3 s is 14.4 and gives 14 frames, 0.5 s gives 24.
    void runFor(double seconds) { step(static_cast<int>(seconds * 48 + 0.5)); }
    // Began and ended arrive in separate frames, so what the press alone does is finished before
    // the release comes.
    void tap(engine::Vec2 at)
    {
        director()->queueTouchBegan(0, at);
        step();
        director()->queueTouchEnded(0, at);
        step();
    }
    // Touches are queued in world coordinates, while a button's position is relative to its
    // parent.
    engine::Vec2 buttonPoint(int tool) const
    {
        engine::Node* b = kernel->toolButtons[tool];
        return b->getParent()->convertToWorldSpace(b->getPosition());
    }
    // Asks the open store, which may know a flag that has not been written to the file yet.
    bool flag(const std::string& key) const { return store().getBoolForKey(key, false); }

    std::filesystem::path dir;
    std::string db;
};

// ---------------------------------------------------------------------------
// The step table

TEST_F(TutorialTest, TheTableHoldsFortyThreeStepsWithTheirTextsAndOneFlagPerGuide)
{
    const std::vector<TutorialStep>& steps = tutorialSteps();
    ASSERT_EQ(steps.size(), 43u);
    std::set<std::string> keys;
    std::map<int, int> lastPerLevel;
    for (const TutorialStep& s : steps) {
        SCOPED_TRACE(s.key);
        // insert reports false for a key that is already in the set.
        EXPECT_TRUE(keys.insert(s.key).second) << "one key per step";
        EXPECT_FALSE(MyUtils::getChinese("Grade.xml", s.key).empty()) << "a lesson text";
        // Forced and tool steps set the active state and information steps do not, with
        // showGrade251_2 as the one exception.
        EXPECT_EQ(s.setsActive, s.kind != TutorialStep::Info || std::string(s.key) == "showGrade251_2");
        EXPECT_EQ(s.tool >= 0, s.kind == TutorialStep::Tool);
        // Adding 0 still creates the level's entry, so a guide without any last step shows up
        // below as a count of 0 instead of being missed.
        lastPerLevel[s.level] += s.last ? 1 : 0;
    }
    EXPECT_EQ(lastPerLevel.size(), 26u) << "the guided levels";
    for (const auto& [lvl, lasts] : lastPerLevel) {
        EXPECT_EQ(lasts, 1) << "level " << lvl << " sets its flag with one step";
    }
}

// These are plain lookups in the table, so no board or store is set up.
TEST(TutorialStepTable, PicksTheStepByTheCounter)
{
    struct Case {
        int level, counter;
        const char* key; // nullptr: nothing shows
        int index;
    };
    // The index is not simply the counter plus one: level 1 gives index 2 for counters 0 and 1,
    // and level 2 goes from counter 1 to index 3. The number in a key need not be the level
    // either: level 13 shows showGrade19_1.
    const Case cases[] = {
        {1, 0, "showGrade1_2", 2},   {1, 1, "showGrade1_2", 2},    {1, 2, nullptr, 0},
        {2, 0, "showGrade2_1", 1},   {2, 1, "showGrade2_3", 3},    {2, 3, "showGrade2_4", 4},
        {2, 4, nullptr, 0},          {3, 2, "showGrade3_3", 3},    {9, 0, "showGrade9_1", 1},
        {9, 1, "showGrade9_2", 2},   {13, 0, "showGrade19_1", 1},  {13, 1, nullptr, 0},
        {23, 0, "showGrade171_1", 1}, {251, 1, "showGrade251_2", 2}, {471, 3, "showGrade471_4", 4},
        {5, 0, nullptr, 0},          {600, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", counter " << c.counter);
        const TutorialStep* s = tutorialStepAt(c.level, c.counter);
        if (!c.key) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->key, c.key);
        EXPECT_EQ(s->index, c.index);
    }
    // The gift is given as a tool index from 0, and -1 stands for a level without one.
    EXPECT_EQ(tutorialGiftTool(9), 0);
    EXPECT_EQ(tutorialGiftTool(12), 1);
    EXPECT_EQ(tutorialGiftTool(25), 2);
    EXPECT_EQ(tutorialGiftTool(10), -1);
}

// ---------------------------------------------------------------------------
// The dispatcher

TEST_F(TutorialTest, LevelOneMovesTheCounterFirstAndMarksItsOneStepShown)
{
    // The pair lies at index 2, the one level 1's step reads; at index 1 it would not be found.
    GameKernel* k = level(1, 2);
    k->showGrade();
    EXPECT_EQ(k->guideStep, 2) << "its step reads index 2";
    EXPECT_TRUE(k->guideActive);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getLocalZOrder(), 110);
    EXPECT_TRUE(flag("grade_1"));
    // The store already answers true, but the file has no such key yet; it gets there with some
    // later write.
    EXPECT_EQ(storedValue(db, "grade_1"), "") << "the flag has no flush of its own";
}

TEST_F(TutorialTest, NothingShowsOnTheCarnivalBoardOrOnceTheGuideWasShown)
{
    GameScene::g_sceneType = 1;
    GameKernel* k = level(1, 2);
    k->showGrade();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(k->guideStep, 0);
    EXPECT_FALSE(flag("grade_1"));
    // The carnival board is taken down before the next one is built.
    k->removeFromParent();

    GameScene::g_sceneType = 0;
    // Here the flag alone must stop the lesson, as the counter of a new board is still 0.
    store().setBoolForKey("grade_13", true);
    k = level(13);
    k->showGrade();
    EXPECT_EQ(overlay(), nullptr);
    // With the flag cleared, the counter alone decides.
    store().setBoolForKey("grade_13", false);
    k->guideStep = 1;
    k->showGrade();
    EXPECT_EQ(overlay(), nullptr) << "counter 1 lists nothing on level 13";
}

TEST_F(TutorialTest, ALongerGuideQuitHalfwayStartsAgainFromItsFirstStep)
{
    GameKernel* k = level(3, 1);
    // The second step needs cells of its own, or it would be skipped and the counter would run
    // past 2.
    secondPair(k, 2);
    k->showGrade();
    ASSERT_EQ(k->guideStep, 1);
    // The letter is the direction: 'a' drags (3, 0) left onto (2, 0), the swap the lesson asks
    // for.
    drag(3, 0, 'a');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(k->guideStep, 2) << "the second step follows the first swap";
    // Level 3 has a further step at counter 2, so its flag is not due yet.
    EXPECT_FALSE(flag("grade_3"));
    k->removeFromParent();

    // A new board counts from 0 and no flag was set, so nothing of the half-played guide is left.
    k = level(3, 1);
    k->showGrade();
    EXPECT_EQ(k->guideStep, 1) << "the first step again";
}

// ---------------------------------------------------------------------------
// The forced move

TEST_F(TutorialTest, AForcedMoveTakesOnlyTheSwapOfItsHandCells)
{
    GameKernel* k = level(6, 1);
    secondPair(k, 2);
    k->showGrade();
    // Lets the darkening finish before the opacity is read.
    runFor(0.3);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(dark()->getOpacity(), 150) << "swipe left: the layer darkens to 150";
    engine::Node* hand = root()->getChildByName("grade_hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getLocalZOrder(), 200);
    // Four holes: the two lit cells and the two hand cells of the pair.
    EXPECT_EQ(holes(), std::vector<std::string>(4, "grade/bai.png"));
    // The board is recorded before the wrong drags, so that even a swap which moved pieces and
    // spent nothing would be noticed.
    const Rows before = kernel->describe();

    // A matching swap outside the hand cells, and a hand cell dragged onto a
    // cell that is not one: nothing moves.
    drag(3, 4, 'a');
    runFor(0.5);
    drag(3, 0, 'w');
    runFor(0.5);
    EXPECT_EQ(kernel->describe(), before);
    EXPECT_EQ(k->movesLeft, 20);
    EXPECT_TRUE(k->guideActive);

    drag(3, 0, 'a');
    // Looked at soon after the swap, because the settle step that follows puts up the next overlay
    // under the same name.
    runFor(0.3);
    EXPECT_EQ(overlay(), nullptr) << "the swap's end removes the overlay";
    EXPECT_EQ(root()->getChildByName("grade_hand"), nullptr);
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(k->movesLeft, 19);
    EXPECT_EQ(k->guideStep, 2) << "the settle step showed the next step";
    EXPECT_NE(overlay(), nullptr);
    // The second step is the last of level 6, so the flag comes as it is shown.
    EXPECT_TRUE(flag("grade_6"));
}

TEST_F(TutorialTest, TheStepsLookSetsTheHandAndThePanel)
{
    struct Case {
        int level;
        int index;
        uint8_t darkness;
        engine::Vec2 panel;
    };
    const float w = 720, h = 1280;
    // On the 720 by 1280 screen the default panel is at (288, 256), the low one at (350, 350) and
    // the high one at (350, 1030).
    const Case cases[] = {
        {6, 1, 150, {0.4f * w, 0.2f * h}},     // swipe left, default panel
        {2, 1, 150, {0.5f * w - 10, 350}},     // low panel
        {4, 2, 150, {0.5f * w - 10, h - 250}}, // swipe down, high panel
        {9, 2, 10, {0.4f * w, 0.2f * h}},      // the tool-use tap: almost clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Marks the gift of level 9 as already given; otherwise the gift would come first and hold
        // back the lesson.
        store().setBoolForKey("grade_tool_0", true);
        BoardSetup s;
        s.tools[0] = 3;
        GameKernel* k = level(c.level, c.index, s);
        // The hand cells are now (2, 0), (3, 0) and (3, 1), read column by column and upwards,
        // which makes (3, 1) the last one and the place of the hand. The bottom row's pair still
        // matches.
        if (c.level == 4) {
            // The hand on (3, 1), swiping down.
            k->guideValues[3][1][c.index] = 2;
        }
        // The counter stands one before the step, since showing it moves the counter on to its
        // index.
        k->guideStep = c.index - 1;
        if (c.level == 2) {
            k->guideStep = 0;
        }
        k->showGrade();
        ASSERT_NE(overlay(), nullptr);
        engine::Node* hand = root()->getChildByName("grade_hand");
        const engine::Vec2 last = c.level == 4 ? k->getPoint(3, 1) : k->getPoint(3, 0);
        // The hand sits 10 to the right of the cell's point and 30 below it.
        EXPECT_EQ(hand->getPosition(), last + engine::Vec2(10, -30)) << "at the last hand cell";
        runFor(0.3);
        EXPECT_EQ(dark()->getOpacity(), c.darkness);
        engine::Node* panel = nullptr;
        // The panel has no name to look for; the last sprite among the overlay's children is
        // taken.
        for (engine::Node* child : overlay()->getChildren()) {
            if (dynamic_cast<engine::Sprite*>(child)) {
                panel = child;
            }
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getPosition(), c.panel);
        // Taken down before the next case builds its own board.
        k->removeFromParent();
    }
}

TEST_F(TutorialTest, AForcedStepWithoutTwoNeighbouringHandCellsIsSkipped)
{
    platform::LogCapture cap;
    GameKernel* k = level(2);
    forcedPair(k, 3); // nothing at index 1: the first step has no hand cells
    k->showGrade();
    EXPECT_TRUE(cap.contains("showGrade2_1 on level 2 has no two neighbouring hand cells at index 1; skipped"));
    // From 0, the skipped step leaves the counter at 1, which lists showGrade2_3, and that step
    // sets it to its index 3.
    EXPECT_EQ(k->guideStep, 3) << "skipped, then the counter moved to 2 for the second step";
    ASSERT_NE(overlay(), nullptr) << "the second step shows at once";
    EXPECT_TRUE(k->guideActive);

    // Hand cells whose swap no longer matches (a cascade moved its pieces):
    // skipped as well, and the next step shows.
    k->removeFromParent();
    // Emptied, so the next message cannot be satisfied by one from the first part.
    cap.clear();
    k = level(6, 2);
    // The cells are neighbours and so pass the first test; it is the missing match that gets the
    // step skipped.
    k->guideValues[0][4][1] = 2; // 2 and 2: the swap changes nothing
    k->guideValues[1][4][1] = 2;
    k->showGrade();
    EXPECT_TRUE(cap.contains("showGrade6_1 on level 6 has no swap of its hand cells that matches at index 1; skipped"));
    EXPECT_EQ(k->guideStep, 2);
    EXPECT_NE(overlay(), nullptr);

    // Two hand cells that are not neighbours lock nothing either.
    store().setBoolForKey("grade_6", false);
    k->removeFromParent();
    k = level(6);
    // (0, 0) and (2, 0) have a column between them, so no single swap joins them.
    k->guideValues[0][0][1] = 2;
    k->guideValues[2][0][1] = 2;
    k->showGrade();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(k->guideActive);
    // Input must stay on: a lock with no lesson to end it would leave the board stuck.
    EXPECT_TRUE(k->canTouch);
    EXPECT_EQ(k->guideStep, 2) << "both steps skipped";
    // A skipped last step still sets the flag, so the guide counts as done.
    EXPECT_TRUE(flag("grade_6"));
    drag(3, 4, 'a');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(k->movesLeft, 19) << "the board plays on";
}

TEST_F(TutorialTest, TheStepsTheTableDoesNotCallStillWork)
{
    // A counter step: one more, then the dispatcher (level 2's counter 1 shows showGrade2_3).
    GameKernel* k = level(2, 3);
    // Called directly, because the table holds no row for this step.
    k->showGrade2_2();
    EXPECT_EQ(k->guideStep, 3);
    EXPECT_NE(overlay(), nullptr);
    k->removeFromParent();

    // The forced move with its own text.
    k = level(5, 1);
    // Level 5 has no guide in the table, so what shows here comes from this call alone.
    k->showGrade5_2();
    EXPECT_TRUE(k->guideActive);
    EXPECT_EQ(k->guideStep, 1);
    EXPECT_NE(overlay(), nullptr);
    k->removeFromParent();

    // The spotlight lesson with "Tap to continue": the first touch ends it.
    k = level(5);
    // Nothing follows on level 5, so after the touch the screen must be clear of the lesson.
    k->showGrade1_3();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_NE(root()->getChildByName("grade_cicle"), nullptr);
    // The tap text hangs on the kernel and not on the board root like the circle, so both places
    // must be cleaned up.
    EXPECT_NE(k->getChildByName("grade_tap"), nullptr);
    tap(engine::Vec2(360, 640));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(root()->getChildByName("grade_cicle"), nullptr);
    EXPECT_EQ(k->getChildByName("grade_tap"), nullptr);
}

// ---------------------------------------------------------------------------
// Information

TEST_F(TutorialTest, AnInformationStepLightsByItsRuleAndEndsAtTheFirstTouch)
{
    // The holes differ by level because the lighting rule does: the board and the guide cells, or
    // just the guide cells, with a picture that depends on the rule.
    struct Case {
        int level;
        std::vector<std::string> holes;
        int after; // the counter once the touch has ended the step
    };
    // A hole at (4, 4) holds a guide value; the guide cells are (0, 0) and (4, 4).
    std::vector<std::string> board(24, "grade/aa.png");
    // Holes are listed column by column, so (4, 4) has place 4 * 5 + 4 = 24. That is the end of
    // the 24 board cells, and the list grows to 25.
    board.insert(board.begin() + 4 * 5 + 4 - 0, "box/bgdi.png");
    const Case cases[] = {
        {14, board, 1},                                 // the board and the guide cells
        {17, {"box/bgdi.png", "box/bgdi.png"}, 1},      // only the guide cells
        {471, {"grade/aa.png", "grade/aa.png"}, 4},     // all open; its forced moves have no cells here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        BoardSetup going;
        going.targets = {{TARGET_CANDY + 6, 99}};
        // The # leaves no cell at (4, 4), the top right corner, so its guide value is what lights
        // it.
        GameKernel* k = makeBoard({"2 2 4 2 #", "3 4 5 2 3", "4 5 2 3 4", "5 2 3 4 5", "1 1 3 1 4"}, going);
        k->levelNumber = c.level;
        k->guideValues[0][0][1] = 1;
        // Both guide cells are at index 1, the index of the first step in all three cases.
        k->guideValues[4][4][1] = 1;
        k->showGrade();
        ASSERT_NE(overlay(), nullptr);
        // Below the 110 of a forced move's overlay.
        EXPECT_EQ(overlay()->getLocalZOrder(), 100);
        EXPECT_EQ(holes(), c.holes);
        auto* tapText = dynamic_cast<engine::ui::Text*>(k->getChildByName("grade_tap"));
        ASSERT_NE(tapText, nullptr);
        EXPECT_EQ(tapText->getString(), "Tap to continue");
        EXPECT_EQ(tapText->getPosition(), engine::Vec2(720 - 180, 300));
        EXPECT_FALSE(k->guideActive);
        runFor(0.3);

        // The touch that ends it is the overlay's: the swap under it does not happen.
        const Rows before = kernel->describe();
        // This swap would make 2 2 2 on the top row, so an unchanged board means the touch did not
        // get through.
        drag(3, 4, 'a');
        runFor(0.5);
        EXPECT_EQ(k->guideStep, c.after);
        // Levels 14 and 17 end at counter 1 with nothing left. On 471 the steps between are
        // skipped for lack of hand cells, and the one at 4 comes up in the same touch.
        EXPECT_EQ(overlay() != nullptr, c.after != 1) << "the next step, when there is one";
        EXPECT_EQ(kernel->describe(), before);
        EXPECT_EQ(k->movesLeft, 20);
        k->removeFromParent();
    }
}

TEST_F(TutorialTest, TheFirstTapOfAnInformationStepShowsTheNextOne)
{
    // No guide cells are marked: unlike a forced move, an information step still shows without
    // them.
    GameKernel* k = level(29);
    k->showGrade();
    ASSERT_EQ(k->guideStep, 1);
    EXPECT_FALSE(flag("grade_29"));
    tap(engine::Vec2(360, 640));
    EXPECT_EQ(k->guideStep, 2) << "showGrade29_2 at once";
    EXPECT_NE(overlay(), nullptr);
    // The flag is set as the last step appears, before the touch that ends it.
    EXPECT_TRUE(flag("grade_29"));
    tap(engine::Vec2(360, 640));
    EXPECT_EQ(overlay(), nullptr);
    // Ending the last step does not move the counter on.
    EXPECT_EQ(k->guideStep, 2);
}

// ---------------------------------------------------------------------------
// The tool lesson and the gift

TEST_F(TutorialTest, TheToolSpotlightLetsOnlyItsButtonThroughThenTheToolIsAimedAtTheHandCell)
{
    store().setBoolForKey("grade_tool_0", true);
    BoardSetup s;
    s.tools[0] = 3;
    // The wallet gets the same count as the board, so using a tool starts from matching numbers.
    PropSystem::getInstance()->tool1 = 3;
    GameKernel* k = level(9, -1, s);
    // Without a cell at index 2 the tap step would have nothing to aim at.
    k->guideValues[1][1][2] = 2; // the tap step's cell
    k->showGrade();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(k->guideActive);
    engine::Node* circle = root()->getChildByName("grade_cicle");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getLocalZOrder(), 200);
    // The hand is placed from the button: 20 to the right and 10 below.
    EXPECT_EQ(root()->getChildByName("grade_hand")->getPosition(),
              k->toolButtons[0]->getPosition() + engine::Vec2(20, -10));
    ASSERT_NE(overlay()->getChildByName("grade_bg"), nullptr);
    EXPECT_EQ(overlay()->getChildByName("grade_bg")->getPosition(), engine::Vec2(350, 640));
    // Time for the circle to reach its final scale before it is read.
    runFor(0.8);
    EXPECT_FLOAT_EQ(circle->getScaleX(), 1.6f);

    // Elsewhere: swallowed; the board does not swap.
    const Rows before = kernel->describe();
    drag(3, 4, 'a');
    runFor(0.5);
    EXPECT_EQ(kernel->describe(), before);
    EXPECT_NE(overlay(), nullptr);

    director()->queueTouchBegan(0, buttonPoint(0));
    // The press alone ends the spotlight and aims the tool; the release is held back so this state
    // can be checked first.
    step();
    EXPECT_EQ(k->selectedTool, 0) << "the button took the touch and aimed the tool";
    EXPECT_EQ(root()->getChildByName("grade_cicle"), nullptr);
    EXPECT_EQ(k->guideStep, 2) << "the tap step follows at once";
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(k->guideActive);
    // The release of that same touch arrives with the tap lesson already up. The count of 3
    // checked below shows that it did not use the tool.
    director()->queueTouchEnded(0, buttonPoint(0));
    step();

    // The aimed tool on a cell that is not the hand cell: swallowed.
    director()->queueTouchBegan(0, kernel->screenPoint(3, 3));
    step();
    EXPECT_EQ(k->toolCounts[0], 3);
    director()->queueTouchEnded(0, kernel->screenPoint(3, 3));
    step();
    // The hand cell takes the tool, and the lesson ends in the tap itself, before the board has
    // settled.
    tap(kernel->screenPoint(1, 1));
    EXPECT_EQ(k->toolCounts[0], 2) << "used on the hand cell";
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(k->guideActive);
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_TRUE(flag("grade_9"));
}

TEST_F(TutorialTest, TheToolGiftSavesAtTheGrantHoldsInputAndOpensTheButton)
{
    BoardSetup s; // every tool still locked
    GameKernel* k = level(12, -1, s);
    k->guideValues[1][1][2] = 2;
    // A locked tool counts -1, which is not the same as an open one that has run out at 0.
    ASSERT_EQ(k->toolCounts[1], -1);
    k->showGrade();
    EXPECT_FALSE(k->canTouch);
    // The wallet's names count from 1 and the board's indices from 0: tool2 is toolCounts[1] and
    // tool_1 in the file.
    EXPECT_EQ(PropSystem::getInstance()->tool2, 3);
    EXPECT_EQ(k->toolCounts[1], 3);
    EXPECT_EQ(storedInt(db, "tool_1"), 3) << "saved at the grant";
    // Unlike a guide's own flag, this one is in the file at once, together with the count, so the
    // two cannot disagree after a restart.
    EXPECT_EQ(storedValue(db, "grade_tool_1"), "true") << "with its flag";
    EXPECT_EQ(overlay(), nullptr) << "the lesson waits for the gift";

    // The shade swallows touches: a matching swap does nothing.
    runFor(0.5);
    const Rows before = kernel->describe();
    // Input is switched on by hand, so that just the shade is left to stop the swap. It goes off
    // again below, or the check of its release would prove nothing.
    k->canTouch = true;
    drag(3, 4, 'a');
    runFor(0.5);
    EXPECT_EQ(kernel->describe(), before);
    k->canTouch = false;

    // The waits add up to 2.9 s, which with the drag's few frames is still short of 3.2 s; the 0.4
    // s that follow carry it past.
    runFor(1.9);
    EXPECT_FALSE(k->canTouch) << "input off until the tool reaches its button (3.2 s)";
    runFor(0.4);
    EXPECT_TRUE(k->canTouch);
    EXPECT_TRUE(k->toolButtons[1]->isVisible());
    // The labels and the badge must change on the open board, without the level being built again.
    ASSERT_NE(k->toolCountLabels[1], nullptr);
    EXPECT_EQ(k->toolCountLabels[1]->getString(), "3");
    EXPECT_FALSE(k->toolLockLabels[1]->isVisible());
    ASSERT_NE(k->toolBadges[1], nullptr);
    EXPECT_EQ(k->toolBadges[1]->getPosition(), k->toolButtons[1]->getPosition() + engine::Vec2(45, 45));
    ASSERT_NE(overlay(), nullptr) << "the spotlight over the new tool follows";
    EXPECT_EQ(k->guideStep, 1);

    // A second opening of the level gives nothing more.
    k->removeFromParent();
    // The board is built with its tools locked again, so the saved gift flag is what keeps the
    // wallet at 3 instead of 6.
    k = level(12, -1, s);
    k->showGrade();
    EXPECT_EQ(PropSystem::getInstance()->tool2, 3);
}

TEST_F(TutorialTest, TheReminderSpotlightFlashesWithoutTakingTouches)
{
    BoardSetup s;
    s.tools[0] = 3;
    GameKernel* k = level(11, -1, s);
    // The hint depends on the moves left, so the number is set before showToolTip() reads it.
    k->movesLeft = 4;
    k->showToolTip();
    ASSERT_NE(overlay(), nullptr) << "the 4-moves hint flashes the spotlight";
    EXPECT_EQ(root()->getChildByName("grade_cicle")->getPosition(), k->toolButtons[0]->getPosition());
    // The reminder looks like the tool lesson but must not lock anything.
    EXPECT_TRUE(k->canTouch);
    drag(3, 4, 'a');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(k->movesLeft, 3) << "play goes on underneath";
    // No touch ends it: the overlay and the circle go by themselves once the flashing is over.
    runFor(1.5);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(root()->getChildByName("grade_cicle"), nullptr);
}

} // namespace
