// The level scene host: the board it puts up, the coin bar and its counter,
// the seeding of the random draws, the level music, and the way back to the
// map when a level cannot start.
#include "support/GameAssets.h"

#include "app/JumpScene.h"
#include "board/GameKernel.h"
#include "carnival/CarnivalGame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Fixture for a level scene run without a window. SetUp gives a reset director, the game assets, a
// fixed clock and an empty running scene; TearDown puts back the GameScene statics, which outlive
// any scene and would otherwise leak into the next test.
class LevelSceneHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setLogQuiet(true);
        director()->reset();
        // Frames are 1/48 s long, so the 1.5 s waits below cover 72 of them.
        director()->setAnimationInterval(1.0 / 48);
        loadGameAssets();
        platform::Clock::setNow(1767225600); // 2026-01-01
        // An empty scene runs first, so runLevel has something to replace.
        director()->runWithScene(engine::Scene::create());
        director()->stepFrame();
    }
    void TearDown() override
    {
        director()->reset();
        dropGameAssets();
        GameScene::g_sceneType = 0;
        GameScene::propBuyVideo = false;
        GameScene::myGameScene = nullptr;
        platform::Clock::useRealTime();
        platform::setLogQuiet(false);
    }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // The level scene of LevelScene::curLevel, running; its root layer.
    GameScene* runLevel(int level)
    {
        // The scene takes no level argument: the static must hold the level before createScene
        // runs.
        LevelScene::curLevel = level;
        engine::Scene* s = GameScene::createScene();
        director()->replaceScene(s);
        director()->stepFrame();
        // Null when the scene has no child or its first child is not a GameScene, so callers
        // assert on the result before they use it.
        return s->getChildren().empty() ? nullptr : dynamic_cast<GameScene*>(s->getChildren().front());
    }
};

TEST_F(LevelSceneHost, PutsUpTheBoardTheCoverTheCoinBarAndTheLevelMusic)
{
    for (int sceneType : {0, 1}) {
        SCOPED_TRACE(sceneType);
        GameScene::g_sceneType = sceneType;
        // The wallet is filled before the scene is built, because the counter must start at 345
        // instead of climbing to it.
        PropSystem::getInstance()->coin = 345;
        // The address just has to be non-null and is not followed here; the null check below then
        // proves that starting the level cleared it.
        LevelScene::myLevelScene = reinterpret_cast<LevelScene*>(this); // a stale map pointer
        // Cleared for each scene type, so the count at the end sees this round's music and not the
        // other's.
        engine::AudioEngine::getInstance()->clearJournal();
        GameScene* layer = runLevel(3);
        ASSERT_TRUE(layer);
        EXPECT_EQ(GameScene::myGameScene, layer);
        EXPECT_EQ(LevelScene::myLevelScene, nullptr);
        // A carnival mission plays on the carnival board.
        engine::Node* board = layer->getChildByName(sceneType == 1 ? "CarnivalGame" : "GameKernel");
        ASSERT_TRUE(sceneType == 1 ? dynamic_cast<CarnivalGame*>(board) != nullptr
                                   : dynamic_cast<GameKernel*>(board) != nullptr);
        EXPECT_EQ(board->getLocalZOrder(), 2);
        bool cover = false;
        // The cover is recognised by its z order among the layer's children.
        for (engine::Node* c : layer->getChildren()) {
            cover = cover || c->getLocalZOrder() == JumpScene::kZ;
        }
        EXPECT_TRUE(cover);

        ASSERT_TRUE(layer->coinPanel);
        EXPECT_EQ(layer->coinPanel->getLocalZOrder(), 0);
        EXPECT_EQ(layer->coinPanel->getPosition(), engine::Vec2(150, 1050));
        EXPECT_FLOAT_EQ(layer->coinPanel->getScaleX(), 0.8f);
        const engine::Size panel = layer->coinPanel->getContentSize();
        ASSERT_TRUE(layer->addButton);
        EXPECT_EQ(layer->addButton, layer->coinPanel->getChildByName("add"));
        EXPECT_FALSE(layer->addButton->isTouchEnabled());
        // The button is a child of the panel, so this is in panel coordinates: on the right edge,
        // 2 below the middle.
        EXPECT_EQ(layer->addButton->getPosition(), engine::Vec2(panel.width, panel.height / 2 - 2));
        ASSERT_TRUE(layer->coinLabel);
        EXPECT_EQ(layer->shownCoins, 345);
        EXPECT_EQ(layer->coinLabel->getString(), "345");
        EXPECT_EQ(layer->coinLabel->getPosition(), engine::Vec2(110, panel.height / 2 + 2));

        const auto& j = engine::AudioEngine::getInstance()->journal();
        const char* tune = sceneType == 1 ? "music music/bg_jnh.mp3 loop" : "music music/game_bg.mp3 loop";
        // An exact count catches a tune started twice as well as one that is missing.
        EXPECT_EQ(std::count(j.begin(), j.end(), tune), 1);
    }
}

