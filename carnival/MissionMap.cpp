/*
 * Turns the text properties of a loaded map into the numbers the board plays with. read() checks
 * board size, then moves, then targets, and gives up at the first that fails; what comes after
 * those is clamped or left at its default and can not refuse the map. The result is filled step by
 * step, so after a false it may be half written and must not be used.
 */
#include "carnival/MissionMap.h"

#include "app/MyUtils.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// An integer property clamped to [low, high], with a log line when it was outside.
int clamped(const engine::Value& v, int low, int high, const std::string& file, const char* name)
{
    // With limits 0..100, a read of 130 is logged and comes back as 100; a value already inside
    // passes through silently.
    const int read = v.asInt();
    const int kept = std::clamp(read, low, high);
    if (kept != read) {
        platform::log("CarnivalGame: %s: \"%s\" %d is outside %d..%d, %d kept", file.c_str(), name, read, low, high,
                      kept);
    }
    return kept;
}

// The usable targets of "condition": a code the board counts and an amount of
// at least 1; the others are dropped, and only the first kMaxTargets kept.
int readTargets(const std::string& text, const std::string& file, CollectTarget* out)
{
    // The buffer is sized for the whole list rather than for kMaxTargets, so that unusable entries
    // can be dropped before the cap is applied.
    const int listed = MyUtils::getTargetNum(text);
    if (listed <= 0) {
        return 0;
    }
    std::vector<CollectTarget> all(static_cast<size_t>(listed));
    const int written = MyUtils::getTarget(text, all.data(), listed);
    int kept = 0;
    for (int i = 0; i < written; ++i) {
        const CollectTarget& t = all[static_cast<size_t>(i)];
        if (!isCountableTarget(t.type) || t.count < 1) {
            platform::log("CarnivalGame: %s: target %d:%d is not one the board counts, dropped", file.c_str(), t.type,
                          t.count);
            continue;
        }
        // Tested after the usability check, so a dropped entry takes none of the board's places.
        if (kept == kMaxTargets) {
            platform::log("CarnivalGame: %s: target %d:%d is beyond the board's %d, dropped", file.c_str(), t.type,
                          t.count, kMaxTargets);
            continue;
        }
        out[kept] = t;
        // Too large an amount is cut, not dropped: a target asking for 1500 stays with 999.
        if (t.count > mission::kMaxAmount) {
            platform::log("CarnivalGame: %s: target %d asks for %d, %d kept", file.c_str(), t.type, t.count,
                          mission::kMaxAmount);
            out[kept].count = mission::kMaxAmount;
        }
        ++kept;
    }
    return kept;
}

} // namespace

namespace mission {

std::string mapPath(int mission, int variant)
{
    // Two ints of 11 characters each bring the path to 46 characters, so 48 bytes hold any pair
    // with the terminator.
    char path[48];
    std::snprintf(path, sizeof path, "jiannianhua/map/map%d_%d.tmx", mission, variant);
    return path;
}

bool read(const engine::TMXTiledMap& map, const std::string& file, MissionValues& out)
{
    // Clears what an earlier variant left in the same struct, since several fields below are
    // written only when their property exists.
    out = MissionValues{};
    // The map is two cells larger than its board each way: 11 x 13 gives the largest board, 9 x
    // 11.
    const int cols = static_cast<int>(map.getMapSize().width) - 2;
    const int rows = static_cast<int>(map.getMapSize().height) - 2;
    if (cols < 3 || cols > kBoardCols || rows < 3 || rows > kBoardRows) {
        platform::log("CarnivalGame: %s: its board is %d x %d cells, outside 3 x 3..%d x %d", file.c_str(), cols, rows,
                      kBoardCols, kBoardRows);
        return false;
    }

    const engine::Value& move = map.getProperty("move");
    if (move.isNull()) {
        platform::log("CarnivalGame: %s: it has no \"move\"", file.c_str());
        return false;
    }
    // Must come before the clamp, which would otherwise raise 0 to 1 and let the map through; the
    // clamp then only cuts the upper end.
    if (move.asInt() < 1) {
        platform::log("CarnivalGame: %s: its \"move\" %d is below 1", file.c_str(), move.asInt());
        return false;
    }
    out.move = clamped(move, 1, kMaxMoves, file, "move");

    const std::string condition = map.getProperty("condition").asString();
    out.targetCount = readTargets(condition, file, out.targets);
    if (out.targetCount == 0) {
        platform::log("CarnivalGame: %s: its \"condition\" \"%s\" names no target the board counts", file.c_str(),
                      condition.c_str());
        return false;
    }

    out.sugar = clamped(map.getProperty("sugar"), 0, 100, file, "sugar");
    out.egg = clamped(map.getProperty("egg"), 0, 100, file, "egg");

    const engine::Value& star = map.getProperty("star");
    if (star.isNull()) {
        platform::log("CarnivalGame: %s: it has no \"star\", the stars read 0:0:0", file.c_str());
    } else {
        // Entries that getStar does not write stay 0.
        int scores[3] = {0, 0, 0};
        MyUtils::getStar(star.asString(), scores, 3);
        for (int i = 0; i < 3; ++i) {
            out.star[i] = static_cast<float>(scores[i]);
        }
    }

    // Only 1 arms the spreading; a pack may carry growing obstacles with any
    // other value to keep them still.
    out.grow = map.getProperty("grow").asInt() == 1;

    // Missing, it draws nothing, and the board falls back on its default mix.
    const engine::Value& show = map.getProperty("show");
    // When skipped, the ten entries keep the zeros of the reset above.
    if (!show.isNull()) {
        MyUtils::getShow(show.asString(), out.show, 10);
    }
    return true;
}

} // namespace mission
