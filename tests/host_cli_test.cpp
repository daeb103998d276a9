// The desktop host, run as a program: options, exit codes, scripts, dumps.
#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/ReadOnly.h"
#include "support/TempDir.h"
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The code starts at -1, which no test here expects, so a result that was not filled in can't pass
// for a finished run.
struct Result {
    int code = -1;
    std::string output; // stdout and stderr
};

// Each test gets a directory named after itself. file() puts scripts there, run() starts the host
// and waits for its exit code and output, and path() with readJson() gets at the dumps it left.
// Later runs in one test share that directory, and by default the same store.
class HostCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir(std::string("host_cli_test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Emptied before use, because some tests check that a dump does not exist and a leftover
        // file would fail them. The asset root is made but stays empty, which is enough for the
        // host to start and run a scene.
        fs::remove_all(dir);
        fs::create_directories(dir / "assets");
    }

    // Runs the host with a private asset root and store unless the arguments name their own.
    Result run(std::vector<std::string> args, bool defaults = true) const
    {
        std::vector<std::string> all;
        if (defaults) {
            // The defaults go first and the caller's arguments after them. Tests that need another
            // asset root pass false, so that the private one is not on the command line at all.
            all = {"--assets", (dir / "assets").string(), "--store", (dir / "store.db").string()};
        }
        all.insert(all.end(), args.begin(), args.end());
        Result r;
        r.code = HostRun::exec(all, &r.output);
        return r;
    }

    std::string file(const std::string& name, const std::string& text) const
    {
        fs::path p = dir / name;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before a host can be started on it.
        std::ofstream(p) << text;
        return p.string();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    static json readJson(const std::string& p)
    {
        std::ifstream in(p);
        // With exceptions off, a missing or broken file gives a discarded value instead of a
        // throw; callers test is_discarded() before they look inside.
        return json::parse(in, nullptr, false);
    }

    fs::path dir;
};

TEST_F(HostCli, BadOptionsExitWithTwoAndSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is a fragment to be found in the output, so several leave out the tail. The
    // values sit just past a rule: 2023-02-30 has the right shape but is no real day, 0x100 is a
    // width of 0, 2147483648 is one more than a 32-bit int holds, and 1000000000001 is one more
    // than the 1e12 limit.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--headless", "--frames", "ten"}, "--frames: expected a frame count"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds=-1"}, "--seconds: expected seconds >= 0"},
        {{"--size", "1080"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "0x100"}, "--size: expected WIDTHxHEIGHT"},
        {{"--clock", "2023-02-30 10:00:00"}, "--clock: expected \"YYYY-MM-DD HH:MM:SS\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--check-invariants=yes"}, "--check-invariants takes no value"},
        {{"--headless", "--script", "/nonexistent/script.txt"}, "cannot read script /nonexistent/script.txt"},
        {{"--headless", "--java", "/nonexistent/java.json"}, "cannot read the Java side config"},
        {{"--headless", "--java", "/tmp"}, "cannot read the Java side config /tmp"},
        {{"--headless", "--log", "/nonexistent/dir/log.txt"}, "cannot write the log file"},
        // Numbers are plain decimal and fit their use.
        {{"--level", " 3"}, "--level: expected a level number, got ' 3'"},
        {{"--level", "+3"}, "--level: expected a level number"},
        {{"--level", "0x3"}, "--level: expected a level number"},
        {{"--level", "3.0"}, "--level: expected a level number"},
        {{"--level", "2147483648"}, "--level: expected a level number"},
        {{"--frames", "+5"}, "--frames: expected a frame count"},
        {{"--frames", "5 "}, "--frames: expected a frame count"},
        {{"--seconds", "1e3"}, "--seconds: expected seconds >= 0"},
        {{"--seconds", "0x10"}, "--seconds: expected seconds >= 0"},
        {{"--seconds", "inf"}, "--seconds: expected seconds >= 0"},
        {{"--seconds", "nan"}, "--seconds: expected seconds >= 0"},
        {{"--seconds", "1000000000001"}, "--seconds: expected seconds >= 0 (plain decimal, at most 1e12)"},
        {{"--size", "+720x1280"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "720x 1280"}, "--size: expected WIDTHxHEIGHT"},
        {{"--screenshot", "a.png@1e300"}, "--screenshot: expected FILE@SECONDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : ""));
        Result r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_NE(run({"--bogus"}).output.find("usage: pralinor"), std::string::npos);
}

TEST_F(HostCli, UnreadableAssetRootExitsWithTwo)
{
    std::string notADir = file("plain.txt", "x");
    // Two ways to have no directory: a path that does not exist, and one that exists but is a
    // plain file.
    for (const std::string& root : {path("missing"), notADir}) {
        SCOPED_TRACE(root);
        Result r = run({"--headless", "--frames", "1", "--assets", root, "--store", path("s.db")}, false);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find("the asset root " + root + " is not a readable directory"), std::string::npos)
            << r.output;
    }
}

