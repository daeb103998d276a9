// What cleared pieces and hit blockers show and sound like: the nodes each
// effect adds (named by their file), the sounds in the audio journal, and
// that every node removes itself.
#include "support/BoardHarness.h"

#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/particles/Particles.h"
#include "engine/animation/Skeleton.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Turns a node into one comparable string: where it hangs, its name, the animation on track 0 if
// it is a skeleton, and its z-order. The splash of a cleared candy reads
// "root:jichuxiao:animation@0". A skeleton with nothing on track 0 gets no animation part, so a
// case that expects one fails instead of crashing.
std::string describeNode(const engine::Node* n, const char* where)
{
    std::string s = std::string(where) + n->getName();
    if (auto* sk = dynamic_cast<const engine::SkeletonAnimation*>(n)) {
        if (const engine::TrackEntry* t = sk->getCurrent(0)) {
            s += ":" + t->getAnimationName();
        }
    }
    return s + "@" + std::to_string(n->getLocalZOrder());
}

using Call = std::function<void(TestKernel*)>;

// runCases() sorts the nodes before comparing but takes the sounds as they are, so these must
// stand in the order they play. An empty list means that nothing may be added or heard.
struct EffectCase {
    const char* name;
    Rows board;
    Call call;
    std::vector<std::string> nodes; // "root:" on the board root, "layer:" on the board layer; any order
    std::vector<std::string> sounds;
};

} // namespace

