// Charged machines throwing their load after a cascade, and bubble machines
// counting the moves: which candies a machine may pick, that no two throws of
// one settle share a target, what lands where, and that the refill follows.
#include "support/BoardHarness.h"

#include "app/SpinAnimation.h"
#include "engine/animation/Skeleton.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <set>

namespace {

// Lays small boards from text, puts machines on them by hand, then triggers a throw or counts a
// move directly and steps simulated time to see the board in flight and after landing. A throw
// discharges the machine and picks its targets at once, the landings follow within about 0.7 s,
// and the refill starts after 1.0 s, so most checks fall between those two. A piece's z order
// tells its state: resting, marked as a target, or flying. The bubble machine tests instead follow
// a counter per cell that rises once a move.
size_t played(const std::string& sound)
{
    std::vector<std::string> all = soundsPlayed();
    return static_cast<size_t>(std::count(all.begin(), all.end(), sound));
}

// The helpers work on kernel, the board laid last, so makeBoard has to come first.
class BoardMachinesTest : public BoardTest {
protected:
    // A machine on cell (x, y) (laid out as "."), charged unless told.
    Obstacle* machine(int x, int y, int type, int kind, int level = 4)
    {
        // create takes the level before the kind, while this helper takes the kind before the
        // level; both are plain ints here, so a swap would compile. Level 4 is charged, level 3 is
        // one hit short.
        Obstacle* o = Obstacle::create(type, level, kind);
        o->setPosition(kernel->getPoint(x, y));
        kernel->boardClip->addChild(o, kObstacleZ);
        // The grid slot is needed as well as the clip: the clip draws the node, the slot makes it
        // the cell's obstacle.
        kernel->obstacles[x][y] = o;
        return o;
    }
    static void seconds(double s) { director()->stepSeconds(s); }

    // Pieces of `type` in the grid, and how many stand at local z `z`.
    int countType(int type) const
    {
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->boxes[x][y] && kernel->boxes[x][y]->type == type;
            }
        }
        return n;
    }
    // Sees only pieces the grid holds. Resting pieces are at kPieceZ, targets of a jam or sugar
    // bottle at kTouchedZ, and candies thrown by a colour bottle fly at 8.
    int countZ(int z) const
    {
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->boxes[x][y] && kernel->boxes[x][y]->getLocalZOrder() == z;
            }
        }
        return n;
    }
    int countFloors() const
    {
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->floors[x][y] != nullptr;
            }
        }
        return n;
    }
    // Sprites of `picture` on the board layer (the jam balls, the sugar sprites).
    int throwSprites(const std::string& picture) const
    {
        int n = 0;
        // These sprites are children of the board itself, not of boardClip, where the pieces are.
        for (const engine::Node* c : kernel->getChildren()) {
            const auto* s = dynamic_cast<const engine::Sprite*>(c);
            n += s && s->getPictureName() == picture;
        }
        return n;
    }
    // Pieces on the clip that no cell holds (thrown-over pieces not yet removed).
    int strayPieces() const
    {
        // Empty cells put a null in the set, which does no harm because a child is never null.
        std::set<const engine::Node*> held;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                held.insert(kernel->boxes[x][y]);
            }
        }
        int n = 0;
        for (const engine::Node* c : kernel->boardClip->getChildren()) {
            n += dynamic_cast<const BaseBox*>(c) && !held.count(c);
        }
        return n;
    }
};

