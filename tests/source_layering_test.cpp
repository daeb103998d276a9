// The include lines between the project's parts, read from the source tree:
// the engine and the platform layer include nothing of the game or the host,
// the platform layer nothing of the engine above it, and the game nothing of
// the host, SDL or SQLite. A crossing is reported with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kGameFolders = {"app", "board", "level", "map", "puzzle", "carnival"};

// One thing a folder may not include: a test on the include's path (root-relative
// for the project's own headers) and the reason, as the report gives it.
struct Ban {
    std::function<bool(const std::string& path)> matches;
    std::string reason;
};

Ban folderBan(const std::string& folder, const std::string& reason)
{
    return {[folder](const std::string& p) { return p.rfind(folder + "/", 0) == 0; }, reason};
}

Ban sdlBan(const std::string& reason)
{
    return {[](const std::string& p) { return p.rfind("SDL", 0) == 0; }, reason};
}

Ban sqliteBan(const std::string& reason)
{
    return {[](const std::string& p) { return p == "sqlite3.h" || p == "sqlite3ext.h"; }, reason};
}

// What the files under a top folder may not include; empty for folders without rules.
std::vector<Ban> bansFor(const std::string& top)
{
    std::vector<Ban> bans;
    bool game = std::find(kGameFolders.begin(), kGameFolders.end(), top) != kGameFolders.end();
    if (top == "engine" || top == "platform") {
        for (const std::string& g : kGameFolders) {
            bans.push_back(folderBan(g, top + "/ knows nothing of the game"));
        }
        bans.push_back(folderBan("desktop", top + "/ knows nothing of the desktop host"));
        bans.push_back(sdlBan(top + "/ never sees SDL: the desktop host draws and plays sound"));
    }
    if (top == "platform") {
        bans.push_back(folderBan("engine", "platform/ sits below the engine"));
        bans.push_back(sqliteBan("platform/ stores nothing: the engine's store holds SQLite"));
    }
    if (game) {
        bans.push_back(folderBan("desktop", "the game knows nothing of the desktop host"));
        bans.push_back(sdlBan("the game never sees SDL: the desktop host draws and plays sound"));
        bans.push_back(sqliteBan("the game never sees SQLite: it stores through the engine's store"));
    }
    return bans;
}

struct Crossing {
    int line = 0;
    std::string include; // as written
    std::string reason;
};

// The crossings in one file's text. `file` is root-relative ("engine/scene/Node.cpp");
// includes that climb out with "../" are resolved against the file's folder.
std::vector<Crossing> crossings(const std::string& file, std::istream& text)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    fs::path rel(file);
    std::vector<Ban> bans = bansFor(rel.begin()->string());
    std::vector<Crossing> out;
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) {
            continue;
        }
        std::string path = m[2];
        if (m[1] == "\"" && (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0)) {
            path = (rel.parent_path() / path).lexically_normal().generic_string();
        }
        for (const Ban& b : bans) {
            if (b.matches(path)) {
                out.push_back({n, m[1].str() + m[2].str() + (m[1] == "<" ? ">" : "\""), b.reason});
                break;
            }
        }
    }
    return out;
}

TEST(SourceLayering, IncludeLinesAreJudgedByTheFolderOfTheFile)
{
    struct Case {
        const char* file;
        const char* line;
        bool crosses;
    };
    const Case cases[] = {
        {"engine/scene/Node.cpp", "#include \"board/Board.h\"", true},
        {"engine/scene/Node.cpp", "#include \"platform/Log.h\"", false},
        {"engine/scene/Node.cpp", "#include \"engine/scene/Types.h\"", false},
        {"engine/store/PlayerStore.cpp", "#include <sqlite3.h>", false},
        {"engine/ui/Layout.h", "#include \"desktop/Host.h\"", true},
        {"engine/ui/Layout.h", "#include <SDL.h>", true},
        {"engine/scene/Node.cpp", "#include \"../../level/LevelScene.h\"", true},
        {"engine/scene/Node.cpp", "#include \"../ui/Layout.h\"", false},
        {"engine/scene/Node.cpp", "  #  include   \"carnival/Carnival.h\"  // why not", true},
        {"engine/scene/Node.cpp", "// #include \"board/Board.h\"", false},
        {"platform/Log.cpp", "#include \"engine/scene/Node.h\"", true},
        {"platform/Log.cpp", "#include <engine/scene/Node.h>", true},
        {"platform/Log.cpp", "#include \"platform/Clock.h\"", false},
        {"platform/Log.cpp", "#include <sqlite3.h>", true},
        {"platform/Log.cpp", "#include \"puzzle/Puzzle.h\"", true},
        {"board/Refill.cpp", "#include <SDL.h>", true},
        {"app/AppDelegate.cpp", "#include <SDL2/SDL_ttf.h>", true},
        {"level/LevelScene.cpp", "#include <sqlite3.h>", true},
        {"map/LevelScene.cpp", "#include \"desktop/Renderer.h\"", true},
        {"puzzle/Puzzle.cpp", "#include \"engine/store/PlayerStore.h\"", false},
        {"carnival/Carnival.cpp", "#include \"board/Board.h\"", false},
        {"carnival/Carnival.cpp", "#include <vector>", false},
        {"desktop/Renderer.cpp", "#include <SDL.h>", false},
        {"tests/support/TestMain.cpp", "#include \"desktop/Host.h\"", false},
    };
    for (const Case& c : cases) {
        std::istringstream text(std::string("// head\n") + c.line + "\n");
        std::vector<Crossing> found = crossings(c.file, text);
        EXPECT_EQ(!found.empty(), c.crosses) << c.file << ": " << c.line;
        if (!found.empty()) {
            EXPECT_EQ(found[0].line, 2) << c.file << ": " << c.line;
        }
    }
}

TEST(SourceLayering, NoIncludeCrossesTheLinesBetweenEngineGameAndHost)
{
    const fs::path root = PRALINOR_SOURCE_DIR;
    std::vector<std::string> tops = {"engine", "platform"};
    tops.insert(tops.end(), kGameFolders.begin(), kGameFolders.end());
    size_t engineFiles = 0, platformFiles = 0, gameFiles = 0;
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top)) {
            continue; // a game folder absent from the tree holds nothing to cross
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".inl")) {
                continue;
            }
            std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            ASSERT_TRUE(in) << "cannot read " << file;
            for (const Crossing& c : crossings(file, in)) {
                ADD_FAILURE() << file << ":" << c.line << ": includes " << c.include << " (" << c.reason << ")";
            }
            (top == "engine" ? engineFiles : top == "platform" ? platformFiles : gameFiles)++;
        }
    }
    // A wrong source folder would find nothing and pass; the tree is known to hold these.
    EXPECT_GT(engineFiles, 50u);
    EXPECT_GT(platformFiles, 10u);
    EXPECT_GT(gameFiles, 50u);
}

} // namespace
