// Placeholder body of the analytics call (see SDKUtil.h); delete with it.
#include "app/SDKUtil.h"

#include "platform/Log.h"

// Logs the same text the real facade logs before it calls Java.
void SDKUtil::UMSaveProps(const std::string& propsId, int propsLeft, const std::string& reason,
    const std::string& extra)
{
    (void)reason;
    (void)extra;
    platform::log("[{\"propsId\":\"%s\",\"propsLeft\":%d}]", propsId.c_str(), propsLeft);
}
