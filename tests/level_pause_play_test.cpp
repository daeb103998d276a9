// The pause menu closed by a tap on the board with play straight after, run
// in this process the way the host runs it (the real loading, the level
// started from it, the clock following the frames): between any two frames
// every cell of the grid holds nothing or a piece that is on the board.
#include "support/AppStartFixture.h"
#include "support/PausePlay.h"

#include "board/BaseBox.h"
#include "board/GameKernel.h"
#include "engine/input/Touch.h"

#include <set>
#include <sstream>

namespace {

class LevelPausePlay : public AppStartTest {
protected:
    // Launches the game as the host does, going into `level` once loading is done.
    void launch(int level)
    {
        platform::Clock::setNow(platform::Clock::parse(pauseplay::kClock));
        platform::setStartLevel(level);
        appInitHook(nullptr);
        ASSERT_TRUE(GameApplication::owned()->applicationDidFinishLaunching());
        m_time = 0;
        frame();
    }
    void TearDown() override
    {
        platform::setStartLevel(0);
        AppStartTest::TearDown();
    }

    // One frame of the host: the clock follows it; the grid is checked after it.
    void frame()
    {
        const double dt = director()->getAnimationInterval();
        director()->stepFrame();
        m_time += dt;
        platform::Clock::advance(dt);
        checkGrid();
    }
    void runUntil(double t)
    {
        while (m_time < t - 1e-9) {
            frame();
        }
    }

    // The lines of a host script this test knows: at, wait, tap, drag, quit.
    void play(const std::string& script)
    {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string cmd;
            words >> cmd;
            if (cmd == "at" || cmd == "wait") {
                double s = 0;
                words >> s;
                runUntil(cmd == "at" ? s : m_time + s);
            } else if (cmd == "tap") {
                engine::Vec2 p;
                words >> p.x >> p.y;
                director()->queueTouchBegan(0, p);
                frame();
                director()->queueTouchEnded(0, p);
                frame();
            } else if (cmd == "drag") {
                engine::Vec2 a, b;
                int steps = 10;
                words >> a.x >> a.y >> b.x >> b.y >> steps;
                director()->queueTouchBegan(0, a);
                frame();
                for (int i = 1; i <= steps; ++i) {
                    director()->queueTouchMoved(0, a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
                    frame();
                }
                director()->queueTouchEnded(0, b);
                frame();
            } else if (cmd == "quit") {
                return;
            } else {
                ADD_FAILURE() << "no such command here: " << line;
            }
        }
    }

    static GameKernel* board()
    {
        engine::Scene* s = director()->getRunningScene();
        if (!s) {
            return nullptr;
        }
        for (engine::Node* n : s->getChildren()) {
            if (engine::Node* k = n->getChildByName("GameKernel")) {
                return dynamic_cast<GameKernel*>(k);
            }
        }
        return nullptr;
    }
    static void collect(engine::Node* n, std::set<const engine::Node*>& out)
    {
        out.insert(n);
        for (engine::Node* c : n->getChildren()) {
            collect(c, out);
        }
    }
    // Compares pointers only: a piece that is gone is never read.
    void checkGrid()
    {
        GameKernel* k = board();
        if (!k || !k->boardRoot) {
            return;
        }
        ++m_checked;
        std::set<const engine::Node*> onBoard;
        collect(k->boardRoot, onBoard);
        for (int x = 0; x < kBoardCols; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                const engine::Node* piece = k->boxes[x][y];
                if (piece && !onBoard.count(piece)) {
                    ADD_FAILURE() << "at " << m_time << " s cell (" << x << ", " << y
                                  << ") points at a piece that is not on the board";
                    m_failed = true;
                }
            }
        }
    }

    // The matching swaps of the board as it stands, at the pieces' world points.
    static std::vector<pauseplay::Swap> swapsNow()
    {
        std::vector<pauseplay::Cell> cells;
        GameKernel* k = board();
        if (!k) {
            return {};
        }
        for (int x = 0; x < kBoardCols; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                if (BaseBox* b = k->boxes[x][y]; b && b->type >= BOX_FIRST_COLOR && b->type <= BOX_LAST_COLOR) {
                    engine::Vec2 p = b->getParent()->convertToWorldSpace(b->getPosition());
                    cells.push_back({p.x, p.y, b->type});
                }
            }
        }
        return pauseplay::matchingSwaps(cells);
    }

    double m_time = 0;
    int m_checked = 0;
    bool m_failed = false;
};

TEST_F(LevelPausePlay, Level335TapAndQuickPlayKeepsTheGridOnTheBoard)
{
    launch(335);
    play(pauseplay::kLevel335Script);
    EXPECT_GT(m_checked, 48 * 3) << "the level never ran";
}

class LevelPauseTapThenPlay : public LevelPausePlay, public ::testing::WithParamInterface<int> {};

TEST_P(LevelPauseTapThenPlay, GridStaysOnTheBoardInEveryVariant)
{
    const int level = GetParam();
    for (int v = 0; v < pauseplay::kVariants && !m_failed; ++v) {
        SCOPED_TRACE(v);
        launch(level);
        runUntil(9.45);
        ASSERT_TRUE(board()) << "level " << level << " is not running";
        const std::vector<pauseplay::Swap> swaps = swapsNow();
        ASSERT_FALSE(swaps.empty());
        play(pauseplay::script(swaps, v));
        appExitHook();
        dropGameState();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPauseTapThenPlay, ::testing::ValuesIn(pauseplay::levels()));

} // namespace
