/*
 * Tests the level catalogue from single text fields up to the file the game ships. The first tests
 * hand short strings to the readers in TargetUtils and MyUtils and compare the numbers and the log
 * lines that come out. The later ones write a target.xml into a temporary directory, make that the
 * asset root and let getLevels build its table of 600 records. That table and the asset root
 * outlive a test, so the fixture resets both, and a test that loads more than one file calls
 * destroy before each further load; otherwise getLevels would hand back the old table.
 */
#include "app/MyUtils.h"
#include "app/TargetUtils.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdlib.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty temporary directory and no loaded table, and puts the asset root back
// afterwards.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // getLevels returns an existing table without reading a file, so one left by an earlier
        // test would hide this test's target.xml.
        TargetUtils::destroy();
        m_root = engine::FileUtils::getInstance().getAssetRoot();
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string; after the call the same string holds the name of the new directory.
        std::string tmpl = (fs::temp_directory_path() / "pralinor-catalogue-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // destroy logs one line for each record it frees, 600 for a full table, so the log is
        // silenced around it and switched on again for the next test.
        platform::setLogQuiet(true);
        TargetUtils::destroy();
        platform::setLogQuiet(false);
        engine::FileUtils::getInstance().setAssetRoot(m_root);
        fs::remove_all(dir);
    }
    // A target.xml of the given level dictionaries (XML bodies keyed by level).
    void writeCatalogue(const std::vector<std::pair<int, std::string>>& records)
    {
        // The bodies go into the file unescaped, so a caller passes well-formed XML. Keys appear
        // in the order of the vector, and a level left out of it simply has no entry.
        std::ofstream out(dir / "target.xml");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [level, body] : records) {
            out << "<key>" << level << "</key><dict>" << body << "</dict>\n";
        }
        out << "</dict></plist>\n";
        // Closing flushes the stream; without it the reader could find a file that is still partly
        // in the buffer.
        out.close();
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
    }
    // Builds a record in which each value is text. Fields that are not named stay absent, which
    // lets a test give only the ones it is about.
    static engine::ValueMap record(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        engine::ValueMap m;
        for (auto [k, v] : fields) {
            m[k] = engine::Value(v);
        }
        return m;
    }

    // The test's own asset root: created in SetUp, removed with its contents in TearDown.
    fs::path dir;

private:
    // The asset root as it was before the test, restored in TearDown so that later tests find the
    // original assets.
    std::string m_root;
};

using Pairs = std::vector<std::pair<int, int>>;

// Turns the targets into plain pairs, which compare with == and print readably when an expectation
// fails.
Pairs pairsOf(const TargetUtils& r)
{
    Pairs p;
    for (const CollectTarget& t : r.condition) {
        p.emplace_back(t.type, t.count);
    }
    return p;
}

