// The shipped level pack through the real loader: every level 1..600 starts
// without a single log line, fills its board, leaves every piece in place on
// the clip and starts without a ready-made match.
#include "support/BoardHarness.h"

#include <map>
#include <sstream>

namespace {

constexpr int kPerShard = 25;

class PackTest : public BoardTest, public ::testing::WithParamInterface<int> {};

// Empty when the level's board is sound, else what is wrong with it.
std::string checkLevel(int level, engine::Scene* scene)
{
    std::ostringstream bad;
    platform::LogCapture cap;
    LevelScene::curLevel = level;
    GameKernel* k = GameKernel::create();
    if (!k) {
        bad << "level " << level << " did not start";
        for (const std::string& line : cap.lines()) {
            bad << "\n  log: " << line;
        }
        return bad.str();
    }
    scene->addChild(k, 2, "GameKernel");
    // Each distinct line once, with how often it came.
    std::map<std::string, int> lines;
    for (const std::string& line : cap.lines()) {
        ++lines[line];
    }
    for (const auto& [line, n] : lines) {
        bad << "level " << level << " logged " << n << "x: " << line << "\n";
    }
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const bool inside = x < k->cols && y < k->rows;
            const BaseBox* b = k->boxes[x][y];
            if (k->clearMarks[x][y] != MARK_IDLE) {
                bad << "level " << level << " cell " << x << "," << y << ": mark " << k->clearMarks[x][y] << "\n";
            }
            if (!b) {
                continue;
            }
            if (!inside || k->cellTypes[x][y] < 0) {
                bad << "level " << level << " cell " << x << "," << y << ": a piece off the board\n";
            } else if (b->getParent() != k->boardClip || b->x != x || b->y != y || b->getPosition() != k->getPoint(x, y)) {
                bad << "level " << level << " cell " << x << "," << y << ": the piece is not in its place\n";
            }
        }
    }
    if (k->matchAll(false)) {
        bad << "level " << level << " starts with a match\n";
    }
    k->removeFromParent();
    return bad.str();
}

TEST_P(PackTest, EveryLevelLoadsCleanlyWithoutAMatch)
{
    const int first = GetParam();
    for (int level = first; level < first + kPerShard; ++level) {
        EXPECT_EQ(checkLevel(level, scene), "");
        // A board's pieces and nodes go with the pool, level by level.
        engine::AutoreleasePool::getInstance().clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PackTest, ::testing::Range(1, TargetUtils::kLevelCount + 1, kPerShard),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param);
                         });

} // namespace
