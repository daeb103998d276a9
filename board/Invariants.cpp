// What must hold whenever the board is between turns: whether it is at rest,
// and the rules its settled state keeps.
//
// Everything is read from the grids and counters, so the checks hold for
// every feature that keeps its nodes in them. The host's --check-invariants
// logs each broken rule after every settle step, and input on while the
// board is busy at any frame; the soak counts those lines as findings.
#include "board/GameKernel.h"

#include "board/BaseBox.h"
#include "board/Obstacle.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// A belt step's background stands this far below the cell's centre.
const engine::Vec2 kBeltBackgroundOffset(0, -5);

std::string at(int x, int y)
{
    return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Where a node stands when nothing moves it; a moving node is not judged.
bool restsOff(const engine::Node* node, const engine::Vec2& where)
{
    return node->getNumberOfRunningActions() == 0 && node->getPosition().distance(where) > 0.01f;
}

} // namespace

bool GameKernel::touchedLast(const engine::Node* piece) const
{
    return std::any_of(lastTouched.begin(), lastTouched.end(),
                       [piece](const engine::RefPtr<engine::Node>& p) { return p.get() == piece; });
}

const char* GameKernel::pendingWork() const
{
    if (levelEnded) {
        return "the level has ended";
    }
    if (liveChains > 0 || refillWanted) {
        return "a clear pass";
    }
    if (swapUnderWay) {
        return "a swap";
    }
    if (reshuffling) {
        return "a reshuffle";
    }
    if (isDuel && aiTurn) {
        return "the opponent's turn";
    }
    if (boostersPending()) {
        return "a booster conversion";
    }
    if (getNumberOfRunningActions() > static_cast<size_t>(std::max(0, boardEffects))) {
        return "a step of the board's turn";
    }
    return nullptr;
}

bool GameKernel::atRest() const
{
    return pendingWork() == nullptr;
}