// Effects are found by difference: snapshot() remembers the children before a call and added()
// lists those that came since. Both look at direct children of the board root and the board layer,
// so a node added deeper, for example inside boardClip, goes unseen here.
class BoardEffectsTest : public BoardTest {
protected:
    // New children of the board root and the board layer since `before`.
    std::vector<std::string> added(const std::set<const engine::Node*>& before) const
    {
        std::vector<std::string> out;
        for (const engine::Node* n : kernel->boardRoot->getChildren()) {
            if (!before.count(n)) {
                out.push_back(describeNode(n, "root:"));
            }
        }
        for (const engine::Node* n : kernel->getChildren()) {
            if (!before.count(n)) {
                out.push_back(describeNode(n, "layer:"));
            }
        }
        // Child order is no part of the expectation. runCases() sorts its side as well, or equal
        // lists could fail.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The pointers do not keep the nodes alive. They serve for comparing addresses and are not
    // followed, so a node may leave the board after the snapshot.
    std::set<const engine::Node*> snapshot() const
    {
        std::set<const engine::Node*> s(kernel->boardRoot->getChildren().begin(), kernel->boardRoot->getChildren().end());
        s.insert(kernel->getChildren().begin(), kernel->getChildren().end());
        return s;
    }

    // Each case gets a board of its own and is checked twice: for its nodes and sounds `settle`
    // seconds after the call, then 4.5 s later for an empty difference. With settle 0 no frame is
    // stepped in between, so what a case expects must be there when its call returns.
    void runCases(const std::vector<EffectCase>& cases, double settle)
    {
        for (const EffectCase& c : cases) {
            SCOPED_TRACE(c.name);
            TestKernel* k = makeBoard(c.board);
            ASSERT_NE(k, nullptr);
            // Keeps the kernel alive through its removal at the end of the loop body.
            engine::RefPtr<TestKernel> hold(k);
            k->canTouch = false;
            // Snapshot and journal clearing come after makeBoard() and before the call, so nodes
            // and sounds from building the board do not count.
            std::set<const engine::Node*> before = snapshot();
            engine::AudioEngine::getInstance()->clearJournal();
            c.call(k);
            if (settle > 0) {
                director()->stepSeconds(settle);
            }
            std::vector<std::string> want = c.nodes;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(added(before), want);
            EXPECT_EQ(soundsPlayed(), c.sounds);
            director()->stepSeconds(4.5);
            EXPECT_TRUE(added(before).empty()) << "every effect removes itself";
            k->removeFromParent();
            // added() and snapshot() read this pointer, so it must not stay on the removed board.
            kernel = nullptr;
        }
    }
};

// The effect methods are called directly, without a match or clear pass before them. What they
// show comes partly from the first argument and partly from the cell: type 8 bursts pink over a 3,
// while type 9 gives one burst over a jam piece and another over popcorn.
TEST_F(BoardEffectsTest, ClearedPiecesAndHitBlockersShowTheirEffects)
{
    // Rows are written from the top down and y counts from the bottom: in this board cell (0, 2)
    // holds the 3 and cell (0, 0) the 2.
    const Rows candies = {"3 1 2", "1 2 3", "2 3 1"};
    // Several cases pin what is read from the cell: a candy type on an empty cell leaves out the
    // burst and the glow, floor kind 3 throws stones if the floor is still there, and obstacle 2
    // picks its burst by level, with none at level 1.
    const std::vector<EffectCase> cases = {
        {"a red candy: its colour burst, the glow and the splash", candies,
         [](TestKernel* k) { k->boxAction(3, 0, 2); },
         {"root:lizi/red.plist@20", "root:lizi/xinguguang_1.plist@20", "root:jichuxiao:animation@0"}, {}},
        {"each colour has its burst", candies, [](TestKernel* k) { k->boxAction(8, 0, 2); },
         {"root:lizi/pink.plist@20", "root:lizi/xinguguang_1.plist@20", "root:jichuxiao:animation@0"}, {}},
        {"a candy credited after its cell was emptied: only the splash", {". 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) { k->boxAction(4, 0, 2); }, {"root:jichuxiao:animation@0"}, {}},
        {"a jam piece", {"9 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->boxAction(9, 0, 2); },
         {"root:lizi/guojiang2.plist@20", "root:lizi/xinguguang_1.plist@20"}, {"music/fruit2.mp3"}},
        {"a popcorn item: another burst, the same sound", {"P 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) { k->boxAction(9, 0, 2); },
         {"root:lizi/baomihua_1.plist@20", "root:lizi/xinguguang_1.plist@20"}, {"music/fruit2.mp3"}},
        {"a colour bomb shows nothing", {"B 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->boxAction(-1, 0, 2); },
         {}, {}},
        {"an item box shows nothing", {"H 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->boxAction(10, 0, 2); },
         {}, {}},
        {"floor kind 1", candies, [](TestKernel* k) { k->floorAction(1, 0, 0); }, {"root:lizi/guojiang2.plist@20"}, {}},
        {"floor kind 3 still there: stones", {"3f31 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) { k->floorAction(3, 0, 2); }, {"root:lizi/dibanshitou_1.plist@20"}, {"music/niba.mp3"}},
        {"floor kind 3 gone: only the sound", candies, [](TestKernel* k) { k->floorAction(3, 0, 2); }, {},
         {"music/niba.mp3"}},
        {"floor kind 5: ice", candies, [](TestKernel* k) { k->floorAction(5, 0, 0); }, {"root:ice@20"},
         {"music/ice.mp3"}},
        {"floor kind 2: nothing", candies, [](TestKernel* k) { k->floorAction(2, 0, 0); }, {}, {}},
        {"obstacle 1", {"o12 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(1, 0, 2); }, {},
         {"music/obstacle_1.mp3"}},
        {"obstacle 2 at level 2", {"o22 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(2, 0, 2); },
         {"root:lizi/tiantianquan3to2.plist@20"}, {"music/obstacle_2.mp3"}},
        {"obstacle 2 at level 3", {"o23 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(2, 0, 2); },
         {"root:lizi/tiantianquan2to1.plist@20"}, {"music/obstacle_2.mp3"}},
        {"obstacle 2 at level 1: only the sound", {"o21 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) { k->obstacleAction(2, 0, 2); }, {}, {"music/obstacle_2.mp3"}},
        {"obstacle 3", {"o31 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(3, 0, 2); }, {},
         {"music/soil.mp3"}},
        {"a cloud", {"o51 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(5, 0, 2); },
         {"root:lizi/yun.plist@20"}, {"music/yun_2.mp3"}},
        {"obstacle 21", candies, [](TestKernel* k) { k->obstacleAction(21, 0, 2); }, {"root:lizi/luoboye.plist@20"},
         {"music/yun_2.mp3"}},
        {"obstacle 4: nothing", {"o41 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->obstacleAction(4, 0, 2); }, {},
         {}},
        {"a cage at level 2", {"c2:3 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->cageAction(1, 0, 2); },
         {"root:cage:longzi_2_zha@20"}, {"music/obstacle_2.mp3"}},
        {"a cage at level 1", {"c:3 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->cageAction(1, 0, 2); },
         {"root:cage:longzi_1_zha@20"}, {"music/obstacle_2.mp3"}},
        {"a spider cage at level 1 tears in place", {"c:3 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) { k->cageAction(2, 0, 2); }, {"root:zizhuwangpiolie@20"}, {"music/obstacle_2.mp3"}},
        {"cage kind 3: nothing", {"c:3 1 2", "1 2 3", "2 3 1"}, [](TestKernel* k) { k->cageAction(3, 0, 2); }, {}, {}},
        {"bubble kind 1", candies, [](TestKernel* k) { k->paopaoAction(1, 0, 0); },
         {"root:lizi/paopaoxiaochu.plist@20"}, {"music/fruit1.mp3"}},
        {"bubble kind 2", candies, [](TestKernel* k) { k->paopaoAction(2, 0, 0); }, {"root:lizi/paopao1_1.plist@20"},
         {"music/fruit1.mp3"}},
        {"bubble kind 3: only the sound", candies, [](TestKernel* k) { k->paopaoAction(3, 0, 0); }, {},
         {"music/fruit1.mp3"}},
    };
    runCases(cases, 0);
}

// Here the board's own passes run, not the effect methods, so a case has to mark its cell first:
// hitMarks for doObstacle(), clearMarks for doSugar(). The marks are set by hand because no move
// has been made.
TEST_F(BoardEffectsTest, TheClearPassShowsTheBlockersItHandlesItself)
{
    // The pass's blocker steps on their own: no refill follows.
    auto hit = [](int x, int y) {
        // Captured by value: the returned function runs later, in runCases(), when the arguments
        // of this call are gone.
        return [x, y](TestKernel* k) {
            k->hitMarks[x][y] = 3;
            k->doObstacle();
        };
    };
    auto withObstacle = [](int type, int level, int kind) {
        return [type, level, kind](TestKernel* k) {
            // The obstacle is entered twice, as a child of the clip and in the obstacles grid, and
            // the hit mark goes on the same cell. That cell is fixed at (0, 2), so the board
            // passed along needs a hole there.
            Obstacle* o = Obstacle::create(type, level, kind);
            k->boardClip->addChild(o, kObstacleZ);
            k->obstacles[0][2] = o;
            k->hitMarks[0][2] = 3;
            k->doObstacle();
        };
    };
    const Rows around = {". 1 2", "1 2 3", "2 3 1"};
    // The sugar box case lists the same node twice on purpose. The lists keep duplicates, so one
    // burst or three would fail.
    const std::vector<EffectCase> cases = {
        {"a haystack at level 3: straw and a bell", {"H3 1 2", "1 2 3", "2 3 1"}, hit(0, 2),
         {"root:lizi/dingdang.plist@20"}, {"music/daocao1.mp3"}},
        {"a haystack at level 1", {"H 1 2", "1 2 3", "2 3 1"}, hit(0, 2), {"root:lizi/dingdang.plist@20"},
         {"music/daocao1.mp3"}},
        {"an egg", {"E 1 2", "1 2 3", "2 3 1"}, hit(0, 2), {}, {"music/dan1.mp3"}},
        {"a charging popcorn machine", around, withObstacle(1, 1, OBSTACLE_POPCORN), {"root:lizi/change.plist@20"},
         {"music/fruit2.mp3"}},
        {"a charging bottle", around, withObstacle(2, 2, OBSTACLE_BOTTLE), {"root:lizi/change.plist@20"},
         {"music/Boost2.mp3"}},
        {"a full sugar bottle gets ready", around, withObstacle(1, 3, OBSTACLE_SUGAR_BOTTLE), {}, {"music/Boost2.mp3"}},
        {"a sugar box coats a neighbour", {"Y 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) {
             k->clearMarks[0][2] = MARK_CLEAR;
             k->doSugar();
         },
         {"layer:lizi/shuangtang_1.plist@20", "layer:lizi/shuangtang_1.plist@20"}, {}},
    };
    runCases(cases, 0);
}

TEST_F(BoardEffectsTest, DelayedBlockerEffectsAppearOnTime)
{
    // Where a case needs time it is stepped inside its call, since settle is one value for the
    // whole list and the jelly burst must be there at once.
    const std::vector<EffectCase> cases = {
        {"a haystack at level 2: the little man, then the bell", {"H2 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) {
             k->hitMarks[0][2] = 3;
             k->doObstacle();
             director()->stepSeconds(0.35);
         },
         {"root:bbt@20", "root:lizi/dingdang.plist@20"}, {"music/daocao1.mp3"}},
        {"a jelly: the pooled burst on the board layer", {"J 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) {
             k->hitMarks[0][2] = 3;
             k->doObstacle();
         },
         {"layer:lizi/jelly111.png@20"}, {}},
        {"milk: 0.2 s later the splash above the cell", {". 1 2", "1 2 3", "2 3 1"},
         [](TestKernel* k) {
             Obstacle* o = Obstacle::create(2, 1, OBSTACLE_KALA);
             k->boardClip->addChild(o, kObstacleZ);
             k->obstacles[0][2] = o;
             k->hitMarks[0][2] = 3;
             k->doObstacle();
             // Right after the pass there is no splash yet; stepping 0.25 s then takes the board
             // past the 0.2 s wait.
             EXPECT_EQ(k->getChildByName("lizi/guojiang.plist"), nullptr);
             director()->stepSeconds(0.25);
             engine::Node* p = k->getChildByName("lizi/guojiang.plist");
             // A failed assertion returns from this lambda only; runCases() goes on and reports
             // the missing node as well.
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getPosition(), k->getPoint(0, 2) + engine::Vec2(0, 30));
             // The node is named after its plist but shows another picture, so the texture is
             // checked apart from the name.
             EXPECT_EQ(static_cast<engine::ParticleSystemQuad*>(p)->getTextureName(), "box/milk_ball.png");
         },
         {"layer:lizi/guojiang.plist@20"}, {"music/fruit1.mp3"}},
    };
    runCases(cases, 0);
}

// One pass starts both effects, the charging burst at (0, 2) and the jelly burst at (0, 1), so
// their times run from the same moment. At 0.95 s the jelly burst is still there, at 1.05 s it is
// back in the pool while the charging burst remains, and at 1.25 s that one is gone too.
TEST_F(BoardEffectsTest, AChargingBurstStaysItsTimeAndTheJellyBurstGoesBackToThePool)
{
    TestKernel* k = makeBoard({". 1 2", "J 2 3", "2 3 1"});
    ASSERT_NE(k, nullptr);
    Obstacle* o = Obstacle::create(1, 1, OBSTACLE_POPCORN);
    k->boardClip->addChild(o, kObstacleZ);
    k->obstacles[0][2] = o;
    k->hitMarks[0][2] = 3;
    k->hitMarks[0][1] = 3;
    // Compared with a later count instead of zero, because the pool is shared and may have bursts
    // out that do not belong to this test.
    size_t inUseBefore = ParticalPool::getInstance()->inUseCount();
    k->doObstacle();
    engine::Node* change = k->boardRoot->getChildByName("lizi/change.plist");
    ASSERT_NE(change, nullptr);
    EXPECT_FLOAT_EQ(change->getScaleX(), 0.6f);
    director()->stepSeconds(0.95);
    EXPECT_NE(k->getChildByName("lizi/jelly111.png"), nullptr);
    director()->stepSeconds(0.1);
    EXPECT_EQ(k->getChildByName("lizi/jelly111.png"), nullptr) << "back to the pool after 1.0 s";
    EXPECT_EQ(ParticalPool::getInstance()->inUseCount(), inUseBefore);
    EXPECT_NE(k->boardRoot->getChildByName("lizi/change.plist"), nullptr);
    director()->stepSeconds(0.2);
    EXPECT_EQ(k->boardRoot->getChildByName("lizi/change.plist"), nullptr) << "gone after 1.2 s";
}

// The spider's wait and the length of its last run are random. The test draws the same numbers
// beforehand and works out from them when to look.
TEST_F(BoardEffectsTest, ASpiderCageAtLevelTwoRunsToTheMiddleAndOffToTheRight)
{
    TestKernel* k = makeBoard({"c2:3 1 2", "1 2 3", "2 3 1"});
    ASSERT_NE(k, nullptr);
    srand48(11);
    long r = lrand48();
    long r2 = lrand48();
    // Seeding again gives cageAction() the two numbers drawn above. This holds as long as it draws
    // the wait first and the run second, with no other lrand48() call before them.
    srand48(11);
    engine::AudioEngine::getInstance()->clearJournal();
    k->cageAction(2, 0, 2);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"music/cage_2.mp3"}));
    // Held by reference, or the spider could be destroyed on removal and its last position could
    // not be read.
    engine::RefPtr<engine::Node> spider(k->boardRoot->getChildByName("zhizhupadonghua"));
    ASSERT_TRUE(spider);
    // The wait is 0 to 0.4 s and the run 1.0 to 1.8 s. With remainders 2 and 3 they are 0.2 s and
    // 1.6 s: the spider must be in the middle at 0.9 s, still on the board at 2.65 s and gone at
    // 2.75 s.
    double wait = 0.1 * (r % 5);
    double run = 1.0 + 0.2 * (r2 % 5);
    director()->stepSeconds(wait + 0.5 + 0.2);
    EXPECT_EQ(spider->getPosition(), engine::Vec2(360, 640)) << "the window's centre";
    director()->stepSeconds(0.2 + run - 0.05);
    EXPECT_NE(spider->getParent(), nullptr);
    director()->stepSeconds(0.1);
    EXPECT_EQ(spider->getParent(), nullptr);
    EXPECT_EQ(spider->getPosition(), engine::Vec2(820, 640)) << "off the right edge";
}

TEST_F(BoardEffectsTest, WithTheSoundSwitchOffEffectsStillShowButNothingSounds)
{
    TestKernel* k = makeBoard({"o51 1 2", "1 2 3", "2 3 1"});
    ASSERT_NE(k, nullptr);
    // Obstacle 5 and bubble kind 1 both sound in the first test, so an empty journal here comes
    // from the switch.
    AudioUtils::sound = false;
    engine::AudioEngine::getInstance()->clearJournal();
    k->obstacleAction(5, 0, 2);
    k->paopaoAction(1, 1, 1);
    k->boxAction(9, 1, 0);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_NE(k->boardRoot->getChildByName("lizi/yun.plist"), nullptr);
    EXPECT_FLOAT_EQ(k->boardRoot->getChildByName("lizi/yun.plist")->getScaleX(), 2.0f);
}

TEST_F(BoardEffectsTest, MissingEffectFilesAreLeftOutQuietlyForTheGame)
{
    TestKernel* k = makeBoard({"3 1 2", "1 2 3", "2 3 1"});
    ASSERT_NE(k, nullptr);
    // Dropped after makeBoard(), so the board is built as usual and the effects alone miss their
    // data.
    SpinAnimation::destroy(); // no skeletons cached
    engine::ArmatureDataManager::destroyInstance();
    size_t before = k->boardRoot->getChildrenCount();
    k->boxAction(3, 0, 2);
    k->cageAction(1, 0, 2);
    k->floorAction(5, 0, 0);
    k->cageAction(2, 0, 2);
    // The red burst and the glow of boxAction() still appear. Its splash, the cage break, the ice
    // and the spider must add no node at all, not even an empty one.
    EXPECT_EQ(k->boardRoot->getChildrenCount(), before + 2) << "only the two particle bursts";
}
