/*
 * Turns the level catalogue into a table of records, built on the first getLevels() and kept until
 * destroy(). getLevels() looks up each level number in the parsed file and hands its dictionary to
 * fromRecord(), which reads the texts through the small readers and the two list scanners. A level
 * without a dictionary still gets a record, read from an empty map and marked as not listed, so
 * the finished table has no null entries. Out-of-range numbers are clamped and overlong lists cut,
 * not rejected.
 */
#include "app/TargetUtils.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kCatalogueFile = "target.xml";

// Absent keys, and lists or dictionaries where a scalar belongs, read as "".
std::string textAt(const engine::ValueMap& record, const std::string& key)
{
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second.asString();
}

} // namespace

TargetUtils** TargetUtils::levels = nullptr;

TargetUtils::~TargetUtils()
{
    platform::log("-------TargetUtils::~TargetUtils()----------");
}

int TargetUtils::readInt(const std::string& text)
{
    // atoi's reading (optional spaces, sign, digits) without its undefined
    // behaviour on out-of-range numbers: those clamp to the int range.
    char* end = nullptr;
    // Text that does not start with a number gives 0, and whatever follows the digits is ignored:
    // "12abc" reads 12.
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long is no wider than int, strtol has already clamped and neither test holds.
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

bool TargetUtils::readGrow(const std::string& text)
{
    return !(text.empty() || text == "0" || text == "false");
}

bool TargetUtils::readHard(const std::string& text)
{
    return readInt(text) != 0 && text != "false";
}

// One pass over the text: ':' turns the collected characters into the type, ',' closes the piece
// with the rest as its count. With room for two, "11:20,31:5,40:3" stores (11, 20) and (31, 5),
// logs the cut and returns 3.
int TargetUtils::scanCondition(const std::string& text, std::vector<CollectTarget>& out, int level)
{
    const int room = static_cast<int>(out.size());
    int pieces = 0;
    int stored = 0;
    int type = 0;
    bool sawColon = false;
    bool pieceEmpty = true;
    std::string collected;
    auto endPiece = [&](bool atEnd) {
        // Only an empty piece at the very end is dropped. One before a comma takes a slot as (0,
        // 0), so the pairs after it keep their positions.
        if (atEnd && pieceEmpty) {
            return; // nothing after the last separator (or an empty text)
        }
        const int count = readInt(collected);
        if (!sawColon && !pieceEmpty) {
            platform::log("TargetUtils: level %d \"condition\" piece \"%s\" has no ':'; read as type 0, count %d",
                          level, collected.c_str(), count);
        }
        // Counted even when there is no room, which is how the check after the loop notices the
        // surplus.
        ++pieces;
        if (stored < room) {
            out[stored++] = CollectTarget{type, count};
        }
        type = 0;
        sawColon = false;
        pieceEmpty = true;
        collected.clear();
    };
    for (char c : text) {
        if (c == ':') {
            // A further ':' in the same piece replaces the type: "1:2:3" reads as type 2, count 3.
            type = readInt(collected);
            collected.clear();
            sawColon = true;
            pieceEmpty = false;
        } else if (c == ',') {
            endPiece(false);
        } else {
            collected += c;
            pieceEmpty = false;
        }
    }
    endPiece(true);
    if (pieces > room) {
        platform::log("TargetUtils: level %d \"condition\" holds %d pairs for %d target(s); kept the first %d", level,
                      pieces, room, room);
    }
    return pieces;
}

// Works like scanCondition with ':' as the separator: "5::7" gives 5, 0, 7. Slots the text does
// not reach are left untouched, so they read 0 only because a new record's arrays start zeroed.
int TargetUtils::scanInts(const std::string& text, int* out, int room, const char* what, int level)
{
    int pieces = 0;
    bool pieceEmpty = true;
    std::string collected;
    auto endPiece = [&](bool atEnd) {
        if (atEnd && pieceEmpty) {
            return;
        }
        if (pieces < room) {
            out[pieces] = readInt(collected);
        }
        ++pieces;
        pieceEmpty = true;
        collected.clear();
    };
    for (char c : text) {
        if (c == ':') {
            endPiece(false);
        } else {
            collected += c;
            pieceEmpty = false;
        }
    }
    endPiece(true);
    if (pieces > room) {
        platform::log("TargetUtils: level %d \"%s\" holds %d values for %d; kept the first %d", level, what, pieces,
                      room, room);
    }
    return pieces;
}

// The record is allocated here and belongs to the caller; for the table, destroy() deletes it.
TargetUtils* TargetUtils::fromRecord(const engine::ValueMap& record, int level)
{
    auto* r = new TargetUtils();
    r->mode = readInt(textAt(record, "mode"));
    r->grow = readGrow(textAt(record, "grow"));
    r->conditionNumber = readInt(textAt(record, "conditionnumber"));
    r->hard = readHard(textAt(record, "hard"));
    r->sugar = readInt(textAt(record, "sugar"));
    r->egg = readInt(textAt(record, "egg"));
    // Only mode 1 uses the number as a list size, so only there is it clamped; a negative one
    // would become a huge size in resize(). Other modes keep the number as read and an empty
    // condition.
    if (r->mode == 1) {
        if (r->conditionNumber < 0 || r->conditionNumber > kMaxTargets) {
            const int clamped = r->conditionNumber < 0 ? 0 : kMaxTargets;
            platform::log("TargetUtils: level %d \"conditionnumber\" %d is outside 0..%d; using %d", level,
                          r->conditionNumber, kMaxTargets, clamped);
            r->conditionNumber = clamped;
        }
        // The size set here is the room scanCondition fills; pairs missing from the text stay (0,
        // 0).
        r->condition.resize(r->conditionNumber);
        scanCondition(textAt(record, "condition"), r->condition, level);
    }
    r->move = readInt(textAt(record, "move"));
    scanInts(textAt(record, "show"), r->show, kShowCount, "show", level);
    scanInts(textAt(record, "star"), r->star, kStarCount, "star", level);
    return r;
}

TargetUtils** TargetUtils::getLevels()
{
    if (levels) {
        return levels;
    }
    levels = new TargetUtils*[kLevelCount];
    // A file cut short or not a dictionary reads as empty (nothing half-read);
    // either way one line says how many levels it holds.
    const engine::ValueMap file = engine::FileUtils::getInstance().getStringDictionaryFromFile(kCatalogueFile);
    // Shared by all absent levels; its address also tells, below, whether a record was found.
    static const engine::ValueMap noRecord;
    std::vector<int> missing;
    for (int n = 1; n <= kLevelCount; ++n) {
        auto it = file.find(std::to_string(n));
        const engine::ValueMap* record = &noRecord;
        if (it != file.end() && it->second.getType() == engine::Value::Type::MAP) {
            record = &it->second.asValueMap();
        } else {
            missing.push_back(n);
        }
        levels[n - 1] = fromRecord(*record, n);
        levels[n - 1]->listed = record != &noRecord;
    }
    if (!missing.empty()) {
        const int held = kLevelCount - static_cast<int>(missing.size());
        std::string which;
        // When no level is held the list is left out. Otherwise the first ten gaps are named: 13
        // missing levels give ten numbers and "and 3 more".
        if (held > 0) {
            which = "; no record for level";
            which += missing.size() > 1 ? "s " : " ";
            constexpr size_t kNamed = 10;
            for (size_t i = 0; i < missing.size() && i < kNamed; ++i) {
                which += (i ? ", " : "") + std::to_string(missing[i]);
            }
            if (missing.size() > kNamed) {
                which += " and " + std::to_string(missing.size() - kNamed) + " more";
            }
        }
        platform::log("TargetUtils: %s holds %d of the %d levels%s; a level without its record does not start",
                      kCatalogueFile, held, kLevelCount, which.c_str());
    }
    return levels;
}

void TargetUtils::destroy()
{
    if (!levels) {
        return;
    }
    for (int i = 0; i < kLevelCount; ++i) {
        delete levels[i];
    }
    delete[] levels;
    // The next getLevels() reads the file again; table and record pointers taken earlier are
    // dangling by now.
    levels = nullptr;
}
