#pragma once
// The host's command line.
#include "engine/scene/Types.h"
#include "platform/HostControl.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    bool headless = false;
    std::optional<long> frames;     // --frames N
    std::optional<double> seconds;  // --seconds S
    std::string assets;             // --assets DIR ("" = the default root)
    std::string store;              // --store FILE ("" = the default file)
    std::optional<time_t> clock;    // --clock "YYYY-MM-DD HH:MM:SS"
    std::string java;               // --java FILE
    std::string script;             // --script FILE
    std::string log;                // --log FILE
    engine::Size size{1080, 1920};  // --size WxH, in pixels
    bool sizeGiven = false;         // --size was given (a window is 540x960 otherwise)
    std::string dump;               // --dump FILE
    std::optional<int> level;       // --level N: start in level N
    std::optional<platform::StartScreen> open; // --open SCREEN: start on that screen
    std::vector<std::string> boosters; // --boosters LIST: "0", "1", "2", "free", "video"
    bool checkInvariants = false;   // --check-invariants: the game logs every broken rule
    struct Shot {
        std::string file;
        double seconds = 0;
    };
    std::vector<Shot> screenshots;  // --screenshot FILE@SECONDS, repeatable
    bool help = false;
};

// The screens --open takes, in the order the usage lists them.
std::string openScreensText(); // "map, play:N"

// False with a message on a bad or unknown option.
bool parseOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);
const char* usageText();

// The asset root to use when --assets is not given: the build's assets folder,
// or an "assets" folder next to the executable or above it.
std::string defaultAssetRoot();
// $XDG_DATA_HOME/pralinor/store.db, else ~/.local/share/pralinor/store.db
// (the folder is created); ":memory:" when neither can be used.
std::string defaultStorePath();
// Whether dir is a directory the host can list and read.
bool isReadableDirectory(const std::string& dir);

} // namespace host
