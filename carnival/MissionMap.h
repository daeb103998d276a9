#pragma once
// A carnival mission's values, read from the property list of one of its map
// variants ("jiannianhua/map/map<mission>_<variant>.tmx"). The maps come with
// the asset pack but are outside input: a variant that can not be played is
// refused with a log line naming the file and the fault, and the board tries
// the next one; a value out of its range is brought into it with a log line.
#include "app/TargetUtils.h"
#include "board/BoardTypes.h"

#include <string>

namespace engine {
class TMXTiledMap;
}

struct MissionValues {
    int move = 0;
    int targetCount = 0;
    CollectTarget targets[kMaxTargets] = {};
    int sugar = 0;
    int egg = 0;
    float star[3] = {0, 0, 0};
    bool grow = false;
    int show[10] = {};
};

namespace mission {

inline constexpr int kMissions = 8;
inline constexpr int kVariants = 3;
// Far more than any mission asks; keeps the top bar's counters readable and
// the moves arithmetic away from the int limit.
inline constexpr int kMaxMoves = 999;
inline constexpr int kMaxAmount = 999;

// "jiannianhua/map/map<mission>_<variant>.tmx".
std::string mapPath(int mission, int variant);

// The variant tried after `variant` when it can not be played: 1, 2, 3, 1...
constexpr int nextVariant(int variant) { return variant % kVariants + 1; }

// The values of `map` (read from `file`) into `out`; false, with a log line,
// when the variant can not be played: its board outside 3 x 3..9 x 11, no
// "move" of at least 1, or no usable target in "condition".
bool read(const engine::TMXTiledMap& map, const std::string& file, MissionValues& out);

} // namespace mission