std::vector<std::string> GameKernel::brokenInvariants() const
{
    std::vector<std::string> broken;
    // The bonus phase ends its spending at -1, the mark that it is over.
    if (!isDuel && movesLeft < (bonusPhase ? -1 : 0)) {
        broken.push_back("moves left " + std::to_string(movesLeft));
    }

    int playerTiles = 0;
    int opponentTiles = 0;
    std::map<const Obstacle*, std::vector<engine::Vec2>> obstacleCells;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (const BaseBox* b = boxes[x][y]; b && b->getNumberOfRunningActions() == 0) {
                if (b->getLocalZOrder() == kBubbleZ) {
                    broken.push_back("a piece rests at the flying z-order" + at(x, y));
                } else if (b->getLocalZOrder() == kTouchedZ && !touchedLast(b) && !boostersPending()) {
                    broken.push_back("a piece no finger touched last rests at the touched z-order" + at(x, y));
                }
            }
            if (tipMarks[x][y] != 0 && tipMarks[x][y] != 2) {
                broken.push_back("tip mark " + std::to_string(tipMarks[x][y]) + at(x, y));
            }
            if (const engine::Sprite* tile = duelTiles[x][y]) {
                if (tile->getName() == "pk2") {
                    ++playerTiles;
                } else if (tile->getName() == "pk1") {
                    ++opponentTiles;
                } else {
                    broken.push_back("a duel tile named \"" + tile->getName() + "\"" + at(x, y));
                }
                if (restsOff(tile, getPoint(x, y))) {
                    broken.push_back("a duel tile off its cell" + at(x, y));
                }
            }
            if (const Obstacle* o = obstacles[x][y]) {
                obstacleCells[o].emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
    }
    if (isDuel && (playerTiles != playerCells || opponentTiles != opponentCells)) {
        char line[160];
        std::snprintf(line, sizeof line, "duel cells %d : %d, tiles on the board %d : %d", playerCells, opponentCells,
                      playerTiles, opponentTiles);
        broken.emplace_back(line);
    }

    // A big obstacle is one node in the four cells of one 2 x 2 block, all
    // carrying its number; every cell of that number holds it.
    for (const auto& [o, cells] : obstacleCells) {
        const int x0 = static_cast<int>(cells.front().x);
        const int y0 = static_cast<int>(cells.front().y);
        const int id = bigObstacleIds[x0][y0];
        if (cells.size() == 1 && id == 0) {
            continue;
        }
        bool block = cells.size() == 4;
        for (const engine::Vec2& c : cells) {
            const int cx = static_cast<int>(c.x);
            const int cy = static_cast<int>(c.y);
            block = block && cx - x0 >= 0 && cx - x0 <= 1 && cy - y0 >= 0 && cy - y0 <= 1 && bigObstacleIds[cx][cy] == id;
        }
        if (block) {
            continue;
        }
        if (cells.size() > 1 || id != 0) {
            broken.push_back("big obstacle " + std::to_string(id) + " sits in " + std::to_string(cells.size()) +
                             " cell(s), not its four" + at(x0, y0));
        }
    }

    // Belt backgrounds: each at most once, standing at its own step.
    std::map<std::string, int> seen;
    if (boardClip) {
        for (const engine::Node* n : boardClip->getChildren()) {
            int path = 0;
            int step = 0;
            char rest = 0;
            if (std::sscanf(n->getName().c_str(), "move_%d_%d%c", &path, &step, &rest) != 2) {
                continue;
            }
            if (++seen[n->getName()] == 2) {
                broken.push_back("two belt backgrounds named " + n->getName());
            }
            if (path < 0 || path >= conveyorCount || path >= kMaxConveyors || step < 1 || step > conveyorLengths[path]) {
                broken.push_back("a belt background " + n->getName() + " on no step of a path");
                continue;
            }
            const engine::Vec2 cell = conveyorPaths[path][step - 1];
            if (restsOff(n, getPoint(static_cast<int>(cell.x), static_cast<int>(cell.y)) + kBeltBackgroundOffset)) {
                broken.push_back("the belt background " + n->getName() + " off its step" +
                                 at(static_cast<int>(cell.x), static_cast<int>(cell.y)));
            }
        }
    }

    // Every tile and big obstacle standing on the board is one the grids hold:
    // a node no cell points at is lost to the counts and the clear pass.
    if (boardClip) {
        int standingPlayer = 0;
        int standingOpponent = 0;
        for (const engine::Node* n : boardClip->getChildren()) {
            const bool player = n->getName() == "pk2";
            if (player || n->getName() == "pk1") {
                ++(player ? standingPlayer : standingOpponent);
                continue;
            }
            const auto* big = dynamic_cast<const BigObstacle*>(n);
            if (big && big->getNumberOfRunningActions() == 0 && !obstacleCells.count(big)) {
                broken.push_back("a big obstacle " + n->getName() + " stands in no cell");
            }
        }
        if (standingPlayer != playerTiles || standingOpponent != opponentTiles) {
            char line[160];
            std::snprintf(line, sizeof line, "duel tiles standing %d : %d, in the cells %d : %d", standingPlayer,
                          standingOpponent, playerTiles, opponentTiles);
            broken.emplace_back(line);
        }
    }

    int banners = 0;
    for (const engine::Node* n : getChildren()) {
        banners += n->getName() == "No-More-Matches" ? 1 : 0;
    }
    if (banners > 1) {
        broken.push_back(std::to_string(banners) + " no-more-matches banners");
    }

    if (canTouch) {
        if (const char* busy = pendingWork()) {
            broken.push_back(std::string("input is on during ") + busy);
        }
    }
    return broken;
}

void GameKernel::logBrokenInvariants(const char* when) const
{
    for (const std::string& line : brokenInvariants()) {
        platform::log("invariant broken: level %d, %s: %s", levelNumber, when, line.c_str());
    }
}

void GameKernel::checkRestEachFrame(float)
{
    const char* busy = canTouch ? pendingWork() : nullptr;
    // Once a stretch: the same fault frame after frame is one finding.
    if (busy && !inputWhileBusy) {
        platform::log("invariant broken: level %d, in a frame: input is on during %s", levelNumber, busy);
    }
    inputWhileBusy = busy != nullptr;
}
