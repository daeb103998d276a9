// Target crediting: which targets a removed thing counts for, what flies to
// the target's icon, how long it flies, where it lands, and the trails.
#include "support/BoardHarness.h"

#include "engine/scene/Sprite.h"

#include <set>

namespace {

// Checks how setTarget credits removed things, by calling it directly on a 3 by 3 board instead of
// playing moves. The fixture builds the board and keeps it in `kernel`; a snapshot of the board's
// children before the call, compared with the children after it, gives the flyers that the call
// added. Tests then either look at those flyers at their start, or step the director and watch
// them arrive. This subclass only republishes flyersLanded, the arrivals counted per target slot,
// so that the tests can read it.
class CreditKernel : public TestKernel {
public:
    using GameKernel::flyersLanded;
};

// No two neighbours in a row or a column are equal, so the board holds no match of its own and
// changes come from the credited codes.
const Rows kBoard = {"1 2 3", "2 3 1", "3 1 2"};

} // namespace

class BoardTargetTest : public BoardTest {
protected:
    // Builds the board, adds it to the scene and stores it in `kernel`, which snapshot() and
    // newChildren() read. Returns null after a failure, so callers assert on the result first.
    // Without the top bar there are no icons to aim at, and credits only change the counts.
    CreditKernel* board(std::vector<CollectTarget> targets, bool withBar = true)
    {
        BoardSetup setup;
        setup.targets = std::move(targets);
        auto* k = engine::createWithInit<CreditKernel>(3, 3, setup);
        if (!k) {
            // ADD_FAILURE records the failure without returning; the ASSERT macros return void and
            // cannot be used in a function that returns a pointer.
            ADD_FAILURE() << "the test board did not start";
            return nullptr;
        }
        scene->addChild(k, 2, "GameKernel");
        k->layout(kBoard);
        kernel = k;
        if (withBar) {
            addTopBar(k);
        }
        return k;
    }
    // The icon's point as the flyers aim at it: (bar.x - w/2 + icon.x, bar.y - h + icon.y).
    static engine::Vec2 iconPoint(int slot) { return engine::Vec2(150.0f + 140 * slot, 1140); }

    // Returns the direct children of the board that are missing from `before`, in child order.
    // Nodes are matched by address, so take the snapshot right before the call under test and
    // compare before stepping time; children of boardRoot are not seen.
    std::vector<engine::Node*> newChildren(const std::set<engine::Node*>& before) const
    {
        std::vector<engine::Node*> out;
        for (engine::Node* n : kernel->getChildren()) {
            if (!before.count(n)) {
                out.push_back(n);
            }
        }
        return out;
    }
    // Holds plain pointers and keeps no node alive: use the set for comparing addresses, not for
    // reaching the nodes later.
    std::set<engine::Node*> snapshot() const
    {
        return std::set<engine::Node*>(kernel->getChildren().begin(), kernel->getChildren().end());
    }
    static void seconds(double s) { director()->stepSeconds(s); }
};

// Each row starts a single slot at 5 and credits one code once, so 4 means the code counted and 5
// means it did not.
TEST_F(BoardTargetTest, EachFamilyCountsItsOwnCodes)
{
    struct Case {
        int target;
        int code;
        bool counts;
    };
    // Equal numbers are not enough to count: 60, 63, 69, 71, 80, 85, 9, 5 and 0 all refuse their
    // own code. A colour target is the code plus 10, so 13 takes 3 and 19 takes 9, while 11
    // refuses both -1 and 10. Target 70 takes 70, 73 and 79 but neither 80 nor a plain 3.
    const Case cases[] = {
        {13, 3, true},   {13, 4, false},  {19, 9, true},   {11, -1, false}, {11, 10, false}, {21, 21, true},
        {22, 22, true},  {21, 11, false}, {31, 31, true},  {35, 35, true},  {31, 30, false}, {41, 41, true},
        {45, 45, true},  {52, 52, true},  {52, 53, false}, {60, 60, false}, {61, 61, true},  {62, 62, true},
        {63, 63, false}, {69, 69, false}, {70, 70, true},  {70, 73, true},  {70, 79, true},  {70, 80, false},
        {70, 3, false},  {71, 71, false}, {71, 73, false}, {80, 80, false}, {81, 81, true},  {81, 9, false},
        {82, 82, true},  {83, 83, true},  {84, 84, true},  {85, 85, false}, {90, 90, true},  {93, 93, true},
        {93, 92, false}, {9, 9, false},   {5, 5, false},   {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target) + " code " + std::to_string(c.code));
        CreditKernel* k = board({{c.target, 5}}, false);
        ASSERT_NE(k, nullptr);
        std::set<engine::Node*> before = snapshot();
        k->setTarget(1, 1, c.code, nullptr);
        EXPECT_EQ(k->targetLeft[0], c.counts ? 4 : 5);
        EXPECT_TRUE(newChildren(before).empty()) << "no top bar: nothing flies";
        k->removeFromParent();
        // The removed board may be gone by now, so the fixture must not keep pointing at it; the
        // next row stores its own.
        kernel = nullptr;
    }
}

