// The refill after a clear and the settle step once the pieces have landed.
//
// Every move of the refill is recorded in the pieces' paths first and played
// once at the end, so a piece that falls far still runs one set of actions.
// The search restarts from the bottom-left after every single move, which
// serves the lowest empty cells first.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "board/NutBox.h"
#include "board/SugarBox.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A board of 99 cells needs far fewer moves than this; only portals that
// feed each other in a ring could keep the refill going.
constexpr int kMaxRefillMoves = 10000;
// Probes nest one row up at a time; deeper nesting means portals in a ring.
constexpr int kMaxFillDepth = 128;

// Counts one level of probe nesting for as long as it lives.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

} // namespace

void GameKernel::fillBox()
{
    for (int& n : spawnCounts) {
        n = 0;
    }
    int x = 0;
    int y = 0;
    int moves = 0;
    while (findNeedFill(x, y)) {
        fill(x, y, true);
        if (++moves == kMaxRefillMoves) {
            platform::log("GameKernel::fillBox: the refill does not come to rest, stopped after %d moves", moves);
            break;
        }
    }
    float t = runAllBoxAction();
    if (t - 0.1f <= 0) {
        afterFill();
        return;
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(t - 0.1f),
                                       engine::CallFunc::create([this] { afterFill(); })));
}

bool GameKernel::findNeedFill(int& x, int& y)
{
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            if (boxes[cx][cy] || cellTypes[cx][cy] != CELL_PLAYABLE || obstacles[cx][cy]) {
                continue;
            }
            if (cy == rows - 1 || fill(cx, cy, false)) {
                x = cx;
                y = cy;
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::fill(int x, int y, bool move)
{
    auto isFree = [this](int cx, int cy) { return !cages[cx][cy] && !bubbles[cx][cy]; };
    auto isOpen = [this](int cx, int cy) {
        return !boxes[cx][cy] && cellTypes[cx][cy] == CELL_PLAYABLE && !obstacles[cx][cy];
    };

    if (x < 0 || x >= cols || y < 0 || y >= rows) {
        return false;
    }
    DepthGuard guard(fillDepth);
    if (fillDepth > kMaxFillDepth) {
        return false;
    }
    if (!isExistDown(x, y)) {
        return false;
    }

    // Straight down from the column above.
    for (int cy = y + 1; cy < rows; ++cy) {
        if (boxes[x][cy]) {
            if (!isFree(x, cy)) {
                break;
            }
            if (move) {
                replare(x, y, x, cy);
            }
            return true;
        }
        int t = cellTypes[x][cy];
        if (t == CELL_PLAYABLE) {
            if (obstacles[x][cy]) {
                break;
            }
            if (fill(x, cy, move)) {
                return true;
            }
            break;
        }
        if (t == CELL_WALL) {
            break;
        }
        // A hole: pieces fall through it unless something sits in it.
        if (obstacles[x][cy] || cages[x][cy] || bubbles[x][cy]) {
            break;
        }
    }

    // Through a portal whose exit is this cell.
    int n = portalExits[x][y];
    if (n > 0) {
        engine::Vec2 entry = n < kMaxPortals ? portalEntries[n] : engine::Vec2(-1, -1);
        int sx = static_cast<int>(entry.x);
        int sy = static_cast<int>(entry.y);
        // An exit whose entry the map never placed feeds nothing.
        if (sx >= 0 && sx < cols && sy >= 0 && sy < rows && !(sx == x && sy == y)) {
            if (boxes[sx][sy]) {
                if (isFree(sx, sy)) {
                    if (move) {
                        replare(x, y, sx, sy);
                    }
                    return true;
                }
            } else if (cellTypes[sx][sy] == CELL_PLAYABLE && !obstacles[sx][sy]) {
                if (fill(sx, sy, move)) {
                    return true;
                }
            }
        }
    }

    // Diagonally from the row above, the outer side first.
    if (y + 1 >= rows) {
        return false;
    }
    int first = x > cols / 2 ? x + 1 : x - 1;
    int second = x > cols / 2 ? x - 1 : x + 1;
    int cy = y + 1;
    if (first >= 0 && first < cols) {
        if (boxes[first][cy]) {
            if (isFree(first, cy)) {
                if (move) {
                    replare(x, y, first, cy);
                }
                return true;
            }
        } else if (isOpen(first, cy)) {
            if (fill(first, cy, move)) {
                return true;
            }
        }
    }
    if (second >= 0 && second < cols) {
        if (boxes[second][cy]) {
            if (!isFree(second, cy)) {
                return false;
            }
            if (move) {
                replare(x, y, second, cy);
            }
            return true;
        }
        if (isOpen(second, cy)) {
            return fill(second, cy, move);
        }
    }
    return false;
}

bool GameKernel::isExistDown(int x, int y)
{
    bool spawnCell = y == rows - 1 || (y + 1 < rows && cellTypes[x][y + 1] == CELL_SPAWN);
    if (spawnCell && !boxes[x][y] && cellTypes[x][y] == CELL_PLAYABLE && !obstacles[x][y]) {
        addNewBox(x, y);
    }
    return boxes[x][y] == nullptr;
}

void GameKernel::addNewBox(int x, int y)
{
    if (boxes[x][y]) {
        return;
    }
    BaseBox* box = nullptr;
    int s = spawnSpecs[x][y];
    if (bonusPhase) {
        box = BaseBox::create(BOX_FIRST_COLOR + static_cast<int>(lrand48() % 8), x, y);
    } else if (s <= 0) {
        long r = lrand48() % 100;
        if (r < sugarPercent) {
            box = SugarBox::create(KIND_SUGAR_BOX, x, y);
        } else if (r < sugarPercent + eggPercent) {
            box = NutBox::create(KIND_EGG, x, y);
        } else {
            box = BaseBox::createRandomBox(x, y);
        }
    } else if (s == 203) {
        box = NutBox::create(KIND_EGG, x, y);
    } else if (s <= 100) {
        box = BaseBox::create(s, x, y);
        if (box) {
            box->level = 0;
            box->setLevel();
        }
    } else {
        box = BaseBox::create(BOX_ITEM, x, y);
        if (box) {
            box->level = s % 10;
            box->setLevel();
        }
    }
    if (!box) {
        platform::log("GameKernel::addNewBox: no piece could be made for cell (%d, %d)", x, y);
        return;
    }
    boxes[x][y] = box;
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setPosition(getPoint(x, y + 1));
    box->setScale(0);
    boardClip->addChild(box, kPieceZ);
    // New pieces of one column enter one after another.
    int& spawned = spawnCounts[std::clamp(x, 0, 19)];
    for (int i = 0; i < spawned; ++i) {
        box->path.emplace_back(0, 0);
    }
    box->path.emplace_back(0, -1);
    ++spawned;
}

void GameKernel::replare(int x, int y, int sx, int sy)
{
    BaseBox* box = boxes[sx][sy];
    boxes[x][y] = box;
    boxes[sx][sy] = nullptr;
    if (box) {
        box->x = x;
        box->y = y;
        box->path.emplace_back(static_cast<float>(x - sx), static_cast<float>(y - sy));
    }
    fill(sx, sy, false);
}

float GameKernel::runAllBoxAction()
{
    float longest = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (BaseBox* box = boxes[x][y]) {
                longest = std::max(longest, box->move());
            }
        }
    }
    return longest;
}

