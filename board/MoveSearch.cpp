// The move search: which swaps of two neighbouring pieces would make a match,
// and how good that match is.
//
// A swap is valid at grade g when, after a trial swap, the first piece's new
// cell grades g or more, else the second piece's does, else it combines two
// specials (or a colour bomb with a piece). Grades of a cell:
//   -1 no piece, 0 no match, 1 a run of exactly 3 in one direction,
//   2 a 2 x 2 block, a run of 4, or runs of 3 in both directions,
//   3 a run of 5 or more, or a special candy in the line the move makes.
// Grading marks the cells of the line or block it finds in tipMarks (2);
// a rejected trial swap clears every mark. The hint and the opponent read
// the marks of the swap the search accepted.
//
// The search runs several times a move (the settle step, every hint, the
// opponent's choice), so it first looks at each trial swap through a copy of
// what the run scans compare (one number per cell): only a swap that lines
// something up there, or a special swap, is graded on the board itself.
// Either way the answer and the marks are those of checkSwap.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// What checkSame compares in a cell: 0 matches nothing (no piece, a type
// above 9, a bubble); any other value matches the cells with the same value.
// The grid has a border of 0 around the board, so runs stop there by
// themselves.
struct SameGrid {
    int64_t key[kBoardCols + 2][kBoardRows + 2] = {};

    static int64_t keyOf(const BaseBox* b, bool bubbled)
    {
        if (!b || bubbled || b->type > 9) {
            return 0;
        }
        // Never 0: the type is offset into the upper half.
        return ((static_cast<int64_t>(b->type) + (int64_t{1} << 31) + 1) << 32) |
               static_cast<uint32_t>(b->kind);
    }

    int64_t at(int x, int y) const { return key[x + 1][y + 1]; }

    // Runs of 3, or a 2 x 2 block, through (x, y) for a piece of `type`
    // (what matchX, matchY and matchSquare would find).
    bool lines(int x, int y, int type) const
    {
        const int64_t k = at(x, y);
        if (k == 0) {
            return false;
        }
        const int cx = x + 1, cy = y + 1;
        if (type >= 0) {
            int h = 1;
            for (int i = cx - 1; key[i][cy] == k; --i) {
                ++h;
            }
            for (int i = cx + 1; key[i][cy] == k; ++i) {
                ++h;
            }
            if (h >= 3) {
                return true;
            }
            int v = 1;
            for (int j = cy - 1; key[cx][j] == k; --j) {
                ++v;
            }
            for (int j = cy + 1; key[cx][j] == k; ++j) {
                ++v;
            }
            if (v >= 3) {
                return true;
            }
        }
        for (int oy : {-1, 1}) {
            if (key[cx][cy + oy] != k) {
                continue;
            }
            for (int ox : {-1, 1}) {
                if (key[cx + ox][cy + oy] == k && key[cx + ox][cy] == k) {
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

bool GameKernel::checkTip(bool show, int grade)
{
    BaseBox* a = nullptr;
    BaseBox* b = nullptr;
    if (!findMove(grade, a, b)) {
        return false;
    }
    if (show) {
        showTipAction(a, b);
    }
    return true;
}

bool GameKernel::checkCanMatch(bool show, int grade)
{
    BaseBox* a = nullptr;
    BaseBox* b = nullptr;
    if (!findMove(grade, a, b)) {
        return false;
    }
    if (show) {
        showAiAction(a, b);
    }
    return true;
}

bool GameKernel::validateBox()
{
    return checkCanMatch(false, 1);
}

bool GameKernel::findMove(int grade, BaseBox*& a, BaseBox*& b)
{
    a = b = nullptr;
    const int w = std::min(cols, kBoardCols);
    const int h = std::min(rows, kBoardRows);
    SameGrid same;
    bool marked = false;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            same.key[x + 1][y + 1] = SameGrid::keyOf(boxes[x][y], bubbles[x][y] != nullptr);
        }
    }
    // resetTip clears the whole grid, so every cell counts here.
    for (const auto& column : tipMarks) {
        for (int m : column) {
            marked = marked || m > 1;
        }
    }
    auto free = [this](int x, int y) { return !cages[x][y] && !bubbles[x][y]; };

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            BaseBox* first = boxes[x][y];
            if (!first || !free(x, y)) {
                continue;
            }
            for (int n = 0; n < 2; ++n) {
                const int nx = n == 0 ? x + 1 : x;
                const int ny = n == 0 ? y : y + 1;
                if (nx >= w || ny >= h || !free(nx, ny)) {
                    continue;
                }
                BaseBox* second = boxes[nx][ny];
                if (!second) {
                    continue;
                }
                // The trial swap on the copy: neither cell has a bubble, so
                // each piece takes its number along.
                int64_t& ka = same.key[x + 1][y + 1];
                int64_t& kb = same.key[nx + 1][ny + 1];
                std::swap(ka, kb);
                const bool lines = same.lines(nx, ny, first->type) || same.lines(x, y, second->type);
                std::swap(ka, kb);
                if (!lines && !matchSuperAI(first, second)) {
                    // checkSwap would grade both cells 0 and clear the marks.
                    if (marked) {
                        resetTip();
                        marked = false;
                    }
                    continue;
                }
                if (checkSwap(first, second, grade)) {
                    a = first;
                    b = second;
                    return true;
                }
                marked = false;
            }
        }
    }
    return false;
}

bool GameKernel::checkSwap(BaseBox* a, BaseBox* b, int grade)
{
    if (!a || !b) {
        return false;
    }
    changeBoxWithBox(a, b);
    bool valid = checkAILv(a->x, a->y) >= grade || checkAILv(b->x, b->y) >= grade || matchSuperAI(a, b);
    if (!valid) {
        resetTip();
    }
    changeBoxWithBox(a, b);
    return valid;
}

int GameKernel::checkAILv(int x, int y)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return -1;
    }
    const int h = matchX(x, y, false);
    const int v = matchY(x, y, false);
    const bool s = matchSquare(x, y, false);
    if (!s && h < 3 && v < 3) {
        return 0;
    }
    if (h >= 3) {
        matchToTipX(x, y, true);
    }
    if (v >= 3) {
        matchToTipY(x, y, true);
    }
    if (s) {
        matchTipSquare(x, y, true);
    }
    int grade = 1;
    if (h >= 5 || v >= 5) {
        grade = 3;
    } else if (s || h >= 4 || v >= 4 || (h >= 3 && v >= 3)) {
        grade = 2;
    }
    if (checkSuperAI()) {
        grade = 3;
    }
    return grade;
}

