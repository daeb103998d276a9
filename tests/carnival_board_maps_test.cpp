// The mission maps: every file of the pack builds its board with no match
// and no log line; a broken variant is logged and skipped for the next in
// turn, a value out of range is brought into it with a log line, and a
// mission with no playable variant goes back to the hub with the run ended.
#include "support/CarnivalBoard.h"
#include "support/LevelPlayFixture.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using carnivalplay::mapFile;
using carnivalplay::startMission;

class MissionMapsTest : public LevelPlayTest<> {
protected:
    void TearDown() override
    {
        // These flags are static and outlive the test, so they are put back here; otherwise the
        // next test would begin with this one's carnival state.
        GameScene::g_sceneType = 0;
        Carnival::m_isPlay = false;
        Carnival::m_playNext = false;
        LevelPlayTest<>::TearDown();
    }
    // Looks for a part of a line, so a case can quote just the words that matter. An empty part
    // matches the first line there is, yet gives false when nothing was logged.
    static bool logged(const platform::LogCapture& cap, const std::string& part)
    {
        for (const std::string& line : cap.lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MissionMapsTest, EveryPackMapFillsWithoutAMatchOrALogLine)
{
    for (int m = 1; m <= mission::kMissions; ++m) {
        for (int v = 1; v <= mission::kVariants; ++v) {
            SCOPED_TRACE(mission::mapPath(m, v));
            // Made inside the loop and before the start, so the lines it holds belong to this one
            // variant.
            platform::LogCapture cap;
            carnivalplay::StartedMission s = startMission(m, v);
            CarnivalGame* k = s.board.get();
            ASSERT_TRUE(k);
            EXPECT_EQ(mapFile(k), mission::mapPath(m, v));
            EXPECT_GE(k->targetCount, 1);
            EXPECT_LE(k->targetCount, kMaxTargets);
            EXPECT_GT(k->movesLeft, 0);
            EXPECT_FALSE(k->matchAll(false)) << "the first board holds a match";
            for (int x = 0; x < k->cols; ++x) {
                for (int y = 0; y < k->rows; ++y) {
                    // A cell may lack a piece if its type is negative or if an obstacle, small or
                    // big, covers it; any other cell must be filled.
                    if (k->cellTypes[x][y] >= 0 && !k->obstacles[x][y] && !k->bigObstacleIds[x][y]) {
                        EXPECT_TRUE(k->boxes[x][y]) << "cell (" << x << ", " << y << ") is empty";
                    }
                }
            }
            for (const std::string& line : cap.lines()) {
                ADD_FAILURE() << "logged: " << line;
            }
        }
    }
}

// A variant of mission 3 written as `text`; variant 2, drawn first, is broken
// and variant 3 sound, or variant 2 is the only one and its values are read.
struct BrokenCase {
    const char* name;
    std::string text;
    // Part of the line expected in the log, or "" when the case expects no particular line.
    const char* logged;
    bool skipped; // variant 3 plays instead
    // From here on the defaults are what the plain mission reads as, so a case spells out a value
    // when its fault changes it. They go unread when `skipped` is true.
    int moves = 20;
    int targetCount = 1;
    int sugar = 0;
    int egg = 0;
    float star0 = 500;
    bool grow = false;
    // Expected first piece weight: 10 from the plain map, 1 when the board falls back to the first
    // six colours.
    int show0 = 10;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes, so it must stay in the namespace of BrokenCase.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Works on its own copy, so the caller's list stays as it was and calls can be nested. The type is
// replaced along with the value: leaving it out resets it to "".
std::vector<MapProperty> with(std::vector<MapProperty> props, const std::string& name, const std::string& value,
                              const std::string& type = "")
{
    for (MapProperty& p : props) {
        if (p.name == name) {
            p.value = value;
            p.type = type;
            return props;
        }
    }
    // MapProperty takes name, type, value, while the parameters here come as name, value, type.
    props.push_back({name, type, value});
    return props;
}

std::vector<MapProperty> without(std::vector<MapProperty> props, const std::string& name)
{
    std::erase_if(props, [&](const MapProperty& p) { return p.name == name; });
    return props;
}

std::string plain(const std::vector<MapProperty>& props) { return missionMapXml(7, 8, props); }

// Each case spoils one thing in the plain mission, except "huge numbers", which overflows three.
// Limits show in the results: of nine targets the first four stay and the fifth, 15:5, is logged;
// sugar -5 becomes 0, egg 250 becomes 100.
std::vector<BrokenCase> brokenCases()
{
    const auto base = plainMission();
    return {
        {"missing", "", "CarnivalGame: jiannianhua/map/map3_2.tmx is missing", true},
        {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\xff\xfe<map", 16), "map3_2.tmx is unreadable or not a map",
         true},
        {"not a map", "<?xml version=\"1.0\"?><plist><dict/></plist>", "map3_2.tmx is unreadable or not a map", true},
        {"0 x 0 board", missionMapXml(-2, -2, base), "CarnivalGame: jiannianhua/map/map3_2.tmx", true},
        {"12 x 14 board", missionMapXml(12, 14, base), "its board is 12 x 14 cells, outside 3 x 3..9 x 11", true},
        {"2 x 5 board", missionMapXml(2, 5, base), "its board is 2 x 5 cells", true},
        {"no move", plain(without(base, "move")), "it has no \"move\"", true},
        {"move 0", plain(with(base, "move", "0", "int")), "its \"move\" 0 is below 1", true},
        {"move -3", plain(with(base, "move", "-3", "int")), "is below 1", true},
        {"no condition", plain(without(base, "condition")), "names no target the board counts", true},
        {"no usable target", plain(with(base, "condition", "5:10,60:3,11:0,12")),
         "names no target the board counts", true},
        {"a target dropped", plain(with(base, "condition", "11:10,77:4")), "target 77:4 is not one the board counts",
         false},
        {"9 targets", plain(with(base, "condition", "11:5,12:5,13:5,14:5,15:5,11:6,12:6,13:6,14:6")),
         "target 15:5 is beyond the board's 4", false, 20, 4},
        {"huge numbers",
         plain(with(with(with(base, "move", "99999999999999", "int"), "condition", "11:99999999999999"), "sugar",
                    "99999999999", "int")),
         "\"move\"", false, mission::kMaxMoves, 1, 100},
        {"sugar below 0", plain(with(base, "sugar", "-5", "int")), "\"sugar\" -5 is outside 0..100, 0 kept", false},
        {"egg above 100", plain(with(base, "egg", "250", "int")), "\"egg\" 250 is outside 0..100, 100 kept", false,
         20, 1, 0, 100},
        {"no star", plain(without(base, "star")), "it has no \"star\", the stars read 0:0:0", false, 20, 1, 0, 0, 0},
        {"grow 2", plain(with(base, "grow", "2", "int")), "", false},
        {"grow 7", plain(with(base, "grow", "7", "int")), "", false},
        {"grow 1", plain(with(base, "grow", "1", "int")), "", false, 20, 1, 0, 0, 500, true},
        {"no show", plain(without(base, "show")), "\"show\" is missing or draws no piece, the first six colours",
         false, 20, 1, 0, 0, 500, false, 1},
        {"show all zero", plain(with(base, "show", "0:0:0:0:0:0:0:0:0:0")), "draws no piece, the first six colours",
         false, 20, 1, 0, 0, 500, false, 1},
    };
}

// The base is a plain fixture, so the parameter comes in through WithParamInterface; this keeps
// logged() and the TearDown above.
class BrokenMapTest : public MissionMapsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMapTest, IsLoggedAndPlaysTheNextVariantOrItsValuesInRange)
{
    const BrokenCase& c = GetParam();
    MissionFiles files;
    // With no text, variant 2 is left unwritten, which is the "missing" case.
    if (!c.text.empty()) {
        files.write(3, 2, c.text);
    }
    // 33 moves differ from the default 20, so the move count also tells which variant was loaded.
    auto sound = with(plainMission(), "move", "33", "int");
    files.write(3, 3, missionMapXml(6, 6, sound));
    platform::LogCapture cap;
    CarnivalGame* k = startMission(3, 2).board.get();
    ASSERT_TRUE(k) << "the mission did not start";
    // Tests the first character: logged() with an empty part would fail on an empty log.
    if (*c.logged) {
        EXPECT_TRUE(logged(cap, c.logged)) << "no line with: " << c.logged;
    }
    if (c.skipped) {
        EXPECT_EQ(mapFile(k), mission::mapPath(3, 3));
        EXPECT_EQ(k->movesLeft, 33);
        return;
    }
    EXPECT_EQ(mapFile(k), mission::mapPath(3, 2));
    EXPECT_EQ(k->movesLeft, c.moves);
    EXPECT_EQ(k->initialMoves, c.moves);
    EXPECT_EQ(k->targetCount, c.targetCount);
    // Checks the range and not exact amounts, so 11:99999999999999 passes once it is cut to at
    // most kMaxAmount.
    for (int i = 0; i < k->targetCount; ++i) {
        EXPECT_TRUE(isCountableTarget(k->targets[i].type));
        EXPECT_GE(k->targets[i].count, 1);
        EXPECT_LE(k->targets[i].count, mission::kMaxAmount);
    }
    EXPECT_EQ(k->sugarPercent, c.sugar);
    EXPECT_EQ(k->eggPercent, c.egg);
    EXPECT_FLOAT_EQ(k->starScores[0], c.star0);
    EXPECT_EQ(k->grow, c.grow);
    // The weights are static, shared by all boards, so this reads what the latest build left
    // there.
    EXPECT_EQ(GameKernel::ProbType[0], c.show0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenMapTest, ::testing::ValuesIn(brokenCases()));

TEST_F(MissionMapsTest, TheVariantsAreTriedInTurnFromTheOneDrawn)
{
    MissionFiles files;
    // Tests the wrap past the last variant; the cases above cover the step from 2 to 3.
    files.write(7, 1, missionMapXml(5, 5, plainMission()));
    // Variant 3 drawn, missing; 1 follows it.
    CarnivalGame* k = startMission(7, 3).board.get();
    ASSERT_TRUE(k);
    EXPECT_EQ(mapFile(k), mission::mapPath(7, 1));
}

TEST_F(MissionMapsTest, AMissionWithNoPlayableVariantGoesBackToTheHubAndEndsTheRun)
{
    MissionFiles files;
    // The three variants fail in different ways: unreadable text, no "move", and a board of 10
    // columns where 9 is the limit.
    files.write(4, 1, "garbage");
    files.write(4, 2, plain(without(plainMission(), "move")));
    files.write(4, 3, missionMapXml(10, 4, plainMission()));
    // Set beforehand so that the check below shows it being cleared, not merely never set.
    Carnival::m_playNext = true;
    platform::LogCapture cap;
    carnivalplay::StartedMission s = startMission(4, 2);
    EXPECT_FALSE(s.board);
    EXPECT_TRUE(logged(cap, "mission 4 has no variant that can be played"));
    EXPECT_FALSE(Carnival::m_isPlay);
    EXPECT_FALSE(Carnival::m_playNext);
    // Gives the change of scene time to finish before the running scene is read.
    director()->stepSeconds(3.0);
    engine::Scene* now = director()->getRunningScene();
    ASSERT_TRUE(now);
    ASSERT_NE(now, s.scene.get());
    ASSERT_FALSE(now->getChildren().empty());
    EXPECT_TRUE(dynamic_cast<Carnival*>(now->getChildren().front()));
}

} // namespace