void GameKernel::afterFill()
{
    // The pieces have landed and the marks are back at rest: tests look here.
    if (onSettledForTests) {
        onSettledForTests();
    }
    if (platform::invariantChecks()) {
        logBrokenInvariants("after a settle step");
    }

    // A new match on the settled board: another cascade.
    if (matchAll(false)) {
        ++comboCount;
        matchAll(true);
        markObstacle();
        setBigObjCan();
        if (bonusPhase && hasSpecial()) {
            doHarvest();
            return;
        }
        AudioUtils::playClearSound(comboCount + 1);
        doClear(true);
        return;
    }

    // The belts carry the board one step; their refill settles again.
    if (hasConveyor && conveyorPending) {
        doCombo();
        AudioUtils::playSound("music/move_broad.mp3");
        runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                           engine::CallFunc::create([this] { moveBoard(); })));
        conveyorPending = false;
        return;
    }
    // Charged machines throw; their refill settles again.
    if (sprayPopcorn()) {
        return;
    }

    if (!sugarBgDone) {
        sugarBgDone = true;
        doSugarBg();
    }
    // The dye cells finish the turn themselves.
    if (hasDye && !dyeDone) {
        dyeDone = true;
        doRanSe();
        return;
    }
    settleTail();
}

void GameKernel::settleTail()
{
    if (!bubbleMachineDone) {
        bubbleMachineDone = true;
        doPPBg();
    }
    if (doBigObj() || doNut()) {
        return;
    }
    // One spread a move: a reshuffle's cascade reaches this step again.
    if (grow && spreadArmed) {
        spreadArmed = false;
        extendObstacle();
    }

    if (checkGame()) {
        return;
    }

    // No move left: the reshuffle finishes the turn.
    if (!validateBox()) {
        exchangeBox();
        return;
    }
    reshufflesInRow = 0;
    doCombo();
    handOver(true, turnHold());
}

void GameKernel::handOver(bool settled, const InputHold& turn)
{
    // Until the player's first duel turn has started, nothing switches
    // sides: the first turn is the player's.
    if (isDuel && !duelStarted) {
        extraMove = false;
        aiTurn = false;
    } else if (extraMove) {
        extraMove = false;
    } else {
        aiTurn = !aiTurn;
    }

    if (settled) {
        showGrade();
    }

    if (isDuel) {
        if (aiTurn) {
            doAI(aiLevel);
        } else {
            yourRound();
        }
        return;
    }
    if (settled) {
        showToolTip();
    }
    startTipTimer();
    releaseInput(turn);
}
