// The bonus phase of a won level: banner and shower, one comet a move making
// stripes, the end step, passes of three specials, further cycles, the skip,
// and what reaches the win pop-up.
#include "support/BoardHarness.h"

#include "board/BaseBox.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "map/LevelScene.h"
#include "platform/HostControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using Cells = std::set<std::pair<int, int>>;

// The real board whose win pop-up only records what it was given.
class BonusKernel : public TestKernel {
public:
    // Builds the board through the engine's create-and-init helper; a null result is reported by
    // makeBonusBoard.
    static BonusKernel* create(int cols, int rows, const BoardSetup& setup)
    {
        return engine::createWithInit<BonusKernel>(cols, rows, setup);
    }
    // Stands in for the pop-up by copying the values at the moment it is asked for, so later
    // changes to the board do not alter them. The count shows whether the ending ran twice.
    void showWin() override
    {
        if (realWin) {
            GameKernel::showWin();
            return;
        }
        ++wins;
        winStars = starCount;
        winScore = score;
        // Kept apart from winScore because the label may lag behind the score; the tests want both
        // equal by now.
        winShownScore = shownScore;
    }
    bool realWin = false; // the real ending: log line, back to the map
    int wins = 0;
    int winStars = -1;
    int winScore = -1;
    int winShownScore = -1;

    using GameKernel::nextPassNotBefore;
};

// The three numbers are the scores for one, two and three stars, so they should rise.
BoardSetup wonLevel(int moves, int s1 = 1000, int s2 = 2000, int s3 = 3000)
{
    BoardSetup s;
    s.moves = moves;
    s.stars[0] = s1;
    s.stars[1] = s2;
    s.stars[2] = s3;
    return s; // no targets: won from the first decision
}

// The ten pictures of the shower, as drawn by p.
const char* const kShower[10] = {"box/box1.png",   "box/box2.png",    "box/box3.png",    "box/box5.png",
                                 "box/box6.png",   "box/box8.png",    "box/box101.png",  "box/task_11.png",
                                 "box/task_21.png", "box/obstacle_23.png"};

// One picture's random numbers in drawing order. The scale is 1 + 0.12 a, the wait 0.15 d seconds,
// p picks from kShower, x0 is the starting x, and the jump lands at x1 - 100. The value h is drawn
// to keep the sequence in step; no test compares it.
struct ShowerDraw {
    long a, d, h, p, x0, x1;
};

// Twenty pictures' draws as the shower makes them.
std::vector<ShowerDraw> showerDraws()
{
    std::vector<ShowerDraw> out;
    for (int i = 0; i < 20; ++i) {
        ShowerDraw s{};
        // One statement for each draw fixes the order. Swapping two of them would pair the numbers
        // with the wrong fields, and leaving one out would shift every picture after it.
        s.a = lrand48() % 8;
        s.d = lrand48() % 10;
        s.h = lrand48() % 600;
        s.p = lrand48() % 10;
        s.x0 = lrand48() % 700;
        s.x1 = lrand48() % 850;
        out.push_back(s);
    }
    return out;
}

} // namespace

class BonusTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // Static members outlive a test, so they are put back before each one.
        LevelScene::gameLose = false;
        LevelScene::myLevelScene = nullptr;
        engine::AudioEngine::getInstance()->clearJournal();
    }
    void TearDown() override
    {
        // The switch is not part of the fixture, so a test that turned the checks on would
        // otherwise leave them on for the next.
        platform::setInvariantChecks(false);
        bonus = nullptr;
        BoardTest::TearDown();
    }

    // A board with the display the phase reads: a top bar with the moves
    // label, the score bar and its three stars.
    BonusKernel* makeBonusBoard(const Rows& lines, const BoardSetup& setup)
    {
        // The column count comes from the first row's tokens: "H 1c H" counts as 3 because a piece
        // with its suffix is one token. An empty list of rows makes at(0) throw.
        int cols = 0;
        std::istringstream in(lines.at(0));
        for (std::string t; in >> t;) {
            ++cols;
        }
        bonus = BonusKernel::create(cols, static_cast<int>(lines.size()), setup);
        if (!bonus) {
            ADD_FAILURE() << "the board did not start";
            return nullptr;
        }
        // Both pointers name the same board: kernel for the base fixture, bonus for the win
        // records. A test that removes the board early must clear both.
        kernel = bonus;
        scene->addChild(bonus, 2, "GameKernel");
        bonus->layout(lines);
        addTopBar(bonus);
        bonus->movesLabel = engine::Label::createWithTTF("0", "fonts/jianti.TTF", 72);
        bonus->movesLabel->setPosition(360, 96);
        bonus->topBar->addChild(bonus->movesLabel);
        bonus->scoreBar = engine::ProgressTimer::create(engine::Sprite::create());
        bonus->scoreBar->setContentSize(engine::Size(300, 30));
        bonus->topBar->addChild(bonus->scoreBar);
        // Called after the bar has its size and its place in the top bar, since the stars are set
        // up on that bar.
        bonus->initStar(bonus->scoreBar);
        bonus->background = engine::Sprite::create("box/box1.png");
        bonus->addChild(bonus->background, -10);
        return bonus;
    }

    // Children of the board layer at z-order z.
    std::vector<engine::Node*> atZ(int z) const
    {
        // Direct children in child order. The shower test relies on that order to match picture i
        // with draw i.
        std::vector<engine::Node*> out;
        for (engine::Node* c : bonus->getChildren()) {
            if (c->getLocalZOrder() == z) {
                out.push_back(c);
            }
        }
        return out;
    }
    int banners() const
    {
        int n = 0;
        for (engine::Node* c : atZ(20)) {
            // The cast result adds 1 for an armature and 0 for anything else. An earlier banner is
            // still counted when the next one comes, so the tests read this as the number of
            // cycles started.
            n += dynamic_cast<engine::Armature*>(c) != nullptr;
        }
        return n;
    }
    engine::ui::Button* skipButton() const
    {
        for (engine::Node* c : atZ(23)) {
            // A hidden button counts as none. Tests that need the button before it is shown go
            // through atZ(23) instead.
            if (auto* b = dynamic_cast<engine::ui::Button*>(c); b && b->isVisible()) {
                return b;
            }
        }
        return nullptr;
    }
    // A finger on the skip button and off again.
    void tapSkip()
    {
        engine::ui::Button* b = skipButton();
        // A failed ASSERT leaves only this helper; the calling test carries on, and its later
        // checks fail as well.
        ASSERT_NE(b, nullptr) << "no skip button shown";
        // Touches are queued in world coordinates, while the button's position is relative to its
        // parent.
        const engine::Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
        director()->queueTouchBegan(0, at);
        // A step between the two events lets the press be handled before the release arrives.
        step();
        director()->queueTouchEnded(0, at);
        step();
    }
    // Specials on the board, as cells.
    Cells specials() const
    {
        Cells out;
        for (int x = 0; x < bonus->cols; ++x) {
            for (int y = 0; y < bonus->rows; ++y) {
                // Cells may be empty while a clear or a fall is under way, so the pointer is
                // tested first. The result is a set, so comparisons do not depend on the order of
                // the scan.
                if (bonus->boxes[x][y] && bonus->boxes[x][y]->special > 0) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }
    // Steps until the win pop-up was asked for (false after `seconds`).
    bool runUntilWin(double seconds)
    {
        // Stops at the first win or after seconds * 48 steps, so 5 s means 240 at most. If the win
        // came earlier, it returns true without stepping.
        for (int i = 0; i < static_cast<int>(seconds * 48) && bonus->wins == 0; ++i) {
            step();
        }
        return bonus->wins > 0;
    }
    static bool played(const std::string& entry)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        // The whole entry has to match, with its kind and any ending, as in "music
        // music/GameWin_Bg.mp3 loop".
        return std::find(j.begin(), j.end(), entry) != j.end();
    }

    BonusKernel* bonus = nullptr;
};

// Plain candies among haystacks: only three cells can take a stripe.
const Rows kThreeCandies = {"H H H", "1 H 2", "H 3 H"};

