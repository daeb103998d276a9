#pragma once
// The seam for an on-screen window. The host drives frames; a window only
// turns its events into engine input, shows the running scene after each
// frame and saves screenshots. Without one the host runs headless.
//
// The SDL2 window (desktop/Window.cpp, built when SDL2 is found): the mouse is
// the finger (press, drag, release: one touch, id 0, in design points through
// GLView::pixelToDesign), Escape and Backspace are the back key, minimising or
// losing focus sends the game to the background and back. Resizing changes
// the view's frame size (the fixed height stays, the visible width follows).
// An on-screen window also plays the game's sound through SDL_mixer (an
// offscreen one only when SDL_AUDIODRIVER names a driver).
#include "engine/scene/Types.h"

#include <functional>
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
    // Saves the running scene as a picture (drawn again, so it is the current
    // frame also when present() was not called for it). False (and a log line) on failure.
    virtual bool screenshot(const std::string& path) = 0;
    // Called with true when the window is minimised or loses focus, false when it is back.
    virtual void setLifecycleHandler(std::function<void(bool background)> handler) { (void)handler; }
    // Size in pixels of what is drawn.
    virtual engine::Size pixelSize() const = 0;
    // Drawn into memory only (SDL's offscreen driver): nobody sees it.
    virtual bool isOffscreen() const = 0;
};

struct WindowConfig {
    // SDL's offscreen video driver: pictures without a display (screenshots, CI).
    bool offscreen = false;
    // Sound through SDL_mixer: on-screen windows, and offscreen ones when the
    // environment names SDL's audio driver (SDL_AUDIODRIVER).
    bool sound = true;
};

// A window of frameSize pixels, or null (no window in this build, or SDL cannot start).
std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize);
std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize, const WindowConfig& config);

// Whether an on-screen window can be opened (an X11 or Wayland display is named).
bool haveDisplay();

} // namespace host
