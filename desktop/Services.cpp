#include "desktop/Services.h"

#include "platform/Log.h"

#if __has_include("engine/FileUtils.h")
#include "engine/FileUtils.h"
#define HOST_HAS_FILEUTILS 1
#endif
#if __has_include("engine/PlayerStore.h")
#include "engine/PlayerStore.h"
#define HOST_HAS_STORE 1
#endif
#if __has_include("platform/JavaSide.h")
#include "platform/JavaSide.h"
#define HOST_HAS_JAVA 1
#endif

namespace host {
#ifdef HOST_HAS_JAVA
namespace {
bool g_javaManual = true; // read once at start: the config does not change during a run
}
#endif

void setAssetRoot(const std::string& dir)
{
#ifdef HOST_HAS_FILEUTILS
    engine::FileUtils::getInstance().setAssetRoot(dir);
#else
    platform::log("host: asset root %s (no file service in this build)", dir.c_str());
#endif
}

void openStore(const std::string& path)
{
#ifdef HOST_HAS_STORE
    engine::PlayerStore::getInstance().open(path);
#else
    platform::log("host: no player store in this build, %s not opened", path.c_str());
#endif
}

void flushStore()
{
#ifdef HOST_HAS_STORE
    engine::PlayerStore::getInstance().flush();
#endif
}

bool loadJavaConfig(const std::string& path)
{
#ifdef HOST_HAS_JAVA
    return platform::JavaSide::loadConfigFile(path);
#else
    platform::log("host: no Java side in this build, %s ignored", path.c_str());
    return true;
#endif
}

void startJavaSide()
{
#ifdef HOST_HAS_JAVA
    platform::JavaSide::install();
    g_javaManual = platform::JavaSide::config().delivery == platform::DeliveryMode::Manual;
#endif
}

void* javaEnv()
{
#ifdef HOST_HAS_JAVA
    return platform::JniHelper::getEnv();
#else
    return nullptr;
#endif
}

bool deliverJavaAnswer(const std::string& what, const std::string& name, int value)
{
#ifdef HOST_HAS_JAVA
    if (what == "video") {
        platform::JavaSide::schedule("VideoCallBack", nlohmann::json::array({value, 0}), 0);
    } else if (what == "switch") {
        platform::JavaSide::schedule("isOpenCallBack", nlohmann::json::array({name, value}), 0);
    } else {
        platform::log("host: unknown Java answer %s", what.c_str());
        return false;
    }
    if (g_javaManual) {
        platform::JavaSide::advance(0); // what is due now, not the answers still on their way
    }
    return true;
#else
    platform::log("host: no Java side in this build, %s %s %d not delivered", what.c_str(), name.c_str(), value);
    return false;
#endif
}

void javaFrame(double dt)
{
#ifdef HOST_HAS_JAVA
    if (g_javaManual) {
        platform::JavaSide::advance(dt);
    }
#else
    (void)dt;
#endif
}

bool javaAskedToQuit()
{
#ifdef HOST_HAS_JAVA
    return platform::JavaSide::gameOutRequests() > 0;
#else
    return false;
#endif
}

void stopJavaSide()
{
#ifdef HOST_HAS_JAVA
    platform::JavaSide::shutdown();
#endif
}

} // namespace host