TEST_F(BonusTest, WonOnTheLastMoveStillShowsBannerAndShowerAndEndsAtMinusOne)
{
    BonusKernel* k = makeBonusBoard(kThreeCandies, wonLevel(0));
    ASSERT_NE(k, nullptr);
    // Turned on together with the log capture: a broken rule would be logged during the run and
    // found by the check near the end.
    platform::setInvariantChecks(true);
    platform::LogCapture cap;
    // The same seed is set twice: once to learn the shower's numbers in advance, then again so
    // that the board draws those very numbers. Any draw between the second seeding and the shower
    // would spoil the match.
    srand48(11);
    std::vector<ShowerDraw> draws = showerDraws();
    double longest = 0;
    for (const ShowerDraw& d : draws) {
        // The last picture to start decides when the shower ends. With d at most 9, the longest
        // wait is 1.35 s.
        longest = std::max(longest, 0.15 * static_cast<double>(d.d));
    }
    srand48(11);

    ASSERT_TRUE(k->checkGame());
    EXPECT_FALSE(k->canTouch);
    EXPECT_TRUE(k->levelWon);
    EXPECT_TRUE(played("music music/GameWin_Bg.mp3 loop")) << "the bonus tune";

    // From here the steps add up to a clock that starts at the decision. The checks sit just
    // before and just after each event: 0.55 and 0.65 s for the banner at 0.6 s.
    director()->stepSeconds(0.55);
    EXPECT_EQ(banners(), 0) << "not before 0.6 s";
    director()->stepSeconds(0.1);
    ASSERT_EQ(banners(), 1);
    for (engine::Node* c : atZ(20)) {
        if (dynamic_cast<engine::Armature*>(c)) {
            EXPECT_EQ(c->getPosition(), engine::Vec2(360, 640));
        }
    }
    const std::vector<std::string> sounds = soundsPlayed();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "music/harvest_time.mp3"), sounds.end());
    // Looked up by z-order, because skipButton would not find a button that is still hidden.
    ASSERT_EQ(atZ(23).size(), 1u);
    EXPECT_FALSE(atZ(23).front()->isVisible()) << "the skip button waits for the shower";
    EXPECT_EQ(atZ(23).front()->getPosition(), engine::Vec2(360, 440));

    // It pulses from the start: up to 1.1 and full opacity in 0.5 s, down to 0.9 and 150.
    engine::Node* skip = atZ(23).front();
    director()->stepSeconds(0.45); // t = 1.1
    EXPECT_NEAR(skip->getScale(), 1.1f, 0.01f);
    EXPECT_NEAR(static_cast<int>(skip->getOpacity()), 255, 2);
    director()->stepSeconds(0.5); // t = 1.6
    EXPECT_NEAR(skip->getScale(), 0.9f, 0.01f);
    EXPECT_NEAR(static_cast<int>(skip->getOpacity()), 150, 2);
    EXPECT_FALSE(skip->isVisible());
    director()->stepSeconds(0.25); // t = 1.85
    EXPECT_NE(skipButton(), nullptr);
    EXPECT_EQ(atZ(22).size(), 20u) << "twenty pictures";
    ASSERT_EQ(atZ(21).size(), 1u) << "the black layer";
    EXPECT_EQ(atZ(21).front()->getOpacity(), 0);
    // t = 2.1, the time taken off again in the next wait.
    director()->stepSeconds(0.25);
    EXPECT_EQ(atZ(21).front()->getOpacity(), 100);

    // The black layer goes and harvestTime finds no move to convert; the end
    // step 1.2 s later spends one move more.
    const double harvest = 1.8 + longest + 1.0;
    // Stops 0.05 s before harvestTime is due. With a longest wait of 1.35 s it is due at 4.15 s,
    // so this step lasts 2.0 s.
    director()->stepSeconds(harvest - 2.1 - 0.05);
    EXPECT_EQ(atZ(21).size(), 1u);
    director()->stepSeconds(0.1);
    EXPECT_TRUE(atZ(21).empty());
    EXPECT_TRUE(k->bonusPhase);
    EXPECT_EQ(k->movesLeft, 0);
    // 1.15 s after harvestTime, still ahead of the end step at 1.2 s; the next 0.1 s crosses it
    // and takes the moves from 0 to -1.
    director()->stepSeconds(1.1);
    EXPECT_EQ(k->movesLeft, 0);
    director()->stepSeconds(0.1);
    EXPECT_EQ(k->movesLeft, -1);
    EXPECT_TRUE(specials().empty()) << "no move was converted";

    ASSERT_TRUE(runUntilWin(5));
    EXPECT_EQ(k->wins, 1);
    EXPECT_EQ(k->movesLeft, -1);
    EXPECT_EQ(banners(), 1) << "no second cycle";
    EXPECT_FALSE(cap.contains("invariant broken"));
    // Extra time in which a second pop-up would show itself.
    director()->stepSeconds(3);
    EXPECT_EQ(k->wins, 1);
}