namespace {

// Cells passed walking from (x, y) along (dx, dy) on both sides while the
// piece has the same type and no bubble (the kind is not compared).
template <class Board>
int tipRun(Board& k, int x, int y, int dx, int dy, bool mark)
{
    const BaseBox* centre = k.boxes[x][y];
    int n = 1;
    for (int side = -1; side <= 1; side += 2) {
        for (int cx = x + side * dx, cy = y + side * dy;
             cx >= 0 && cy >= 0 && cx < k.cols && cy < k.rows && k.boxes[cx][cy] &&
             k.boxes[cx][cy]->type == centre->type && !k.bubbles[cx][cy];
             cx += side * dx, cy += side * dy) {
            ++n;
            if (mark) {
                k.tipMarks[cx][cy] = 2;
            }
        }
    }
    return n;
}

} // namespace

int GameKernel::matchToTipX(int x, int y, bool mark)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return 0;
    }
    return tipRun(*this, x, y, 1, 0, mark);
}

int GameKernel::matchToTipY(int x, int y, bool mark)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return 0;
    }
    return tipRun(*this, x, y, 0, 1, mark);
}

bool GameKernel::matchTipSquare(int x, int y, bool mark)
{
    if (!onBoard(x, y) || !boxes[x][y]) {
        return false;
    }
    const int t = boxes[x][y]->type, k = boxes[x][y]->kind;
    // Lower-left, lower-right, upper-left, upper-right.
    for (int oy : {-1, 1}) {
        if ((oy < 0 && y < 1) || !checkSame(x, y + oy, t, k)) {
            continue;
        }
        for (int ox : {-1, 1}) {
            if (checkSame(x + ox, y + oy, t, k) && checkSame(x + ox, y, t, k)) {
                if (mark) {
                    tipMarks[x][y + oy] = 2;
                    tipMarks[x + ox][y + oy] = 2;
                    tipMarks[x + ox][y] = 2;
                }
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::checkSuperAI()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (tipMarks[x][y] == 2 && boxes[x][y] && boxes[x][y]->special > SPECIAL_NONE) {
                return true;
            }
        }
    }
    return false;
}

void GameKernel::resetTip()
{
    for (auto& column : tipMarks) {
        for (int& m : column) {
            if (m > 1) {
                m = 0;
            }
        }
    }
}

bool GameKernel::matchSuperAI(BaseBox* a, BaseBox* b)
{
    if (!a || !b) {
        return false;
    }
    auto special = [](const BaseBox* p) { return p->special >= SPECIAL_ROW && p->special <= SPECIAL_COLOR; };
    if ((a->special == SPECIAL_COLOR && b->type < 10) || (b->special == SPECIAL_COLOR && a->type < 10)) {
        return true;
    }
    return special(a) && special(b);
}
