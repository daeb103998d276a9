#pragma once
// Host scripts: one command per line, '#' starts a comment (except before a
// digit: "#12" is a tag in a tapnode path).
//   at SECONDS               wait until that simulated time
//   wait SECONDS             let that much simulated time pass
//   tap X Y                  touch down and up at a design point, one frame apart
//   drag X1 Y1 X2 Y2 [STEPS] down, STEPS moves (default 10), up
//   press X Y | move X Y | release X Y
//   back                     the back key, pressed and released
//   background | foreground
//   clock "YYYY-MM-DD HH:MM:SS" | clock +SECONDS
//   video RESULT             the reward video's answer
//   switch NAME VALUE        a remote switch's answer
//   dump FILE | screenshot FILE
//   level N                  into level N from whatever scene runs (past 600: the map)
//   tapnode PATH             tap the topmost shown node on that path (desktop/NodePath.h)
//   waitfor TEXT [SECONDS]   run frames until a log line or Java call holds TEXT (default 60 s at most)
//   kill                     the process ends at once by SIGKILL (nothing more is saved)
//   quit
#include "desktop/NodePath.h"
#include "engine/scene/Types.h"

#include <ctime>
#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
    enum Kind { AT, WAIT, TAP, DRAG, PRESS, MOVE, RELEASE, BACK, BACKGROUND, FOREGROUND,
                CLOCK_SET, CLOCK_ADVANCE, VIDEO, SWITCH, DUMP, SCREENSHOT, LEVEL, TAPNODE, WAITFOR, KILL, QUIT };
    Kind kind = QUIT;
    int line = 0;
    double seconds = 0;  // at, wait, clock +S, waitfor
    engine::Vec2 a, b;   // points
    int steps = 0;       // drag
    time_t time = 0;     // clock "..."
    std::string text;    // file, switch name, node path, text waited for
    NodePath path;       // tapnode
    int value = 0;       // video result, switch value, level
};

struct Script {
    std::vector<ScriptCommand> commands;
    bool hasQuit() const;
};

// False with error = "FILE:LINE: what is wrong" on the first bad line.
bool parseScript(const std::string& text, const std::string& fileName, Script& out, std::string& error);
bool loadScript(const std::string& path, Script& out, std::string& error);

} // namespace host
