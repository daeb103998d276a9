#pragma once
// The pause-then-play pattern: the pause button tapped, the menu closed by a
// tap on the board, and matching swaps played straight away while the column
// folds back. Written as host script text, so the host tests run it in the
// program and the in-process tests run the very same lines.
//
// Times are the host's simulated seconds from start: loading is done and the
// board takes input well before 9.5 s on every level.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pauseplay {

// A level start with the clock the host tests use; the board's draws are
// seeded from it.
inline constexpr const char* kClock = "2026-01-01 10:00:00";

// The pause button where the opening step has put it, in design points.
inline constexpr float kPauseX = 665;
inline constexpr float kPauseY = 132;

// A tap and a quick play on level 335 that once ran two moves at once.
inline constexpr const char* kLevel335Script = R"(at 9.5
tap 665 132
wait 0.7
drag 438 864 516 942 5
drag 126 474 126 396 2
wait 0.3
drag 438 864 516 942 1
drag 282 942 282 1020 2
drag 360 942 516 942 1
wait 0.3
drag 204 630 204 708 2
wait 0.1
drag 204 474 204 552 2
quit
)";

// A plain piece of the board: its centre in design points and its colour.
struct Cell {
    float x = 0;
    float y = 0;
    int colour = 0;
};

struct Swap {
    int x1, y1, x2, y2;
};

// The swaps of neighbours (right, then up, of each cell in the given order)
// that line up three or more of one colour. Cells are 78 points apart.
inline constexpr int kCellStep = 78;

inline std::vector<Swap> matchingSwaps(const std::vector<Cell>& cells)
{
    constexpr int kStep = kCellStep;
    std::vector<std::pair<int, int>> order;
    std::map<std::pair<int, int>, int> colour;
    for (const Cell& c : cells) {
        std::pair<int, int> at{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))};
        if (colour.emplace(at, c.colour).second) {
            order.push_back(at);
        } else {
            colour[at] = c.colour;
        }
    }
    std::vector<Swap> out;
    for (const auto& a : order) {
        for (const std::pair<int, int>& d : {std::pair<int, int>{kStep, 0}, std::pair<int, int>{0, kStep}}) {
            std::pair<int, int> b{a.first + d.first, a.second + d.second};
            if (!colour.count(b)) {
                continue;
            }
            std::map<std::pair<int, int>, int> g = colour;
            std::swap(g[a], g[b]);
            auto lined = [&g](std::pair<int, int> c) {
                const int v = g[c];
                for (const std::pair<int, int>& axis : {std::pair<int, int>{kCellStep, 0}, std::pair<int, int>{0, kCellStep}}) {
                    int n = 1;
                    for (int sign : {1, -1}) {
                        for (int k = 1;; ++k) {
                            auto it = g.find({c.first + sign * k * axis.first, c.second + sign * k * axis.second});
                            if (it == g.end() || it->second != v) {
                                break;
                            }
                            ++n;
                        }
                    }
                    if (n >= 3) {
                        return true;
                    }
                }
                return false;
            };
            if (lined(a) || lined(b)) {
                out.push_back({a.first, a.second, b.first, b.second});
            }
        }
    }
    return out;
}

// Variant `v` of the pattern: when the menu opens (9.5 s on), how long it
// stays open, and which swaps follow how closely.
inline std::string script(const std::vector<Swap>& swaps, int v)
{
    char line[96];
    std::string s = "at 9.5\n";
    std::snprintf(line, sizeof line, "tap %g %g\n", kPauseX, kPauseY);
    s += line;
    std::snprintf(line, sizeof line, "wait %.2f\n", 0.6 + 0.05 * (v % 4));
    s += line;
    s += "tap 360 700\n"; // on the shade: the menu folds back
    if (!swaps.empty()) {
        for (int k = 0; k < 6; ++k) {
            const Swap& w = swaps[static_cast<size_t>(v * 7 + k * 5) % swaps.size()];
            std::snprintf(line, sizeof line, "drag %d %d %d %d 1\nwait %.2f\n", w.x1, w.y1, w.x2, w.y2,
                          0.05 * ((v / 4 + k) % 4));
            s += line;
        }
    }
    return s + "wait 2\nquit\n";
}

// The levels and variants of the table.
inline const std::vector<int>& levels()
{
    static const std::vector<int> l{1, 13, 335, 60, 250};
    return l;
}
inline constexpr int kVariants = 12;

} // namespace pauseplay
