#include "platform/HostControl.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_quit{false};
std::atomic<bool> g_haveStartLevel{false}; // set before the game starts, read after
std::atomic<int> g_startLevel{0};
std::atomic<LevelStarter> g_levelStarter{nullptr};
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
    g_startLevel.store(level.value_or(0));
    g_haveStartLevel.store(level.has_value());
}

std::optional<int> startLevel()
{
    return g_haveStartLevel.load() ? std::optional<int>(g_startLevel.load()) : std::nullopt;
}

void setLevelStarter(LevelStarter starter)
{
    g_levelStarter.store(starter);
}

bool startLevelNow(int level)
{
    LevelStarter starter = g_levelStarter.load();
    if (!starter) {
        return false;
    }
    starter(level);
    return true;
}

} // namespace platform
