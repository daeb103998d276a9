// Placeholder body of the analytics call (see SDKUtil.h); delete with it.
#include "app/SDKUtil.h"

#include "platform/Log.h"

void SDKUtil::UMSaveProps(const char* propsId, int propsLeft, const char* reason, const char* extra)
{
    platform::log("UMSaveProps %s %d %s %s", propsId ? propsId : "", propsLeft, reason ? reason : "",
                  extra ? extra : "");
}