TEST_F(BonusTest, TheShowerDrawsSixNumbersAPictureInOrder)
{
    BonusKernel* k = makeBonusBoard(kThreeCandies, wonLevel(0));
    ASSERT_NE(k, nullptr);
    srand48(5);
    std::vector<ShowerDraw> draws = showerDraws();
    // The 121st number of the seed. If the shower takes exactly 20 * 6 = 120, the next draw after
    // it returns this value; one draw more or less gives another.
    const long after = lrand48();
    srand48(5);
    ASSERT_TRUE(k->checkGame());
    director()->stepSeconds(1.8);
    // One step beyond 1.8 s makes sure the frame that creates the pictures has run.
    step();
    std::vector<engine::Node*> pictures = atZ(22);
    ASSERT_EQ(pictures.size(), 20u);
    EXPECT_EQ(lrand48(), after) << "120 draws and no other";
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "picture " << i);
        const ShowerDraw& d = draws[i];
        auto* s = dynamic_cast<engine::Sprite*>(pictures[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getPictureName(), kShower[d.p]);
        // a runs from 0 to 7, so the scale lies between 1 and 1.84.
        EXPECT_FLOAT_EQ(s->getScale(), 1 + 0.12f * static_cast<float>(d.a));
        // Pictures with d = 0 have already begun to jump, so only the waiting ones can be checked
        // at their starting point.
        if (d.d > 0) {
            EXPECT_EQ(s->getPosition(), engine::Vec2(static_cast<float>(d.x0), -200)) << "waits 0.15 d s";
        }
    }
    // Each ends its jump at (x1 - 100, -200) and goes.
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The shower takes each picture off the board when its jump ends. The extra reference
        // keeps it readable until the matching release below.
        pictures[i]->retain();
    }
    // The longest wait of 1.35 s, 1.3 s for the jump and 0.05 s to spare: 2.7 s in all.
    director()->stepSeconds(0.15 * 9 + 1.3 + 0.05);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i]->getParent(), nullptr) << "picture " << i;
        EXPECT_NEAR(pictures[i]->getPosition().x, static_cast<float>(draws[i].x1 - 100), 0.5f);
        EXPECT_NEAR(pictures[i]->getRotation(), 180, 0.5f);
        pictures[i]->release();
    }
}