TEST_F(LevelSceneHost, CoinCounterClimbsAndFallsTowardsTheWallet)
{
    // The rows fix where the step size changes: a gap of 1100 moves by 200 and 900 by 100, while
    // exactly 500 already moves by 20, 100 by 5, 50 by 2 and 4 by 1. Downwards the step of 5 may
    // overshoot: 100 to 95 for a wallet of 97, then 96 and 97. A repeated last value shows that a
    // counter which has arrived stays put.
    struct Case {
        int shown;
        int coins;
        std::vector<int> steps; // shownCoins after each 0.05 s step
    } cases[] = {
        // A grant of 1500: 200s while the gap is over 1000, then 100s, 20s, 5s, 2s and 1s.
        {0, 1500, {200, 400, 600, 700, 800, 900, 1000, 1020, 1040, 1060, 1080, 1100, 1120, 1140, 1160, 1180,
                   1200, 1220, 1240, 1260, 1280, 1300, 1320, 1340, 1360, 1380, 1400, 1405, 1410, 1415, 1420,
                   1425, 1430, 1435, 1440, 1445, 1450, 1452, 1454, 1456, 1458, 1460, 1462, 1464, 1466, 1468,
                   1470, 1472, 1474, 1476, 1478, 1480, 1482, 1484, 1486, 1488, 1490, 1492, 1494, 1496, 1497,
                   1498, 1499, 1500, 1500}},
        // Spending 3: five down, then up by one twice.
        {100, 97, {95, 96, 97, 97}},
        {10, 10, {10}},
        {0, 6, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " -> " << c.coins);
        // The old amount is in the wallet while the layer is built, so the counter starts there;
        // the new amount follows once it exists.
        PropSystem::getInstance()->coin = c.shown;
        LevelScene::curLevel = 1;
        // The layer joins no scene and no frame is stepped, so the counter moves just by the
        // explicit updataCoin calls. The RefPtr holds it for the round.
        engine::RefPtr<GameScene> layer(GameScene::create());
        ASSERT_TRUE(layer.get());
        ASSERT_TRUE(layer->coinLabel) << "level 1 starts with its coin bar";
        ASSERT_EQ(layer->shownCoins, c.shown);
        PropSystem::getInstance()->coin = c.coins;
        std::vector<int> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            layer->updataCoin(0.05f);
            seen.push_back(layer->shownCoins);
        }
        EXPECT_EQ(seen, c.steps);
        // The label must follow the number, not only the field.
        EXPECT_EQ(layer->coinLabel->getString(), std::to_string(c.steps.back()));
    }
}

