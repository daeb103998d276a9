#include "platform/HostControl.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_quit{false};
std::atomic<int> g_startLevel{0};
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

void setStartLevel(int level)
{
    g_startLevel.store(level);
}

int startLevel()
{
    return g_startLevel.load();
}

} // namespace platform
