#pragma once
// The seam for an on-screen window. The host drives frames; a window only
// turns its events into engine input, shows the running scene after each
// frame and saves screenshots. Without one the host runs headless.
#include "engine/Types.h"

#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace host {

class Window {
public:
    virtual ~Window() = default;
    // Hands the events since the last call to the engine (Director::queueTouch*,
    // queueKey, background/foreground through the host). False once the user closed it.
    virtual bool pollEvents() = 0;
    // Shows the scene as the frame left it.
    virtual void present(engine::Scene* scene) = 0;
    // Saves what is shown as a picture. False (and a log line) on failure.
    virtual bool screenshot(const std::string& path) = 0;
};

// A window of frameSize pixels, or null (no window in this build, or no display).
std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize);

} // namespace host
