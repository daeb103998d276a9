/*
 * Turns the command line into a HostOptions and works out default places for the assets and the
 * store. parseOptions walks the arguments once, hands each value to a strict reader (those of
 * Parse.h, or toSize, toBoosters and toScreen here), and stops with a message at the first one
 * refused. It fills a local copy that reaches the caller only on success. The kScreens table
 * drives both the check of --open and the list in its error message, so the two agree. The default
 * paths are separate calls that parseOptions does not make, and file system errors there lead to a
 * fallback, not an exception.
 */
#include "desktop/Options.h"

#include "desktop/Parse.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {
namespace fs = std::filesystem;

namespace {

// Cuts at the first 'x', so "1080x1920" gives 1080 and 1920, while "10x20x30" fails because
// "20x30" is not a number. out is untouched on failure.
bool toSize(const std::string& s, engine::Size& out)
{
    size_t x = s.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long w, h;
    // The order matters: w and h are set only once both parses succeed, and the range tests after
    // them rely on that.
    if (!parseLong(s.substr(0, x), w) || !parseLong(s.substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    out = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// "0,2,video": each item one of the five boost names, none empty.
bool toBoosters(const std::string& s, std::vector<std::string>& out)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        // The last item has no comma after it, so it runs to the end of the text. An empty text or
        // a trailing comma gives an empty item, which the name check refuses; a repeated item is
        // kept twice.
        const std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item != "0" && item != "1" && item != "2" && item != "free" && item != "video") {
            return false;
        }
        items.push_back(item);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    out = std::move(items);
    return true;
}

// The screens --open knows: "NAME", or "NAME:N" for a screen that takes a
// number. The game's loading scene has the exit for each; a new screen is a
// row here and one there.
struct ScreenSyntax {
    const char* name;
    // True makes the number required, not optional; false refuses one.
    bool takesNumber;
};

constexpr ScreenSyntax kScreens[] = {
    {"map", false}, // the map
    {"play", true}, // the map with the pre-level pop-up of level N
    {"puzzle", false}, // the map with the puzzle screen
    {"carnival", false}, // the carnival hub
    {"mission", true}, // carnival mission N, started as the hub's free start after a win
};

// Looks the name up in kScreens and writes out only when the whole text fits that row; an unknown
// name falls through to false.
bool toScreen(const std::string& s, platform::StartScreen& out)
{
    const size_t colon = s.find(':');
    // Without a colon this is substr(0, npos), the whole text.
    const std::string name = s.substr(0, colon);
    for (const ScreenSyntax& screen : kScreens) {
        if (name != screen.name) {
            continue;
        }
        // Catches both mismatches: "play" lacks its number and "map:3" has one too many.
        if ((colon != std::string::npos) != screen.takesNumber) {
            return false;
        }
        platform::StartScreen parsed{name, std::nullopt};
        if (screen.takesNumber) {
            int n;
            // Checks only that the number is an int; its range is not part of the syntax tested
            // here.
            if (!parseInt(s.substr(colon + 1), n)) {
                return false;
            }
            parsed.number = n;
        }
        out = std::move(parsed);
        return true;
    }
    return false;
}

} // namespace

std::string openScreensText()
{
    std::string text;
    for (const ScreenSyntax& screen : kScreens) {
        // The separator goes before every name but the first, since text is still empty then:
        // "map, play:N, puzzle, carnival, mission:N".
        text += (text.empty() ? "" : ", ") + std::string(screen.name) + (screen.takesNumber ? ":N" : "");
    }
    return text;
}

const char* usageText()
{
    return "usage: pralinor [options]\n"
           "  --headless            no window; frames as fast as possible\n"
           "  --frames N            run N frames\n"
           "  --seconds S           run S simulated seconds (headless default: 10)\n"
           "  --assets DIR          asset root (default: the repository's assets/)\n"
           "  --store FILE          player store (default: $XDG_DATA_HOME/pralinor/store.db)\n"
           "  --clock \"YYYY-MM-DD HH:MM:SS\"  wall clock at start (local time)\n"
           "  --java FILE           Java side config (JSON)\n"
           "  --script FILE         commands to run (see docs/host.md)\n"
           "  --log FILE            also write the log to FILE\n"
           "  --size WxH            screen size in pixels (default 1080x1920; a window: 540x960)\n"
           "  --dump FILE           write the scene dump at the end\n"
           "  --level N             start in level N (1-600) instead of the title screen\n"
           "  --open SCREEN         start on that screen instead of the title screen: map (the map),\n"
           "                        play:N (the map with the pre-level pop-up of level N), puzzle (the map\n"
           "                        with the puzzle screen), carnival (the carnival hub), mission:N (carnival\n"
           "                        mission N, 1-8); not with --level\n"
           "  --boosters LIST       level-start boosts, a comma list of 0, 1, 2 (pre-level boosters),\n"
           "                        free (the retry-by-video boost) and video (the video-start boost)\n"
           "  --check-invariants    log \"invariant broken: ...\" for every board rule found broken\n"
           "  --screenshot FILE@S   a PNG of the frame at S simulated seconds (repeatable; headless too)\n"
           "  --help                this text\n";
}

// Accepts both "--name value" and "--name=value". out is assigned only at the very end, so after a
// failure it still holds what the caller put in it. When a single-value option is repeated, the
// last one wins.
bool parseOptions(int argc, const char* const* argv, HostOptions& out, std::string& error)
{
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Cuts at the first '=', so a value may hold more of them: "--log=a=b" is --log with
            // "a=b". Only arguments starting with "--" are split.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // Leaves the option's value in `value`. The separate form moves i on, so the loop does not
        // read the value as an option; it takes the next argument whatever it looks like, even one
        // starting with "--".
        auto take = [&]() {
            if (inlineValue) {
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Returns false so that a branch can set the message and fail in one statement. It quotes
        // `value`, so it belongs after take().
        auto bad = [&](const char* what) {
            error = arg + ": " + what + ", got '" + value + "'";
            return false;
        };
        if (arg == "--headless") {
            if (!flag(o.headless)) {
                return false;
            }
        } else if (arg == "--check-invariants") {
            if (!flag(o.checkInvariants)) {
                return false;
            }
        } else if (arg == "--help" || arg == "-h") {
            // Only sets the flag; parsing goes on, and a bad option later still makes the call
            // fail.
            if (!flag(o.help)) {
                return false;
            }
        } else if (arg == "--frames") {
            long n;
            if (!take()) {
                return false;
            }
            if (!parseLong(value, n) || n < 0) {
                return bad("expected a frame count >= 0");
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            double s;
            if (!take()) {
                return false;
            }
            if (!parseSeconds(value, s)) {
                return bad("expected seconds >= 0 (plain decimal, at most 1e12)");
            }
            o.seconds = s;
        } else if (arg == "--clock") {
            time_t t;
            if (!take()) {
                return false;
            }
            if (!platform::Clock::parse(value, t)) {
                return bad("expected \"YYYY-MM-DD HH:MM:SS\"");
            }
            o.clock = t;
        } else if (arg == "--level") {
            int n;
            if (!take()) {
                return false;
            }
            if (!parseInt(value, n)) {
                return bad("expected a level number");
            }
            o.level = n;
        } else if (arg == "--open") {
            platform::StartScreen screen;
            if (!take()) {
                return false;
            }
            if (!toScreen(value, screen)) {
                return bad(("expected one of " + openScreensText()).c_str());
            }
            o.open = std::move(screen);
        } else if (arg == "--boosters") {
            if (!take()) {
                return false;
            }
            if (!toBoosters(value, o.boosters)) {
                return bad("expected a comma list of 0, 1, 2, free, video");
            }
        } else if (arg == "--size") {
            if (!take()) {
                return false;
            }
            if (!toSize(value, o.size)) {
                return bad("expected WIDTHxHEIGHT in pixels (1 to 16384)");
            }
            // Lets the caller tell an explicit 1080x1920 from the default of the same size.
            o.sizeGiven = true;
        } else if (arg == "--screenshot") {
            if (!take()) {
                return false;
            }
            size_t at = value.rfind('@');
            double s;
            if (at == std::string::npos || at == 0 || !parseSeconds(value.substr(at + 1), s)) {
                return bad("expected FILE@SECONDS");
            }
            o.screenshots.push_back({value.substr(0, at), s});
        } else if (arg == "--assets" || arg == "--store" || arg == "--java" || arg == "--script" || arg == "--log" ||
                   arg == "--dump") {
            if (!take()) {
                return false;
            }
            // An empty string in HostOptions means the option was not given, so "--store=" must
            // not pass as a path.
            if (value.empty()) {
                return bad("expected a path");
            }
            // Has to cover the same names as the condition above: whatever is not matched here
            // lands in dump, so a new path option needs a row in both places.
            std::string& target = arg == "--assets" ? o.assets
                                  : arg == "--store" ? o.store
                                  : arg == "--java"  ? o.java
                                  : arg == "--script" ? o.script
                                  : arg == "--log"   ? o.log
                                                     : o.dump;
            target = value;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Tested after the loop so that the order of the two options does not matter.
    if (o.open && o.level) {
        error = "--open and --level do not go together: each names where the run starts";
        return false;
    }
    out = std::move(o);
    return true;
}

bool isReadableDirectory(const std::string& dir)
{
    std::error_code ec;
    // Listing a directory needs read permission and reaching the files in it needs execute
    // permission, hence both bits. The error_code form makes a failed lookup count as false
    // instead of throwing.
    return !dir.empty() && fs::is_directory(dir, ec) && access(dir.c_str(), R_OK | X_OK) == 0;
}

// Tries the folder compiled in, then looks around the executable. The result may not exist, so the
// caller has to check it.
std::string defaultAssetRoot()
{
#ifdef PRALINOR_ASSETS_DIR
    if (isReadableDirectory(PRALINOR_ASSETS_DIR)) {
        return PRALINOR_ASSETS_DIR;
    }
#endif
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        // Looks next to the executable and in up to three folders above it: for /a/b/c/d/app that
        // is /a/b/c/d, /a/b/c, /a/b and /a.
        for (int up = 0; up < 4 && !dir.empty(); ++up) {
            if (isReadableDirectory((dir / "assets").string())) {
                return (dir / "assets").string();
            }
            // The root is its own parent, so going on would test the same folder again.
            if (dir == dir.parent_path()) {
                break;
            }
            dir = dir.parent_path();
        }
    }
#ifdef PRALINOR_ASSETS_DIR
    return PRALINOR_ASSETS_DIR; // missing: the caller says so
#else
    return "assets";
#endif
}

std::string defaultStorePath()
{
    fs::path base;
    // A relative XDG_DATA_HOME is passed over in favour of HOME, as the XDG base directory rules
    // ask; otherwise the store would depend on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        platform::log("host: neither XDG_DATA_HOME nor HOME is set, the store stays in memory");
        return ":memory:";
    }
    fs::path dir = base / "pralinor";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error code decides, not the return value: create_directories also returns false when the
    // folder already exists.
    if (ec) {
        platform::log("host: cannot create %s (%s), the store stays in memory", dir.c_str(), ec.message().c_str());
        return ":memory:";
    }
    return (dir / "store.db").string();
}

} // namespace host