// The candidate rule of each machine kind: the cells marked * in `after`
// are the only ones its throws change.
TEST_F(BoardMachinesTest, EachMachineThrowsOnlyOntoItsCandidates)
{
    // Boards are written top row first, so the last string is y 0 and its first cell is (0, 0). In
    // the result "o41" is an obstacle of type 4 at level 1, which is how a discharged bottle of
    // colour 4 reads.
    struct Case {
        const char* name;
        int type, kind;
        Rows board; // the machine stands on (0, 0)
        Rows after; // 0.8 s on: every throw has landed
        const char* sound; // "" none
    };
    // Each board offers cells that must be passed over next to those that may be taken. For the
    // bottle of colour 4, "4" already has its colour, "3r" is special and "c:5" is caged, so only
    // the 2 at (1, 0) becomes a 4. For the jam bottle "3r", "c:4" and the bottom 9 gain a floor,
    // while the cells already marked f1 stay as they are.
    const Case cases[] = {
        {"popcorn machine: plain candies, not caged, not special", 1, OBSTACLE_POPCORN,
         {"9f1 Hf1 9f1", "3r c:4 9", ". 2 H"}, {"9f1 Hf1 9f1", "3r c:4 9", "o11 P H"}, ""},
        {"bottle of colour 4: plain candies of another colour", 4, OBSTACLE_BOTTLE,
         {"9f1 Hf1 9f1", "4 3r c:5", ". 2 9"}, {"9f1 Hf1 9f1", "4 3r c:5", "o41 4 9"}, "music/fruit1.mp3"},
        {"jam bottle: any piece without a floor tile, caged or not", BOX_JAM, OBSTACLE_BOTTLE,
         {"9f1 Hf1 9f1", "3r c:4 2f1", ". 9 Hf1"}, {"9f1 Hf1 9f1", "3rf1 c:4f1 2f1", "o91 9f1 Hf1"},
         "music/fruit1.mp3"},
        {"sugar bottle: plain uncoated candies, not caged", 1, OBSTACLE_SUGAR_BOTTLE,
         {"9f1 Hf1 9f1", "3s 3r c:4", ". 2 9"}, {"9f1 Hf1 9f1", "3s 3r c:4", "o11 2s 9"}, "music/fruit1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard(c.board);
        ASSERT_NE(k, nullptr);
        Obstacle* m = machine(0, 0, c.type, c.kind);
        // Clears sounds made earlier, so the list below holds the throw's alone.
        engine::AudioEngine::getInstance()->reset();
        EXPECT_TRUE(k->sprayPopcorn());
        // Input is closed as soon as the throw begins, not at the landing.
        EXPECT_FALSE(k->canTouch);
        EXPECT_EQ(m->level, 1) << "discharged";
        EXPECT_EQ(soundsPlayed(), *c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
        seconds(0.8);
        EXPECT_EQ(k->describe(), c.after);
        EXPECT_EQ(countZ(kTouchedZ) + countZ(8), 0) << "every landing back at z 5";
        EXPECT_EQ(strayPieces(), 0) << "the replaced pieces have left the clip";
        // Each case lays its own board, so the old one is taken off the scene and the pointer
        // dropped with it.
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardMachinesTest, NoChargedMachineNoThrowNoRefill)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", ". 2 1"});
    // One charge short, so nothing is thrown even though the board has candidates.
    machine(0, 0, 3, OBSTACLE_BOTTLE, 3);
    const Rows before = k->describe();
    int settles = 0;
    k->onSettledForTests = [&] { ++settles; };
    EXPECT_FALSE(k->sprayPopcorn());
    // Longer than the 1.0 s a refill waits after a throw, so a refill started by mistake would be
    // counted.
    seconds(1.5);
    EXPECT_EQ(settles, 0);
    EXPECT_EQ(k->describe(), before);
    EXPECT_TRUE(k->canTouch);
}

TEST_F(BoardMachinesTest, ABottleWithoutCandidateIsDischargedAndTheRefillFollows)
{
    // Colour 3 among candies of colour 3 only (the others are no candidates).
    TestKernel* k = makeBoard({"3 H 3", "H . 9", "3 9 3"});
    Obstacle* bottle = machine(1, 1, 3, OBSTACLE_BOTTLE);
    // The expected board is the one before the throw with only the bottle's level changed: "o31"
    // is type 3 at level 1.
    Rows before = k->describe();
    before[1] = "H o31 9";
    int settles = 0;
    k->onSettledForTests = [&] { ++settles; };
    engine::AudioEngine::getInstance()->reset();

    EXPECT_TRUE(k->sprayPopcorn());
    // The charge is spent although no candy could be picked.
    EXPECT_EQ(bottle->level, 1);
    EXPECT_EQ(played("music/fruit1.mp3"), 1u);
    // 0.9 s and then 0.2 s more put one check on each side of the 1.0 s delay.
    seconds(0.9);
    EXPECT_EQ(settles, 0) << "the refill waits 1.0 s";
    EXPECT_EQ(k->describe(), before) << "nothing flew";
    EXPECT_TRUE(k->getNumberOfRunningActions() > 0) << "the board is busy until its refill";
    seconds(0.2);
    EXPECT_EQ(settles, 1) << "the refill ran and settled";
}

TEST_F(BoardMachinesTest, ABottleOfNoColourThrowsNothing)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", ". 2 1"});
    Obstacle* bottle = machine(0, 0, 0, OBSTACLE_BOTTLE);
    Rows before = k->describe();
    before[2] = "o01 2 1";
    platform::LogCapture log;
    // The throw still counts as one: the charge is used up and true is returned, only no candy
    // flies.
    EXPECT_TRUE(k->sprayPopcorn());
    EXPECT_EQ(bottle->level, 1);
    seconds(0.8);
    EXPECT_EQ(k->describe(), before);
    EXPECT_TRUE(log.contains("the bottle at (0, 0) has no colour (0) and throws nothing"));
}

TEST_F(BoardMachinesTest, TwoBottlesNeverPickTheSameCandy)
{
    // The targets are drawn at random, so one run could miss a clash by luck; many seeds make a
    // shared target very likely to show.
    for (long seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        // Ten candies of colours 5 and 6, so any 1 or 2 on the board was thrown. A candy of colour
        // 1 is of another colour to the second bottle; if it were taken in flight, the count of 1s
        // would fall below 3.
        TestKernel* k = makeBoard({"5 6 5 6", "6 5 6 5", ". . 5 6"});
        machine(0, 0, 1, OBSTACLE_BOTTLE);
        machine(1, 0, 2, OBSTACLE_BOTTLE);
        // Seeded after the board is laid, so draws made during the layout do not shift the picks.
        srand48(seed);
        ASSERT_TRUE(k->sprayPopcorn());
        // The first bottle's candies fly at z 8: the second bottle passes them by.
        EXPECT_EQ(countType(1), 3);
        EXPECT_EQ(countType(2), 3);
        EXPECT_EQ(countZ(8), 6);
        EXPECT_EQ(strayPieces(), 6) << "the old pieces show until the landing";
        seconds(0.75);
        EXPECT_EQ(countType(1), 3);
        EXPECT_EQ(countType(2), 3);
        EXPECT_EQ(countZ(8), 0);
        EXPECT_EQ(strayPieces(), 0);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardMachinesTest, AThrownCandyFliesFromTheMachineAndLandsInItsCell)
{
    TestKernel* k = makeBoard({"H H H", "H 5 H", ". H H"});
    machine(0, 0, 2, OBSTACLE_BOTTLE);
    // (1, 1) is the only candidate.
    const engine::RefPtr<BaseBox> old(k->boxes[1][1]);
    // The old piece is held by a RefPtr, which keeps it readable at the end of the test, after the
    // clip has let it go.
    ASSERT_TRUE(k->sprayPopcorn());
    BaseBox* made = k->boxes[1][1];
    ASSERT_NE(made, old.get()) << "the new candy is the cell's at once";
    EXPECT_EQ(made->type, 2);
    EXPECT_EQ(made->getLocalZOrder(), 8);
    // The flight starts on the machine's cell at scale 0, though the grid already gives the candy
    // to (1, 1).
    EXPECT_EQ(made->getPosition(), k->getPoint(0, 0));
    EXPECT_FLOAT_EQ(made->getScale(), 0.0f);
    EXPECT_EQ(old->getParent(), k->boardClip);
    seconds(0.2);
    EXPECT_NEAR(made->getScale(), 0.8f, 0.02f);
    // 0.6 s after the throw: the flight is not over, so the old piece must still cover the cell.
    // The next step reaches 0.75 s, past the landing.
    seconds(0.4);
    EXPECT_EQ(old->getParent(), k->boardClip) << "still on screen before the landing";
    seconds(0.15);
    EXPECT_EQ(made->getPosition(), k->getPoint(1, 1));
    EXPECT_NEAR(made->getScale(), 1.0f, 0.02f);
    EXPECT_EQ(made->getLocalZOrder(), kPieceZ);
    EXPECT_EQ(old->getParent(), nullptr);
}

TEST_F(BoardMachinesTest, TwoJamBottlesNeverAimAtTheSameCellNorAtAFloor)
{
    for (long seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        // Ten pieces, three of them on floors, leave seven free cells for six throws. A shared
        // target would leave fewer than six pieces marked.
        TestKernel* k = makeBoard({"5f1 6 5 6", "6 5f1 6 5", ". . 5 6f1"});
        machine(0, 0, BOX_JAM, OBSTACLE_BOTTLE);
        machine(1, 0, BOX_JAM, OBSTACLE_BOTTLE);
        // The pointers are kept because a count alone would not notice a floor that was replaced
        // by a new one.
        const Floor* kept[3] = {k->floors[0][2], k->floors[1][1], k->floors[3][0]};
        srand48(seed);
        ASSERT_TRUE(k->sprayPopcorn());
        // Jam does not replace the piece, so the targets are still in the grid and can be counted
        // by their z.
        EXPECT_EQ(countZ(kTouchedZ), 6) << "six distinct targets marked";
        seconds(0.7);
        EXPECT_EQ(countFloors(), 3 + 6);
        EXPECT_EQ(countZ(kTouchedZ), 0);
        EXPECT_EQ(k->floors[0][2], kept[0]);
        EXPECT_EQ(k->floors[1][1], kept[1]);
        EXPECT_EQ(k->floors[3][0], kept[2]);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardMachinesTest, APopcornMachineMayTakeAJamTarget)
{
    // The jam bottle marks (2, 0) at z 6; the popcorn machine after it takes it anyway.
    TestKernel* k = makeBoard({"9f1 Hf1 9f1", "H 9 H", ". . 4"});
    machine(0, 0, BOX_JAM, OBSTACLE_BOTTLE);
    machine(1, 0, 1, OBSTACLE_POPCORN);
    // Four cells have no floor: (0, 1), (1, 1), (2, 1) and (2, 0). With this one ruled out,
    // exactly three are left for three throws, so (2, 0) is certain to be hit whatever the draw.
    k->boxes[1][1]->setLocalZOrder(kTouchedZ); // the jam piece is taken by a touch
    ASSERT_TRUE(k->sprayPopcorn());
    EXPECT_EQ(k->boxes[2][0]->kind, KIND_POPCORN_ITEM);
    seconds(0.8);
    // "Pf1" shows that both throws landed on (2, 0): the popcorn item is in the cell and the jam
    // laid its floor under it.
    EXPECT_EQ(k->describe(), (Rows{"9f1 Hf1 9f1", "Hf1 9 Hf1", "o91 o11 Pf1"}));
    EXPECT_EQ(k->boxes[2][0]->getLocalZOrder(), kPieceZ);
}

TEST_F(BoardMachinesTest, ASugarLandingCoatsOnlyACandyThatIsStillThere)
{
    struct Case {
        const char* name;
        bool popcornAfter; // a popcorn machine visited later takes the same cell
        const char* landed;
    };
    const Case cases[] = {
        {"target still there: coated", false, "4s"},
        {"replaced in flight by a popcorn item: left alone", true, "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 4 is the only plain candy, so it is the target of either machine.
        TestKernel* k = makeBoard({"9 H 9", "H 9 H", ". . 4"});
        machine(0, 0, 1, OBSTACLE_SUGAR_BOTTLE);
        if (c.popcornAfter) {
            machine(1, 0, 1, OBSTACLE_POPCORN);
        }
        // Fetched before the throw, because the popcorn machine puts a new piece in this cell at
        // once. The old one stays on the clip until the landing, so its z can be read only before
        // time is stepped.
        BaseBox* target = k->boxes[2][0];
        ASSERT_TRUE(k->sprayPopcorn());
        EXPECT_EQ(target->getLocalZOrder(), kTouchedZ);
        seconds(0.8);
        ASSERT_NE(k->boxes[2][0], nullptr);
        const std::string bottom = k->describe().back();
        // The last row is y 0, and the text after its last space is cell (2, 0).
        EXPECT_EQ(bottom.substr(bottom.rfind(' ') + 1), c.landed);
        EXPECT_EQ(k->boxes[2][0]->getLocalZOrder(), kPieceZ);
        // The sugar sprite outlives its landing by a short fade, so it gets 0.3 s more before it
        // must be gone.
        seconds(0.3);
        EXPECT_EQ(throwSprites("box/fangtang1.png"), 0) << "faded out and removed";
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardMachinesTest, ThrowEffectsLeaveNothingBehind)
{
    // The jam bottle takes three of the six candies, the sugar bottle the other three.
    TestKernel* k = makeBoard({"2 3 2", "3 2 3", ". . W"});
    machine(0, 0, BOX_JAM, OBSTACLE_BOTTLE);
    machine(1, 0, 1, OBSTACLE_SUGAR_BOTTLE);
    ASSERT_TRUE(k->sprayPopcorn());
    EXPECT_EQ(throwSprites("box/ball.png"), 3);
    EXPECT_EQ(throwSprites("box/fangtang1.png"), 3);
    seconds(0.3);
    EXPECT_NE(k->getChildByName("lizi/guojiang.plist"), nullptr) << "the jam sparks burst at the bottle";
    // 0.95 s in all, which is after the effects have ended but before the refill can change the
    // board.
    seconds(0.65);
    EXPECT_EQ(throwSprites("box/ball.png"), 0);
    EXPECT_EQ(throwSprites("box/fangtang1.png"), 0);
    EXPECT_EQ(countZ(kTouchedZ), 0);
}

TEST_F(BoardMachinesTest, AMoveThatChargesAMachineEndsWithItsThrow)
{
    // The 2-run on the left hits the popcorn machine at charge 3: it gets
    // ready, the settle step throws, and the refill brings input back.
    BoardSetup setup;
    // A target that is not met, so the level does not end during the move.
    setup.targets = {{TARGET_HAYSTACK, 99}};
    ASSERT_NE(makeBoard({"3 4 5 6", "2 1 3 4", "1 2 2 .", "4 3 5 6"}, setup), nullptr);
    Obstacle* m = machine(3, 1, 1, OBSTACLE_POPCORN, 3);
    // The 1 at (0, 1) changes places with the 2 above it, which makes 2 2 2 in row 1, right beside
    // the machine at (3, 1). That one hit takes its charge from 3 to 4.
    drag(0, 1, 'w');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(m->level, 1) << "it threw";
    EXPECT_EQ(countZ(8), 0);
    EXPECT_EQ(strayPieces(), 0);
}

// ---------------------------------------------------------------------------
// Bubble machines

class BoardBubbleMachineTest : public BoardMachinesTest {
protected:
    // A bubble machine on (x, y) with its base, as the level's map sets it up.
    engine::SkeletonAnimation* bubbleMachine(int x, int y, bool withBase = true)
    {
        // A new machine counts from 1, and -1 stands for no machine. The count is kept apart from
        // the base node, so a machine can exist without one.
        kernel->bubbleMachineCounters[x][y] = 1;
        if (!withBase) {
            return nullptr;
        }
        auto data = SpinAnimation::getInstance()->getSkeletonData("paopaodiban");
        engine::SkeletonAnimation* base = data ? engine::SkeletonAnimation::createWithData(data) : nullptr;
        // An ASSERT can not be used in a function that returns a value, so the failure is recorded
        // here and the null is handled below.
        EXPECT_NE(base, nullptr);
        if (base) {
            // The same name the level's map gives a base: "pp_bg_1_1" for cell (1, 1).
            base->setName("pp_bg_" + std::to_string(x) + "_" + std::to_string(y));
            base->setPosition(kernel->getPoint(x, y));
            kernel->boardClip->addChild(base, kBubbleMachineZ);
        }
        return base;
    }
    // The bubble over (x, y) bursts, as a clear pass would burst it.
    void burst(int x, int y)
    {
        // Taken off the clip first, while the slot still points to it. The slot must then be
        // cleared, since a machine does not count while its cell holds a bubble.
        kernel->bubbles[x][y]->removeFromParent();
        kernel->bubbles[x][y] = nullptr;
    }
};

// The counter starts at 1, goes to 2 and 3 on moves 1 and 2, and on move 3 the machine blows and
// falls back to 0. From 0 it needs three moves to reach 3 and a fourth to blow, which gives moves
// 3, 7 and 11.
TEST_F(BoardBubbleMachineTest, FirstBubbleOnTheThirdMoveThenEveryFourth)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", "2 3 1"});
    engine::SkeletonAnimation* base = bubbleMachine(1, 0);
    ASSERT_NE(base, nullptr);
    std::vector<int> blownOn;
    for (int move = 1; move <= 11; ++move) {
        engine::AudioEngine::getInstance()->reset();
        k->doPPBg();
        if (PaoPao* p = k->bubbles[1][0]) {
            blownOn.push_back(move);
            EXPECT_EQ(p->kind, 2);
            EXPECT_EQ(p->level, 1);
            EXPECT_EQ(p->getParent(), k->boardClip);
            EXPECT_EQ(p->getLocalZOrder(), kBubbleZ);
            EXPECT_EQ(p->getPosition(), k->getPoint(1, 0));
            EXPECT_EQ(played("music/bubbles3.mp3"), 1u);
            EXPECT_EQ(k->bubbleMachineCounters[1][0], 0);
            // The blow runs once on track 50, while the looping ready animation of a machine at
            // count 3 is on track 0.
            const engine::TrackEntry* blow = base->getCurrent(50);
            ASSERT_NE(blow, nullptr);
            EXPECT_EQ(blow->getAnimationName(), "animation");
            EXPECT_FALSE(blow->getLoop());
            seconds(0.45);
            EXPECT_NEAR(p->getScale(), 1.0f, 0.01f);
            // Without this the bubble would cover the machine and stop the count, and no second
            // bubble would come.
            burst(1, 0);
        } else if (k->bubbleMachineCounters[1][0] == 3) {
            const engine::TrackEntry* ready = base->getCurrent(0);
            ASSERT_NE(ready, nullptr);
            EXPECT_EQ(ready->getAnimationName(), "animation");
            EXPECT_TRUE(ready->getLoop());
        }
    }
    EXPECT_EQ(blownOn, (std::vector<int>{3, 7, 11}));
}

TEST_F(BoardBubbleMachineTest, AMachineUnderABubbleDoesNotCount)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", "2 p:3 1"});
    bubbleMachine(1, 0);
    PaoPao* cover = k->bubbles[1][0];
    for (int move = 0; move < 5; ++move) {
        k->doPPBg();
    }
    // The five covered moves are not made up for later: the count is still 1, and two free moves
    // take it to 3.
    EXPECT_EQ(k->bubbleMachineCounters[1][0], 1);
    EXPECT_EQ(k->bubbles[1][0], cover);
    burst(1, 0);
    k->doPPBg();
    k->doPPBg();
    EXPECT_EQ(k->bubbleMachineCounters[1][0], 3) << "counting again once the bubble is gone";
}

TEST_F(BoardBubbleMachineTest, AMachineWithoutItsBaseStillBlows)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", "2 3 1"});
    bubbleMachine(0, 1, false);
    // Three calls take the count from 1 to 2, to 3 and to the blow, the same as with a base.
    for (int move = 0; move < 3; ++move) {
        k->doPPBg();
    }
    ASSERT_NE(k->bubbles[0][1], nullptr);
    EXPECT_EQ(k->bubbleMachineCounters[0][1], 0);
}

TEST_F(BoardBubbleMachineTest, TheMachinesCountOnceAMove)
{
    // The hatching egg makes the move settle twice; the machine counts once.
    BoardSetup setup;
    setup.targets = {{TARGET_HAYSTACK, 99}};
    TestKernel* k = makeBoard({"1 2 3 4 E0", "3 1 4 5 6", "1 3 3 5 6", "4 4 5 6 4"}, setup);
    bubbleMachine(3, 3);
    int settles = 0;
    k->onSettledForTests = [&] { ++settles; };
    // The 1 at (0, 1) goes up and the 3 comes down, making 3 3 3 in row 1, away from the machine
    // at (3, 3).
    drag(0, 1, 'w');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_GE(settles, 2);
    // From 1 to 2 is one count; counting at each settle would give at least 3.
    EXPECT_EQ(k->bubbleMachineCounters[3][3], 2);
}

} // namespace
