#pragma once
// Lets game code end the app: the Java side's "end the app" and the host's own
// quit both come down to a request the host's frame loop checks after each
// frame, so the run ends cleanly (application deleted, store saved).
#include <optional>
#include <string>
#include <vector>

namespace platform {

void requestQuit();
bool quitRequested();
void resetQuit();

// The level the host asked to start in (--level N), none for the usual start.
// The loading scene reads it once loading is done (and says so when there is
// no such level).
void setStartLevel(std::optional<int> level);
std::optional<int> startLevel();

// The screen the host asked to open once loading is done (--open SCREEN),
// none for the usual start: the screen's name and, for a screen that takes
// one ("play:N"), its number. The loading scene reads it once loading is done.
struct StartScreen {
    std::string name;
    std::optional<int> number;
};
void setStartScreen(std::optional<StartScreen> screen);
std::optional<StartScreen> startScreen();

// The level-start boosts the host asked for (--boosters), by the names the
// host's option takes; the game reads them once at start-up.
void setStartBoosters(std::vector<std::string> boosters);
std::vector<std::string> startBoosters();

// The host's --check-invariants: the game checks its own state as it runs
// and logs every rule it finds broken.
void setInvariantChecks(bool on);
bool invariantChecks();

// Starting a level from the host at any time (its script's `level N`): the
// game registers what that means; startLevelNow is false when nothing is
// registered.
using LevelStarter = void (*)(int level);
void setLevelStarter(LevelStarter starter);
bool startLevelNow(int level);

} // namespace platform