TEST_F(HostCli, EmptySceneRunsTenSecondsAndDumpsASceneRoot)
{
    std::string log = path("host.log");
    Result r = run({"--headless", "--seconds", "10", "--dump", path("out.json"), "--log", log});
    ASSERT_EQ(r.code, 0) << r.output;
    json d = readJson(path("out.json"));
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["kind"], "Scene");
    EXPECT_TRUE(d["children"].is_array());
    // The game sets the 720 x 1280 design size on the 1080 x 1920 default screen.
    EXPECT_EQ(d["size"], json::array({720.0, 1280.0}));
    // With --log the closing summary is looked for in the log file; the runs below have no --log
    // and are checked through their output.
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("10.000 simulated seconds"), std::string::npos) << text;

    // Neither --frames nor --seconds: ten seconds headless.
    r = run({"--headless"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("10.000 simulated seconds"), std::string::npos) << r.output;
    r = run({"--headless", "--frames", "7", "--size", "720x1280", "--dump", path("small.json")});
    // A frame count alone replaces the ten second default: 7 frames, far less than ten seconds.
    EXPECT_NE(r.output.find("ended after 7 frames"), std::string::npos) << r.output;
    // The screen differs from the first run's but the scene size is the same, as it follows the
    // design size and not the screen.
    EXPECT_EQ(readJson(path("small.json"))["size"], json::array({720.0, 1280.0}));
}