// A code is offered to every slot, not just to the first that matches, and each slot that takes it
// gets its own flyer.
TEST_F(BoardTargetTest, OneCreditCountsForEverySlotThatTakesIt)
{
    struct Case {
        const char* name;
        std::vector<CollectTarget> targets;
        std::vector<int> codes;
        std::vector<int> left;
        int flyers;
    };
    // Traced for red and sugar: code 3 takes slot 0 from 5 to 4, code 73 takes slot 1 from 5 to 4,
    // and 73 does not also count as red, so two flyers start. A slot at 0 stays at 0 rather than
    // going negative, and sends nothing.
    const Case cases[] = {
        {"two haystack targets: one haystack counts for both", {{21, 2}, {21, 2}}, {21}, {1, 1}, 2},
        {"red and sugar: a coated red counts once for each", {{13, 5}, {70, 5}}, {3, 73}, {4, 4}, 2},
        {"sugar and red in the other order", {{70, 5}, {13, 5}}, {3, 73}, {4, 4}, 2},
        {"a plain red counts for red only", {{13, 5}, {70, 5}}, {3}, {4, 5}, 1},
        {"a popcorn item counts for type 9 and popcorn", {{19, 2}, {81, 2}}, {9, 81}, {1, 1}, 2},
        {"a target already done is skipped, the next one counts", {{13, 0}, {13, 2}}, {3}, {0, 1}, 1},
        {"nothing left anywhere: nothing counts or flies", {{13, 0}}, {3, 3}, {0}, 0},
        {"no targets at all", {}, {3, 21, 82}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreditKernel* k = board(c.targets);
        ASSERT_NE(k, nullptr);
        std::set<engine::Node*> before = snapshot();
        for (int code : c.codes) {
            // Code 82 flies the piece it is handed, so it gets a real one; the other codes here
            // make their own picture and take null.
            k->setTarget(0, 0, code, code == 82 ? BaseBox::create(1, 0, 0) : nullptr);
        }
        // The range ends at targetCount, so the row without targets compares two empty vectors.
        EXPECT_EQ(std::vector<int>(k->targetLeft, k->targetLeft + k->targetCount), c.left);
        EXPECT_EQ(static_cast<int>(newChildren(before).size()), c.flyers);
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardTargetTest, ADuelsTargetCountBeyondFourSlotsStaysInsideTheSlots)
{
    CreditKernel* k = board({{13, 1}, {13, 1}, {13, 1}, {13, 1}});
    ASSERT_NE(k, nullptr);
    k->targetCount = 6; // a duel counts by the opponent's level
    k->setTarget(0, 0, 3, nullptr);
    // All four slots take the red and drop from 1 to 0. The read stops at four slots, whatever
    // targetCount says.
    EXPECT_EQ(std::vector<int>(k->targetLeft, k->targetLeft + 4), (std::vector<int>{0, 0, 0, 0}));
}

// Looks at the flyer right after the credit, before any time passes, so scale, opacity and
// position are the starting values of its flight.
TEST_F(BoardTargetTest, EachFamilyFliesItsPicture)
{
    struct Case {
        int target;
        int code;
        std::string picture; // a Sprite's picture, or "box:T" / "box:T:sugar" for a piece
        int z;
        engine::Vec2 offset;     // start = getActualPoint(C + offset)
        float scale;
        int opacity;
        std::string name;
    };
    // The named flyers carry a trail. "fly_ball_2_1_1" is cell (2, 1) and trail number 1;
    // "milk_ball_4_1" is the amount left after the credit, 5 - 1 = 4, and trail number 1. The milk
    // ball starts invisible, with scale and opacity 0.
    const Case cases[] = {
        {13, 3, "box:3", 20, {0, 0}, 1.0f, 255, ""},
        {19, 9, "box:9", 20, {0, 0}, 1.0f, 255, ""},
        {21, 21, "box/box101.png", 20, {0, 0}, 1.0f, 255, ""},
        {31, 31, "box/ball.png", 20, {0, 0}, 0.2f, 255, "fly_ball_2_1_1"},
        {32, 32, "box/floor_21.png", 19, {0, 0}, 0.8f, 255, ""},
        {41, 41, "box/obstacle_10.png", 20, {0, 0}, 1.0f, 255, ""},
        {42, 42, "box/obstacle_21.png", 20, {0, 0}, 1.0f, 255, ""},
        {45, 45, "box/yun.png", 20, {0, 0}, 1.0f, 255, ""},
        {61, 61, "box/kala.png", 20, {-5, 45}, 1.0f, 100, ""},
        {62, 62, "box/milk_ball.png", 20, {0, 0}, 0.0f, 0, "milk_ball_4_1"},
        {70, 73, "box:3:sugar", 20, {0, 0}, 1.0f, 255, ""},
        {81, 81, "box/popcorn.png", 20, {0, 0}, 1.0f, 255, ""},
        {83, 83, "box/bigobs_0.png", 20, {0, 0}, 1.0f, 255, ""},
        {84, 84, "box/jelly_1.png", 20, {0, 0}, 1.0f, 255, ""},
        {93, 93, "box/cookie3.png", 20, {0, 0}, 1.0f, 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target));
        CreditKernel* k = board({{c.target, 5}});
        ASSERT_NE(k, nullptr);
        std::set<engine::Node*> before = snapshot();
        k->setTarget(2, 1, c.code, nullptr);
        std::vector<engine::Node*> flyers = newChildren(before);
        ASSERT_EQ(flyers.size(), 1u);
        engine::Node* f = flyers[0];
        // rfind with position 0 is a starts-with test: "box:3" is a piece, while "box/ball.png" is
        // a picture file.
        if (c.picture.rfind("box:", 0) == 0) {
            auto* b = dynamic_cast<BaseBox*>(f);
            ASSERT_NE(b, nullptr);
            // Reads one digit, so a piece type in the table must be 0 to 9: "box:3" gives 3.
            EXPECT_EQ(b->type, c.picture[4] - '0');
            // "box:3" is five characters long; anything longer carries the ":sugar" suffix.
            EXPECT_EQ(b->isSugar, c.picture.size() > 5);
        } else {
            auto* s = dynamic_cast<engine::Sprite*>(f);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getPictureName(), c.picture);
        }
        EXPECT_EQ(f->getLocalZOrder(), c.z);
        EXPECT_EQ(f->getPosition(), k->getActualPoint(k->getPoint(2, 1) + c.offset));
        EXPECT_FLOAT_EQ(f->getScaleX(), c.scale);
        EXPECT_EQ(f->getOpacity(), c.opacity);
        EXPECT_EQ(f->getName(), c.name);
        k->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardTargetTest, FlyersLandOnTheirIconOnTimeAndHandOverTheArrival)
{
    // r = the flyer's own lrand48() draw (seeded).
    struct Case {
        int target;
        int code;
        int y;
        double (*duration)(long r, int y); // until the arrival
        double after;                      // from the arrival to the removal
        bool convertedX;                   // lands at (getActualPoint(E).x, E.y), else at E
    };
    // The random part spreads the arrivals: with r % 10 = 4 a red takes 0.8 + 0.2 = 1.0 s. The
    // milk ball also depends on its row: at y = 2 it starts from 0.85 - 0.08 = 0.77 s. Only target
    // 31 stays on the board for a while after its arrival.
    const Case cases[] = {
        {13, 3, 1, [](long r, int) { return 0.8 + 0.05 * (r % 10); }, 0, true},
        {21, 21, 1, [](long r, int) { return 0.8 + 0.05 * (r % 10); }, 0, true},
        {31, 31, 1, [](long r, int) { return 0.3 + 0.5 + 0.06 * (r % 5); }, 0.15, false},
        {33, 33, 1, [](long r, int) { return 0.8 + 0.06 * (r % 5); }, 0, true},
        {61, 61, 1, [](long r, int) { return 0.1 + 0.4 + 0.05 * (r % 10); }, 0, true},
        {62, 62, 2, [](long r, int y) { return 0.85 - 0.04 * y + 0.05 * (r % 10); }, 0, true},
        {83, 83, 1, [](long r, int) { return 0.7 + 0.8 + 0.05 * (r % 10); }, 0, true},
        {90, 90, 0, [](long r, int) { return 0.8 + 0.05 * (r % 10); }, 0, true},
    };
    for (long seed : {3L, 8L}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("target " + std::to_string(c.target) + " seed " + std::to_string(seed));
            // No code in the table counts for 17, so slot 0 must see no arrival, and the flyer has
            // to aim at the second icon, at x = 150 + 140 = 290.
            CreditKernel* k = board({{17, 5}, {c.target, 5}});
            ASSERT_NE(k, nullptr);
            k->boardScale = 0.8f; // a narrow screen: the end point's x is converted, its y is not
            srand48(seed);
            // Peeks at the draw the flyer will make; seeding again below rewinds the generator so
            // that setTarget gets the same number. Nothing between the second seeding and
            // setTarget may draw from lrand48().
            long r = lrand48();
            srand48(seed);
            std::set<engine::Node*> before = snapshot();
            k->setTarget(1, c.y, c.code, nullptr);
            std::vector<engine::Node*> flyers = newChildren(before);
            ASSERT_EQ(flyers.size(), 1u);
            // Keeps the flyer alive after the board removes it, so its parent and last position
            // can still be read.
            engine::RefPtr<engine::Node> flyer(flyers[0]);
            double t = c.duration(r, c.y);
            // Stops 0.05 s before the expected arrival, then steps 0.1 s to 0.05 s after it, which
            // pins the arrival to a window of 0.1 s.
            seconds(t - 0.05);
            EXPECT_EQ(k->flyersLanded[1], 0);
            seconds(0.1);
            EXPECT_EQ(k->flyersLanded[1], 1);
            EXPECT_EQ(k->flyersLanded[0], 0);
            seconds(c.after);
            EXPECT_EQ(flyer->getParent(), nullptr) << "removed after its arrival";
            engine::Vec2 e = iconPoint(1);
            engine::Vec2 end = c.convertedX ? engine::Vec2(k->getActualPoint(e).x, e.y) : e;
            EXPECT_NEAR(flyer->getPosition().x, end.x, 0.01);
            EXPECT_NEAR(flyer->getPosition().y, end.y, 0.01);
            k->removeFromParent();
            kernel = nullptr;
        }
    }
}

