// tools/soak.py's verdicts, on a stand-in host whose levels each misbehave in
// one way: it must name every finding, let the allowed line and the clean
// level pass, exit 1, and replay the same script for the same seed.
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the tool through the shell, so callers put paths in single quotes. Returns stdout and
// stderr merged in one string; rc gets the exit code, or -1 when the pipe could not be opened or
// the shell was ended by a signal.
std::string runSoak(const std::string& args, int& rc)
{
    std::string cmd = "python3 '" PRALINOR_SOURCE_DIR "/tools/soak.py' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) {
        rc = -1;
        return out;
    }
    char buf[4096];
    // Drain the pipe to its end before pclose: closing early could cut the tool off in the middle
    // of its report.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
        out.append(buf, n);
    }
    int status = pclose(p);
    // pclose gives a wait status, not an exit code: exit 1 comes back as 256 and is unpacked to 1.
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A file that is not there reads as "", which the tests use to tell that nothing was kept.
std::string read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ToolsSoak : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir("tools_soak_test").string();
        host = dir + "/host.sh";
        // The script takes its level from --level, saves its whole command line as args<level>
        // beside itself, then acts by level. Levels 3, 7 and 8 exit before the winning line and
        // level 2 kills itself; 5, 6, 9 and 10 print their line and still win with exit 0, so just
        // the text can give them away. Level 4 sleeps 30 s, past the timeout its test sets. The
        // temporary stream closes at the end of the statement, so the file is complete before it
        // is run.
        std::ofstream(host) << "#!/bin/sh\n"
                               "level=0\n"
                               "args=\"$*\"\n"
                               "while [ $# -gt 0 ]; do [ \"$1\" = --level ] && level=$2; shift; done\n"
                               "echo \"$args\" > \"$(dirname \"$0\")/args$level\"\n"
                               "echo \"Start Level:normal-$level\"\n"
                               "case $level in\n"
                               "  2) kill -SEGV $$ ;;\n"
                               "  3) echo '==1==ERROR: AddressSanitizer: heap-use-after-free'; exit 1 ;;\n"
                               "  4) sleep 30 ;;\n"
                               "  5) echo 'board: cannot read the map of level 5' ;;\n"
                               "  6) echo 'animation assets: cannot open \"lizi/stat1.plist\"' ;;\n"
                               "  7) exit 3 ;;\n"
                               "  8) echo '---------------- 3 : 5 ----------------'; exit 0 ;;\n"
                               "  9) echo '---------------- 1 : 0 ----------------'\n"
                               "     echo '---------------- 2 : 0 ----------------' ;;\n"
                               "  10) echo 'invariant broken: level 10, after a settle step: tip mark 1 at (2, 1)' ;;\n"
                               "esac\n"
                               "echo \"level $level won: 3 stars, score 10\"\n";
        chmod(host.c_str(), 0755);
    }
    std::string dir;
    std::string host;
};

