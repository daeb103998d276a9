// tools/soak.py's verdicts, on a stand-in host whose levels each misbehave in
// one way: it must name every finding, let the allowed line and the clean
// level pass, exit 1, and replay the same script for the same seed.
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
        out.append(buf, n);
    }
    int status = pclose(p);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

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
        std::ofstream(host) << "#!/bin/sh\n"
                               "level=0\n"
                               "while [ $# -gt 0 ]; do [ \"$1\" = --level ] && level=$2; shift; done\n"
                               "echo \"Start Level:normal-$level\"\n"
                               "case $level in\n"
                               "  2) kill -SEGV $$ ;;\n"
                               "  3) echo '==1==ERROR: AddressSanitizer: heap-use-after-free'; exit 1 ;;\n"
                               "  4) sleep 30 ;;\n"
                               "  5) echo 'board: cannot read the map of level 5' ;;\n"
                               "  6) echo 'animation assets: cannot open \"lizi/stat1.plist\"' ;;\n"
                               "  7) exit 3 ;;\n"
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
    EXPECT_EQ(out.find("level 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("level 2 (seed 1): 1 finding(s)\n  crash: signal 11"), std::string::npos) << out;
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
    EXPECT_NE(out.find("soak: 7 level(s) 1-7, seed 1, 600 event(s) each, -j 7: 6 with findings"), std::string::npos)
        << out;
    // What a finding needs to be replayed is kept; a clean level leaves nothing.
    EXPECT_NE(read(dir + "/out/level005/script.txt").find("# soak level 5 seed 1"), std::string::npos);
    EXPECT_NE(read(dir + "/out/level005/output.txt").find("cannot read the map"), std::string::npos);
    EXPECT_EQ(read(dir + "/out/level001/script.txt"), "");
}

TEST_F(ToolsSoak, TheSameSeedPlaysTheSameScriptAndAnotherSeedAnother)
{
    int rc = 0;
    runSoak("5 --host '" + host + "' --out '" + dir + "/a'", rc);
    runSoak("5 --host '" + host + "' --out '" + dir + "/b'", rc);
    runSoak("5 --seed 2 --host '" + host + "' --out '" + dir + "/c'", rc);
    const std::string a = read(dir + "/a/level005/script.txt");
    EXPECT_NE(a.find("drag "), std::string::npos);
    EXPECT_EQ(a, read(dir + "/b/level005/script.txt"));
    EXPECT_NE(a, read(dir + "/c/level005/script.txt"));
}

TEST_F(ToolsSoak, BadArgumentsExit2)
{
    for (const char* args : {"0-5", "5-3", "x", "601", "1-5 -j 0"}) {
        SCOPED_TRACE(args);
        int rc = 0;
        std::string out = runSoak(std::string(args) + " --host '" + host + "'", rc);
        EXPECT_EQ(rc, 2) << out;
    }
    int rc = 0;
    runSoak("1 --host '" + dir + "/none'", rc);
    EXPECT_EQ(rc, 2);
}

} // namespace
