// Hatched eggs: two comets each, their targets and kinds, what they change
// on landing, and the refill after them.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

// Compares whole journal entries, so a file counts only when it was logged as an effect; the same
// file played as music would not.
size_t played(const std::string& sound)
{
    size_t n = 0;
    for (const std::string& e : engine::AudioEngine::getInstance()->journal()) {
        n += e == "effect " + sound;
    }
    return n;
}

class BoardEggsTest : public BoardTest {
protected:
    static void seconds(double s) { director()->stepSeconds(s); }
    // Comets are known by their name alone, and one that has landed counts until it is removed.
    int comets() const
    {
        int n = 0;
        for (const engine::Node* c : kernel->boardRoot->getChildren()) {
            n += c->getName() == "fly_sp";
        }
        return n;
    }
    // Counts the whole grid, including pieces that were special from the start, so a test must
    // begin with none or know their number. Empty cells are null and are skipped.
    int specials() const
    {
        int n = 0;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                n += kernel->boxes[x][y] && kernel->boxes[x][y]->special != SPECIAL_NONE;
            }
        }
        return n;
    }
};

// Neither E1 nor E is hatched. Besides returning false, doNut() must leave no action on the
// kernel, or a refill could still follow.
TEST_F(BoardEggsTest, NoHatchedEggNothingHappens)
{
    TestKernel* k = makeBoard({"3 1 3", "1 E1 2", "2 E 1"});
    EXPECT_FALSE(k->doNut());
    EXPECT_EQ(comets(), 0);
    EXPECT_EQ(k->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardEggsTest, TwoEggsSendFourCometsAndTheRefillFollows)
{
    TestKernel* k = makeBoard({"1 2 3 4", "E0 5 6 1", "2 3 E0 5"});
    // Held by reference so that the eggs can still be asked for their parent after the board has
    // dropped them.
    const engine::RefPtr<BaseBox> eggs[2] = {engine::RefPtr<BaseBox>(k->boxes[0][1]),
                                             engine::RefPtr<BaseBox>(k->boxes[2][0])};
    engine::AudioEngine::getInstance()->reset();

    ASSERT_TRUE(k->doNut());
    EXPECT_EQ(comets(), 4);
    EXPECT_EQ(played("music/runout.mp3"), 2u);
    EXPECT_EQ(k->boxes[0][1], nullptr) << "the egg's cell is emptied at once";
    EXPECT_EQ(k->boxes[2][0], nullptr);
    for (const engine::Node* c : k->boardRoot->getChildren()) {
        if (c->getName() == "fly_sp") {
            EXPECT_EQ(c->getLocalZOrder(), 100);
        }
    }
    // 0.4 s lies after the landings and before the refill, so the specials counted are the ones
    // the comets made.
    seconds(0.4);
    const int made = specials();
    EXPECT_GE(made, 1);
    EXPECT_LE(made, 4) << "two comets may pick the same candy";
    // The sound plays once per landing, so it comes four times even when two comets share a candy
    // and fewer specials are made.
    EXPECT_EQ(played("music/build.mp3"), 4u);
    EXPECT_EQ(eggs[0]->getParent(), nullptr) << "grown and shrunk away";
    EXPECT_EQ(eggs[1]->getParent(), nullptr);
    EXPECT_EQ(k->boxes[0][1], nullptr) << "no refill before 0.5 s";
    seconds(0.15);
    EXPECT_EQ(comets(), 0) << "faded out and removed";
    EXPECT_NE(k->boxes[0][1], nullptr) << "the refill 0.5 s after the hatch";
    EXPECT_NE(k->boxes[2][0], nullptr);
}

TEST_F(BoardEggsTest, HatchingEggsAreNoTargetsOfTheirComets)
{
    // Every other piece is special: no candidate, and the comets go at once.
    TestKernel* k = makeBoard({"3a 4r 5c", "E0 1r 6a", "2c E0 1c"});
    // True although no comet flies, because eggs did hatch. Had one egg counted as a target for
    // the other, comets would be in flight here. Nine cells less the two eggs leave the 7 specials
    // expected below.
    ASSERT_TRUE(k->doNut());
    EXPECT_EQ(comets(), 0);
    seconds(0.4);
    EXPECT_EQ(k->boxes[0][1], nullptr);
    EXPECT_EQ(k->boxes[1][0], nullptr);
    EXPECT_EQ(specials(), 7) << "nothing new";
}

TEST_F(BoardEggsTest, ACometOnAPieceThatIsNoCandyChangesNothing)
{
    struct Case {
        const char* name;
        const char* piece;
    };
    // None of these has a special, so the piece at (1, 1) is picked as the target; that it is no
    // candy matters only on landing.
    const Case cases[] = {{"jam", "9"}, {"item box", "H"}, {"jelly", "J"}, {"sugar box", "Y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestKernel* k = makeBoard({"3a 4r 5c", std::string("E0 ") + c.piece + " 6a", "1r 2c 3c"});
        engine::AudioEngine::getInstance()->reset();
        ASSERT_TRUE(k->doNut());
        EXPECT_EQ(comets(), 2) << "both aim at the only piece without a special";
        seconds(0.45);
        // describe() lists the top row first, so [1] is y = 1. The dot is the egg's cell, still
        // empty at 0.45 s because the refill comes at 0.5 s.
        EXPECT_EQ(k->describe()[1], std::string(". ") + c.piece + " 6a");
        EXPECT_EQ(played("music/build.mp3"), 0u);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardEggsTest, TheDrawGivesTheKindAndTheLaterCometWins)
{
    // One candidate: both comets of the egg land on it. Each comet draws its
    // kind (under 40 a row stripe, under 80 a column stripe, else an area
    // bomb) and then its target; the candy keeps the second comet's kind.
    for (long seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        srand48(seed);
        long kinds[2];
        for (long& r : kinds) {
            r = lrand48() % 100;
            // The result is thrown away but the draw must be made: without it the second comet's
            // kind would be read from the wrong place in the sequence.
            lrand48(); // the target among one candidate
        }
        const int expected = kinds[1] < 40 ? SPECIAL_ROW : kinds[1] < 80 ? SPECIAL_COLUMN : SPECIAL_AREA;

        TestKernel* k = makeBoard({"3a 4r 5c", "E0 4 6a", "1r 2c 3c"});
        // Seeded again directly before doNut(), so numbers drawn while building the board cannot
        // shift the sequence. If the second kind draw is 57, it is not under 40 but under 80, and
        // the candy must become a column stripe.
        srand48(seed);
        ASSERT_TRUE(k->doNut());
        seconds(0.45);
        ASSERT_NE(k->boxes[1][1], nullptr);
        EXPECT_EQ(k->boxes[1][1]->special, expected);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardEggsTest, ACometWhosePieceHasGoneChangesNothing)
{
    TestKernel* k = makeBoard({"3a 4r 5c", "E0 4 6a", "1r 2c 3c"});
    ASSERT_TRUE(k->doNut());
    // The picked candy leaves its cell during the flight; another takes it.
    k->boxes[1][1]->removeFromParent();
    // The newcomer is a plain candy, entered in both the clip and the grid, so it would be a
    // fitting target itself. It must stay plain: the comet goes by the piece it picked, not by the
    // cell.
    BaseBox* other = BaseBox::create(3, 1, 1);
    other->setPosition(k->getPoint(1, 1));
    k->boardClip->addChild(other, kPieceZ);
    k->boxes[1][1] = other;
    seconds(0.45);
    EXPECT_EQ(other->special, SPECIAL_NONE);
}

TEST_F(BoardEggsTest, TheCometFlashesOverItsTarget)
{
    TestKernel* k = makeBoard({"3a 4r 5c", "E0 4 6a", "1r 2c 3c"});
    ASSERT_TRUE(k->doNut());
    engine::Node* comet = nullptr;
    for (engine::Node* c : k->boardRoot->getChildren()) {
        if (c->getName() == "fly_sp") {
            // Keeps the last comet found; either would do, as both start on the egg and have the
            // same single target.
            comet = c;
        }
    }
    ASSERT_NE(comet, nullptr);
    EXPECT_EQ(comet->getPosition(), k->getPoint(0, 1)) << "starts on the egg";
    // By 0.36 s the comet has arrived but is not yet removed. Each of the two comets leaves its
    // own flash in the clip, so two sprites lie on the same point.
    seconds(0.36);
    EXPECT_NEAR(comet->getPosition().x, k->getPoint(1, 1).x, 0.5f);
    EXPECT_NEAR(comet->getPosition().y, k->getPoint(1, 1).y, 0.5f);
    int flashes = 0;
    for (const engine::Node* c : k->boardClip->getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(c);
        if (s && s->getPictureName() == "lizi/r.png") {
            ++flashes;
            EXPECT_EQ(s->getLocalZOrder(), 100);
            EXPECT_EQ(s->getPosition(), k->getPoint(1, 1));
        }
    }
    EXPECT_EQ(flashes, 2);
    seconds(0.5);
    for (const engine::Node* c : k->boardClip->getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(c);
        EXPECT_FALSE(s && s->getPictureName() == "lizi/r.png") << "the flash removes itself";
    }
}

TEST_F(BoardEggsTest, AnEggHatchedByAMoveEndsInSpecials)
{
    // The run of 1s beside the egg at level 1 cracks it to 0; the settle
    // step hatches it and its comets make specials.
    BoardSetup setup;
    // A target of 99 stays unmet, so the level is not won while the board settles and input can
    // come back.
    setup.targets = {{TARGET_HAYSTACK, 99}};
    TestKernel* k = makeBoard({"3 4 5 6", "2 1 3 E1", "4 2 1 1", "4 3 5 6"}, setup);
    engine::AudioEngine::getInstance()->reset();
    // Swaps the 2 at (1, 1) with the 1 above it, which makes the row at y = 1 read 4 1 1 1. The
    // run ends at (3, 1), right under the egg at (3, 2).
    drag(1, 1, 'w');
    ASSERT_TRUE(runUntilInput(10));
    EXPECT_EQ(played("music/runout.mp3"), 1u);
    for (int x = 0; x < k->cols; ++x) {
        for (int y = 0; y < k->rows; ++y) {
            const BaseBox* b = k->boxes[x][y];
            EXPECT_FALSE(b && b->kind == KIND_EGG && b->type == BOX_ITEM && b->level <= 0) << "hatched and gone";
        }
    }
}

} // namespace