TEST_F(ToolsSoak, NamesEveryKindOfFindingAndPassesTheRest)
{
    int rc = 0;
    std::string out = runSoak("1-7 -j 7 --timeout 3 --host '" + host + "' --out '" + dir + "/out'", rc);
    EXPECT_EQ(rc, 1) << out;
    // The summary's "7 level(s) 1-7" does not contain this text, so a match could come just from a
    // report on level 1.
    EXPECT_EQ(out.find("level 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("level 2 (seed 1): 1 finding(s)\n  crash: signal 11"), std::string::npos) << out;
    // The host also exits 1 here, yet the count must stay at one: the sanitizer line explains the
    // exit, which is not reported again as a crash.
    EXPECT_NE(out.find("level 3 (seed 1): 1 finding(s)\n  sanitizer: ==1==ERROR: AddressSanitizer"), std::string::npos)
        << out;
    EXPECT_NE(out.find("level 4 (seed 1): 1 finding(s)\n  hang:"), std::string::npos) << out;
    EXPECT_NE(out.find("level 5 (seed 1): 1 finding(s)\n  error line: board: cannot read the map of level 5"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("level 6 (seed 1): 1 finding(s)\n  error line: animation assets: cannot open"), std::string::npos)
        << "the pack carries every particle file the board loads\n"
        << out;
    EXPECT_NE(out.find("level 7 (seed 1): 1 finding(s)\n  crash: exit code 3"), std::string::npos) << out;
    // Seven levels less the clean level 1 leaves 6 with findings.
    EXPECT_NE(out.find("soak: 7 level(s) 1-7, seed 1, 600 event(s) each, -j 7: 6 with findings"), std::string::npos)
        << out;
    // What a finding needs to be replayed is kept; a clean level leaves nothing.
    EXPECT_NE(read(dir + "/out/level005/script.txt").find("# soak level 5 seed 1"), std::string::npos);
    EXPECT_NE(read(dir + "/out/level005/output.txt").find("cannot read the map"), std::string::npos);
    EXPECT_EQ(read(dir + "/out/level001/script.txt"), "");
}

// Uses level 5 because its error line makes the tool keep the script. With a clean level each read
// would give "" and the comparisons would say nothing.
TEST_F(ToolsSoak, TheSameSeedPlaysTheSameScriptAndAnotherSeedAnother)
{
    int rc = 0;
    runSoak("5 --host '" + host + "' --out '" + dir + "/a'", rc);
    runSoak("5 --host '" + host + "' --out '" + dir + "/b'", rc);
    runSoak("5 --seed 2 --host '" + host + "' --out '" + dir + "/c'", rc);
    const std::string a = read(dir + "/a/level005/script.txt");
    // Guards the equality below against two empty strings.
    EXPECT_NE(a.find("drag "), std::string::npos);
    EXPECT_EQ(a, read(dir + "/b/level005/script.txt"));
    EXPECT_NE(a, read(dir + "/c/level005/script.txt"));
}

// A pack whose catalogue makes levels 8 and 9 duels.
std::string duelPack(const std::string& dir)
{
    const std::string assets = dir + "/pack";
    mkdir(assets.c_str(), 0755);
    std::ofstream(assets + "/target.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>7</key><dict><key>mode</key><integer>1</integer></dict>\n"
           "<key>8</key><dict><key>mode</key><integer>2</integer></dict>\n"
           "<key>9</key><dict><key>mode</key><integer>2</integer></dict>\n"
           "<key>10</key><dict><key>mode</key><integer>1</integer></dict>\n"
           "</dict>\n</plist>\n";
    // The catalogue's stream was a temporary and is already closed, so the file is complete when
    // the caller passes this path on.
    return assets;
}

TEST_F(ToolsSoak, DuelsPlayToTheirEndAndBrokenInvariantsAreFindings)
{
    int rc = 0;
    std::string out = runSoak("8-10 -j 3 --timeout 5 --host '" + host + "' --assets '" + duelPack(dir) + "' --out '" +
                                  dir + "/out'",
                              rc);
    EXPECT_EQ(rc, 1) << out;
    // The host exits 0 for level 8, so the finding rests on its last count, 3 : 5, where neither
    // side is down to 0.
    EXPECT_NE(out.find("level 8 (seed 1): 1 finding(s)\n  duel: the duel did not end within its events: 3 : 5"),
              std::string::npos)
        << out;
    // The trailing space matters: the duel summary names "level 9," with a comma, which this
    // search must not match.
    EXPECT_EQ(out.find("level 9 "), std::string::npos) << "a duel that ended is clean\n" << out;
    EXPECT_NE(out.find("level 10 (seed 1): 1 finding(s)\n  invariant: invariant broken: level 10, after a settle "
                       "step: tip mark 1 at (2, 1)"),
              std::string::npos)
        << out;
    // Level 9 prints 1 : 0 and then 2 : 0; the summary must give the last count.
    EXPECT_NE(out.find("duels: 2 played; the longest, level 9, changed 2 cell(s) of owner and ended at 2 : 0"),
              std::string::npos)
        << out;
    // A duel plays longer and never restarts; every run checks the board's rules with its own store.
    const std::string duel = read(dir + "/out/level008/script.txt");
    // The newlines on both sides make this match a whole command line, not a mention of the level
    // inside the script's heading.
    EXPECT_EQ(duel.find("\nlevel 8\n"), std::string::npos);
    // An ordinary run has 600 events, so a duel's script must exceed 2400 lines.
    EXPECT_GT(std::count(duel.begin(), duel.end(), '\n'), 4 * 600);
    const std::string args = read(dir + "/args10");
    EXPECT_NE(args.find("--check-invariants"), std::string::npos) << args;
    // The store lies in the level's own output folder, so runs going on in parallel do not share
    // one.
    EXPECT_NE(args.find("--store " + dir + "/out/level010/store.db"), std::string::npos) << args;
}

// Levels 1 to 4 and 6 to 10 are left out, so apart from level 5 each run here is one the host wins
// cleanly. The argument records show what the tool asked for even where no script is kept.
TEST_F(ToolsSoak, ScriptsWaitForTheHintUseToolsAndSomeRunsStartWithBoosters)
{
    int rc = 0;
    runSoak("5,11-49 -j 8 --host '" + host + "' --out '" + dir + "/out'", rc);
    int boosted = 0;
    std::vector<int> levels{5};
    for (int level = 11; level <= 49; ++level) {
        levels.push_back(level);
    }
    for (int level : levels) {
        const std::string args = read(dir + "/args" + std::to_string(level));
        // An empty record means the host was not started for this level, which would otherwise
        // count as a run without boosters.
        ASSERT_NE(args, "") << "level " << level;
        boosted += args.find("--boosters ") != std::string::npos;
    }
    // Of the 40 runs, 4 to 36 may have boosters; the wide bounds check that there is a mix, not an
    // exact share.
    EXPECT_GT(boosted, 3) << "some runs start with boosters";
    EXPECT_LT(boosted, 37) << "most do not";
    // Level 5's line makes it a finding, so its script is kept.
    const std::string script = read(dir + "/out/level005/script.txt");
    EXPECT_NE(script.find("tap 90 178\n"), std::string::npos) << "the hammer's button";
    bool hintWait = false;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // sscanf returns 1 when the line is a wait with a number; "wait 6.5" counts, "wait 6.0"
        // does not, and other commands leave s at 0.
        double s = 0;
        hintWait = hintWait || (std::sscanf(line.c_str(), "wait %lf", &s) == 1 && s > 6.0);
    }
    EXPECT_TRUE(hintWait) << "no wait long enough for the hint";
}

// Same host and catalogue as the duel test, but with --short: level 8's unfinished 3 : 5 is
// accepted, and level 10's broken invariant alone makes the exit code 1.
TEST_F(ToolsSoak, AShortPlayOfEveryLevelChecksTheSameButLetsADuelStop)
{
    const std::string assets = duelPack(dir);
    mkdir((assets + "/map").c_str(), 0755);
    // Level 9's board: 9 x 11 cells inside the map's border.
    std::ofstream(assets + "/map/map9.tmx") << "<?xml version=\"1.0\"?>\n<map version=\"1.10\" width=\"11\" "
                                               "height=\"13\" tilewidth=\"78\" tileheight=\"78\">\n</map>\n";
    int rc = 0;
    std::string out = runSoak("8-10 --short -j 3 --timeout 5 --host '" + host + "' --assets '" + assets + "' --out '" +
                                  dir + "/out'",
                              rc);
    EXPECT_EQ(rc, 1) << out;
    // With the colon straight after "duel", this looks for the finding's label and would not match
    // a "duels:" summary line.
    EXPECT_EQ(out.find("duel:"), std::string::npos) << "a short play does not wait for a duel's end\n" << out;
    EXPECT_NE(out.find("level 10 (seed 1): 1 finding(s)\n  invariant: "), std::string::npos) << out;
    EXPECT_NE(out.find("soak: 3 level(s) 8-10, seed 1, short plays, -j 3: 1 with findings"), std::string::npos) << out;
    const std::string script = read(dir + "/out/level010/script.txt");
    EXPECT_NE(script.find("# short play of level 10 seed 1"), std::string::npos) << script;
    EXPECT_EQ(read(dir + "/args10").find("--boosters"), std::string::npos);
    // With its map known, every drag starts on one of the board's cell centres.
    const std::string cmd = "python3 -c \"import sys; sys.path.insert(0, '" PRALINOR_SOURCE_DIR
                            "/tools'); import soak; print(soak.short_script_for(9, 1, '" +
                            assets + "'))\"";
    // Level 9 ends clean, so the run above keeps no script for it; the script is made by calling
    // the tool's own function. Errors from Python are not captured here, but they leave no drags
    // and so fail the count at the end.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string nine;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
        nine.append(buf, n);
    }
    pclose(p);
    std::istringstream lines(nine);
    int drags = 0;
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0;
        // Two numbers read means a drag's starting point; whatever follows is ignored. Cell (1,
        // 1), for example, starts at 126 318, and the last cell, (8, 10), at 672 1020.
        if (std::sscanf(line.c_str(), "drag %d %d", &x, &y) == 2) {
            ++drags;
            // Cells (0, 0) to (8, 10) of an 11 x 13 map: centres (48 + 78 i, 240 + 78 j).
            EXPECT_TRUE((x - 48) % 78 == 0 && x >= 48 && x <= 672 && (y - 240) % 78 == 0 && y >= 240 && y <= 1020)
                << line;
        }
    }
    // Without this, a script with no drags would pass, since the loop would have checked nothing.
    EXPECT_GT(drags, 20) << nine;
}

// Exit 2 sets a refused command line apart from exit 1, which means the soak ran and found
// something.
TEST_F(ToolsSoak, BadArgumentsExit2)
{
    // The strings go in unquoted, so "1-5 -j 0" reaches the tool as a valid range with a job count
    // of zero. The others are a level 0, a reversed range, a word and a level number that is too
    // high.
    for (const char* args : {"0-5", "5-3", "x", "601", "1-5 -j 0"}) {
        SCOPED_TRACE(args);
        int rc = 0;
        std::string out = runSoak(std::string(args) + " --host '" + host + "'", rc);
        EXPECT_EQ(rc, 2) << out;
    }
    int rc = 0;
    // The level is valid this time; the host path names no file, and that too must be refused.
    runSoak("1 --host '" + dir + "/none'", rc);
    EXPECT_EQ(rc, 2);
}

} // namespace
