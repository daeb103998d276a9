// The swap scan and the board scan. Both only write clearMarks; the clear
// pass does the clearing.
//
// The swap scan (matchItem) puts a special on the moved piece itself; the
// board scan (matchAll -> matchAuto, columns left to right, each bottom to
// top) puts it on a fixed cell of the run counted from the run's first cell in
// scan order. Nothing here allocates.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

namespace {

// Run length through (x, y) along (dx, dy): 1 plus the equal pieces passed on
// both sides. `mark` sets every other cell of the run to clear.
template <class Same>
int runLength(int x, int y, int dx, int dy, int* marks, int stride, bool mark, Same same)
{
    int n = 1;
    for (int side = -1; side <= 1; side += 2) {
        for (int cx = x + side * dx, cy = y + side * dy; same(cx, cy); cx += side * dx, cy += side * dy) {
            ++n;
            if (mark) {
                marks[cx * stride + cy] = MARK_CLEAR;
            }
        }
    }
    return n;
}

} // namespace

bool GameKernel::onBoard(int x, int y) const
{
    return x >= 0 && y >= 0 && x < cols && y < rows;
}

bool GameKernel::checkSame(int x, int y, int type, int kind)
{
    if (type > 9 || !onBoard(x, y)) {
        return false;
    }
    const BaseBox* b = boxes[x][y];
    return b && b->type == type && b->kind == kind && !bubbles[x][y];
}

int GameKernel::matchX(int x, int y, bool apply)
{
    if (!onBoard(x, y)) {
        return 0;
    }
    const BaseBox* b = boxes[x][y];
    if (!b || b->type < 0 || b->type > 9) {
        return 0;
    }
    const int type = b->type, kind = b->kind;
    const bool free = !bubbles[x][y];
    return runLength(x, y, 1, 0, &clearMarks[0][0], kBoardRows, apply,
                     [&](int cx, int cy) { return free && checkSame(cx, cy, type, kind); });
}

int GameKernel::matchY(int x, int y, bool apply)
{
    if (!onBoard(x, y)) {
        return 0;
    }
    const BaseBox* b = boxes[x][y];
    if (!b || b->type < 0 || b->type > 9) {
        return 0;
    }
    const int type = b->type, kind = b->kind;
    const bool free = !bubbles[x][y];
    return runLength(x, y, 0, 1, &clearMarks[0][0], kBoardRows, apply,
                     [&](int cx, int cy) { return free && checkSame(cx, cy, type, kind); });
}

bool GameKernel::matchSquare(int x, int y, bool apply)
{
    if (!onBoard(x, y)) {
        return false;
    }
    const BaseBox* b = boxes[x][y];
    if (!b || bubbles[x][y]) {
        return false;
    }
    const int t = b->type, k = b->kind;
    // The four candidate blocks in their order: lower-left, lower-right,
    // upper-left, upper-right; each as the two cells besides the one below/above.
    int ox = 0, oy = 0, sx = 0;
    bool found = false;
    if (y >= 1 && checkSame(x, y - 1, t, k)) {
        for (int side : {-1, 1}) {
            if (checkSame(x + side, y - 1, t, k) && checkSame(x + side, y, t, k)) {
                ox = 0;
                oy = -1;
                sx = side;
                found = true;
                break;
            }
        }
    }
    if (!found && checkSame(x, y + 1, t, k)) {
        for (int side : {-1, 1}) {
            if (checkSame(x + side, y + 1, t, k) && checkSame(x + side, y, t, k)) {
                ox = 0;
                oy = 1;
                sx = side;
                found = true;
                break;
            }
        }
    }
    if (found && apply) {
        clearMarks[x + ox][y + oy] = MARK_CLEAR;
        clearMarks[x + sx][y + oy] = MARK_CLEAR;
        clearMarks[x + sx][y] = MARK_CLEAR;
    }
    return found;
}

bool GameKernel::matchItem(int x, int y, bool apply)
{
    if (!onBoard(x, y)) {
        return false;
    }
    const BaseBox* b = boxes[x][y];
    if (!b || bubbles[x][y]) {
        return false;
    }
    const int h = matchX(x, y, false);
    const int v = matchY(x, y, false);
    const bool s = matchSquare(x, y, false);
    if (h < 3 && v < 3 && !s) {
        return false;
    }
    if (!apply) {
        return true;
    }
    if (h >= 3) {
        matchX(x, y, true);
    }
    if (v >= 3) {
        matchY(x, y, true);
    }
    if (s) {
        matchSquare(x, y, true);
    }
    int& own = clearMarks[x][y];
    if (b->type == BOX_JAM) {
        own = MARK_CLEAR;
    } else if (h >= 5 || v >= 5) {
        own = MARK_COLOR;
    } else if (h >= 3 && v >= 3) {
        own = MARK_AREA;
    } else if (h >= 4) {
        own = MARK_COLUMN;
    } else if (v >= 4) {
        own = MARK_ROW;
    } else if (s) {
        own = MARK_SQUARE;
    } else {
        own = MARK_CLEAR;
    }
    return true;
}