// The condition scan: at most conditionnumber pairs, never past the list.
TEST_F(CatalogueTest, ConditionScanTable)
{
    // The number fixes the length of the list and the text fills it from the front; slots without
    // a piece stay {0, 0}. An empty piece still uses a slot, as in "11:20,,40:12". In "11:20:5"
    // the second ':' replaces type 11 with 20, leaving {20, 5}. A number outside 0..4 is brought
    // to the nearer end, so 6 gives four slots and -1 gives none.
    struct Case {
        const char* text;
        const char* number;
        Pairs expected;
        const char* log; // fragment of the one line logged, or nullptr
    } cases[] = {
        {"11:20,40:12", "2", {{11, 20}, {40, 12}}, nullptr},
        {"11:20,40:12,", "2", {{11, 20}, {40, 12}}, nullptr}, // trailing separator
        {"11:20,40:12,13:5", "2", {{11, 20}, {40, 12}}, "holds 3 pairs for 2 target(s)"},
        {"11:20", "3", {{11, 20}, {0, 0}, {0, 0}}, nullptr},
        {"", "2", {{0, 0}, {0, 0}}, nullptr},
        {"11:20,,40:12", "3", {{11, 20}, {0, 0}, {40, 12}}, nullptr},
        {"25", "1", {{0, 25}}, "piece \"25\" has no ':'; read as type 0, count 25"},
        {"11:20,30", "2", {{11, 20}, {0, 30}}, "piece \"30\" has no ':'"},
        {"11:20,40:", "2", {{11, 20}, {40, 0}}, nullptr},
        {"11:20:5", "1", {{20, 5}}, nullptr},
        {" 12: 7", "1", {{12, 7}}, nullptr},
        {"99999999999:1,-5:x", "2", {{INT_MAX, 1}, {-5, 0}}, nullptr},
        {"11:1,12:2,13:3,14:4,15:5", "6", {{11, 1}, {12, 2}, {13, 3}, {14, 4}}, "\"conditionnumber\" 6 is outside 0..4"},
        {"11:1", "-1", {}, "\"conditionnumber\" -1 is outside 0..4"},
        {"11:1", "0", {}, "holds 1 pairs for 0 target(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" / " + c.number);
        // A new capture for each row keeps the lines of one row from satisfying or spoiling the
        // next.
        platform::LogCapture cap;
        // The caller owns the record that fromRecord returns, hence the unique_ptr. The 9 is the
        // level number, which the log check below looks for.
        std::unique_ptr<TargetUtils> r(
            TargetUtils::fromRecord(record({{"mode", "1"}, {"conditionnumber", c.number}, {"condition", c.text}}), 9));
        EXPECT_EQ(pairsOf(*r), c.expected);
        // The stored number is the corrected one, equal to the length of the list: 6 becomes 4 and
        // -1 becomes 0.
        EXPECT_EQ(r->conditionNumber, static_cast<int>(c.expected.size()));
        auto lines = cap.lines();
        // Lines from the destructor say nothing about reading, so they are dropped before the
        // check that a well-formed row logs nothing.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("~TargetUtils") != std::string::npos; }),
                    lines.end());
        if (c.log) {
            EXPECT_TRUE(cap.contains(c.log)) << testing::PrintToString(lines);
            EXPECT_TRUE(cap.contains("level 9"));
        } else {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        }
    }
    // "a record with more than 4 targets copies 4": also when the count says 4.
    platform::LogCapture cap;
    // Here the number 4 is within range, so the surplus shows up as six pairs for four targets and
    // not as a number out of bounds.
    std::unique_ptr<TargetUtils> r(TargetUtils::fromRecord(
        record({{"mode", "1"}, {"conditionnumber", "4"}, {"condition", "11:1,12:2,13:3,14:4,15:5,16:6"}}), 3));
    EXPECT_EQ(pairsOf(*r), (Pairs{{11, 1}, {12, 2}, {13, 3}, {14, 4}}));
    EXPECT_TRUE(cap.contains("holds 6 pairs for 4 target(s)"));
}

