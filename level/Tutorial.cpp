// The guided lessons of the first levels: the dispatcher that picks the next
// step, and what the steps read from the board.
//
// A guide runs from the level's opening to its last step, one step at a
// time. A forced-move step ends with the player's swap (its settle step calls
// the dispatcher again), an information step with the first touch, a tool
// step with a tap on its tool button. The levels that give a tool give it
// first; the gift's end calls the dispatcher for the first step.
#include "board/GameKernel.h"

#include "board/BaseBox.h"

#include "engine/store/PlayerStore.h"
#include "level/GameScene.h"
#include "level/TutorialSteps.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The default panel of a forced move: these fractions of the width and height.
constexpr float kDefaultPanelX = 0.4f;
constexpr float kDefaultPanelY = 0.2f;
// The low panel's height and the high and top panels' distance from the top.
constexpr float kLowPanelY = 350;
constexpr float kHighPanelDrop = 250;
constexpr float kTopPanelDrop = 300;
// The centred panels stand this far left of the middle.
constexpr float kPanelShift = 10;

std::string flagKey(const char* format, int n)
{
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

} // namespace

void GameKernel::showGrade()
{
    if (GameScene::g_sceneType == 1 || !tutorialHasGuide(levelNumber)) {
        return; // the carnival board and the levels without a guide show no lesson
    }
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    const int tool = tutorialGiftTool(levelNumber);
    if (tool >= 0) {
        const std::string key = flagKey("grade_tool_%d", tool);
        if (!store.getBoolForKey(key.c_str(), false)) {
            // Written with the gift's own save, so the flag and the three tools land together.
            store.setBoolForKey(key.c_str(), true);
            openTools(tool);
            return;
        }
    }
    const std::string shown = flagKey("grade_%d", levelNumber);
    if (store.getBoolForKey(shown.c_str(), false)) {
        return;
    }
    // Each skipped step moves the counter on, so this ends with the table.
    for (;;) {
        const TutorialStep* step = tutorialStepAt(levelNumber, guideStep);
        if (!step) {
            return;
        }
        if (step->advanceTo >= 0 && guideStep < step->advanceTo) {
            guideStep = step->advanceTo;
        }
        guideStepSkipped = false;
        (this->*step->run)();
        if (step->last) {
            // No flush of its own: the next save or the shutdown writes it.
            store.setBoolForKey(shown.c_str(), true);
        }
        if (!guideStepSkipped || step->last) {
            return;
        }
        guideStepSkipped = false;
    }
}

engine::Vec2 GameKernel::guidePanelPoint(GuidePanel panel) const
{
    const float w = winSize.width;
    const float h = winSize.height;
    switch (panel) {
    case GuidePanel::Low: return {0.5f * w - kPanelShift, kLowPanelY};
    case GuidePanel::High: return {0.5f * w - kPanelShift, h - kHighPanelDrop};
    case GuidePanel::Top: return {0.5f * w - kPanelShift, h - kTopPanelDrop};
    case GuidePanel::Centre: return {0.5f * w, 0.5f * h};
    case GuidePanel::Default: break;
    }
    return {kDefaultPanelX * w, kDefaultPanelY * h};
}

std::vector<engine::Vec2> GameKernel::guideCells(int index, int least) const
{
    std::vector<engine::Vec2> out;
    if (index < 0 || index >= kGuideSteps) {
        return out;
    }
    for (int y = 0; y < rows && y < kBoardRows; ++y) {
        for (int x = 0; x < cols && x < kBoardCols; ++x) {
            if (guideValues[x][y][index] >= least) {
                out.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
    }
    return out;
}

bool GameKernel::guideHasHandPair(int index) const
{
    const std::vector<engine::Vec2> hands = guideCells(index, 2);
    for (size_t i = 0; i < hands.size(); ++i) {
        for (size_t j = i + 1; j < hands.size(); ++j) {
            const int dx = std::abs(static_cast<int>(hands[i].x - hands[j].x));
            const int dy = std::abs(static_cast<int>(hands[i].y - hands[j].y));
            if (dx + dy == 1) {
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::guideSwapMatches(int index)
{
    const std::vector<engine::Vec2> hands = guideCells(index, 2);
    for (const engine::Vec2& p : hands) {
        for (const engine::Vec2& q : hands) {
            const int ax = static_cast<int>(p.x), ay = static_cast<int>(p.y);
            const int bx = static_cast<int>(q.x), by = static_cast<int>(q.y);
            if (!(bx == ax + 1 && by == ay) && !(bx == ax && by == ay + 1)) {
                continue;
            }
            BaseBox* a = boxes[ax][ay];
            BaseBox* b = boxes[bx][by];
            if (!a || !b || cages[ax][ay] || cages[bx][by] || bubbles[ax][ay] || bubbles[bx][by]) {
                continue;
            }
            // A trial swap, as the move search makes, without marks.
            changeBoxWithBox(a, b);
            const bool runs = matchItem(a->x, a->y, false) || matchItem(b->x, b->y, false);
            changeBoxWithBox(a, b);
            if (runs || matchSuperAI(a, b)) {
                return true;
            }
        }
    }
    return false;
}
