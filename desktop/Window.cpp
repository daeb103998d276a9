#include "desktop/Window.h"

#include "platform/Log.h"

namespace host {

std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize)
{
    platform::log("host: no window in this build (%s, %.0fx%.0f), running without display", title.c_str(),
                  frameSize.width, frameSize.height);
    return nullptr;
}

} // namespace host
