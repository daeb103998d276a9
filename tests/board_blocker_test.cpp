// The blockers and the special movable pieces: what each shows, how charges,
// kala stages, gift boxes, eggs and big obstacles step on, and the cage shake.
#include "support/BoardHarness.h"

#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"

namespace {

// Fixture for looking at single nodes without a board: a test puts one piece on the scene, calls a
// step on it, moves the clock on and reads back pictures, animations, scales and child nodes.
class BoardBlockerTest : public BoardTest {
protected:
    // Records a failure for a null node but still returns it, so a caller that goes on to use the
    // node needs a check of its own. The fixed position (360, 640) is what the box rectangles
    // expected further down are worked out from.
    template <class T>
    T* onScene(T* node)
    {
        EXPECT_NE(node, nullptr);
        if (node) {
            node->setPosition(360, 640);
            scene->addChild(node);
        }
        return node;
    }
    Obstacle* obstacle(int type, int level, int kind) { return onScene(Obstacle::create(type, level, kind)); }
    static std::string picture(const engine::Sprite* s) { return s ? s->getPictureName() : "<none>"; }
    static std::string animation(const engine::SkeletonAnimation* s)
    {
        if (!s || !s->getCurrent(0)) {
            return "<none>";
        }
        return s->getCurrent(0)->getAnimationName();
    }
    // Counts direct children, not deeper ones. The flash is drawn through a clipping node, so this
    // count tells whether a flash is on the piece at the moment.
    static size_t clipsOn(const engine::Node* n)
    {
        size_t count = 0;
        for (engine::Node* c : n->getChildren()) {
            count += std::string(c->getKind()) == "ClippingNode";
        }
        return count;
    }
    // Steps the director's clock instead of waiting in real time. Calls add up: each one starts
    // from where the last one left the actions.
    static void seconds(double s) { director()->stepSeconds(s); }
};

TEST_F(BoardBlockerTest, EachKindShowsItsPicture)
{
    struct Case {
        const char* name;
        int type, level, kind;
        const char* picture;  // "" = shown by a skeleton
        engine::Vec2 anchor, position;
        const char* skeleton; // the looping animation, "" = none
    };
    // With "hangs" the anchor is the middle of the sprite's y = 0 edge, so the expected position
    // says where that edge lies. For example, y = -39 is exactly the edge of a 78-unit cell around
    // the node.
    const engine::Vec2 centre(0.5f, 0.5f), hangs(0.5f, 0), origin(0, 0);
    // How type and level enter the picture name depends on the kind: plain type 1 level 3 gives
    // obstacle_13 and bottle type 4 level 1 gives bottle_41, but the popcorn machine uses its
    // level alone, and the gift box of type 2 level 3 takes obstacle_33.
    const Case cases[] = {
        {"plain", 1, 3, 0, "box/obstacle_13.png", centre, origin, ""},
        {"plain with a glint", 2, 2, 0, "box/obstacle_22.png", centre, origin, ""},
        {"cloud seed", 5, 0, 0, "", centre, origin, "zhongzi"},
        {"cloud", 5, 2, 0, "", centre, origin, "yun"},
        {"kala", 1, 2, 1, "", centre, origin, "kala_2"},
        {"milk bottle", 2, 1, 1, "box/milk.png", hangs, {0, -39}, ""},
        {"popcorn machine", 1, 2, 2, "box/popcorn_2.png", hangs, {0, -40}, ""},
        {"bottle", 4, 1, 3, "box/bottle_41.png", hangs, {0, -34}, ""},
        {"gift box", 2, 3, 4, "box/obstacle_33.png", centre, origin, ""},
        {"sugar bottle", 1, 1, 6, "box/sugar_bottle_1.png", hangs, {0, -45}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacle* o = obstacle(c.type, c.level, c.kind);
        EXPECT_EQ(o->type, c.type);
        EXPECT_EQ(o->level, c.level);
        EXPECT_EQ(o->kind, c.kind);
        // The rectangle is 78 x 78 centred on the node: 360 - 39 = 321 and 640 - 39 = 601. It does
        // not depend on the picture or its offset.
        EXPECT_EQ(o->getBoxRect(), engine::Rect(321, 601, 78, 78));
        if (*c.picture) {
            ASSERT_NE(o->sprite, nullptr);
            EXPECT_EQ(picture(o->sprite), c.picture);
            EXPECT_EQ(o->sprite->getAnchorPoint(), c.anchor);
            EXPECT_EQ(o->sprite->getPosition(), c.position);
        } else {
            // A piece drawn by a skeleton must have no sprite at all, not one with an empty name.
            EXPECT_EQ(o->sprite, nullptr);
        }
        if (*c.skeleton) {
            ASSERT_NE(o->skeleton, nullptr);
            EXPECT_EQ(animation(o->skeleton), c.skeleton);
            EXPECT_TRUE(o->skeleton->getCurrent(0)->getLoop());
        } else {
            EXPECT_EQ(o->skeleton, nullptr);
        }
    }
    // Leaving out the kind argument gives a plain obstacle.
    EXPECT_EQ(Obstacle::create(3, 1)->kind, OBSTACLE_PLAIN);
}

TEST_F(BoardBlockerTest, TheLockGlintsEverySevenSeconds)
{
    Obstacle* o = obstacle(2, 2, 0);
    engine::Sprite* glint = nullptr;
    // The glint has no field of its own, so it is found as the child that is not the main sprite.
    for (engine::Node* n : o->getChildren()) {
        if (n != o->sprite) {
            glint = dynamic_cast<engine::Sprite*>(n);
        }
    }
    ASSERT_NE(glint, nullptr);
    EXPECT_EQ(picture(glint), "box/obstacle_21.png");
    EXPECT_EQ(glint->getLocalZOrder(), 1);
    EXPECT_TRUE(glint->isAdditive());
    EXPECT_EQ(glint->getOpacity(), 0);
    // The waits add up to 6.9, 7.55, 8.55 and 15.85 s: dark, lit at 160, dark, lit again. Changing
    // one wait shifts the checks after it.
    seconds(6.9);
    EXPECT_EQ(glint->getOpacity(), 0);
    seconds(0.65);
    EXPECT_EQ(glint->getOpacity(), 160);
    seconds(1.0);
    EXPECT_EQ(glint->getOpacity(), 0);
    seconds(7.3);
    EXPECT_EQ(glint->getOpacity(), 160) << "and again";
}

TEST_F(BoardBlockerTest, ChargesCycleAndReadyAtFour)
{
    enum Op { POPCORN, BOTTLE, SUGAR_BOTTLE, READY };
    struct Case {
        const char* name;
        int type, charge, kind;
        Op op;
        int after;
        const char* picture;
    };
    // A hit steps the charge 1, 2, 3 and back to 1, and 4 also falls back to 1. Charge 4 comes
    // from readying(). Readying a popcorn machine leaves the picture of charge 3 in place, while
    // the bottles change to their fourth picture; popcorn_4 shows here on a machine created at
    // charge 4.
    const Case cases[] = {
        {"popcorn 1 -> 2", 1, 1, 2, POPCORN, 2, "box/popcorn_2.png"},
        {"popcorn 3 -> 1", 1, 3, 2, POPCORN, 1, "box/popcorn_1.png"},
        {"popcorn ready 4 -> 1", 1, 4, 2, POPCORN, 1, "box/popcorn_1.png"},
        {"bottle 2 -> 3", 4, 2, 3, BOTTLE, 3, "box/bottle_43.png"},
        {"bottle 3 -> 1", 7, 3, 3, BOTTLE, 1, "box/bottle_71.png"},
        {"sugar bottle 3 -> 1", 1, 3, 6, SUGAR_BOTTLE, 1, "box/sugar_bottle_1.png"},
        {"sugar bottle 1 -> 2", 1, 1, 6, SUGAR_BOTTLE, 2, "box/sugar_bottle_2.png"},
        {"popcorn readies 3 -> 4", 1, 3, 2, READY, 4, "box/popcorn_3.png"},
        {"bottle readies", 5, 3, 3, READY, 4, "box/bottle_54.png"},
        {"sugar bottle readies", 1, 3, 6, READY, 4, "box/sugar_bottle_4.png"},
        {"ready stays ready", 1, 4, 2, READY, 4, "box/popcorn_4.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obstacle* o = obstacle(c.type, c.charge, c.kind);
        switch (c.op) {
        case POPCORN: o->doPopcorn(); break;
        case BOTTLE: o->doBottle(); break;
        case SUGAR_BOTTLE: o->doSugarBottle(); break;
        case READY: o->readying(); break;
        }
        EXPECT_EQ(o->level, c.after);
        EXPECT_EQ(picture(o->sprite), c.picture);
        engine::Node* sparks = o->getChildByName("popcorn_lizi");
        // The sparks must be there after readying, even when the charge was already 4, and absent
        // after an ordinary step.
        EXPECT_EQ(sparks != nullptr, c.op == READY);
        if (sparks) {
            EXPECT_EQ(sparks->getLocalZOrder(), 20);
            EXPECT_FLOAT_EQ(sparks->getScaleX(), 0.6f);
        }
    }

    // A ready machine pulses until its spray's hit squashes it back to charge 1.
    Obstacle* o = obstacle(1, 3, 2);
    o->readying();
    // One action still running after 5 s shows that the pulse repeats rather than ending by
    // itself.
    seconds(5);
    EXPECT_EQ(o->sprite->getNumberOfRunningActions(), 1u);
    o->doPopcorn();
    // The sparks go in the same call as the hit, before any time passes. The pulse must stop too:
    // if it lived on, an action would still be running after 0.7 s and the scale might not rest at
    // 1.
    EXPECT_EQ(o->getChildByName("popcorn_lizi"), nullptr);
    seconds(0.7);
    EXPECT_EQ(o->sprite->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(o->sprite->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(o->sprite->getScaleY(), 1.0f);
}

TEST_F(BoardBlockerTest, KalaAlternatesBetweenItsTwoStages)
{
    Obstacle* kala = obstacle(1, 1, 1);
    ASSERT_NE(kala->skeleton, nullptr);
    // The mix is the blend time in seconds between two animations, set for a pair in one
    // direction.
    EXPECT_FLOAT_EQ(kala->skeleton->getMix("kala_1", "kala_2_ani"), 0.2f);
    EXPECT_FLOAT_EQ(kala->skeleton->getMix("kala_3_ani", "kala_1"), 0.2f);
    EXPECT_FLOAT_EQ(kala->skeleton->getMix("kala_2_ani", "kala_2"), 0.2f);
    struct Step {
        int level;
        const char* plays;
        const char* then;
    };
    // Each call plays a one-time change and then settles into the loop of the new stage, going 1,
    // 2, 1, 2. The third step shows that the return to stage 1 can be left again.
    for (const Step& s : {Step{2, "kala_2_ani", "kala_2"}, Step{1, "kala_3_ani", "kala_1"}, Step{2, "kala_2_ani", "kala_2"}}) {
        kala->collectLuobo();
        EXPECT_EQ(kala->level, s.level);
        EXPECT_EQ(animation(kala->skeleton), s.plays);
        seconds(1.0);
        EXPECT_EQ(animation(kala->skeleton), s.then);
        EXPECT_TRUE(kala->skeleton->getCurrent(0)->getLoop());
    }

    // A milk bottle shares kind 1 with kala and differs by type 2, so the same call reaches both.
    // Here it squashes the sprite, wide and low at 0.15 s and back to full size by 0.35 s.
    Obstacle* milk = obstacle(2, 1, 1);
    milk->collectLuobo();
    EXPECT_EQ(milk->level, 1) << "a milk bottle has no stages";
    seconds(0.15);
    EXPECT_NEAR(milk->sprite->getScaleX(), 1.1f, 0.02f);
    EXPECT_NEAR(milk->sprite->getScaleY(), 0.9f, 0.02f);
    seconds(0.2);
    EXPECT_FLOAT_EQ(milk->sprite->getScaleX(), 1.0f);
}

TEST_F(BoardBlockerTest, AGiftBoxCountsDownThenOpens)
{
    Obstacle* gift = obstacle(2, 3, 4);
    struct Step {
        int left;
        const char* picture;
    };
    // Three calls take the count from 3 to 0. The pictures obstacle_32 and obstacle_31 follow the
    // count; at 0 the opened box replaces them.
    for (const Step& s : {Step{2, "box/obstacle_32.png"}, Step{1, "box/obstacle_31.png"}, Step{0, "box/gift_box2.png"}}) {
        gift->doGiftBox();
        EXPECT_EQ(gift->level, s.left);
        EXPECT_EQ(picture(gift->sprite), s.picture);
        ASSERT_EQ(clipsOn(gift), 1u) << "the white flash";
        // The flash is taken as the last child of the box. The count of one just before also
        // proves that the flash of the previous pass is gone, so this is the new one.
        auto* clip = dynamic_cast<engine::ClippingNode*>(gift->getChildren().back());
        ASSERT_NE(clip, nullptr);
        // The stencil is the same box shape at each count, and the white picture behind it is what
        // fades.
        EXPECT_EQ(picture(dynamic_cast<engine::Sprite*>(clip->getStencil())), "box/gift_box1.png");
        auto* white = dynamic_cast<engine::Sprite*>(clip->getChildren().front());
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(picture(white), "grade/bai.png");
        EXPECT_FLOAT_EQ(white->getScaleX(), 1.1f);
        // Timed from the call: opacity 110 at 0.25 s, and at 0.55 s the whole clipping node has
        // left the box.
        seconds(0.25);
        EXPECT_EQ(white->getOpacity(), 110);
        seconds(0.3);
        EXPECT_EQ(clipsOn(gift), 0u) << "the flash removes itself";
    }
}

TEST_F(BoardBlockerTest, SetLevelRedrawsAndReacts)
{
    Obstacle* lock = obstacle(1, 3, 0);
    // setLevel() takes no argument: it redraws from the level field, so the field has to be
    // written first.
    lock->level = 2;
    lock->setLevel();
    EXPECT_EQ(picture(lock->sprite), "box/obstacle_12.png");
    seconds(0.2);
    EXPECT_NEAR(lock->sprite->getScaleX(), 1.14f, 0.02f) << "type 1 squashes";
    EXPECT_EQ(clipsOn(lock), 0u);

    Obstacle* three = obstacle(3, 2, 0);
    three->level = 1;
    three->setLevel();
    EXPECT_EQ(picture(three->sprite), "box/obstacle_31.png");
    EXPECT_EQ(clipsOn(three), 1u) << "type 3 flashes";

    // A cloud has no picture to redraw.
    Obstacle* cloud = obstacle(5, 1, 0);
    // Capturing the log shows that redrawing a cloud at a new level is a quiet no-op for the
    // picture, not a failed load that gets reported.
    platform::LogCapture log;
    cloud->level = 2;
    cloud->setLevel();
    EXPECT_EQ(cloud->sprite, nullptr);
    EXPECT_EQ(animation(cloud->skeleton), "yun");
    EXPECT_TRUE(log.lines().empty());

    Cage* cage = onScene(Cage::create(2, 3));
    EXPECT_EQ(cage->type, 1) << "the first argument is not used";
    EXPECT_EQ(cage->level, 3);
    EXPECT_EQ(picture(cage->sprite), "box/cage_13.png");
    cage->level = 1;
    cage->setLevel();
    EXPECT_EQ(picture(cage->sprite), "box/cage_11.png");

    // Floors and bubbles name their picture by type and then level, so floor type 3 going from
    // level 2 to 1 changes floor_32 to floor_31.
    Floor* floor = onScene(Floor::create(3, 2));
    EXPECT_EQ(picture(floor->sprite), "box/floor_32.png");
    floor->level = 1;
    floor->setLevel();
    EXPECT_EQ(picture(floor->sprite), "box/floor_31.png");
    EXPECT_EQ(floor->getBoxRect(), engine::Rect(321, 601, 78, 78));

    PaoPao* bubble = onScene(PaoPao::create(2, 3));
    EXPECT_EQ(picture(bubble->sprite), "box/paopao_23.png");
    bubble->level = 2;
    bubble->setLevel();
    EXPECT_EQ(picture(bubble->sprite), "box/paopao_22.png");
}

TEST_F(BoardBlockerTest, ASpreadGrowsFromTheEdgeItCameFrom)
{
    struct Case {
        int direction;
        engine::Vec2 anchor;
        float sx, sy;
        engine::Vec2 peak;
    };
    // Directions 1 and 2 grow the width from 0 with the anchor on the x = 0 or x = 1 edge; 3 and 4
    // do the same with the height and the y edges. The other axis stays at full scale.
    const Case cases[] = {
        {1, {0, 0.5f}, 0, 1, {1.2f, 1.0f}},
        {2, {1, 0.5f}, 0, 1, {1.2f, 1.0f}},
        {3, {0.5f, 0}, 1, 0, {1.0f, 1.2f}},
        {4, {0.5f, 1}, 1, 0, {1.0f, 1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        Obstacle* o = obstacle(1, 1, 0);
        // Taken before extends(), which moves the anchor. Moving an anchor from the centre to an
        // edge shifts a picture by half its size unless the position makes up for it, so an equal
        // box at the end proves the shift was balanced.
        const engine::Rect before = o->sprite->getBoundingBox();
        o->extends(c.direction);
        EXPECT_EQ(o->sprite->getAnchorPoint(), c.anchor);
        EXPECT_FLOAT_EQ(o->sprite->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(o->sprite->getScaleY(), c.sy);
        seconds(0.6);
        EXPECT_FLOAT_EQ(o->sprite->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(o->sprite->getScaleY(), 1.0f);
        EXPECT_EQ(o->sprite->getBoundingBox(), before) << "covers its cell as before";
    }
    // A cloud has no sprite to scale, so its growth is a skeleton animation, played once.
    Obstacle* cloud = obstacle(5, 1, 0);
    cloud->extends(2);
    EXPECT_EQ(animation(cloud->skeleton), "yun_shengzhang");
    EXPECT_FALSE(cloud->skeleton->getCurrent(0)->getLoop());
}

TEST_F(BoardBlockerTest, BigObstacleStepsThroughItsStages)
{
    // The new obstacle starts at stage 2 although it is created with level 3; the animation number
    // follows the stage.
    BigObstacle* big = onScene(BigObstacle::create(1, 3, OBSTACLE_BIG));
    EXPECT_EQ(big->stage, 2);
    EXPECT_TRUE(big->collectable);
    ASSERT_NE(big->skeleton, nullptr);
    EXPECT_EQ(animation(big->skeleton), "bao2");
    EXPECT_FLOAT_EQ(big->skeleton->getTimeScale(), 1.6f);
    big->collect();
    EXPECT_FALSE(big->collectable);
    EXPECT_EQ(big->stage, 3);
    EXPECT_EQ(animation(big->skeleton), "bao3");
    // collect() clears the collectable mark but does not test it: five more calls with the mark
    // already off still take stage 3 to 8. Limiting hits to one per pass is therefore up to the
    // caller.
    for (int i = 0; i < 5; ++i) {
        big->collect();
    }
    EXPECT_EQ(big->stage, 8);
    EXPECT_EQ(animation(big->skeleton), "bao8");
    // There is no ninth animation, so the stage moves on to 9 while bao8 stays on the track.
    big->collect();
    EXPECT_EQ(big->stage, 9) << "complete";
    EXPECT_EQ(animation(big->skeleton), "bao8");
    // Even for the big obstacle this is the rectangle of one 78-unit cell around the node, not of
    // its four cells.
    EXPECT_EQ(big->getBoxRect(), engine::Rect(321, 601, 78, 78));
}

TEST_F(BoardBlockerTest, CageShakesWhenTouched)
{
    Cage* cage = onScene(Cage::create(1, 2));
    cage->click();
    // The swing is sampled at 0.1, 0.2 and 0.35 s: about 10 degrees one way, about 12 the other,
    // then exactly upright. The tolerances on the first two allow for frame steps.
    seconds(0.1);
    EXPECT_NEAR(cage->getRotation(), 10, 1.0);
    seconds(0.1);
    EXPECT_NEAR(cage->getRotation(), -12, 1.5);
    seconds(0.15);
    EXPECT_FLOAT_EQ(cage->getRotation(), 0);

    // A plain obstacle answers a touch by growing instead of turning, and the scale is on the node
    // itself, not on its sprite.
    Obstacle* o = obstacle(1, 1, 0);
    o->click();
    seconds(0.1);
    EXPECT_NEAR(o->getScaleX(), 1.1f, 0.01f);
    seconds(0.15);
    EXPECT_FLOAT_EQ(o->getScaleX(), 1.0f);
}

TEST_F(BoardBlockerTest, SugarBoxesAndPopcornItemsAreType9Pieces)
{
    struct Case {
        int kind;
        const char* picture;
    };
    // Both kinds share one type and differ by kind and picture. The arguments after the kind are
    // the cell, x before y.
    for (const Case& c : {Case{1, "box/sugar_box.png"}, Case{2, "box/popcorn.png"}}) {
        SugarBox* b = onScene(SugarBox::create(c.kind, 3, 4));
        EXPECT_EQ(b->type, BOX_JAM);
        EXPECT_EQ(b->kind, c.kind);
        EXPECT_EQ(b->level, 1);
        EXPECT_EQ(b->special, 0);
        EXPECT_EQ(b->x, 3);
        EXPECT_EQ(b->y, 4);
        EXPECT_EQ(picture(b->sprite), c.picture);
        EXPECT_EQ(b->imagePath, c.picture);
        EXPECT_EQ(b->sprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
        EXPECT_EQ(b->sprite->getPosition(), engine::Vec2(0, -39));
        EXPECT_EQ(b->armature, nullptr);
    }
}

TEST_F(BoardBlockerTest, AnEggCracksOverThreeHitsAndGlowsBeforeHatching)
{
    NutBox* egg = onScene(NutBox::create(KIND_EGG, 1, 2));
    EXPECT_EQ(egg->type, BOX_ITEM);
    EXPECT_EQ(egg->level, 3);
    EXPECT_EQ(picture(egg->sprite), "box/dan1.png");
    EXPECT_EQ(egg->sprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(egg->sprite->getPosition(), engine::Vec2(0, -41));
    struct Step {
        int level;
        const char* picture;
        bool glows;
    };
    // The picture number runs against the level: 4 - level, so level 3 shows dan1 and level 0
    // shows dan4. The first step redraws the starting level, which must wobble without changing
    // the picture.
    for (const Step& s : {Step{3, "box/dan1.png", false}, Step{2, "box/dan2.png", false}, Step{1, "box/dan3.png", false},
                          Step{0, "box/dan4.png", true}}) {
        SCOPED_TRACE(s.level);
        egg->level = s.level;
        egg->setLevel();
        EXPECT_EQ(picture(egg->sprite), s.picture);
        EXPECT_EQ(egg->imagePath, s.picture);
        seconds(0.12);
        EXPECT_NEAR(egg->sprite->getRotation(), -4, 1.0) << "wobbles";
        // Together with the 0.12 s before, this leaves 0.72 s after each redraw before looking for
        // the glow, which belongs to level 0 alone.
        seconds(0.6);
        EXPECT_EQ(egg->getChildByName("box_zha") != nullptr, s.glows);
    }
    auto* glow = dynamic_cast<engine::Sprite*>(egg->getChildByName("box_zha"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(picture(glow), "box/box_zha.png");
    EXPECT_EQ(glow->getLocalZOrder(), 100);
    seconds(10);
    EXPECT_EQ(glow->getNumberOfRunningActions(), 1u) << "pulses for ever";
    EXPECT_EQ(egg->getNumberOfRunningActions(), 1u) << "the box breathes";
    // Redrawing at level 0 a second time must not stack another glow. The children are counted by
    // name because getChildByName() returns a single node and would hide a duplicate.
    egg->setLevel();
    size_t glows = 0;
    for (engine::Node* n : egg->getChildren()) {
        glows += n->getName() == "box_zha";
    }
    EXPECT_EQ(glows, 1u) << "one glow however often it is redrawn";
}

TEST_F(BoardBlockerTest, AJellyWobblesInsideAnEmptyPicture)
{
    // A fixed seed makes random numbers drawn from the drand48 family the same on each run.
    srand48(7);
    NutBox* jelly = onScene(NutBox::create(KIND_JELLY, 0, 0));
    EXPECT_EQ(jelly->type, BOX_ITEM);
    EXPECT_EQ(jelly->level, 3);
    EXPECT_EQ(jelly->imagePath, "box/jelly_1.png");
    ASSERT_NE(jelly->sprite, nullptr);
    // The sprite exists but has no picture: it serves as the parent of the armature, which is what
    // is seen. Code that handles a piece through its sprite thus moves the jelly as well.
    EXPECT_EQ(picture(jelly->sprite), "");
    ASSERT_EQ(jelly->sprite->getChildren().size(), 1u);
    auto* wobble = dynamic_cast<engine::Armature*>(jelly->sprite->getChildren().front());
    ASSERT_NE(wobble, nullptr);
    EXPECT_EQ(wobble->getArmatureName(), "jelly");
    EXPECT_EQ(wobble->getPosition(), engine::Vec2(-3, -12));
    EXPECT_EQ(wobble->getLocalZOrder(), 20);
    seconds(0.3); // the start waits at most 0.27 s
    EXPECT_TRUE(wobble->getAnimation()->isPlaying());
    EXPECT_TRUE(wobble->getAnimation()->isLooping());
    // Level 0 gives an egg its last picture, but a jelly's sprite must stay empty, or a still
    // picture would show along with the armature.
    jelly->level = 0;
    jelly->setLevel();
    EXPECT_EQ(picture(jelly->sprite), "") << "a jelly has no level picture";
}

} // namespace
