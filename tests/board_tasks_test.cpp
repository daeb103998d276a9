// Task pictures: laid out at set-up, completed by the first clear pass that
// finds no floor tile left on their cells, once, with the picture, its turn
// and the target that its image number names.
#include "support/BoardHarness.h"
#include "support/LevelFiles.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

int effects(const std::string& file)
{
    const auto& j = engine::AudioEngine::getInstance()->journal();
    return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
}

// No match on it; the swap (3, 0) left lines up the three 1s of the bottom row.
const Rows kBoard = {"3 4 5 3 4",
                     "4 5 3 4 5",
                     "5 3 4 5 3",
                     "2 4 2 3 4",
                     "1 1 2 1 3"};

// The picture sprite of `file` on `parent` (null if none).
engine::Sprite* pictureOn(engine::Node* parent, const std::string& file)
{
    for (engine::Node* c : parent->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(c);
        if (s && s->getPictureName() == file) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

class BoardTasksTest : public BoardTest {
protected:
    // kBoard (or `lines`) with `targets`, a top bar and target icons for the flyers.
    TestKernel* board(std::vector<CollectTarget> targets, const Rows& lines = kBoard)
    {
        BoardSetup setup;
        setup.targets = std::move(targets);
        TestKernel* k = makeBoard(lines, setup);
        if (!k) {
            return nullptr;
        }
        addTopBar(k);
        return k;
    }
    // Task n with picture number `image` on `cells`.
    static void task(GameKernel* k, int n, int image, std::initializer_list<std::pair<int, int>> cells)
    {
        for (auto [x, y] : cells) {
            k->taskNumbers[x][y] = n;
            k->taskImages[x][y] = image;
        }
    }
    static void seconds(double s) { director()->stepSeconds(s); }
};

TEST_F(BoardTasksTest, PictureStandsInTheMiddleOfItsCellsAndFadesInAfterTwoSeconds)
{
    TestKernel* k = board({{11, 30}});
    ASSERT_NE(k, nullptr);
    task(k, 1, 24, {{1, 2}, {2, 2}, {1, 3}, {2, 3}});
    task(k, 2, 11, {{4, 0}});
    k->initOrange();
    EXPECT_EQ(k->taskCount, 2);
    EXPECT_EQ(k->orangeIndex(1), 24);
    EXPECT_EQ(k->orangeIndex(3), 0);
    EXPECT_EQ(k->getOrangePoint(3), engine::Vec2(0, 0));
    const engine::Vec2 middle = (k->getPoint(1, 2) + k->getPoint(2, 3)) / 2;
    EXPECT_EQ(k->getOrangePoint(1), middle);

    auto* picture = dynamic_cast<engine::Sprite*>(k->boardRoot->getChildByName("orange_1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPictureName(), "box/task_24.png");
    EXPECT_EQ(picture->getLocalZOrder(), 3);
    EXPECT_EQ(picture->getPosition(), middle);
    EXPECT_EQ(picture->getOpacity(), 0);
    seconds(1.9);
    EXPECT_EQ(picture->getOpacity(), 0);
    seconds(0.5);
    EXPECT_EQ(picture->getOpacity(), 255);
    ASSERT_NE(k->boardRoot->getChildByName("orange_2"), nullptr);
    EXPECT_EQ(k->boardRoot->getChildByName("orange_2")->getPosition(), k->getPoint(4, 0));
}

// The completed picture: k + 1 for an odd image, turned a quarter for 23..32
// and half for 33..39; it counts for 50 + k / 10.
TEST_F(BoardTasksTest, CompletedPictureTurnAndTargetFollowTheImageNumber)
{
    struct Case {
        int image;
        const char* picture;
        float rotation;
        int target;
    };
    const Case cases[] = {
        {25, "box/task_26.png", -90, 52}, {24, "box/task_24.png", -90, 52}, {23, "box/task_24.png", -90, 52},
        {32, "box/task_32.png", -90, 53}, {33, "box/task_34.png", -180, 53}, {39, "box/task_40.png", -180, 53},
        {22, "box/task_22.png", 0, 52},   {11, "box/task_12.png", 0, 51},   {40, "box/task_40.png", 0, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        TestKernel* k = board({{c.target, 2}});
        ASSERT_NE(k, nullptr);
        task(k, 1, c.image, {{0, 4}, {1, 4}});
        k->initOrange();
        const engine::Vec2 at = k->boardRoot->getChildByName("orange_1")->getPosition();
        const int sounds = effects("music/task_1.mp3");

        k->doOrange();
        EXPECT_EQ(effects("music/task_1.mp3"), sounds + 1);
        EXPECT_EQ(k->boardRoot->getChildByName("orange_1"), nullptr);
        EXPECT_EQ(k->targetLeft[0], 1);
        engine::Sprite* done = pictureOn(k, c.picture);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->getLocalZOrder(), 100);
        EXPECT_EQ(done->getPosition(), k->getActualPoint(at));
        engine::Node* shine = k->boardRoot->getChildByName("jiangpingzhanshi02");
        ASSERT_NE(shine, nullptr);
        EXPECT_EQ(shine->getLocalZOrder(), 80);
        EXPECT_EQ(shine->getPosition(), at);
        EXPECT_FLOAT_EQ(shine->getScale(), 0.2f);
        EXPECT_EQ(shine->getOpacity(), 180);

        // The flyer's own wiggle adds up to nothing before its flight.
        seconds(0.9);
        EXPECT_NEAR(done->getRotation(), c.rotation, 0.01f);
        EXPECT_FLOAT_EQ(shine->getScale(), 0.85f);
        seconds(0.3);
        EXPECT_EQ(k->boardRoot->getChildByName("jiangpingzhanshi02"), nullptr);
        kernel->removeFromParent();
        kernel = nullptr;
    }
}

TEST_F(BoardTasksTest, TaskCompletesOnce)
{
    TestKernel* k = board({{52, 3}});
    ASSERT_NE(k, nullptr);
    task(k, 1, 25, {{4, 4}});
    k->initOrange();
    const int sounds = effects("music/task_1.mp3");
    k->doOrange();
    k->doOrange();
    seconds(0.1);
    k->doOrange();
    EXPECT_EQ(effects("music/task_1.mp3"), sounds + 1);
    EXPECT_EQ(k->targetLeft[0], 2);
}

// Task 1 lies under the floors of (0, 0) and (1, 0), task 2 under no floor:
// the first clear pass completes task 2 at once and task 1 when it takes the
// last floor over it.
TEST_F(BoardTasksTest, ClearPassCompletesTheTasksItUncovers)
{
    TestKernel* k = board({{11, 30}, {51, 1}, {52, 1}},
                          {"3 4 5 3 4", "4 5 3 4 5", "5 3 4 5 3", "2 4 2 3 4", "1f1 1f2 2 1 3"});
    ASSERT_NE(k, nullptr);
    task(k, 1, 11, {{0, 0}, {1, 0}});
    task(k, 2, 25, {{4, 4}});
    k->initOrange();
    const int sounds = effects("music/task_1.mp3");

    k->doOrange();
    EXPECT_NE(k->boardRoot->getChildByName("orange_1"), nullptr) << "floors still cover task 1";
    EXPECT_EQ(k->boardRoot->getChildByName("orange_2"), nullptr);
    EXPECT_EQ(k->targetLeft[2], 0);
    EXPECT_EQ(effects("music/task_1.mp3"), sounds + 1);
    EXPECT_TRUE(k->taskUncovered[0]) << "the scratch flag is back at rest";

    // The move's pass takes the floor of (0, 0) and one level of (1, 0)'s.
    drag(3, 0, 'a');
    ASSERT_TRUE(runUntilInput(20));
    ASSERT_EQ(k->floors[0][0], nullptr);
    ASSERT_NE(k->floors[1][0], nullptr);
    EXPECT_NE(k->boardRoot->getChildByName("orange_1"), nullptr);
    EXPECT_EQ(k->targetLeft[1], 1);

    // The last floor goes: the next pass completes task 1.
    k->floors[1][0]->removeFromParent();
    k->floors[1][0] = nullptr;
    k->doOrange();
    EXPECT_EQ(k->boardRoot->getChildByName("orange_1"), nullptr);
    EXPECT_EQ(k->targetLeft[1], 0);
    EXPECT_EQ(effects("music/task_1.mp3"), sounds + 2);
}

// A completed picture that no target counts is not left on the board.
TEST_F(BoardTasksTest, PictureNoTargetCountsGoesAfterItsTurn)
{
    TestKernel* k = board({{11, 30}});
    ASSERT_NE(k, nullptr);
    task(k, 1, 25, {{4, 4}});
    k->initOrange();
    k->doOrange();
    ASSERT_NE(pictureOn(k, "box/task_26.png"), nullptr);
    seconds(0.4);
    EXPECT_EQ(pictureOn(k, "box/task_26.png"), nullptr);
}

// On a window narrower than 720 the completed picture stands over its cells.
TEST_F(BoardTasksTest, CompletedPictureStandsOverItsCellsOnANarrowWindow)
{
    TestKernel* k = board({{52, 1}});
    ASSERT_NE(k, nullptr);
    k->winSize = engine::Size(640, 1280);
    k->setClip();
    ASSERT_LT(k->boardScale, 1.0f);
    task(k, 1, 25, {{2, 2}});
    k->initOrange();
    k->doOrange();
    engine::Sprite* done = pictureOn(k, "box/task_26.png");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getPosition(), k->getActualPoint(k->getPoint(2, 2)));
    EXPECT_FLOAT_EQ(done->getScale(), k->boardScale);
}

class BoardTasksLoadTest : public BoardTest {
protected:
    LevelFiles files;
};

// The map's task objects: task 2 on two cells, task 1 on none.
TEST_F(BoardTasksLoadTest, TaskNumberWithoutCellsGetsNoPicture)
{
    TargetUtils& r = *TargetUtils::getLevels()[8];
    r.mode = MODE_COLLECT;
    r.move = 20;
    r.conditionNumber = 2;
    r.condition = {{50, 1}, {52, 1}};
    const int weights[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    std::copy(weights, weights + 10, r.show);
    files.writeMap(9, 5, 5, {{"floor_11", 1, 1}, {"task_25_2", 1, 1}, {"task_25_2", 2, 1}});
    platform::LogCapture log;
    GameKernel* k = files.start(9);
    ASSERT_NE(k, nullptr);
    scene->addChild(k, 2, "GameKernel");
    EXPECT_TRUE(log.contains("level 9: task 1 has no cells, no picture")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(k->taskCount, 2);
    EXPECT_EQ(k->boardRoot->getChildByName("orange_1"), nullptr);
    engine::Node* picture = k->boardRoot->getChildByName("orange_2");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), (k->getPoint(1, 1) + k->getPoint(2, 1)) / 2);

    k->targetLeft[0] = k->targetLeft[1] = 1; // the display sets them
    k->doOrange();
    EXPECT_EQ(k->targetLeft[0], 1) << "no task 1 to complete";
    EXPECT_NE(k->boardRoot->getChildByName("orange_2"), nullptr) << "the floor still covers task 2";
}