// Slots 0 and 1 share the task picture's code, slots 2 and 3 the stripe's, so each node passed in
// has to serve two flights.
TEST_F(BoardTargetTest, TaskPicturesAndStripesFlyTheNodeTheyArePassed)
{
    // A task picture flies from where it stands; a second slot of the same
    // code flies a copy, so each slot gets its own arrival.
    CreditKernel* k = board({{51, 3}, {51, 3}, {82, 3}, {82, 3}});
    ASSERT_NE(k, nullptr);
    engine::Sprite* picture = engine::Sprite::create("box/box1.png");
    ASSERT_NE(picture, nullptr);
    picture->setPosition(200, 300);
    // Added before the snapshot, so the picture itself counts as old and only its copy shows up as
    // new.
    k->addChild(picture, 30);
    std::set<engine::Node*> before = snapshot();
    k->setTarget(0, 0, 51, picture);
    std::vector<engine::Node*> pictures = newChildren(before);
    ASSERT_EQ(pictures.size(), 1u) << "the copy stands beside the picture";
    auto* copy = dynamic_cast<engine::Sprite*>(pictures[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPictureName(), "box/box1.png");
    EXPECT_EQ(copy->getPosition(), picture->getPosition());
    EXPECT_EQ(copy->getLocalZOrder(), 30);
    EXPECT_EQ(picture->getParent(), k);

    // Unlike the picture, the stripe has no parent yet: setTarget adds it to the board, so both it
    // and its copy are new children.
    BaseBox* stripe = BaseBox::create(4, 0, 0);
    stripe->setSpecial(SPECIAL_COLUMN);
    // Taken again so that the picture's copy, still in flight, is not counted among the stripes.
    before = snapshot();
    k->setTarget(1, 2, 82, stripe);
    std::vector<engine::Node*> stripes = newChildren(before);
    ASSERT_EQ(stripes.size(), 2u);
    EXPECT_TRUE(stripes[0] == stripe || stripes[1] == stripe);
    for (engine::Node* n : stripes) {
        auto* b = dynamic_cast<BaseBox*>(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->type, 4);
        EXPECT_EQ(b->special, SPECIAL_COLUMN);
        EXPECT_EQ(b->getLocalZOrder(), 20);
        EXPECT_EQ(b->getPosition(), k->getActualPoint(k->getPoint(1, 2)));
    }
    // Long enough for all four flyers to land; each slot then has one arrival and 3 - 1 = 2 left.
    seconds(2.5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k->flyersLanded[i], 1) << "slot " << i;
        EXPECT_EQ(k->targetLeft[i], 2);
    }
    // A task picture credited without a node counts and flies nothing.
    before = snapshot();
    k->setTarget(0, 0, 51, nullptr);
    EXPECT_EQ(k->targetLeft[0], 1);
    EXPECT_TRUE(newChildren(before).empty());
}