TEST_F(BonusTest, HarvestTimeDrawsR1BeforeTheEmptyTestAndR2After)
{
    // Two candidates, three moves: r1 r2, r1 r2, then r1 finds the list empty.
    BonusKernel* k = makeBonusBoard({"H H H", "H H 4", "H 6 H"}, wonLevel(3));
    ASSERT_NE(k, nullptr);
    // A start above zero shows that each move adds 1000 to the score instead of setting it.
    k->score = 100;
    srand48(42);
    // Declarators are initialised from left to right, so these are the first, second and third
    // draws.
    const long r1a = lrand48(), r2a = lrand48(), r1b = lrand48();
    // The fourth draw picks from the one candidate left, so its value does not matter; the fifth
    // is the third move's r1, which meets an empty list. Both are drawn only to reach the sixth.
    lrand48();
    lrand48();
    const long after = lrand48();
    // Candidates rows from the bottom, columns from the left: (1, 0), (2, 1).
    const std::pair<int, int> cand[2] = {{1, 0}, {2, 1}};
    const std::pair<int, int> first = cand[r2a % 2];
    // With two candidates the second pick is whichever the first left over: an r2a of 7 takes
    // cand[1] first and cand[0] second.
    const std::pair<int, int> second = cand[1 - r2a % 2];
    srand48(42);
    k->harvestTime();
    // The sixth number comes next only if harvestTime drew five. A third move that also drew r2
    // would move the sequence on by one.
    EXPECT_EQ(lrand48(), after) << "five draws";
    EXPECT_TRUE(k->bonusPhase);
    // A raised z-order marks the piece as taken before its comet sets off, which keeps the second
    // move from picking it again.
    EXPECT_EQ(k->boxes[first.first][first.second]->getLocalZOrder(), kTouchedZ) << "taken at once";
    EXPECT_EQ(k->boxes[second.first][second.second]->getLocalZOrder(), kTouchedZ);

    // The first conversion at once, the second 0.15 s later; each comet flies 0.6 s.
    step();
    EXPECT_EQ(k->movesLeft, 2);
    EXPECT_EQ(k->score, 1100);
    EXPECT_EQ(k->movesLabel->getString(), "2");
    director()->stepSeconds(0.15);
    EXPECT_EQ(k->movesLeft, 1);
    EXPECT_EQ(k->score, 2100);
    EXPECT_TRUE(specials().empty()) << "still flying";
    // About 0.67 s in: the first comet has landed at 0.6 s, the second is due at 0.75 s.
    director()->stepSeconds(0.5);
    EXPECT_EQ(specials(), (Cells{first}));
    const BaseBox* a = k->boxes[first.first][first.second];
    // r1 chooses the kind of stripe: an even number gives special 1, an odd one special 2.
    EXPECT_EQ(a->special, static_cast<int>(r1a % 2) + 1);
    EXPECT_EQ(a->getLocalZOrder(), kPieceZ);
    int flashes = 0;
    for (engine::Node* c : k->boardClip->getChildren()) {
        if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getPictureName() == "lizi/r.png") {
            ++flashes;
            EXPECT_EQ(c->getLocalZOrder(), 100);
        }
    }
    EXPECT_EQ(flashes, 1);
    // About 0.87 s in, past the second landing.
    director()->stepSeconds(0.2);
    EXPECT_EQ(specials(), (Cells{first, second}));
    EXPECT_EQ(k->boxes[second.first][second.second]->special, static_cast<int>(r1b % 2) + 1);
    const std::vector<std::string> sounds = soundsPlayed();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/shengcheng.mp3"), 2);

    // The end step at 3 * 0.15 + 1.2 s: one more move spent (1 -> 0), and the
    // passes fire the two stripes.
    director()->stepSeconds(1.65 - 0.85 - 0.05);
    EXPECT_EQ(k->movesLeft, 1);
    director()->stepSeconds(0.1);
    EXPECT_EQ(k->movesLeft, 0);
}

TEST_F(BonusTest, TenMovesAndThreeFreeCandiesLeaveSixForASecondCycle)
{
    BonusKernel* k = makeBonusBoard(kThreeCandies, wonLevel(10, 1000, 20000, 30000));
    ASSERT_NE(k, nullptr);
    platform::setInvariantChecks(true);
    platform::LogCapture cap;
    ASSERT_TRUE(k->checkGame());
    // Runs until the end step has taken its move: 10 - 3 conversions - 1 = 6. The limit of 8 s
    // keeps a stuck phase from looping forever.
    for (int i = 0; i < 48 * 8 && k->movesLeft > 6; ++i) {
        step();
    }
    ASSERT_EQ(k->movesLeft, 6) << "three moves became stripes, the end step took one more";
    EXPECT_GE(k->score, 3000) << "three moves paid, the first pass under way";
    EXPECT_EQ(banners(), 1);

    // The passes settle and the decision starts a second cycle for the 6.
    int lowest = 6;
    for (int i = 0; i < 48 * 10 && banners() < 2; ++i) {
        step();
        // The lowest count is kept because looking only at the end would miss a move spent and
        // given back between the two banners.
        lowest = std::min(lowest, k->movesLeft);
    }
    ASSERT_EQ(banners(), 2) << "a second banner";
    EXPECT_EQ(lowest, 6);
    EXPECT_EQ(k->movesLeft, 6);
    EXPECT_EQ(k->wins, 0);
    ASSERT_TRUE(runUntilWin(30));
    // The later cycles convert and spend what is left, until the count stands at the bonus-over
    // mark.
    EXPECT_EQ(k->movesLeft, -1);
    EXPECT_GE(k->score, 10 * 1000) << "every move paid";
    EXPECT_EQ(k->winScore, k->score);
    EXPECT_EQ(k->winShownScore, k->score);
    EXPECT_FALSE(cap.contains("invariant broken"));
}

