#pragma once
// The level catalogue: one record per level of the main game, read once from
// "target.xml" (a plist dictionary "1".."600" of string dictionaries).
//
//   auto** levels = TargetUtils::getLevels();   // built on the first call
//   const TargetUtils* rec = levels[level - 1]; // levels 1..600 only
//
// Text fields: "mode", "move", "sugar", "egg", "conditionnumber" read as atoi;
// "grow" is false for "", "0", "false"; "hard" needs a non-zero integer ("1";
// "true" is not hard). "condition" (mode 1 only) is "type:count,type:count"
// (a piece without ':' is a count of type 0: "20" reads (0, 20));
// "show" ten and "star" three integers separated by ':'. A list with more
// pieces than its room keeps the first ones (logged); missing ones read 0.
#include "app/TargetCode.h"
#include "engine/readers/Value.h"

#include <string>
#include <vector>

struct CollectTarget {
    int type = 0;  // a TargetCode
    int count = 0; // how many to collect
};

class TargetUtils {
public:
    static constexpr int kLevelCount = 600;
    static constexpr int kMaxTargets = 4; // the board's target slots
    static constexpr int kShowCount = 10;
    static constexpr int kStarCount = 3;

    int mode = 0;            // 1 collect, 2 duel
    int move = 0;            // mode 1: moves; mode 2: cells to own
    int sugar = 0;           // percent of refills that are sugar boxes
    int egg = 0;             // percent (after sugar) that are egg boxes
    int conditionNumber = 0; // mode 1: targets (0..4); mode 2: opponent strength
    std::vector<CollectTarget> condition; // mode 1: conditionNumber entries; else empty
    int show[kShowCount] = {};            // spawn weights of piece types 1..10
    bool grow = false;                    // spreading blockers grow
    int star[kStarCount] = {};            // score thresholds of stars 1..3
    bool hard = false;
    bool listed = true;                   // false: the file holds no record for this level

    TargetUtils() = default;
    ~TargetUtils();
    TargetUtils(const TargetUtils&) = delete;
    TargetUtils& operator=(const TargetUtils&) = delete;

    // Entry i is level i + 1; null until the first getLevels().
    static TargetUtils** levels;
    static TargetUtils** getLevels();
    // Deletes every record and the table; nothing when not built.
    static void destroy();

    // One record from its dictionary (scalars as text). `level` names it in log lines.
    static TargetUtils* fromRecord(const engine::ValueMap& record, int level);
    // The readings of the file's texts.
    static int readInt(const std::string& text);
    static bool readGrow(const std::string& text);
    static bool readHard(const std::string& text);
    // Scans "type:count,..." into out (its size is the room). Returns the
    // number of non-empty pieces found; pieces beyond the room are dropped.
    static int scanCondition(const std::string& text, std::vector<CollectTarget>& out, int level);
    // Scans "a:b:..." into out[0..room). Returns the number of non-empty pieces found.
    static int scanInts(const std::string& text, int* out, int room, const char* what, int level);
};