TEST_F(HostCli, ScriptPlaysInputAndQuitsEarly)
{
    // The wait after quit is there to be skipped: if quit did not end the run, 100 more seconds
    // would show in the frame count below.
    std::string script = file("play.txt",
                              "# input of every kind, then a dump and quit\n"
                              "at 0.5\n"
                              "tap 100 200\n"
                              "drag 10 10 300 300 4   # six frames\n"
                              "press 5 5\nmove 6 6\nrelease 7 7\n"
                              "back\n"
                              "background\nwait 1\nforeground\n"
                              "clock \"2024-03-01 08:00:00\"\nclock +3600\n"
                              "video 1\nswitch incentive_ad 0\n"
                              "screenshot shot.png\n"
                              "dump " + path("mid.json") + "\n"
                              "quit\n"
                              "wait 100\n");
    // The expected total: 0.5 s x 48 = 24 frames, 12 for the input and 48 for the second in the
    // background, so 24 + 12 + 48 = 84, and 84 / 48 = 1.750 s. The clock, video, switch,
    // screenshot and dump commands add no frames; one that began to take a frame would change this
    // sum.
    Result r = run({"--headless", "--script", script});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(readJson(path("mid.json")).is_discarded());
    // Headless there is nothing to capture, so the command is reported and passed over, and the
    // run still exits with 0.
    EXPECT_NE(r.output.find("screenshot shot.png skipped: no window"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clock set to 2024-03-01 08:00:00"), std::string::npos) << r.output;
    // At the game's 48 frames a second: 0.5 s, then 2 + 6 + 3 + 1 input
    // frames, one second in the background (counted too), then quit.
    EXPECT_NE(r.output.find("ended after 84 frames, 1.750 simulated seconds"), std::string::npos) << r.output;

    // A script without quit runs to its end, past the default ten seconds.
    r = run({"--headless", "--script", file("long.txt", "at 12\n")});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("12.000 simulated seconds"), std::string::npos) << r.output;
    // An explicit limit cuts it short.
    r = run({"--headless", "--seconds", "1", "--script", file("cut.txt", "at 12\nquit\n")});
    // The limit of 1 s comes before the script's 12 s, so its quit is not reached; running out of
    // time this way is still a success.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("1.000 simulated seconds"), std::string::npos) << r.output;
}

TEST_F(HostCli, BadScriptLineExitsWithTwoNamingTheLine)
{
    // Pairs of a script line and the start of its message. Range cases are written in plain digits
    // so that the size alone is at fault: a 1 with 39 zeros is 1e39, past the largest float (about
    // 3.4e38), and 301 nines still fit a double but pass the 1e12 limit. 100001 steps is one too
    // many.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tap 1", "usage: tap X Y"},
        {"jump 1 2", "unknown command 'jump'"},
        {"tap one 2", "tap: expected two numbers"},
        {"drag 0 0 1 1 0", "drag: expected a step count"},
        {"wait -1", "wait: expected seconds >= 0"},
        {"clock \"2023-13-01 00:00:00\"", "clock: expected \"YYYY-MM-DD HH:MM:SS\""},
        {"clock +soon", "clock: expected +SECONDS"},
        {"dump \"unclosed", "unclosed quote"},
        {"quit now", "usage: quit"},
        // Numbers are plain decimal and fit their use.
        {"tap 0x10 5", "tap: expected two numbers"},
        {"tap \" 3\" 5", "tap: expected two numbers"},
        {"tap +3 5", "tap: expected two numbers"},
        {"tap 1e39 5", "tap: expected two numbers"},
        {"tap 1" + std::string(39, '0') + " 5", "tap: expected two numbers (plain decimal, within a float)"},
        {"tap inf 5", "tap: expected two numbers"},
        {"tap nan 5", "tap: expected two numbers"},
        {"drag 0 0 1 1e1 2", "drag: expected four numbers"},
        {"drag 0 0 1 1 100001", "drag: expected a step count from 1 to 100000"},
        {"drag 0 0 1 1 +3", "drag: expected a step count"},
        {"wait 1e3", "wait: expected seconds >= 0"},
        {"at 1000000000001", "at: expected seconds >= 0 (plain decimal, at most 1e12)"},
        {"clock +1e300", "clock: expected +SECONDS"},
        {"clock ++5", "clock: expected +SECONDS"},
        {"clock +" + std::string(301, '9'), "clock: expected +SECONDS (plain decimal, at most 1e12)"},
        {"video 0x1", "video: expected an integer result"},
        {"video 99999999999", "video: expected an integer result"},
        {"switch ads +1", "switch: expected an integer value"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        // The bad line is the fourth: a comment, a good tap and a blank line stand before it. The
        // expected "bad.txt:4:" thus also checks that comments and blank lines are counted.
        std::string script = file("bad.txt", "# first\ntap 10 10\n\n" + line + "\nquit\n");
        // The tap before the bad line is valid, so a host that ran commands as it read them would
        // have started. The dump must stay absent to show that the script is checked as a whole
        // first.
        Result r = run({"--headless", "--script", script, "--dump", path("never.json")});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find("bad.txt:4: " + message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(path("never.json"))); // nothing ran
    }
}

TEST_F(HostCli, PlainNumbersOfEveryFormAreTaken)
{
    // The accepted edge forms: a negative zero, a point with no digits after it (12.) or before it
    // (.5), and negative coordinates. The plus belongs to the clock command, which needs it for a
    // relative step, while other numbers refuse it.
    std::string script = file("numbers.txt",
                              "tap -0 0.5\ntap 12. .5\ndrag -1.25 3 4 5 1\nwait 0\nat 0.25\n"
                              "clock +0.5\nvideo -1\nswitch ads 0\nquit\n");
    // Both limits are given and both lie beyond the script's end at 0.25 s: 50 frames are a little
    // over one second at 48 a second.
    Result r = run({"--headless", "--frames", "50", "--seconds", "2.5", "--script", script});
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(HostCli, AScriptThatIsADirectoryExitsWithTwo)
{
    // A directory needs its own case beside the missing file: on Linux a file stream can open one
    // and fail only when reading, which could look like an empty script.
    fs::create_directories(dir / "scripts");
    Result r = run({"--headless", "--script", path("scripts"), "--dump", path("never.json")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("cannot read script " + path("scripts") + ": it is a directory"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(path("never.json"))); // nothing ran
}

// A store the host can read but not write: said once at start, and the run
// whose flushes failed ends with exit code 3 and a line that says why.
TEST_F(HostCli, AReadOnlyStoreIsSaidAtStartAndTheRunExitsWithThree)
{
    // The real assets are needed here, since the run has to reach play that changes the store; the
    // empty root of the other tests has no level to offer.
    const std::string assets = PRALINOR_SOURCE_DIR "/assets";
    const std::string store = path("store.db");
    // The first run makes the store (and plays the first start into level 1).
    Result first = run({"--headless", "--seconds", "12", "--assets", assets, "--store", store,
                        "--clock", "2026-01-01 10:00:00"}, false);
    // Fatal on failure, because the steps below need the store file this run makes.
    ASSERT_EQ(first.code, 0) << first.output;
    // The guard lives to the end of the test, so both later runs meet the locked file. holds() is
    // asserted first: if the file could still be written, the exit code would say nothing about
    // the host.
    ReadOnlyFile ro(store);
    ASSERT_TRUE(ro.holds()) << ro.why();
    Result r = run({"--headless", "--seconds", "12", "--assets", assets, "--store", store,
                    "--clock", "2026-01-01 10:00:00"}, false);
    // The run is not refused at the start as with a bad option (2); it plays on, and 3 reports at
    // the end that its progress was lost.
    EXPECT_EQ(r.code, 3) << r.output;
    const size_t said = r.output.find("PlayerStore: " + store + " is read-only; progress will not be saved");
    EXPECT_NE(said, std::string::npos) << r.output;
    // Compares positions in the output: the warning has to stand before the host's line about its
    // assets.
    EXPECT_LT(said, r.output.find("host: assets")) << "said before the game starts";
    EXPECT_NE(r.output.find("flush(es) of the store failed; progress of this run is not saved"), std::string::npos)
        << r.output;
    // A run that changes nothing has nothing to lose.
    Result quiet = run({"--headless", "--frames", "1", "--store", store}, true);
    // The store is still read-only, but one frame on the empty asset root writes nothing. Exit
    // code 3 thus depends on a flush that failed, not on the state of the file.
    EXPECT_EQ(quiet.code, 0) << quiet.output;
}

} // namespace
