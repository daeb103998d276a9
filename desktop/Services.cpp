/*
 * Passes the host's requests on to the engine's file lookup, the player store and the Java side.
 * The one piece of state here says whether Java answers are delivered by hand; it is taken from
 * the config at start, so the config has to be loaded before startJavaSide. In that mode the host
 * moves the Java clock itself, through javaFrame and deliverJavaAnswer.
 */
#include "desktop/Services.h"

#include "platform/Log.h"

#include "engine/assets/FileUtils.h"
#include "engine/store/PlayerStore.h"
#include "platform/JavaSide.h"

#include <algorithm>

namespace host {
namespace {
bool g_javaManual = true; // read once at start: the config does not change during a run
}

void setAssetRoot(const std::string& dir)
{
    engine::FileUtils::getInstance().setAssetRoot(dir);
}

void openStore(const std::string& path)
{
    engine::PlayerStore::getInstance().open(path);
}

void flushStore()
{
    engine::PlayerStore::getInstance().flush();
}

int failedStoreFlushes()
{
    return engine::PlayerStore::getInstance().failedFlushes();
}

bool loadJavaConfig(const std::string& path)
{
    return platform::JavaSide::loadConfigFile(path);
}

void startJavaSide()
{
    platform::JavaSide::install();
    g_javaManual = platform::JavaSide::config().delivery == platform::DeliveryMode::Manual;
}

void* javaEnv()
{
    return platform::JniHelper::getEnv();
}

bool deliverJavaAnswer(const std::string& what, const std::string& name, int value)
{
    // name matters for a switch alone; an unknown what schedules nothing.
    if (what == "video") {
        platform::JavaSide::schedule("VideoCallBack", nlohmann::json::array({value, 0}), 0);
    } else if (what == "switch") {
        platform::JavaSide::schedule("isOpenCallBack", nlohmann::json::array({name, value}), 0);
    } else {
        platform::log("host: unknown Java answer %s", what.c_str());
        return false;
    }
    // Otherwise the answer would wait for the next javaFrame.
    if (g_javaManual) {
        platform::JavaSide::advance(0); // what is due now, not the answers still on their way
    }
    return true;
}

void javaFrame(double dt)
{
    if (g_javaManual) {
        platform::JavaSide::advance(dt);
    }
}

size_t javaCallCount()
{
    return platform::JavaSide::journalTotal();
}

std::vector<std::string> javaCallsSince(size_t count)
{
    const std::vector<platform::JournalEntry> kept = platform::JavaSide::journal();
    const size_t total = platform::JavaSide::journalTotal();
    // With total 10, count 7 and 2 entries kept, fresh is min(3, 2) = 2. A count at or past the
    // total gives 0 instead of wrapping round below zero.
    const size_t fresh = total > count ? std::min(total - count, kept.size()) : 0;
    std::vector<std::string> lines;
    for (size_t i = kept.size() - fresh; i < kept.size(); ++i) {
        lines.push_back(kept[i].line());
    }
    return lines;
}

bool javaAskedToQuit()
{
    return platform::JavaSide::gameOutRequests() > 0;
}

void stopJavaSide()
{
    platform::JavaSide::shutdown();
}

} // namespace host