// The catalogue's scan and MyUtils::getTarget read a "condition" the same way:
// each ':' ends a type, each ',' ends a count and stores the pair, the type
// back at 0, so a piece without ':' is a count of type 0. Neither writes past
// its room.
TEST(ConditionReaders, BothReadTheSameTable)
{
    // The room is given directly instead of coming from a record, so no range applies to it.
    // Numbers too large for an int stop at its limits, text that is no number reads as 0, and
    // pairs beyond the room are dropped: "9,8,7" in 2 keeps the 9 and the 8.
    struct Case {
        const char* text;
        int room;
        Pairs expected; // the whole room, zeros included
    } cases[] = {
        {"11:20,40:12", 2, {{11, 20}, {40, 12}}},
        {"20", 1, {{0, 20}}},
        {"11:20,30", 2, {{11, 20}, {0, 30}}},
        {"11:20,30", 3, {{11, 20}, {0, 30}, {0, 0}}},
        {"11:20,", 2, {{11, 20}, {0, 0}}},
        {"11:20,,40:12", 3, {{11, 20}, {0, 0}, {40, 12}}},
        {"11:20:5", 1, {{20, 5}}},
        {":7", 1, {{0, 7}}},
        {"40:", 1, {{40, 0}}},
        {" 12: 7", 1, {{12, 7}}},
        {"x:y", 1, {{0, 0}}},
        {"", 2, {{0, 0}, {0, 0}}},
        {"99999999999:-99999999999", 1, {{INT_MAX, INT_MIN}}},
        {"1:1,2:2,3:3,4:4,5:5", 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"9,8,7", 2, {{0, 9}, {0, 8}}},
    };
    // Rows such as "20" make the scan log a complaint. Only the values matter in this test, so the
    // log stays quiet until the loop is done.
    platform::setLogQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.room));
        std::vector<CollectTarget> scanned(static_cast<size_t>(c.room));
        // The scan takes its room from the size of the vector, so the vector is sized before the
        // call.
        TargetUtils::scanCondition(c.text, scanned, 9);
        Pairs fromScan;
        for (const CollectTarget& t : scanned) {
            fromScan.emplace_back(t.type, t.count);
        }
        EXPECT_EQ(fromScan, c.expected) << "TargetUtils::scanCondition";

        // One element more than the room, and all of them preset to -7. The extra one shows a
        // write past the end, and the preset inside the room shows that getTarget itself sets
        // unused slots to zero: for "" in 2, both must change from -7 to 0.
        std::vector<CollectTarget> read(static_cast<size_t>(c.room) + 1, CollectTarget{-7, -7});
        MyUtils::getTarget(c.text, read.data(), c.room);
        Pairs fromGetTarget;
        for (int i = 0; i < c.room; ++i) {
            fromGetTarget.emplace_back(read[i].type, read[i].count);
        }
        EXPECT_EQ(fromGetTarget, c.expected) << "MyUtils::getTarget";
        EXPECT_EQ(read.back().type, -7) << "MyUtils::getTarget wrote past its room";
    }
    platform::setLogQuiet(false);
}