TEST_F(BonusTest, SevenSpecialsGoOffThreeAPassHighestRowFirstLeftToRight)
{
    // Column stripes in seven columns, so no pass reaches another's special.
    BonusKernel* k = makeBonusBoard({"H 1c H H H 2c H",  //
                                     "3c H H H H H 4c", //
                                     "H H 5c H 6c H H", //
                                     "H H H 1c H H H"},
                                    wonLevel(20));
    ASSERT_NE(k, nullptr);
    // At the bonus-over mark the decision starts no banner and no conversions; it goes straight to
    // the passes over the specials.
    k->movesLeft = -1; // the moves are spent
    std::vector<Cells> passes;
    auto marked = [&] {
        Cells c;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                // A mark on a special's own cell means that the coming pass will fire it. Plain
                // cells with marks are left out.
                if (k->clearMarks[x][y] == MARK_CLEAR && k->boxes[x][y] && k->boxes[x][y]->special > 0) {
                    c.insert({x, y});
                }
            }
        }
        return c;
    };
    // Every pass waits a frame before it fires, so its marks can be read.
    auto hold = [&] { k->nextPassNotBefore = director()->getTotalTime() + 0.03; };
    // A step lasts 1/48 s, about 0.021 s, so a limit 0.03 s ahead holds the pass over the next
    // frame.
    bool settled = false;
    // Runs from inside the board's settle step. It only sets the delay and a flag; the marks are
    // read in the loop below, once that step has returned.
    k->onSettledForTests = [&] {
        hold();
        settled = true;
    };
    // The first pass is started by checkGame itself, before any settle step, so it needs its own
    // delay.
    hold();
    ASSERT_TRUE(k->checkGame());
    passes.push_back(marked());
    for (int i = 0; i < 48 * 20 && k->wins == 0; ++i) {
        step();
        if (settled) {
            settled = false;
            // A settle step with no special marked, such as the last one before the win, adds no
            // pass.
            if (Cells c = marked(); !c.empty()) {
                passes.push_back(c);
            }
        }
    }
    EXPECT_EQ(k->wins, 1);
    // The refill's cascades may make new specials; later passes fire those.
    ASSERT_GE(passes.size(), 3u);
    // Rows count from the bottom, so the top line is y = 3. Its two stripes leave room for one
    // more, and of the two on the next row the left one, (0, 2), is taken before (6, 2).
    EXPECT_EQ(passes[0], (Cells{{1, 3}, {5, 3}, {0, 2}}));
    EXPECT_EQ(passes[1], (Cells{{6, 2}, {2, 1}, {4, 1}}));
    EXPECT_EQ(passes[2], (Cells{{3, 0}}));
    EXPECT_TRUE(specials().empty());
}

TEST_F(BonusTest, SkipPaysTheMovesLeftOnceAndStartsNothingMore)
{
    // A negative time means "wait for the first conversion, then 0.35 s more". Conversions come at
    // 0, 0.15 and 0.3 s, which makes three paid by then.
    struct Case {
        const char* when;
        double at;   // seconds from the decision
        int paid;    // moves already converted when the skip comes
    } cases[] = {
        {"in the shower", 1.9, 0},
        {"between conversions", -1, 3}, // at harvestTime + 0.35 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        BonusKernel* k = makeBonusBoard({"1 2 3 4", "2 3 4 1", "3 4 1 2", "4 1 2 3"}, wonLevel(7, 1000, 5000, 8000));
        ASSERT_NE(k, nullptr);
        // Score and label start equal, so any gap at the end comes from the skip.
        k->score = k->shownScore = 1500;
        platform::LogCapture cap;
        ASSERT_TRUE(k->checkGame());
        if (c.at > 0) {
            director()->stepSeconds(c.at);
        } else {
            // The first change of movesLeft gives away the moment of harvestTime, which depends on
            // the shower's random waits.
            for (int i = 0; i < 48 * 5 && k->movesLeft == 7; ++i) {
                step();
            }
            director()->stepSeconds(0.35);
        }
        ASSERT_EQ(k->movesLeft, 7 - c.paid);
        tapSkip();
        EXPECT_EQ(k->wins, 1);
        // The same total in both cases. In the second, three moves have already brought 3000, and
        // the skip adds 4000 for the other four.
        EXPECT_EQ(k->score, 1500 + 7000);
        EXPECT_EQ(k->winScore, 8500);
        EXPECT_EQ(k->winShownScore, 8500) << "the label shows the final score";
        EXPECT_EQ(k->winStars, 3) << "the stars of the new score";
        EXPECT_TRUE(k->bonusSkipped);
        EXPECT_EQ(k->movesLeft, 0);
        EXPECT_EQ(atZ(99).size(), 1u) << "the win cover";
        EXPECT_EQ(skipButton(), nullptr) << "hidden";

        // Nothing after: the conversions already scheduled pay nothing, the
        // end step fires no pass, no second cycle starts.
        director()->stepSeconds(8);
        EXPECT_EQ(k->wins, 1);
        EXPECT_EQ(k->score, 8500);
        // The end step may still take a move off after the skip, so both 0 and -1 are accepted.
        EXPECT_GE(k->movesLeft, -1);
        EXPECT_EQ(banners(), 1);
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                // Pieces picked for a comet were raised to kTouchedZ. Each must be back at
                // kPieceZ, also when its comet was cut off by the skip.
                EXPECT_EQ(k->boxes[x][y]->getLocalZOrder(), kPieceZ) << "no piece left taken";
            }
        }
        // The next case builds its own board, and the two pointers are cleared so that nothing
        // reaches the removed one.
        kernel->removeFromParent();
        kernel = nullptr;
        bonus = nullptr;
    }
}

