// The candy piece: its pictures, its specials and sugar coat, the random types
// a level's weights give, the fall path it plays and the landing sound's gate.
#include "support/BoardHarness.h"

#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Most tests make single pieces on the running scene, put them through setters or a fall path,
// step the clock and then read picture names, child nodes, scales and positions. The random type
// tests write a level's ten weights into the static GameKernel::ProbType and count what many draws
// give. The sound tests count entries in the audio engine's journal, which adds up over a test,
// and watch the static gate AudioUtils::isBuzy that keeps landings from sounding together. Only
// the test that changes levels builds whole boards.
class BoardPieceTest : public BoardTest {
protected:
    // A piece on the running scene, where its actions run.
    BaseBox* piece(int type, int x = 0, int y = 0)
    {
        BaseBox* b = BaseBox::create(type, x, y);
        EXPECT_NE(b, nullptr);
        // An ASSERT can't be used in a function that returns a value, so a failed creation is
        // recorded above and the null is handed on without being touched.
        if (b) {
            b->setPosition(300, 600);
            scene->addChild(b);
        }
        return b;
    }
    static std::string picture(const BaseBox* b) { return b->sprite ? b->sprite->getPictureName() : "<none>"; }
    // The pictures drawn over the piece's picture (stripe overlays).
    static std::vector<std::string> overlays(const BaseBox* b)
    {
        std::vector<std::string> out;
        for (engine::Node* n : b->sprite->getChildren()) {
            // Only sprites count as overlays; other kinds of child nodes are passed over.
            if (auto* s = dynamic_cast<engine::Sprite*>(n)) {
                out.push_back(s->getPictureName());
            }
        }
        return out;
    }
    static size_t landings()
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        // The total since the journal began, so a later check expects 2 after a second landing and
        // not 1.
        return static_cast<size_t>(std::count(j.begin(), j.end(), std::string("effect music/itemFall.mp3")));
    }
    static void seconds(double s) { director()->stepSeconds(s); }
};

using Path = std::vector<engine::Vec2>;

