// The board's head-up display: top bar, background, score and its bar, stars,
// moves and the five-moves banner, target icons and their arrivals, and the
// opening step that hands the board to the player.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/particles/Particles.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/TargetIcon.h"

#include <algorithm>

namespace {

// The real display on a text board.
class DisplayKernel : public TestKernel {
public:
    // The board has to be built by createWithInit, which can yield null, so makeDisplay checks the
    // result before using it.
    static DisplayKernel* create(int c, int r, const BoardSetup& s)
    {
        return engine::createWithInit<DisplayKernel>(c, r, s);
    }
    // Naming GameKernel's version outright bypasses any initUi of TestKernel, so the tests see the
    // labels, bar and icons that GameKernel itself builds.
    void initUi() override { GameKernel::initUi(); }
};

// No match, and one move (the top row's right pair): the opening hands input over.
const Rows kBoard = {"1 2 3", "2 3 1", "1 3 2"};

// Fixture for boards with their display built. Tests drive them by writing the kernel's members
// directly and stepping frames, so no real matches are played.
class LevelDisplay : public BoardTest {
protected:
    // Builds a 3 by 3 board, puts it in the scene and lays out kBoard. The result can be null, so
    // a caller must check it before use. Tests that call this in a loop remove the board at the
    // end of each pass, so the next one starts without its predecessor.
    DisplayKernel* makeDisplay(const BoardSetup& setup = {})
    {
        auto* k = DisplayKernel::create(3, 3, setup);
        if (!k) {
            // ASSERT macros return void and can't be used in a function with a result, so the
            // failure is recorded here and the caller's ASSERT_TRUE ends the test.
            ADD_FAILURE() << "the board did not start";
            return nullptr;
        }
        scene->addChild(k, 2, "GameKernel");
        kernel = k;
        k->layout(kBoard);
        k->canTouch = false; // the opening step turns input on
        return k;
    }
    // Counts whole journal lines equal to "effect " plus the file name. The journal runs on until
    // it is cleared, so tests clear it before the action they measure.
    static int countEffect(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
    }
    // Counts direct children that are a T or derive from it; grandchildren are left out. Tests
    // take the count before and after an action and compare the difference, so children already
    // present don't matter.
    template <class T>
    static int countChildren(engine::Node* parent)
    {
        int n = 0;
        for (engine::Node* c : parent->getChildren()) {
            n += dynamic_cast<T*>(c) != nullptr;
        }
        return n;
    }
    // The score shown reaches `s` in exactly one frame.
    void showScore(GameKernel* k, int s)
    {
        // The shown score climbs 20 a frame while it is below the real one. Starting 20 short
        // makes one step land exactly on s: for 100 it goes from 80 to 100 and then rests.
        k->shownScore = s - 20;
        k->score = s;
        step();
    }
};

// Leaves the other settings at their defaults. The list is taken by value, so a braced list can be
// passed and then moved into the setup.
BoardSetup withTargets(std::vector<CollectTarget> targets)
{
    BoardSetup s;
    s.targets = std::move(targets);
    return s;
}

TEST_F(LevelDisplay, TopBarAndBackgroundFollowTheWindowAndThePuzzle)
{
    struct Case {
        int puzzle;
        const char* picture;
        bool logged;
    } cases[] = {{1, "BG/bg/1.png", false}, {3, "BG/bg/3.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puzzle);
        // The puzzle number must be stored before the board is made, because the background
        // picture is chosen while the display is built.
        engine::PlayerStore::getInstance().setIntegerForKey("PuzzleIndex", c.puzzle);
        GameKernel* k = makeDisplay();
        ASSERT_TRUE(k);
        ASSERT_TRUE(k->topBar && k->background);
        const engine::Size win = k->winSize;
        EXPECT_EQ(k->topBar->getParent(), k);
        EXPECT_EQ(k->topBar->getLocalZOrder(), -1);
        EXPECT_EQ(k->topBar->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
        EXPECT_EQ(k->topBar->getPosition(), engine::Vec2(win.width / 2, win.height - 60));
        EXPECT_EQ(k->background->getPictureName(), c.picture);
        EXPECT_EQ(k->background->getLocalZOrder(), -10);
        EXPECT_FLOAT_EQ(k->background->getScaleX(), 2.0f);
        k->removeFromParent();
    }
}

TEST_F(LevelDisplay, ScoreBarFollowsTheThreeSegments)
{
    BoardSetup setup;
    // Even thresholds make the segments easy to read: 100, 200 and 300 each start a new stretch of
    // the bar.
    setup.stars[0] = 100;
    setup.stars[1] = 200;
    setup.stars[2] = 300;
    GameKernel* k = makeDisplay(setup);
    ASSERT_TRUE(k && k->scoreBar);
    // The fill isn't one straight line. Below the first star, 80 points give 16 percent, yet 100
    // gives 25. From there 160 gives 40 and 200 gives 50. Likewise 280 gives 70 but 300 jumps to
    // 79. At the same quarter percent per point, 400 would come to 104, so the last row also pins
    // the cap at 100.
    struct Case {
        int shown;
        float percent;
    } cases[] = {{20, 4}, {80, 16}, {100, 25}, {160, 40}, {200, 50}, {280, 70}, {300, 79}, {340, 89}, {400, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        showScore(k, c.shown);
        EXPECT_EQ(k->shownScore, c.shown);
        EXPECT_FLOAT_EQ(k->scoreBar->getPercentage(), c.percent);
        EXPECT_EQ(k->scoreLabel->getString(), std::to_string(c.shown));
    }
}

// The display adds 20 a frame until it is no longer below the score, so it can pass it. For a
// score of 50 it shows 20, 40, 60 and stops 10 over; a score of 41 would end 19 over. Stars follow
// the shown number, so the threshold of 60 is met with a real score of 50.
TEST_F(LevelDisplay, ShownScoreOvershootsByUpToNineteenAndLightsTheStarEarly)
{
    BoardSetup setup;
    setup.stars[0] = 60;
    GameKernel* k = makeDisplay(setup);
    ASSERT_TRUE(k);
    k->score = 50;
    // Three frames are enough to reach 60; the two extra ones prove that the count stops there.
    step(5);
    EXPECT_EQ(k->shownScore, 60);
    EXPECT_EQ(k->scoreLabel->getString(), "60");
    EXPECT_EQ(k->starMarkers[0]->getTag(), 1);
    EXPECT_EQ(k->starCount, 1);
    EXPECT_EQ(k->starMarkers[1]->getTag(), 0);
}

TEST_F(LevelDisplay, TwoThresholdsInOneFrameLightTwoStarsOnce)
{
    BoardSetup setup;
    // One frame from 0 to 20 crosses 10 and lands exactly on 20, so both stars must light, and
    // reaching a threshold counts as passing it. The third, at 3000, stays out of reach.
    setup.stars[0] = 10;
    setup.stars[1] = 20;
    setup.stars[2] = 3000;
    GameKernel* k = makeDisplay(setup);
    ASSERT_TRUE(k);
    const int before = countChildren<engine::ParticleSystemQuad>(k->scoreBar);
    showScore(k, 20);
    EXPECT_EQ(k->starMarkers[0]->getTag(), 1);
    EXPECT_EQ(k->starMarkers[1]->getTag(), 1);
    EXPECT_EQ(k->starMarkers[2]->getTag(), 0);
    EXPECT_EQ(k->starCount, 2);
    EXPECT_EQ(countChildren<engine::ParticleSystemQuad>(k->scoreBar) - before, 2);
    // Lit stars stay lit and burst no more.
    showScore(k, 40);
    EXPECT_EQ(k->starCount, 2);
    EXPECT_EQ(countChildren<engine::ParticleSystemQuad>(k->scoreBar) - before, 2);
}

TEST_F(LevelDisplay, StarMarkersSitOnTheBar)
{
    GameKernel* k = makeDisplay();
    ASSERT_TRUE(k && k->scoreBar);
    const engine::Size bar = k->scoreBar->getContentSize();
    // The first two marks match the fills of 25 and 50 percent that the bar has at those
    // thresholds. The third sits at 75, a little short of the 79 percent reached at the third
    // threshold.
    const float xs[3] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(k->starMarkers[i]);
        EXPECT_EQ(k->starMarkers[i]->getParent(), k->scoreBar);
        EXPECT_EQ(k->starMarkers[i]->getPosition(), engine::Vec2(bar.width * xs[i], bar.height * 0.85f));
        EXPECT_EQ(k->starMarkers[i]->getTag(), 0);
    }
}

// The rows put 5 between its neighbours 6 and 4, then repeat 5 in the bonus phase, where neither
// banner nor sound may appear.
TEST_F(LevelDisplay, FiveMovesBannerOnlyAtFiveOutsideTheBonus)
{
    struct Case {
        int n;
        bool bonus;
        bool banner;
    } cases[] = {{5, false, true}, {6, false, false}, {4, false, false}, {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << (c.bonus ? " bonus" : ""));
        engine::AudioEngine::getInstance()->clearJournal();
        GameKernel* k = makeDisplay();
        ASSERT_TRUE(k);
        // The phase and the member must be set before setMove, which reads them for the banner and
        // the label.
        k->bonusPhase = c.bonus;
        k->movesLeft = c.n;
        const size_t before = k->boardRoot->getChildrenCount();
        k->setMove(c.n);
        EXPECT_EQ(k->movesLabel->getString(), std::to_string(c.n));
        EXPECT_EQ(k->boardRoot->getChildrenCount() - before, c.banner ? 1u : 0u);
        EXPECT_EQ(countEffect("music/5left.mp3"), c.banner ? 1 : 0);
        if (c.banner) {
            // The child count has just grown by one, so the last entry is the banner. It starts
            // 100 beyond the right edge and stops 100 inside it.
            engine::Node* banner = k->boardRoot->getChildren().back();
            EXPECT_EQ(banner->getLocalZOrder(), 200);
            EXPECT_EQ(banner->getPosition(), engine::Vec2(k->winSize.width + 100, 900));
            // In 0.5 s, 2.0 s there, 0.5 s back, then gone.
            step(static_cast<int>(0.6 * 48));
            EXPECT_FLOAT_EQ(banner->getPositionX(), k->winSize.width - 100);
            // 124 more frames make 152 in all, about 3.17 s, just past the 3.0 s the banner lives.
            step(static_cast<int>(2.6 * 48));
            EXPECT_EQ(k->boardRoot->getChildrenCount(), before);
        }
        k->removeFromParent();
    }
}

TEST_F(LevelDisplay, MovesLabelShowsTheMemberNotTheArgument)
{
    GameKernel* k = makeDisplay();
    ASSERT_TRUE(k);
    // Different numbers tell the two sources apart: the label must read 12 from movesLeft,
    // although 11 was passed.
    k->movesLeft = 12;
    k->setMove(11);
    EXPECT_EQ(k->movesLabel->getString(), "12");
}

// The spacing depends on how many targets there are: one sits at 560, two are 90 apart, three 75
// and four 60. The mixed codes also check that each slot gets its own picture and count.
TEST_F(LevelDisplay, TargetIconsByCountAndCode)
{
    struct Case {
        std::vector<CollectTarget> targets;
        std::vector<float> xs;
        std::vector<std::string> pictures;
    } cases[] = {
        {{{13, 5}}, {560}, {"box/box3.png"}},
        {{{21, 2}, {33, 4}}, {510, 600}, {"box/box101.png", "box/floor_30.png"}},
        {{{41, 1}, {42, 1}, {61, 3}}, {495, 570, 645}, {"box/obstacle_10.png", "box/obstacle_21.png", "box/kala.png"}},
        {{{62, 1}, {81, 9}, {84, 2}, {93, 1}}, {475, 535, 595, 655},
         {"box/milk.png", "box/popcorn.png", "box/jelly_1.png", "box/cookie3.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets.size());
        GameKernel* k = makeDisplay(withTargets(c.targets));
        ASSERT_TRUE(k);
        for (size_t i = 0; i < c.targets.size(); ++i) {
            auto* icon = dynamic_cast<engine::Sprite*>(k->targetIcons[i]);
            ASSERT_TRUE(icon) << i;
            EXPECT_EQ(icon->getParent(), k->topBar);
            EXPECT_EQ(icon->getLocalZOrder(), 52);
            EXPECT_EQ(icon->getPictureName(), c.pictures[i]);
            EXPECT_EQ(icon->getPosition(), engine::Vec2(c.xs[i], 130));
            EXPECT_FLOAT_EQ(icon->getScaleX(), 0.8f);
            ASSERT_TRUE(k->targetLabels[i]);
            EXPECT_EQ(k->targetLabels[i]->getString(), std::to_string(c.targets[i].count));
            EXPECT_EQ(k->targetLeft[i], c.targets[i].count);
            EXPECT_EQ(k->targetShown[i], c.targets[i].count);
        }
        k->removeFromParent();
    }
}

// The tens digit picks the family, and the units digit may pick the picture within it. 11 and 19
// give box1 and box9, while 29 shares box101 with 21 and 64 shares milk with 62. The eighties are
// mapped one by one, so 80 and 85 have no file. An empty name means no icon, also for 5 and 100,
// which lie outside the families.
TEST(LevelTargetIcon, FamiliesAndCodesWithoutAnIcon)
{
    struct Case {
        int code;
        const char* file;
    } cases[] = {{11, "box/box1.png"},    {19, "box/box9.png"},       {29, "box/box101.png"},
                 {31, "box/floor_11.png"}, {33, "box/floor_30.png"},  {43, "box/obstacle_31.png"},
                 {55, "box/shikuai5.png"}, {64, "box/milk.png"},      {81, "box/popcorn.png"},
                 {82, "box/tiao.png"},     {83, "box/bigobs_0.png"},  {90, "box/cookie0.png"},
                 {5, ""},                  {80, ""},                  {85, ""},
                 {100, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(targetIconFile(c.code), c.file) << c.code;
    }
}

TEST_F(LevelDisplay, UnknownTargetIsCountedWithoutAnIcon)
{
    // Capture must start before the board is made, since the message is logged while the icons are
    // being built.
    platform::LogCapture cap;
    GameKernel* k = makeDisplay(withTargets({{85, 3}, {12, 2}}));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->targetIcons[0], nullptr);
    EXPECT_EQ(k->targetLabels[0], nullptr);
    EXPECT_EQ(k->targetLeft[0], 3);
    EXPECT_TRUE(cap.contains("target 85 has no icon"));
    ASSERT_TRUE(k->targetIcons[1]);
    // 600 is the second place in a row of two, so a target without an icon still takes up its slot
    // and the others don't close the gap.
    EXPECT_EQ(k->targetIcons[1]->getPosition(), engine::Vec2(600, 130));
    // Its arrivals still count down, silently for the missing icon.
    k->targetArrived(0, 85, engine::Vec2(0, 0));
    EXPECT_EQ(k->targetShown[0], 2);
}

// An arrival lowers the shown count by one, plays a sound chosen by code and pulses the icon. Code
// 31 also bursts on the icon itself, and 62 bursts on the board layer.
TEST_F(LevelDisplay, ArrivalSoundsAndBurstsByTarget)
{
    struct Case {
        int code;
        const char* sound;
        int iconBursts;
        int layerBursts;
    } cases[] = {{15, "music/CollectTarget.mp3", 0, 0}, {52, "music/fruit1.mp3", 0, 0},
                 {31, "music/fruit1.mp3", 1, 0},        {62, "music/CollectTarget.mp3", 0, 1},
                 {83, "music/CollectTarget.mp3", 0, 0}, {91, "music/CollectTarget.mp3", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GameKernel* k = makeDisplay(withTargets({{c.code, 5}}));
        ASSERT_TRUE(k);
        engine::AudioEngine::getInstance()->clearJournal();
        engine::Node* icon = k->targetIcons[0];
        ASSERT_TRUE(icon);
        const int iconBefore = countChildren<engine::ParticleSystemQuad>(icon);
        const int layerBefore = countChildren<engine::ParticleSystemQuad>(k);
        // Stands for the credit given before the piece lands. A remainder above zero keeps the
        // number on show instead of the tick.
        k->targetLeft[0] = 4;
        k->targetArrived(0, c.code, engine::Vec2(300, 1100));
        EXPECT_EQ(k->targetShown[0], 4);
        EXPECT_EQ(k->targetLabels[0]->getString(), "4");
        EXPECT_EQ(countEffect(c.sound), 1);
        EXPECT_EQ(countChildren<engine::ParticleSystemQuad>(icon) - iconBefore, c.iconBursts);
        EXPECT_EQ(countChildren<engine::ParticleSystemQuad>(k) - layerBefore, c.layerBursts);
        if (c.layerBursts) {
            engine::Node* burst = k->getChildren().back();
            EXPECT_EQ(burst->getLocalZOrder(), 20);
            // The burst takes its x from the arrival point, converted by getActualPoint, but its
            // height is fixed at 1130 whatever the point's own y, here 1100.
            EXPECT_EQ(burst->getPosition(), engine::Vec2(k->getActualPoint(engine::Vec2(300, 1100)).x, 1130));
        }
        EXPECT_GT(icon->getNumberOfRunningActions(), 0u); // the pulse
        k->removeFromParent();
    }
}

// Two counters run apart: targetLeft is what is still to be collected, targetShown is what has
// visibly landed. The tick depends on the first, so it appears with one piece still in flight.
TEST_F(LevelDisplay, TickComesWithTheRealCountWhileLaterFlyersStillLand)
{
    GameKernel* k = makeDisplay(withTargets({{14, 2}}));
    ASSERT_TRUE(k);
    engine::Node* icon = k->targetIcons[0];
    engine::ui::Text* label = k->targetLabels[0];
    ASSERT_TRUE(icon && label);
    // Both pieces credited, the first lands.
    k->targetLeft[0] = 0;
    k->targetArrived(0, 14, engine::Vec2());
    EXPECT_EQ(k->targetShown[0], 1);
    EXPECT_FALSE(label->isVisible());
    engine::Node* tick = icon->getChildByName("gou");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->getLocalZOrder(), 10);
    EXPECT_EQ(tick->getPosition(), engine::Vec2(label->getPositionX(), label->getPositionY() + 10));
    // The second keeps counting under the tick.
    k->targetArrived(0, 14, engine::Vec2());
    // The hidden label goes on being updated, and a second arrival with nothing left must not add
    // another tick.
    EXPECT_EQ(k->targetShown[0], 0);
    EXPECT_EQ(label->getString(), "0");
    int ticks = 0;
    for (engine::Node* c : icon->getChildren()) {
        ticks += c->getName() == "gou";
    }
    EXPECT_EQ(ticks, 1);
}

// Valid slots start at 0, and a board with four targets uses up to 3, so 4 and -1 test both sides
// of the range. Neither may touch the count in slot 0.
TEST_F(LevelDisplay, ArrivalForASlotOutOfRangeIsIgnored)
{
    GameKernel* k = makeDisplay(withTargets({{14, 2}}));
    ASSERT_TRUE(k);
    platform::LogCapture cap;
    k->targetArrived(4, 14, engine::Vec2());
    k->targetArrived(-1, 14, engine::Vec2());
    EXPECT_EQ(k->targetShown[0], 2);
    EXPECT_TRUE(cap.contains("slot 4"));
}

TEST_F(LevelDisplay, DuelShowsOnlyTheScore)
{
    // Targets are given on purpose, so the missing icons are due to the duel mode and not to an
    // empty list.
    BoardSetup setup = withTargets({{13, 5}, {14, 5}});
    setup.mode = MODE_DUEL;
    GameKernel* k = makeDisplay(setup);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->scoreLabel);
    EXPECT_EQ(k->movesLabel, nullptr);
    EXPECT_EQ(k->scoreBar, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(k->starMarkers[i], nullptr);
    }
    for (int i = 0; i < kMaxTargets; ++i) {
        EXPECT_EQ(k->targetIcons[i], nullptr);
    }
    // Without a bar or star markers the score update must still run, and no star may be counted.
    showScore(k, 100);
    EXPECT_EQ(k->scoreLabel->getString(), "100");
    EXPECT_EQ(k->starCount, 0);
    k->setMove(5); // no label: nothing shows
    // No opening step on a duel.
    step(4 * 48);
    EXPECT_FALSE(k->canTouch);
}

// Runs with and without targets, as the opening must hand over input at the same moment in both
// cases.
TEST_F(LevelDisplay, OpeningStepThreeSecondsAfterSetUp)
{
    for (bool targets : {true, false}) {
        SCOPED_TRACE(targets);
        GameKernel* k = makeDisplay(targets ? withTargets({{13, 5}}) : BoardSetup{});
        ASSERT_TRUE(k && k->pauseButton);
        EXPECT_FALSE(k->pauseButton->isVisible());
        // 139 frames are about 2.90 s, just before the opening step. The next 9 bring it to 148,
        // about 3.08 s, just after it, so the two checks close in on the 3 s mark.
        step(static_cast<int>(2.9 * 48));
        EXPECT_FALSE(k->canTouch);
        step(static_cast<int>(0.2 * 48));
        EXPECT_TRUE(k->canTouch);
        EXPECT_TRUE(k->pauseButton->isVisible());
        // Gives the pause button time to slide to its place; it turns visible at the opening step
        // but arrives later.
        step(static_cast<int>(0.4 * 48));
        const engine::Size w = k->winSize;
        engine::Vec2 in = k->getActualPoint(engine::Vec2(0.875f * w.width, 0.1f * w.height + 35));
        // The expected place is worked out from the window size through getActualPoint, so a small
        // tolerance absorbs float rounding.
        EXPECT_NEAR(k->pauseButton->getPositionX(), in.x, 0.01);
        EXPECT_NEAR(k->pauseButton->getPositionY(), in.y, 0.01);
        k->removeFromParent();
    }
}

} // namespace