bool GameKernel::matchAll(bool apply)
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (boxes[x][y] && matchAuto(x, y, apply) && !apply) {
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::matchAuto(int x, int y, bool apply)
{
    if (!onBoard(x, y)) {
        return false;
    }
    const BaseBox* b = boxes[x][y];
    if (!b || bubbles[x][y]) {
        return false;
    }
    int h = 1, v = 1;
    if (b->type <= 9) {
        // Unlike the swap scan, colour bombs (type -1) count here.
        const int type = b->type, kind = b->kind;
        auto same = [&](int cx, int cy) { return checkSame(cx, cy, type, kind); };
        h = runLength(x, y, 1, 0, &clearMarks[0][0], kBoardRows, false, same);
        v = runLength(x, y, 0, 1, &clearMarks[0][0], kBoardRows, false, same);
    }
    const bool s = matchSquare(x, y, false);
    const bool p = b->bombArmed;
    if (h < 3 && v < 3 && !s && !p) {
        return false;
    }
    if (!apply) {
        return true;
    }
    if (b->type == BOX_JAM) {
        clearMarks[x][y] = MARK_CLEAR;
    } else if (h >= 5) {
        buildEff(x, y, 5);
    } else if (v >= 5) {
        buildEff(x, y, 4);
    } else if (h >= 3 && v >= 3) {
        buildEff(x, y, 3);
    } else if (h >= 4) {
        buildEff(x, y, 2);
    } else if (v >= 4) {
        buildEff(x, y, 1);
    } else if (s) {
        buildEff(x, y, 0);
    } else {
        // A run of three, or an armed area bomb lying in no match: its second blast.
        clearMarks[x][y] = MARK_CLEAR;
    }
    return true;
}

void GameKernel::buildEff(int x, int y, int shape)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return;
    }
    switch (shape) {
    case 0: // 2x2 block: the square special on its first cell in scan order
        clearMarks[x][y] = matchAutoSquare(x, y) ? MARK_CLEAR : MARK_SQUARE;
        break;
    case 1: // vertical four: row stripe on the third cell from the bottom
        if (!matchAutoY(x, y)) {
            clearMarks[x][y + 2] = MARK_ROW;
            clearMarks[x][y] = MARK_CLEAR;
        }
        break;
    case 2: // horizontal four: column stripe on the second cell from the left
        if (!matchAutoX(x, y)) {
            clearMarks[x + 1][y] = MARK_COLUMN;
            clearMarks[x][y] = MARK_CLEAR;
        }
        break;
    case 3: // L, T or cross: area bomb on the first cell in both runs
        if (!matchAutoY(x, y) && !matchAutoX(x, y)) {
            clearMarks[x][y] = MARK_AREA;
        }
        break;
    case 4: // vertical five or longer: colour bomb on the third cell from the bottom
        if (!matchAutoY(x, y)) {
            clearMarks[x][y + 2] = MARK_COLOR;
            clearMarks[x][y] = MARK_CLEAR;
        }
        break;
    case 5: // horizontal five or longer: colour bomb on the third cell from the left
        if (!matchAutoX(x, y)) {
            clearMarks[x + 2][y] = MARK_COLOR;
            clearMarks[x][y] = MARK_CLEAR;
        }
        break;
    default:
        break;
    }
}

// Later cells of a run whose special is already placed only clear.
bool GameKernel::matchAutoX(int x, int y)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return false;
    }
    if (clearMarks[x][y] > MARK_CLEAR) {
        return true;
    }
    const int type = boxes[x][y]->type;
    for (int side = -1; side <= 1; side += 2) {
        for (int cx = x + side; cx >= 0 && cx < cols; cx += side) {
            const BaseBox* n = boxes[cx][y];
            if (!n || n->type != type || bubbles[cx][y]) {
                break;
            }
            if (clearMarks[cx][y] > MARK_CLEAR) {
                clearMarks[x][y] = MARK_CLEAR;
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::matchAutoY(int x, int y)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return false;
    }
    if (clearMarks[x][y] > MARK_CLEAR) {
        return true;
    }
    const int type = boxes[x][y]->type;
    for (int side = -1; side <= 1; side += 2) {
        for (int cy = y + side; cy >= 0 && cy < rows; cy += side) {
            const BaseBox* n = boxes[x][cy];
            if (!n || n->type != type || bubbles[x][cy]) {
                break;
            }
            if (clearMarks[x][cy] > MARK_CLEAR) {
                clearMarks[x][y] = MARK_CLEAR;
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::matchAutoSquare(int x, int y)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return false;
    }
    const int type = boxes[x][y]->type;
    auto same = [&](int cx, int cy) {
        return cx >= 0 && cy >= 0 && cx < cols && cy < rows && boxes[cx][cy] && boxes[cx][cy]->type == type;
    };
    auto marked = [&](int cx, int cy) { return clearsPiece(clearMarks[cx][cy]); };
    for (int oy : {-1, 1}) {
        if (!same(x, y + oy)) {
            continue;
        }
        for (int sx : {-1, 1}) {
            if (same(x + sx, y + oy) && same(x + sx, y) &&
                (marked(x, y + oy) || marked(x + sx, y + oy) || marked(x + sx, y))) {
                return true;
            }
        }
    }
    return false;
}