// Both fields are lists split at ':' with a fixed length, 10 for show and 3 for star. Each ':'
// ends a value, and text after the last one counts as a further value only if there is some. So
// "100:200:300:" holds three values and logs nothing, while "::::" holds four empty ones and is
// reported as too long for star.
TEST_F(CatalogueTest, ShowAndStarScansTable)
{
    struct Case {
        const char* show;
        const char* star;
        std::vector<int> showOut, starOut;
        // Fragments that must appear in the log; an empty list means that no surplus may be
        // reported.
        std::vector<const char*> logs;
    } cases[] = {
        {"1:2:3:4:5:6:7:8:9:10", "100:200:300", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 200, 300}, {}},
        {"1:2:", "100:200:300:", {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {100, 200, 300}, {}},
        {"", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {}},
        {"5", "a:b:c", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {}},
        {"1:2:3:4:5:6:7:8:9:10:11:12", "1:2:3:4",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {1, 2, 3},
         {"\"show\" holds 12 values for 10", "\"star\" holds 4 values for 3"}},
        {"1::3", ":2", {1, 0, 3, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 0}, {}},
        {"::::::::::::", "::::", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {"\"show\" holds 12", "\"star\" holds 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show) + " / " + c.star);
        platform::LogCapture cap;
        std::unique_ptr<TargetUtils> r(TargetUtils::fromRecord(record({{"show", c.show}, {"star", c.star}}), 4));
        // The fields are plain arrays, so they are copied into vectors to be compared as a whole.
        EXPECT_EQ(std::vector<int>(r->show, r->show + 10), c.showOut);
        EXPECT_EQ(std::vector<int>(r->star, r->star + 3), c.starOut);
        for (const char* l : c.logs) {
            EXPECT_TRUE(cap.contains(l)) << l;
        }
        if (c.logs.empty()) {
            EXPECT_EQ(cap.count("holds"), 0u);
        }
    }
}

TEST_F(CatalogueTest, FlagAndNumberReadings)
{
    // The two flags read the same text differently. For grow, anything but "", "0" and "false" is
    // true; for hard, the text must start with a number other than 0. That is why "true" and "yes"
    // set only grow, and "0x1" too, since its number ends at the x and is 0.
    struct Flag {
        const char* text;
        bool grow, hard;
    } flags[] = {{"", false, false},     {"0", false, false},   {"false", false, false}, {"1", true, true},
                 {"true", true, false},  {"2", true, true},     {"-1", true, true},      {" 1", true, true},
                 {"yes", true, false},   {"0x1", true, false},  {"1abc", true, true}};
    for (const Flag& f : flags) {
        EXPECT_EQ(TargetUtils::readGrow(f.text), f.grow) << "grow \"" << f.text << "\"";
        EXPECT_EQ(TargetUtils::readHard(f.text), f.hard) << "hard \"" << f.text << "\"";
    }
    // Leading spaces and a sign are accepted and reading stops at the first character that is no
    // digit, so "1.9" gives 1. Without any digit the result is 0, and values beyond an int stop at
    // its limits.
    struct Number {
        const char* text;
        int value;
    } numbers[] = {{"", 0}, {"25", 25}, {"-3", -3}, {"+4", 4}, {" 12", 12}, {"12abc", 12}, {"abc", 0},
                   {"1.9", 1}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const Number& n : numbers) {
        EXPECT_EQ(TargetUtils::readInt(n.text), n.value) << "\"" << n.text << "\"";
    }
}

// The file as the engine's reader delivers it: typed scalars become text.
TEST_F(CatalogueTest, BuildsFromTheFileOnceAndDuelsHaveNoTargets)
{
    // Position and level agree only in front of the gap: records[0] to records[5] are levels 1 to
    // 6, but records[6] is level 8.
    std::vector<std::pair<int, std::string>> records;
    for (int n = 1; n <= 600; ++n) {
        if (n == 7) {
            continue; // a level without its record
        }
        records.emplace_back(n, "<key>mode</key><integer>1</integer><key>move</key><integer>20</integer>"
                                "<key>conditionnumber</key><string>1</string><key>condition</key><string>12:9</string>"
                                "<key>show</key><string>1:1:1:1:1:0:0:0:0:0</string><key>star</key><string>1:2:3</string>");
    }
    // Level 1 mixes strings, integers, a real and a boolean, to show that the XML type makes no
    // difference to the result: <real>5.0</real> must arrive as 5.
    records[0].second = "<key>mode</key><integer>1</integer><key>move</key><string>25</string>"
                        "<key>conditionnumber</key><integer>2</integer><key>condition</key><string>11:20,40:12</string>"
                        "<key>sugar</key><real>5.0</real><key>egg</key><string>7</string>"
                        "<key>grow</key><true/><key>hard</key><integer>1</integer>";
    // Level 2 is a duel and carries a condition on purpose, so that the empty target list below
    // comes from the mode and not from missing text.
    records[1].second = "<key>mode</key><real>2.0</real><key>move</key><integer>30</integer>"
                        "<key>conditionnumber</key><integer>3</integer><key>condition</key><string>13:5</string>"
                        "<key>grow</key><false/><key>hard</key><true/>";
    records[2].second = "<key>mode</key><string>1</string><key>hard</key><string>0</string>"
                        "<key>conditionnumber</key><string>1</string><key>condition</key><dict/>";
    writeCatalogue(records);

    platform::LogCapture cap;
    TargetUtils** levels = TargetUtils::getLevels();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(TargetUtils::levels, levels);
    // Loading sums up the gaps in a single line: 600 levels less the skipped level 7 leaves 599.
    EXPECT_EQ(cap.count("target.xml holds"), 1u);
    EXPECT_TRUE(cap.contains("holds 599 of the 600 levels; no record for level 7;")) << testing::PrintToString(cap.lines());

    // The table counts from 0, so level n is at index n - 1.
    const TargetUtils& one = *levels[0];
    EXPECT_EQ(one.mode, 1);
    EXPECT_EQ(one.move, 25);
    EXPECT_EQ(one.sugar, 5);
    EXPECT_EQ(one.egg, 7);
    EXPECT_TRUE(one.grow);
    EXPECT_TRUE(one.hard);
    EXPECT_EQ(pairsOf(one), (Pairs{{11, 20}, {40, 12}}));

    const TargetUtils& duel = *levels[1];
    EXPECT_EQ(duel.mode, 2);
    EXPECT_EQ(duel.conditionNumber, 3); // the opponent's strength
    EXPECT_TRUE(duel.condition.empty());
    EXPECT_FALSE(duel.grow);
    EXPECT_FALSE(duel.hard); // <true/> reads "true", which is no number

    EXPECT_EQ(pairsOf(*levels[2]), (Pairs{{0, 0}})); // a dict where text belongs reads as ""
    // A level without a record still gets an object, with its fields at zero, so the table holds
    // no null pointers.
    const TargetUtils& missing = *levels[6];
    EXPECT_EQ(missing.mode, 0);
    EXPECT_EQ(missing.move, 0);
    EXPECT_TRUE(missing.condition.empty());
    EXPECT_EQ(levels[599]->move, 20);

    // A second call returns the same table without reading the file again.
    fs::remove(dir / "target.xml");
    // Drops the line from the first load; anything captured after this would come from the second
    // call.
    cap.clear();
    EXPECT_EQ(TargetUtils::getLevels(), levels);
    EXPECT_EQ(levels[0]->move, 25);
    EXPECT_TRUE(cap.lines().empty());

    // destroy frees every record once; again, or without a table, it does nothing.
    TargetUtils::destroy();
    EXPECT_EQ(TargetUtils::levels, nullptr);
    // The count is 600 and not 599 because the empty record made for level 7 is freed as well.
    EXPECT_EQ(cap.count("-------TargetUtils::~TargetUtils()----------"), 600u);
    cap.clear();
    TargetUtils::destroy();
    EXPECT_TRUE(cap.lines().empty());
}

// Whatever is wrong with the file, getLevels still returns a full table of unlisted records with
// mode 0, so callers can index it without checking for null.
TEST_F(CatalogueTest, MissingOrBrokenFileGivesEmptyLevels)
{
    // The null pointer stands for having no file at all. The cast gives the braced list a single
    // element type, which the loop needs.
    for (const char* content : {static_cast<const char*>(nullptr), "this is no plist", "<plist><dict><key>1</key>"}) {
        SCOPED_TRACE(content ? content : "(no file)");
        TargetUtils::destroy();
        fs::remove(dir / "target.xml");
        if (content) {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before getLevels opens it.
            std::ofstream(dir / "target.xml") << content;
        }
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        // Starts after destroy, so that the destructor lines of the previous round do not count
        // towards the single line expected below.
        platform::LogCapture cap;
        TargetUtils** levels = TargetUtils::getLevels();
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(cap.count("TargetUtils"), 1u) << testing::PrintToString(cap.lines()); // one line, not 600
        EXPECT_TRUE(cap.contains("target.xml holds 0 of the 600 levels; a level without its record does not start"));
        for (int i = 0; i < TargetUtils::kLevelCount; ++i) {
            // ASSERT ends the test at the first bad level instead of repeating one failure up to
            // 600 times, and it keeps a null entry from being dereferenced.
            ASSERT_NE(levels[i], nullptr);
            ASSERT_EQ(levels[i]->mode, 0);
            ASSERT_FALSE(levels[i]->listed);
        }
    }
}

// The shipped catalogue cut anywhere reads as empty (nothing half-read), and
// a file with gaps names the first missing levels in its one line.
TEST_F(CatalogueTest, CutOrGappedFileSaysHowManyLevelsItHolds)
{
    std::string whole;
    {
        std::ifstream in(PRALINOR_SOURCE_DIR "/assets/target.xml", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // If the file could not be opened the string would be empty, and size() - 20 would wrap around
    // to a huge unsigned number.
    ASSERT_GT(whole.size(), 1000u);
    // The last cut takes off only 20 bytes; even then the levels in front of it must not be used.
    for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 20}) {
        SCOPED_TRACE(cut);
        TargetUtils::destroy();
        std::ofstream(dir / "target.xml", std::ios::binary) << whole.substr(0, cut);
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        platform::LogCapture cap;
        TargetUtils** levels = TargetUtils::getLevels();
        EXPECT_EQ(cap.count("target.xml holds 0 of the 600 levels"), 1u) << testing::PrintToString(cap.lines());
        EXPECT_FALSE(levels[0]->listed);
        EXPECT_EQ(levels[0]->move, 0);
    }

    std::vector<std::pair<int, std::string>> records;
    for (int n = 1; n <= 600; ++n) {
        // Leaves out the multiples of 40, which are 15 of the 600, so 585 remain. The log names
        // the first ten, 40 to 400, and counts the other five.
        if (n % 40 != 0) {
            records.emplace_back(n, "<key>mode</key><string>1</string>");
        }
    }
    TargetUtils::destroy();
    writeCatalogue(records);
    platform::LogCapture cap;
    TargetUtils** levels = TargetUtils::getLevels();
    EXPECT_EQ(cap.lines().size(), 1u) << testing::PrintToString(cap.lines());
    EXPECT_TRUE(cap.contains("holds 585 of the 600 levels; no record for levels 40, 80, 120, 160, 200, 240, 280, "
                             "320, 360, 400 and 5 more;"))
        << testing::PrintToString(cap.lines());
    EXPECT_TRUE(levels[0]->listed);
    // Index 39 is level 40, the first one left out; listed tells it apart from a level that has a
    // record.
    EXPECT_FALSE(levels[39]->listed);
}

// The pack the game ships: every level well formed, every family present.
TEST_F(CatalogueTest, ShippedCatalogue)
{
    // Reads the real assets in place of the temporary directory, so this test fails when someone
    // edits target.xml into a shape the game does not expect.
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    platform::LogCapture cap;
    TargetUtils** levels = TargetUtils::getLevels();
    // Silence means that no level is missing and that the readers found nothing to complain about
    // in any field.
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());

    int duels = 0, hard = 0;
    std::set<int> families;
    for (int i = 0; i < TargetUtils::kLevelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const TargetUtils& r = *levels[i];
        ASSERT_TRUE(r.mode == 1 || r.mode == 2);
        EXPECT_GT(r.move, 0);
        EXPECT_GT(r.star[0], 0);
        // The three star values must rise strictly; two equal ones fail.
        EXPECT_LT(r.star[0], r.star[1]);
        EXPECT_LT(r.star[1], r.star[2]);
        int weights = 0;
        for (int w : r.show) {
            weights += w;
        }
        EXPECT_GT(weights, 0);
        hard += r.hard;
        // In a duel the number is a strength from 1 to 3 and there are no targets, so the checks
        // on pairs are skipped.
        if (r.mode == 2) {
            ++duels;
            EXPECT_TRUE(r.condition.empty());
            EXPECT_GE(r.conditionNumber, 1);
            EXPECT_LE(r.conditionNumber, 3);
            continue;
        }
        EXPECT_GE(r.conditionNumber, 1);
        EXPECT_LE(r.conditionNumber, 4);
        for (const CollectTarget& t : r.condition) {
            EXPECT_TRUE(isCountableTarget(t.type)) << t.type;
            EXPECT_GT(t.count, 0);
            if (i < 20) {
                // Types 61 to 84 are kept as they are and the others are rounded down to the ten,
                // so 13 counts as 10 while 62 stays 62. Only the first 20 levels contribute.
                families.insert(t.type >= 61 && t.type <= 84 ? t.type : t.type / 10 * 10);
            }
        }
    }
    EXPECT_GE(duels, 1);
    EXPECT_GE(hard, 1);
    // The sets must be equal, so a family that is new to the first 20 levels fails here just like
    // one that has gone.
    EXPECT_EQ(families, (std::set<int>{10, 20, 30, 40, 50, 61, 62, 70, 81, 82, 83, 84, 90}));
    EXPECT_EQ(pairsOf(*levels[1]), (Pairs{{11, 20}, {13, 20}}));
}

} // namespace
