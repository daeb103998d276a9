// The generated sound pack against the game's code: every sound path written
// in the game's sources (a "%d" form over the numbers the game fills in) is a
// file of the pack, the pack stays small, and the generator makes the
// committed files again byte for byte. What the flows play at run time is
// checked in every test by support/SoundPackWatch.
#include <gtest/gtest.h>

#include "support/SoundPackWatch.h"
#include "support/TempDir.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kGameFolders = {"app", "board", "level", "map", "puzzle", "carnival"};

// The numbers each formatted sound path is filled with, as the code that formats it does.
const std::map<std::string, std::vector<int>> kFormats = {
    {"music/clear0%d.mp3", {2}},          // every clear plays step 2
    {"music/swing%ld.mp3", {1, 2, 3, 4}}, // lrand48() % 4 + 1
};

// The whole sound set stays a small part of the pack.
constexpr std::uintmax_t kMaxPackBytes = 3u * 1024 * 1024;

std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every "music/..." string literal of the game's sources, with where it stands.
std::map<std::string, std::string> soundLiterals()
{
    static const std::regex kLiteral("\"(music/[^\"]*)\"");
    std::map<std::string, std::string> out;
    for (const std::string& folder : kGameFolders) {
        const fs::path dir = fs::path(PRALINOR_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) {
            continue;
        }
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
                continue;
            }
            const std::string text = read(e.path());
            for (std::sregex_iterator m(text.begin(), text.end(), kLiteral), end; m != end; ++m) {
                out.emplace((*m)[1].str(), fs::relative(e.path(), PRALINOR_SOURCE_DIR).string());
            }
        }
    }
    return out;
}

std::string format(const std::string& pattern, int n)
{
    char buf[64];
    if (pattern.find("%ld") != std::string::npos) {
        std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<long>(n));
    } else {
        std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    }
    return buf;
}

TEST(SoundPack, EverySoundTheCodeNamesIsInThePack)
{
    const auto literals = soundLiterals();
    ASSERT_GT(literals.size(), 50u) << "the game's sources were not found";
    for (const auto& [literal, file] : literals) {
        if (literal.find('%') == std::string::npos) {
            EXPECT_TRUE(soundpack::packHas(literal)) << literal << " (" << file << ")";
            continue;
        }
        auto it = kFormats.find(literal);
        if (it == kFormats.end()) {
            ADD_FAILURE() << literal << " (" << file << ") is formatted: give its numbers in kFormats";
            continue;
        }
        for (int n : it->second) {
            EXPECT_TRUE(soundpack::packHas(format(literal, n))) << format(literal, n) << " (" << file << ")";
        }
    }
}

TEST(SoundPack, HoldsSmallMp3FilesOnly)
{
    std::uintmax_t total = 0;
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(PRALINOR_SOURCE_DIR) / "assets/music")) {
        EXPECT_EQ(e.path().extension(), ".mp3") << e.path();
        EXPECT_GT(e.file_size(), 0u) << e.path();
        total += e.file_size();
        ++files;
    }
    EXPECT_GT(files, 70);
    EXPECT_LT(total, kMaxPackBytes);
}

// A few effects of different families and the shortest track, made again into
// a fresh folder: the same bytes as the committed files.
TEST(SoundPack, GeneratorMakesTheCommittedFilesAgain)
{
    const fs::path dir = makeTempDir("sound_pack_test");
    const std::vector<std::string> names = {"clear03", "get_coin", "changeFailed", "swing2", "lose_bg"};
    std::string only;
    for (const std::string& n : names) {
        only += (only.empty() ? "" : ",") + n;
    }
    const std::string cmd = "python3 '" PRALINOR_SOURCE_DIR "/tools/make_sound_pack.py' '" + dir.string() +
                            "' --only " + only + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
        out.append(buf, n);
    }
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    for (const std::string& n : names) {
        const std::string made = read(dir / "music" / (n + ".mp3"));
        const std::string committed = read(fs::path(PRALINOR_SOURCE_DIR) / "assets/music" / (n + ".mp3"));
        EXPECT_FALSE(made.empty()) << n;
        EXPECT_TRUE(made == committed) << n << ": " << made.size() << " bytes made, " << committed.size()
                                       << " committed";
    }
}

} // namespace
