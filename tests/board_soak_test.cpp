// Soak: levels 1..20 played from the level scene with random legal swaps
// until each level ends, the board checked after every refill.
//
// This plays the whole game: loading, the display, the scans, the specials,
// the clear pass, the crediting and the turn.
#include "support/GameAssets.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 48;
constexpr double kMaxWaitForInput = 30; // simulated seconds
constexpr int kMaxSwaps = 400;

struct Swap {
    int x, y;
    char dir;
};

engine::Director* director() { return engine::Director::getInstance(); }

class BoardSoakTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        platform::setLogQuiet(true);
        director()->reset();
        director()->setAnimationInterval(kFrame);
        loadGameAssets();
        platform::Clock::setNow(platform::Clock::parse("2026-03-02 10:00:00"));
        LevelScene::myLevelScene = nullptr;
        LevelScene::gameLose = false;
        GameScene::g_sceneType = 0;
    }
    void TearDown() override
    {
        gameScene = nullptr;
        director()->reset();
        dropGameAssets();
        platform::Clock::useRealTime();
        platform::setLogQuiet(false);
    }

    // The level has ended: its scene was replaced by the map.
    bool levelOver() const { return director()->getRunningScene() != gameScene.get(); }

    // Steps until input is back on or the level has ended; false after
    // kMaxWaitForInput simulated seconds of neither.
    bool waitForInput(GameKernel* k)
    {
        for (int i = 0; i < static_cast<int>(kMaxWaitForInput / kFrame); ++i) {
            director()->stepFrame();
            if (levelOver()) {
                return true;
            }
            watchScore(k);
            if (k->canTouch) {
                return true;
            }
        }
        return false;
    }

    void watchScore(GameKernel* k)
    {
        if (k->score < lastScore) {
            fail("the score fell from " + std::to_string(lastScore) + " to " + std::to_string(k->score));
        }
        lastScore = k->score;
    }

    void fail(const std::string& what)
    {
        if (++failures <= 10) {
            ADD_FAILURE() << "level " << GetParam() << ", swap " << swaps << ": " << what;
        }
    }

    // What must hold whenever the pieces have landed.
    void checkBoard(GameKernel* k, bool positions)
    {
        for (int x = 0; x < kBoardCols; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                std::ostringstream at;
                at << " at (" << x << ", " << y << ")";
                BaseBox* b = k->boxes[x][y];
                bool inside = x < k->cols && y < k->rows;
                if (!inside) {
                    if (b) {
                        fail("a piece outside the board" + at.str());
                    }
                    continue;
                }
                if (k->clearMarks[x][y] != MARK_IDLE) {
                    fail("clear mark " + std::to_string(k->clearMarks[x][y]) + at.str());
                }
                if (k->hitMarks[x][y] != MARK_IDLE) {
                    fail("hit mark " + std::to_string(k->hitMarks[x][y]) + at.str());
                }
                if (!b) {
                    continue;
                }
                if (b->getReferenceCount() == 0 || b->getParent() != k->boardClip) {
                    fail("a piece not on the board clip" + at.str());
                    continue;
                }
                if (b->x != x || b->y != y) {
                    fail("a piece that thinks it is at (" + std::to_string(b->x) + ", " + std::to_string(b->y) + ")" +
                         at.str());
                }
                if (k->cellTypes[x][y] < 0) {
                    fail("a piece in a cell of type " + std::to_string(k->cellTypes[x][y]) + at.str());
                }
                if (positions && b->getNumberOfRunningActions() == 0 && b->getPosition() != k->getPoint(x, y)) {
                    fail("a resting piece off its cell centre" + at.str());
                }
            }
        }
        if (k->movesLeft < 0) {
            fail("moves left " + std::to_string(k->movesLeft));
        }
        watchScore(k);
    }

    bool pickable(GameKernel* k, int x, int y) const
    {
        return k->boxes[x][y] && !k->cages[x][y] && !k->bubbles[x][y];
    }

    // Every swap the board allows; those that match or combine first.
    std::vector<Swap> legalSwaps(GameKernel* k, bool& anyGood)
    {
        std::vector<Swap> good;
        std::vector<Swap> other;
        for (int x = 0; x < k->cols; ++x) {
            for (int y = 0; y < k->rows; ++y) {
                if (!pickable(k, x, y)) {
                    continue;
                }
                for (char dir : {'d', 'w'}) {
                    BaseBox* a = k->boxes[x][y];
                    BaseBox* b = k->getBox2ByDirection(a, dir);
                    if (!b) {
                        continue;
                    }
                    bool combines = (a->special > 0 && b->special > 0) ||
                                    (a->special == SPECIAL_COLOR && b->type <= 9) ||
                                    (b->special == SPECIAL_COLOR && a->type <= 9);
                    k->changeBoxWithBox(a, b);
                    bool matches = k->matchItem(a->x, a->y, false) || k->matchItem(b->x, b->y, false);
                    k->changeBoxWithBox(a, b);
                    (combines || matches ? good : other).push_back({x, y, dir});
                }
            }
        }
        anyGood = !good.empty();
        return anyGood ? good : other;
    }

    void dragSwap(GameKernel* k, const Swap& s)
    {
        engine::Vec2 from = k->boardRoot->convertToWorldSpace(k->getPoint(s.x, s.y));
        engine::Vec2 d = s.dir == 'd' ? engine::Vec2(30, 0) : engine::Vec2(0, 30);
        director()->queueTouchBegan(0, from);
        director()->stepFrame();
        director()->queueTouchMoved(0, from + d);
        director()->stepFrame();
        director()->queueTouchEnded(0, from + d);
    }

    engine::RefPtr<engine::Scene> gameScene;
    int lastScore = 0;
    int failures = 0;
    int swaps = 0;
};