TEST_F(BoardTargetTest, TrailsFollowTheirOwnBallAndStopWhenItIsGone)
{
    // Two jam balls from the same cell and two milk balls with the same
    // amount left: every ball has its own name and its own trail.
    CreditKernel* k = board({{31, 5}, {31, 5}, {62, 3}, {62, 3}});
    ASSERT_NE(k, nullptr);
    // The trails run as actions on the board, not on the balls, so their number is measured
    // against what the board already runs.
    size_t actions = k->getNumberOfRunningActions();
    std::set<engine::Node*> before = snapshot();
    k->setTarget(1, 0, 31, nullptr);
    k->setTarget(1, 0, 62, nullptr);
    std::vector<engine::Node*> balls = newChildren(before);
    ASSERT_EQ(balls.size(), 4u);
    std::set<std::string> names;
    for (engine::Node* b : balls) {
        names.insert(b->getName());
    }
    // The trail number at the end is shared by both kinds: jam takes 1 and 2, milk 3 and 4.
    // Without it the two balls of a pair would have the same name.
    EXPECT_EQ(names, (std::set<std::string>{"fly_ball_1_0_1", "fly_ball_1_0_2", "milk_ball_2_3", "milk_ball_2_4"}));
    EXPECT_EQ(k->trailCounter, 4);
    EXPECT_EQ(k->getNumberOfRunningActions(), actions + 4) << "one trail per ball";

    seconds(0.2);
    int dots = 0;
    for (engine::Node* n : k->getChildren()) {
        // Among the board's children z 100 marks the trail dots; the balls themselves fly at z 20.
        if (n->getLocalZOrder() == 100) {
            ++dots;
            auto* s = dynamic_cast<engine::Sprite*>(n);
            ASSERT_NE(s, nullptr);
            bool jam = s->getPictureName() == "box/ball.png";
            EXPECT_FLOAT_EQ(s->getScaleX(), 0.5f);
            EXPECT_FLOAT_EQ(s->getScaleY(), jam ? 0.5f : 0.55f);
        }
    }
    EXPECT_GE(dots, 4 * 2) << "jam every 0.05 s, milk every 0.03 s";

    // Each trail ends with its own ball only.
    // A trail notices at its next look (0.05 s at most) that its ball is gone.
    std::vector<engine::RefPtr<engine::Node>> held(balls.begin(), balls.end());
    // The frame at which each ball was first seen without a parent, by the same index as `held`;
    // -1 while it still flies.
    std::vector<int> goneAt(held.size(), -1);
    for (int frame = 0; frame < 48 * 3; ++frame) {
        step();
        size_t flying = 0;
        size_t trailing = 0;
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i]->getParent()) {
                ++flying;
            } else if (goneAt[i] < 0) {
                goneAt[i] = frame;
            }
            // Counts a trail while its ball flies and for four frames from its removal: a ball
            // gone at frame 30 counts up to frame 33. goneAt is set just above, so it is never -1
            // when the subtraction runs.
            trailing += held[i]->getParent() || frame - goneAt[i] < 4;
        }
        // The action count must lie between the two sums: with two balls flying and one just gone,
        // two or three trails may run.
        ASSERT_GE(k->getNumberOfRunningActions(), actions + flying) << "a trail stopped before its ball";
        ASSERT_LE(k->getNumberOfRunningActions(), actions + trailing) << "a trail outlived its ball";
    }
    EXPECT_EQ(k->getNumberOfRunningActions(), actions);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k->flyersLanded[i], 1) << "slot " << i;
    }
}