TEST_F(LevelSceneHost, EachLevelSceneSeedsTheDrawsFromTheClock)
{
    // Sets the clock, builds a scene and returns the next four draws. lrand48 uses one global
    // state, so those draws show what building the scene left in it.
    auto drawsAfterScene = [this](time_t now) {
        platform::Clock::setNow(now);
        engine::RefPtr<GameScene> layer(GameScene::create());
        std::vector<long> draws;
        for (int i = 0; i < 4; ++i) {
            draws.push_back(lrand48());
        }
        return draws;
    };
    // A different seed goes in before each of the first two runs; were the scene not to reseed,
    // first and again would differ.
    srand48(99);
    std::vector<long> first = drawsAfterScene(1767225600);
    srand48(12345);
    std::vector<long> again = drawsAfterScene(1767225600);
    // One second later is enough for another sequence, so the seed follows the clock's seconds.
    std::vector<long> later = drawsAfterScene(1767225601);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, later);
}

TEST_F(LevelSceneHost, LevelThatCannotStartGoesBackToTheMap)
{
    // One level below the first and one past the last, 600.
    for (int level : {0, 601}) {
        SCOPED_TRACE(level);
        platform::LogCapture cap;
        // Cleared before the level is tried, so the zero count at the end covers the whole
        // attempt.
        engine::AudioEngine::getInstance()->clearJournal();
        GameScene* layer = runLevel(level);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->getChildByName("GameKernel"), nullptr);
        EXPECT_TRUE(cap.contains("could not start"));
        // The scene leaves for the map by itself; the test sends no input and just lets time pass.
        director()->stepSeconds(1.5);
        engine::Scene* now = director()->getRunningScene();
        ASSERT_TRUE(now && !now->getChildren().empty());
        EXPECT_TRUE(dynamic_cast<LevelScene*>(now->getChildren().front()));
        // No level tune for a level that never started.
        const auto& j = engine::AudioEngine::getInstance()->journal();
        EXPECT_EQ(std::count(j.begin(), j.end(), "music music/game_bg.mp3 loop"), 0);
    }
}

// "maxlevel" past the last level means every level is done: the scene refuses
// such a level before any board is built (the catalogue ends at 600).
TEST_F(LevelSceneHost, ALevelPastTheLastIsRefusedBeforeTheBoard)
{
    // The first level past the end and one well beyond it.
    for (int level : {601, 700}) {
        SCOPED_TRACE(level);
        platform::LogCapture cap;
        GameScene* layer = runLevel(level);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->getChildByName("GameKernel"), nullptr);
        EXPECT_TRUE(cap.contains("GameScene: level " + std::to_string(level) +
                                 " could not start: it is past the last level (600), all levels are done"));
        // The absence of this text in the log is the sign that no board was made for the missing
        // level.
        EXPECT_FALSE(cap.contains("does not exist")) << "the board was built";
        director()->stepSeconds(1.5);
        engine::Scene* now = director()->getRunningScene();
        ASSERT_TRUE(now && !now->getChildren().empty());
        EXPECT_TRUE(dynamic_cast<LevelScene*>(now->getChildren().front()));
    }
}

TEST_F(LevelSceneHost, GoingClearsTheToolShopVideoFlagAndTheSharedPointer)
{
    GameScene* layer = runLevel(0); // leaves for the map by itself
    ASSERT_TRUE(layer);
    // Raised once the layer is up, so the later false must come from its going and not from its
    // start.
    GameScene::propBuyVideo = true;
    EXPECT_EQ(GameScene::myGameScene, layer);
    director()->stepSeconds(1.5);
    // Releases still pending in the pool would keep the layer alive; emptying it lets the layer go
    // before the statics are read.
    engine::AutoreleasePool::getInstance().clear();
    ASSERT_TRUE(dynamic_cast<LevelScene*>(director()->getRunningScene()->getChildren().front()));
    EXPECT_FALSE(GameScene::propBuyVideo);
    EXPECT_EQ(GameScene::myGameScene, nullptr); // no pop-up may attach to the freed layer
}

} // namespace