TEST_P(BoardSoakTest, PlaysToTheEnd)
{
    const int level = GetParam();
    LevelScene::curLevel = level;
    ASSERT_TRUE(engine::RefPtr<GameKernel>(GameKernel::create())) << "level " << level << ": the board does not start";
    engine::AutoreleasePool::getInstance().clear();

    platform::LogCapture cap;
    gameScene = engine::RefPtr<engine::Scene>(GameScene::createScene());
    ASSERT_TRUE(gameScene);
    director()->runWithScene(gameScene.get());
    director()->stepFrame();
    ASSERT_NE(GameScene::myGameScene, nullptr);
    auto* k = dynamic_cast<GameKernel*>(GameScene::myGameScene->getChildByName("GameKernel"));
    ASSERT_NE(k, nullptr) << "the level scene hosts no board";
    engine::RefPtr<GameKernel> keep(k); // read it after the scene has gone
    int settles = 0;
    k->onSettledForTests = [this, k, &settles] {
        ++settles;
        checkBoard(k, false);
    };

    ASSERT_TRUE(waitForInput(k)) << "input never came on";
    std::mt19937 pick(static_cast<unsigned>(level) * 7919u);
    bool stuck = false;
    while (!levelOver() && swaps < kMaxSwaps && failures == 0) {
        checkBoard(k, true);
        bool anyGood = false;
        std::vector<Swap> options = legalSwaps(k, anyGood);
        if (options.empty()) {
            stuck = true;
            break;
        }
        if (!anyGood && swaps == 0) {
            fail("no swap matches on the fresh board");
            break;
        }
        Swap s = options[pick() % options.size()];
        int movesBefore = k->movesLeft;
        dragSwap(k, s);
        ++swaps;
        if (!waitForInput(k)) {
            fail("input stayed off for " + std::to_string(static_cast<int>(kMaxWaitForInput)) + " s");
            break;
        }
        if (anyGood && !levelOver() && k->movesLeft == movesBefore) {
            fail("a swap that matches or combines was refused");
            break;
        }
        if (!anyGood) {
            // No swap matches: the board is stuck.
            if (!levelOver() && k->movesLeft != movesBefore) {
                fail("a swap without match spent a move");
            }
            stuck = true;
            break;
        }
    }
    if (stuck) {
        std::printf("level %d: no swap matches after %d swaps, stopped there\n", level, swaps);
    } else if (!levelOver() && failures == 0) {
        fail("still running after " + std::to_string(swaps) + " swaps");
    }
    if (levelOver()) {
        EXPECT_TRUE(cap.contains("level " + std::to_string(level) + " won") ||
                    cap.contains("level " + std::to_string(level) + " lost"))
            << "the level ended without its outcome";
        EXPECT_NE(LevelScene::myLevelScene, nullptr) << "the map came back";
    }
    EXPECT_GT(settles, 0);
    RecordProperty("swaps", swaps);
    RecordProperty("settles", settles);
}

INSTANTIATE_TEST_SUITE_P(Levels1To20, BoardSoakTest, ::testing::Range(1, 21),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

} // namespace