TEST_F(BoardPieceTest, SetUpHangsThePictureFromTheCellCentre)
{
    struct Case {
        int type;
        const char* picture;
    };
    // For types 1 and 8 the picture carries the type's number, while type 10 uses box101. The
    // table covers both ways of naming.
    for (const Case& c : {Case{1, "box/box1.png"}, Case{8, "box/box8.png"}, Case{10, "box/box101.png"}}) {
        SCOPED_TRACE(c.type);
        BaseBox* b = piece(c.type, 4, 7);
        ASSERT_NE(b->sprite, nullptr);
        EXPECT_EQ(b->x, 4);
        EXPECT_EQ(b->y, 7);
        EXPECT_EQ(b->type, c.type);
        EXPECT_EQ(b->special, 0);
        EXPECT_EQ(b->level, 1);
        EXPECT_EQ(b->kind, 0);
        EXPECT_EQ(picture(b), c.picture);
        EXPECT_EQ(b->imagePath, c.picture);
        EXPECT_EQ(b->sprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
        // With its anchor at the bottom centre, a picture placed 39 points below the middle stands
        // on the lower edge of a 78 point cell.
        EXPECT_EQ(b->sprite->getPosition(), engine::Vec2(0, -39));
        EXPECT_FLOAT_EQ(b->sprite->getScaleX(), 0.98f);
        EXPECT_EQ(b->armature, nullptr);
        EXPECT_TRUE(b->isCascadeOpacityEnabled());
        // The rectangle is centred on the piece at (300, 600): 300 - 39 = 261, 600 - 39 = 561, and
        // 78 on each side.
        EXPECT_EQ(b->getBoxRect(), engine::Rect(261, 561, 78, 78));
    }

    // The jam piece is drawn by a looping armature in place of a sprite, so code that works on
    // pieces has to expect a null sprite here.
    BaseBox* jam = piece(BOX_JAM);
    EXPECT_EQ(jam->sprite, nullptr);
    EXPECT_EQ(jam->imagePath, "");
    ASSERT_NE(jam->armature, nullptr);
    EXPECT_EQ(jam->armature->getArmatureName(), "guojiang1");
    EXPECT_EQ(jam->armature->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(jam->armature->getPosition(), engine::Vec2(0, -42));
    EXPECT_FLOAT_EQ(jam->armature->getScaleX(), 0.95f);
    EXPECT_TRUE(jam->armature->getAnimation()->isLooping());
}

TEST_F(BoardPieceTest, SpecialsOverlayHideOrReplaceThePicture)
{
    struct Case {
        const char* name;
        int type;
        bool sugar;
        std::vector<int> kinds; // setSpecial calls in order
        int special, typeAfter;
        bool pictureShown;
        std::vector<std::string> overlays;
        const char* boomMovement; // "" = no area bomb animation
        bool colourBomb;
        const char* pictureAfter;
    };
    // A stripe keeps the picture and lays an overlay on it. An area bomb hides the picture and
    // plays the movement numbered by its type, so type 4 plays Animation4; type 10 gets no bomb
    // animation. A colour bomb hides the picture too and sets the type to -1, though the picture
    // name stays that of the old colour.
    const Case cases[] = {
        {"row stripe", 3, false, {1}, 1, 3, true, {"box/hengxiao.png"}, "", false, "box/box3.png"},
        {"row then column keeps one overlay", 3, false, {1, 2}, 2, 3, true, {"box/shuxiao.png"}, "", false, "box/box3.png"},
        {"sugar coat comes off", 5, true, {2}, 2, 5, true, {"box/shuxiao.png"}, "", false, "box/box5.png"},
        {"area bomb shows its colour", 4, false, {3}, 3, 4, false, {}, "Animation4", false, "box/box4.png"},
        {"area bomb of colour 8", 8, false, {3}, 3, 8, false, {}, "Animation8", false, "box/box8.png"},
        {"item box: hidden, no bomb", 10, false, {3}, 3, 10, false, {}, "", false, "box/box101.png"},
        {"colour bomb", 2, false, {4}, 4, -1, false, {}, "", true, "box/box2.png"},
        {"area bomb turned stripe loses its bomb", 6, false, {3, 1}, 1, 6, false, {"box/hengxiao.png"}, "", false,
         "box/box6.png"},
        {"back to none drops the overlay", 2, false, {1, 0}, 0, 2, true, {}, "", false, "box/box2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseBox* b = piece(c.type);
        if (c.sugar) {
            // The coat goes on before the specials, so that the row shows a special taking it off
            // and the picture returning from the sugar version to box5.
            b->setSugar(true);
        }
        for (int k : c.kinds) {
            b->setSpecial(k);
        }
        EXPECT_EQ(b->special, c.special);
        EXPECT_EQ(b->type, c.typeAfter);
        EXPECT_FALSE(b->isSugar);
        EXPECT_EQ(b->sprite->isVisible(), c.pictureShown);
        EXPECT_EQ(overlays(b), c.overlays);
        EXPECT_EQ(picture(b), c.pictureAfter);
        auto* boom = dynamic_cast<engine::Armature*>(b->getChildByName("boom"));
        // Tests the first character, so an empty name means that no bomb node may exist. That also
        // catches a bomb left over after the piece became a stripe.
        if (*c.boomMovement) {
            ASSERT_NE(boom, nullptr);
            EXPECT_EQ(boom->getArmatureName(), "zuanshibaozha41");
            EXPECT_EQ(boom->getLocalZOrder(), 20);
            EXPECT_EQ(boom->getAnimation()->getCurrentMovementID(), c.boomMovement);
            EXPECT_TRUE(boom->getAnimation()->isLooping());
        } else {
            EXPECT_EQ(boom, nullptr);
        }
        EXPECT_EQ(b->getChildByName("tongsexiaochu") != nullptr, c.colourBomb);
    }
}

TEST_F(BoardPieceTest, SpecialAnimationsSettleAtTheirFinalScale)
{
    BaseBox* area = piece(3);
    area->setSpecial(SPECIAL_AREA);
    BaseBox* colour = piece(3);
    colour->setSpecial(SPECIAL_COLOR);
    // The bomb overshoots: at 0.3 s it is on its way to 1.5, and at 0.8 s it has come to rest at
    // 1.0. A check at the end alone would miss the growth.
    seconds(0.3);
    EXPECT_GT(area->getChildByName("boom")->getScaleX(), 1.3f) << "grows to 1.5 first";
    seconds(0.5);
    EXPECT_FLOAT_EQ(area->getChildByName("boom")->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(colour->getChildByName("tongsexiaochu")->getScaleX(), 0.98f);
    EXPECT_FLOAT_EQ(area->sprite->getScaleX(), 0.98f) << "the picture pops back to its size";
    EXPECT_FLOAT_EQ(area->sprite->getScaleY(), 0.98f);

    // Armed only after the entry animation has settled, so that the scale of 1.2 measured next
    // comes from the pulse alone.
    area->willBomb();
    EXPECT_TRUE(area->bombArmed);
    seconds(0.2);
    EXPECT_NEAR(area->getChildByName("boom")->getScaleX(), 1.2f, 0.02f) << "the armed bomb pulses";
    seconds(10);
    // One action still running after 10 s means that the pulse repeats; a single pulse would have
    // ended and left none.
    EXPECT_EQ(area->getChildByName("boom")->getNumberOfRunningActions(), 1u) << "for ever";
}

TEST_F(BoardPieceTest, SetTypeFollowsCoatAndBombColour)
{
    BaseBox* candy = piece(1);
    candy->setType(7);
    EXPECT_EQ(candy->type, 7);
    EXPECT_EQ(picture(candy), "box/box7.png");
    EXPECT_EQ(candy->imagePath, "box/box7.png");

    BaseBox* sugar = piece(1);
    sugar->setSugar(true);
    // The coat survives a change of type: the piece gets the sugar picture of the new colour, and
    // imagePath follows along.
    sugar->setType(2);
    EXPECT_EQ(picture(sugar), "box/sugar_2.png");
    EXPECT_EQ(sugar->imagePath, "box/sugar_2.png");

    BaseBox* bomb = piece(4);
    bomb->setSpecial(SPECIAL_AREA);
    auto* boom = dynamic_cast<engine::Armature*>(bomb->getChildByName("boom"));
    ASSERT_NE(boom, nullptr);
    // Changing the type of an area bomb switches the running animation on the same node, from
    // Animation4 to Animation6.
    bomb->setType(6);
    EXPECT_EQ(boom->getAnimation()->getCurrentMovementID(), "Animation6");
    // Colours the bomb has no movement for leave it as it is, without a word.
    platform::LogCapture log;
    // These types lie outside the numbers the bomb has animations for. The type is still stored,
    // while the animation stays with the last colour that had one.
    for (int t : {9, -1, 0, 12}) {
        bomb->setType(t);
        EXPECT_EQ(bomb->type, t);
        EXPECT_EQ(boom->getAnimation()->getCurrentMovementID(), "Animation6") << t;
    }
    for (const std::string& line : log.lines()) {
        // Leaving off the first letter matches both "Armature" and "armature" in a log line.
        EXPECT_EQ(line.find("rmature"), std::string::npos) << line;
    }
}

TEST_F(BoardPieceTest, SugarCoatsOnlyCandiesOfTypesZeroToEight)
{
    // The types tried here go up to 8, the last that takes a coat; 9 and 10 below are the first
    // that are refused.
    for (int t : {1, 4, 8}) {
        BaseBox* b = piece(t);
        b->setSugar(false); // the argument is not used
        EXPECT_TRUE(b->isSugar) << t;
        EXPECT_EQ(picture(b), "box/sugar_" + std::to_string(t) + ".png");
        EXPECT_EQ(b->imagePath, picture(b));
    }
    for (int t : {9, 10}) {
        BaseBox* b = piece(t);
        std::string before = b->imagePath;
        b->setSugar(true);
        EXPECT_FALSE(b->isSugar) << t;
        EXPECT_EQ(b->imagePath, before);
    }
    BaseBox* bomb = piece(3);
    // The colour bomb has set the type to -1, which lies below the range. The earlier type 3 would
    // have taken a coat.
    bomb->setSpecial(SPECIAL_COLOR);
    bomb->setSugar(true);
    EXPECT_FALSE(bomb->isSugar) << "a colour bomb (type -1) takes no coat";
}

TEST_F(BoardPieceTest, TheJamPieceWithoutAPictureTakesEveryOperation)
{
    BaseBox* jam = piece(BOX_JAM);
    // Called twice to cover both ways through it, the first glow and a repeated one. Without a
    // picture there is no shape to cut the glow with, so no clip is made either time.
    jam->light();
    jam->light();
    EXPECT_EQ(jam->shineClip, nullptr);
    jam->jump();
    jam->setType(3);
    EXPECT_EQ(jam->type, 3);
    EXPECT_EQ(jam->sprite, nullptr);
    // The colour bomb's 4 comes just before the 0 on purpose: special returns to 0 at the end, but
    // the type stays at -1, as setting no special does not bring the old type back.
    for (int k : {1, 2, 3, 4, 0}) {
        jam->setSpecial(k);
        EXPECT_EQ(jam->special, k);
    }
    EXPECT_EQ(jam->type, -1) << "the colour bomb still sets its type";
    jam->setLevel();
    seconds(1);
    EXPECT_NE(jam->armature, nullptr);
}

TEST_F(BoardPieceTest, LightGlowsThroughThePiecesOwnShape)
{
    BaseBox* b = piece(5);
    b->light();
    ASSERT_NE(b->shineClip, nullptr);
    EXPECT_EQ(b->shineClip->getParent(), b);
    // Only parts of the stencil with an alpha above one half let the glow through, so the glow
    // takes the candy's outline and not its square frame.
    EXPECT_FLOAT_EQ(b->shineClip->getAlphaThreshold(), 0.5f);
    auto* stencil = dynamic_cast<engine::Sprite*>(b->shineClip->getStencil());
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->getPictureName(), "box/box5.png");
    // The stencil is a little smaller than the picture, 0.9 against 0.98, which keeps the glow
    // inside the candy's edge.
    EXPECT_FLOAT_EQ(stencil->getScaleX(), 0.9f);
    auto* glow = dynamic_cast<engine::Sprite*>(b->shineClip->getChildByName("guang"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getPictureName(), "grade/guang_4.png");
    EXPECT_EQ(glow->getLocalZOrder(), 1);
    EXPECT_TRUE(glow->isAdditive());
    EXPECT_EQ(glow->getOpacity(), 0);

    // The glow rises from 0 to 150 and is gone again after 0.45 s. The repeat below finds it at
    // 150 after only 0.15 s, so it is held there for a moment.
    seconds(0.2);
    EXPECT_EQ(glow->getOpacity(), 150);
    seconds(0.25);
    EXPECT_EQ(glow->getOpacity(), 0);

    engine::ClippingNode* first = b->shineClip;
    b->light();
    // A later glow reuses the clip and its sprite, so pieces that light up often do not gather
    // child nodes.
    EXPECT_EQ(b->shineClip, first) << "the clip is made once";
    seconds(0.15);
    EXPECT_EQ(glow->getOpacity(), 150);
}

// Draws many random pieces and counts their types.
struct Draws {
    std::map<int, int> types;
    std::set<int> levels;
};

TEST_F(BoardPieceTest, RandomTypesFollowTheLevelsWeights)
{
    struct Case {
        const char* name;
        // Index i holds the weight of type i + 1, so the last of the ten entries belongs to type
        // 10.
        int prob[10];
        std::map<int, double> shares; // type -> expected share
        int level;
        bool warns;
    };
    // A last entry of 305 means level 3 with weight 5: three colours at 10 plus 5 make 35, so type
    // 10 gets 5/35. An entry of 40 is plain weight at level 1, and 1000 counts as nothing. In the
    // third row -4 counts as 0 and leaves 7 + 3 = 10.
    const Case cases[] = {
        {"haystack entry carries its level", {10, 10, 10, 0, 0, 0, 0, 0, 0, 305}, {{1, 10 / 35.0}, {2, 10 / 35.0}, {3, 10 / 35.0}, {10, 5 / 35.0}}, 3, false},
        {"1000 and more weigh nothing", {1000, 5, 5, 0, 0, 0, 0, 0, 0, 0}, {{2, 0.5}, {3, 0.5}}, 1, false},
        {"negative weighs nothing", {-4, 0, 7, 0, 0, 0, 0, 0, 3, 0}, {{3, 0.7}, {9, 0.3}}, 1, false},
        {"small haystack entry is a weight of level 1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, {{10, 1.0}}, 1, false},
        {"nothing left: six colours evenly", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1000}, {{1, 1 / 6.0}, {2, 1 / 6.0}, {3, 1 / 6.0}, {4, 1 / 6.0}, {5, 1 / 6.0}, {6, 1 / 6.0}}, 1, true},
    };
    // With 3000 draws a share of one half strays by about 0.009 as its standard deviation, so the
    // tolerance of 0.04 is more than four times that.
    const int n = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The weights are static and shared by all pieces, so each case overwrites all ten and
        // leaves nothing of the case before.
        std::copy(std::begin(c.prob), std::end(c.prob), GameKernel::ProbType);
        platform::LogCapture log;
        Draws d;
        for (int i = 0; i < n; ++i) {
            engine::RefPtr<BaseBox> b(BaseBox::createRandomBox(2, 3));
            ASSERT_NE(b.get(), nullptr);
            EXPECT_EQ(b->x, 2);
            EXPECT_EQ(b->y, 3);
            ++d.types[b->type];
            d.levels.insert(b->level);
            if (b->type == BOX_ITEM) {
                EXPECT_EQ(b->imagePath, "box/box101.png") << "whatever its level";
            }
        }
        std::set<int> seen, expected;
        for (auto& [t, count] : d.types) {
            seen.insert(t);
            // at() throws for a type that has no expected share, so a type without weight that was
            // drawn after all fails the test here.
            EXPECT_NEAR(static_cast<double>(count) / n, c.shares.at(t), 0.04) << "type " << t;
        }
        for (auto& [t, share] : c.shares) {
            expected.insert(t);
        }
        // The loop over the drawn types can't see one that never came up; comparing the two sets
        // does.
        EXPECT_EQ(seen, expected);
        // The level applies to the whole draw: in the first case the plain colours carry level 3
        // as well, not only type 10.
        EXPECT_EQ(d.levels, std::set<int>{c.level});
        EXPECT_EQ(log.count("every spawn weight is 0"), c.warns ? 1u : 0u) << "one line, not one per piece";
        // Empties the pool after each case, so that thousands of pieces do not pile up until the
        // test ends.
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(BoardPieceTest, GetRandomTypeDrawsOnlyTheEightColours)
{
    struct Case {
        int prob[10];
        std::set<int> types;
        bool warns;
    };
    // Only the first eight entries count here. In the first row 9 and 305 are passed over and type
    // 2 is all that is left; in the third nothing is left, so the six colours come evenly and the
    // warning is logged.
    const Case cases[] = {
        {{0, 4, 0, 0, 0, 0, 0, 0, 9, 305}, {2}, false},
        {{0, 0, 0, 0, 0, 3, 0, 2000, 0, 0}, {6}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 50, 305}, {1, 2, 3, 4, 5, 6}, true},
    };
    BaseBox* b = piece(1);
    for (const Case& c : cases) {
        std::copy(std::begin(c.prob), std::end(c.prob), GameKernel::ProbType);
        platform::LogCapture log;
        std::set<int> seen;
        // With 600 draws the chance that one of six even colours never comes up is negligible, so
        // comparing whole sets is reliable.
        for (int i = 0; i < 600; ++i) {
            int t = b->getRandomType();
            EXPECT_EQ(b->type, t);
            seen.insert(t);
        }
        EXPECT_EQ(seen, c.types);
        EXPECT_EQ(log.count("every spawn weight is 0"), c.warns ? 1u : 0u);
    }
}

TEST_F(BoardPieceTest, MoveTimingsFollowThePath)
{
    struct Case {
        const char* name;
        Path path;
        // The two times differ on purpose: the reported one ends with 0.22 s and the actions with
        // 0.18 s. The steps can differ as well: for a fall and a slide 0.12 + 0.105 is reported,
        // but 0.12 + 0.12 is played.
        float returned; // what move() reports
        float plays;    // how long its actions run
    };
    // Each falling step is 0.015 s shorter than the one before. From 0.12 s that reaches 0 at the
    // ninth cell, the sum is 0.54 s, and the tenth adds nothing; without the floor it would take
    // time away.
    const Path tenCells(10, engine::Vec2(0, -1));
    const Case cases[] = {
        {"waits twice, then one cell", {{0, 0}, {0, 0}, {0, -1}}, 0.58f, 0.12f * 3 + 0.18f},
        {"three single cells speed up", {{0, -1}, {0, -1}, {0, -1}}, 0.12f + 0.105f + 0.09f + 0.22f, 0.315f + 0.18f},
        {"one entry of three cells counts one step", {{0, -3}}, 0.12f + 0.22f, 0.36f + 0.18f},
        {"the step time does not drop below 0", tenCells, 0.54f + 0.22f, 0.54f + 0.18f},
        {"a fall then a slide", {{0, -1}, {1, -1}}, 0.12f + 0.105f + 0.22f, 0.12f + 0.12f + 0.18f},
        {"slides keep their step time", {{-1, -1}, {1, -1}, {0, -1}}, 0.36f + 0.22f, 0.36f + 0.18f},
        {"a portal, then the step time is 0.1", {{0, -1}, {2, -3}, {0, -1}}, 0.12f + 0.105f + 0.12f + 0.1f + 0.22f,
         0.12f + 0.24f + 0.1f + 0.18f},
        {"a wait inside a fall", {{0, -1}, {0, 0}, {0, -1}}, 0.12f + 0.105f + 0.105f + 0.22f,
         0.105f + 0.225f + 0.18f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseBox* b = piece(2);
        b->setScale(0); // a new piece enters at scale 0
        const engine::Vec2 start = b->getPosition();
        engine::Vec2 cells(0, 0);
        for (const engine::Vec2& p : c.path) {
            // Adds up where the piece must end. The portal case gives (0,-1) + (2,-3) + (0,-1) =
            // (2,-5), which is 156 points right and 390 down; waits add nothing.
            cells = cells + p;
        }
        b->path = c.path;
        EXPECT_NEAR(b->move(), c.returned, 1e-4);
        // move() uses up the path, so a second call without a new one would play nothing.
        EXPECT_TRUE(b->path.empty());
        engine::Action* a = b->getActionByTag(BaseBox::kMoveActionTag);
        ASSERT_NE(a, nullptr);
        auto* seq = dynamic_cast<engine::FiniteTimeAction*>(a);
        ASSERT_NE(seq, nullptr);
        EXPECT_NEAR(seq->getDuration(), c.plays, 1e-4);

        seconds(c.plays + 0.05);
        EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(b->getPosition().x, start.x + cells.x * 78, 1e-3);
        EXPECT_NEAR(b->getPosition().y, start.y + cells.y * 78, 1e-3);
        // The piece started at scale 0, so playing the path also has to bring it to full size.
        EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
    }

    BaseBox* still = piece(2);
    EXPECT_EQ(still->move(), 0.0f) << "an empty path plays nothing";
    EXPECT_EQ(still->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardPieceTest, APortalJumpDropsIntoTheExitFromAbove)
{
    BaseBox* b = piece(2);
    const engine::Vec2 start = b->getPosition();
    b->path = {{1, -4}}; // exit one column right, four rows down
    b->move();
    // Just after the first 0.12 s the piece has jumped to the exit's column, three rows down, with
    // one more row to fall. The wider tolerance in y allows for the start of that last drop.
    seconds(0.125);
    EXPECT_NEAR(b->getPosition().x, start.x + 78, 0.01) << "jumped to the cell above the exit";
    EXPECT_NEAR(b->getPosition().y, start.y - 3 * 78, 3);
}

TEST_F(BoardPieceTest, LandingSoundsAtMostOncePerGate)
{
    BaseBox* a = piece(1);
    BaseBox* b = piece(2);
    BaseBox* c = piece(3);
    for (BaseBox* p : {a, b, c}) {
        // A wait and one cell take 0.12 + 0.12 = 0.24 s, so the landing falls between the checks
        // at 0.2 s and 0.26 s.
        p->path = {{0, 0}, {0, -1}};
        p->move();
    }
    seconds(0.2);
    EXPECT_EQ(landings(), 0u) << "the sound comes when the piece lands";
    seconds(0.06);
    EXPECT_EQ(landings(), 1u) << "three pieces landing together sound once";
    EXPECT_TRUE(AudioUtils::isBuzy);
    // Brings the clock to 0.34 s. The landing at 0.24 s closed the gate for 0.06 s, so it has been
    // open since about 0.3 s.
    seconds(0.08);
    EXPECT_FALSE(AudioUtils::isBuzy) << "the gate opens 0.06 s later";
    a->path = {{0, -1}};
    a->move();
    seconds(0.2);
    EXPECT_EQ(landings(), 2u);

    AudioUtils::sound = false;
    // Gives the gate of the last landing time to open, so the silence that follows is due to the
    // sound switch and not to a closed gate.
    seconds(0.1);
    b->path = {{0, -1}};
    b->move();
    seconds(0.2);
    EXPECT_EQ(landings(), 2u) << "sound off";
}

TEST_F(BoardPieceTest, ALevelLeftBetweenLandingAndGateStillSoundsInTheNext)
{
    TestKernel* k = makeBoard({"1 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(k, nullptr);
    BaseBox* b = k->boxes[1][1];
    // A path of one wait lets the piece land in its own cell, so the board does not change.
    b->path = {{0, 0}};
    b->move();
    // Land, then leave within the gate's 0.06 s.
    for (int i = 0; i < 100 && landings() == 0; ++i) {
        step();
    }
    ASSERT_EQ(landings(), 1u);
    ASSERT_TRUE(AudioUtils::isBuzy);
    engine::Scene* next = engine::Scene::create();
    director()->replaceScene(next);
    // Cleared before the step, since the old board goes away with its scene.
    kernel = nullptr;
    step();
    EXPECT_FALSE(AudioUtils::isBuzy) << "the gate went with the level";

    // The fixture's scene has to be the new one before makeBoard() is called again, or the second
    // board would be meant for the scene that was left.
    scene = next;
    TestKernel* again = makeBoard({"1 2 3", "2 3 1", "3 1 2"});
    ASSERT_NE(again, nullptr);
    BaseBox* first = again->boxes[0][0];
    first->path = {{0, 0}};
    first->move();
    seconds(0.3);
    EXPECT_EQ(landings(), 2u) << "the next level's first landing sounds";
}

TEST_F(BoardPieceTest, SmallAnimationsEndWhereTheyStarted)
{
    BaseBox* b = piece(4);
    b->click();
    seconds(0.1);
    EXPECT_NEAR(b->getScaleX(), 1.1f, 0.01f);
    // click() scales the whole piece and jump() only its picture, so the two can overlap and still
    // be checked apart.
    b->jump();
    seconds(0.14);
    // The jump squashes the picture: wider by the time its height shrinks, 1.2 against 0.8, before
    // it goes back to 0.98 both ways.
    EXPECT_NEAR(b->sprite->getScaleX(), 1.2f, 0.01f);
    EXPECT_NEAR(b->sprite->getScaleY(), 0.8f, 0.01f);
    seconds(0.3);
    EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(b->sprite->getScaleX(), 0.98f);
    EXPECT_FLOAT_EQ(b->sprite->getScaleY(), 0.98f);

    b->hudiefei();
    engine::Node* sparks = nullptr;
    for (engine::Node* n : b->getChildren()) {
        // The burst is looked up by its kind among the children. A second search after 3 s has to
        // find none, so repeated bursts leave no nodes behind.
        if (std::string(n->getKind()) == "ParticleSystemQuad") {
            sparks = n;
        }
    }
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->getLocalZOrder(), 20);
    seconds(3);
    for (engine::Node* n : b->getChildren()) {
        EXPECT_STRNE(n->getKind(), "ParticleSystemQuad") << "the burst removes itself";
    }
}

} // namespace
