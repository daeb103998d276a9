#include "platform/HostControl.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_quit{false};
}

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

} // namespace platform