TEST_F(BonusTest, ASkipDuringABonusPassPaysOnlyMovesLeftAndStartsNoSecondCycle)
{
    // After the end step the passes run. The skip pays the moves still left
    // (none at the bonus-over mark -1), and the pass's settle step ends at
    // the decision under the win pop-up.
    struct Case {
        // The last number is the moves, less the candies converted, less one for the end step: 10
        // - 3 - 1 = 6 and 7 - 7 - 1 = -1.
        const char* what;
        Rows board;
        int moves;
        int leftAfterEndStep;
    } cases[] = {
        {"three candies for ten moves", kThreeCandies, 10, 6},
        {"every move converted", {"1 2 3 4", "2 3 4 1", "3 4 1 2", "4 1 2 3"}, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusKernel* k = makeBonusBoard(c.board, wonLevel(c.moves, 1000, 5000, 8000));
        ASSERT_NE(k, nullptr);
        ASSERT_TRUE(k->checkGame());
        for (int i = 0; i < 48 * 8 && k->movesLeft != c.leftAfterEndStep; ++i) {
            step();
        }
        ASSERT_EQ(k->movesLeft, c.leftAfterEndStep);
        const int before = k->score;
        ASSERT_NE(skipButton(), nullptr);
        // Taken before the tap, because the skip hides the button and skipButton would then return
        // null.
        const engine::Vec2 at = skipButton()->getParent()->convertToWorldSpace(skipButton()->getPosition());
        tapSkip();
        // The mark -1 is no debt: max turns it into 0, so the score stays as it was. Six moves
        // left add 6000.
        EXPECT_EQ(k->score, before + std::max(c.leftAfterEndStep, 0) * 1000);
        EXPECT_EQ(k->wins, 1);
        EXPECT_EQ(k->winScore, k->score);
        // Queued by hand, since tapSkip would fail with no button shown.
        director()->queueTouchBegan(0, at); // a second tap where the button was
        step();
        director()->queueTouchEnded(0, at);
        step();
        director()->stepSeconds(10);
        EXPECT_EQ(k->wins, 1);
        EXPECT_EQ(banners(), 1) << "no second cycle under the win pop-up";
        EXPECT_GE(k->movesLeft, -1);
        kernel->removeFromParent();
        kernel = nullptr;
        bonus = nullptr;
    }
}

TEST_F(BonusTest, ACometOnAnEmptiedCellMakesNoStripeButTheMoveCounts)
{
    BonusKernel* k = makeBonusBoard({"H H H", "H 5 H", "H H H"}, wonLevel(1));
    ASSERT_NE(k, nullptr);
    k->harvestTime();
    // The move is paid as the comet starts; at 0.3 s the comet is halfway through its 0.6 s
    // flight.
    director()->stepSeconds(0.3);
    EXPECT_EQ(k->movesLeft, 0);
    EXPECT_EQ(k->score, 1000);
    // A clear took the candy while its comet was on the way.
    k->boxes[1][1]->removeFromParent();
    // The grid pointer is cleared together with the node, as a landing comet looks the cell up
    // again and must find it empty.
    k->boxes[1][1] = nullptr;
    engine::AudioEngine::getInstance()->clearJournal();
    // 0.65 s in all, just past the landing.
    director()->stepSeconds(0.35);
    EXPECT_TRUE(specials().empty());
    EXPECT_EQ(k->score, 1000);
    // The journal was cleared in flight, so this one sound belongs to the landing: it is played
    // even when there is no candy to change.
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"music/shengcheng.mp3"}));
    for (engine::Node* c : k->boardClip->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(c);
        EXPECT_FALSE(s && s->getPictureName() == "lizi/r.png") << "no flash on an empty cell";
    }
}

