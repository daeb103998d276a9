/*
 * Keeps the requests and settings that pass between host and game as process-wide values with
 * setters and getters. Plain values are atomics; the strings and the start screen sit behind
 * mutexes, and their getters return copies that a later set cannot change. Only startLevelNow acts
 * on what is stored, by calling the registered function on the caller's thread.
 */
#include "platform/HostControl.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace platform {
namespace {
std::atomic<bool> g_quit{false};
std::atomic<bool> g_haveStartLevel{false}; // set before the game starts, read after
std::atomic<int> g_startLevel{0};
std::atomic<LevelStarter> g_levelStarter{nullptr};
std::mutex g_boostersMutex; // set before the game starts, read after
std::vector<std::string> g_startBoosters;
std::mutex g_screenMutex; // set before the game starts, read after
std::optional<StartScreen> g_startScreen;
std::atomic<bool> g_invariantChecks{false};
} // namespace

void requestQuit()
{
    g_quit.store(true);
}

bool quitRequested()
{
    return g_quit.load();
}

void resetQuit()
{
    g_quit.store(false);
}

void setStartLevel(std::optional<int> level)
{
    // The number is stored before the flag, so a reader that sees the flag go up finds the number
    // in place. The separate flag lets a request for level 0 differ from no request.
    g_startLevel.store(level.value_or(0));
    g_haveStartLevel.store(level.has_value());
}

std::optional<int> startLevel()
{
    return g_haveStartLevel.load() ? std::optional<int>(g_startLevel.load()) : std::nullopt;
}

void setStartScreen(std::optional<StartScreen> screen)
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    g_startScreen = std::move(screen);
}

std::optional<StartScreen> startScreen()
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    return g_startScreen;
}

void setStartBoosters(std::vector<std::string> boosters)
{
    std::lock_guard<std::mutex> lock(g_boostersMutex);
    g_startBoosters = std::move(boosters);
}

std::vector<std::string> startBoosters()
{
    std::lock_guard<std::mutex> lock(g_boostersMutex);
    return g_startBoosters;
}

void setInvariantChecks(bool on)
{
    g_invariantChecks.store(on);
}

bool invariantChecks()
{
    return g_invariantChecks.load();
}

void setLevelStarter(LevelStarter starter)
{
    g_levelStarter.store(starter);
}

bool startLevelNow(int level)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread clears it in
    // between.
    LevelStarter starter = g_levelStarter.load();
    if (!starter) {
        return false;
    }
    starter(level);
    return true;
}

} // namespace platform