TEST_F(BonusTest, TheNormalEndShowsTheFinalScoreBeforeThePopUp)
{
    // The star limits are wonLevel's defaults of 1000, 2000 and 3000, and a score equal to a limit
    // earns its star. The label is tried behind, just short of, above and level with the score.
    struct Case {
        int score, shown;
        int stars;
    } cases[] = {
        {2500, 0, 2},    // the label far behind
        {3000, 2990, 3}, // one frame short of the last star
        {900, 919, 0},   // the label 19 above the score
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << ", shown " << c.shown);
        BonusKernel* k = makeBonusBoard({"1 2 3", "2 3 1", "3 1 2"}, wonLevel(5));
        ASSERT_NE(k, nullptr);
        // With the moves spent and no special on the board, the decision leads to the win within
        // the same call, so no step is needed.
        k->movesLeft = -1;
        k->score = c.score;
        k->shownScore = c.shown;
        ASSERT_TRUE(k->checkGame());
        EXPECT_EQ(k->wins, 1);
        EXPECT_EQ(k->winStars, c.stars);
        EXPECT_EQ(k->winShownScore, c.score);
        EXPECT_EQ(atZ(99).size(), 1u) << "covered first";
        EXPECT_TRUE(k->checkGame()) << "a later settle step ends at the decision";
        EXPECT_EQ(k->wins, 1);
        EXPECT_EQ(atZ(99).size(), 1u);
        kernel->removeFromParent();
        kernel = nullptr;
        bonus = nullptr;
    }
}

TEST_F(BonusTest, TheWinLineCarriesTheStarsOfTheFinalScore)
{
    // The real ending: the phase runs through to the log line of the win.
    BonusKernel* k = makeBonusBoard({"1 2 3", "2 3 1", "3 1 2"}, wonLevel(2, 1500, 2500, 100000));
    ASSERT_NE(k, nullptr);
    // Lets GameKernel's ending run, so wins stays 0 here and the log is the only sign of the win.
    k->realWin = true;
    k->score = 400;
    platform::LogCapture cap;
    ASSERT_TRUE(k->checkGame());
    int stars = -1, score = -1;
    for (int i = 0; i < 48 * 30 && stars < 0; ++i) {
        step();
        for (const std::string& line : cap.lines()) {
            // The text before the first number has to match, so other log lines leave both values
            // at -1 and the loop goes on.
            std::sscanf(line.c_str(), "level 1 won: %d stars, score %d", &stars, &score);
        }
    }
    ASSERT_GE(stars, 0) << "no win line";
    EXPECT_GE(score, 2400) << "both moves paid";
    // 400 + 2 * 1000 = 2400 is the least possible and earns one star. The stripes' clears may lift
    // it past 2500 for a second, and 100000 keeps the third out of reach.
    EXPECT_EQ(stars, score >= 2500 ? 2 : 1);
}

TEST_F(BonusTest, RewardGiftMakesColourBombsOfPlainCandies)
{
    struct Case {
        // Five asked with three plain candies makes three, so the board's supply is the limit;
        // zero asked makes none.
        int asked, made;
    } cases[] = {{2, 2}, {5, 3}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " asked");
        BonusKernel* k = makeBonusBoard(kThreeCandies, wonLevel(5));
        ASSERT_NE(k, nullptr);
        k->rewardGift(c.asked);
        // 2.25 s, long enough for the largest request and used for the smaller ones too.
        director()->stepSeconds(0.35 * 5 + 0.5);
        int bombs = 0;
        for (const std::string& row : k->describe()) {
            // Bombs are counted by the letter B in the board's text form, wherever they were
            // placed.
            bombs += static_cast<int>(std::count(row.begin(), row.end(), 'B'));
        }
        EXPECT_EQ(bombs, c.made);
        kernel->removeFromParent();
        kernel = nullptr;
        bonus = nullptr;
    }
}
