/*
 * Opens the game's window through SDL, turns mouse, key and window events into engine input, and
 * draws the running scene. A build without PRALINOR_HAVE_WINDOW just logs and returns null, and so
 * does a window that fails to open, so the caller has to cope with null. Once open, pollEvents
 * queues input on the director and present draws a scene. Mouse positions pass through output
 * pixels to design points on the way.
 */
#include "desktop/Window.h"

#include "platform/Log.h"

#include <cstdlib>

#ifdef PRALINOR_HAVE_WINDOW
#include "desktop/Renderer.h"
#include "desktop/SdlAudio.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/input/Touch.h"

#include <SDL.h>
#include <SDL_image.h>
#endif

namespace host {

bool haveDisplay()
{
    // A variable that is set but empty counts as no display.
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize)
{
    return createWindow(title, frameSize, WindowConfig{});
}

#ifndef PRALINOR_HAVE_WINDOW

std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize, const WindowConfig&)
{
    platform::log("host: no window in this build (%s, %.0fx%.0f), running without display", title.c_str(),
                  frameSize.width, frameSize.height);
    return nullptr;
}

#else

namespace {

// The mouse acts as a single finger, so its touches share one id.
constexpr int kTouchId = 0;

// Owns the SDL window, its renderer and the sound hook-up. The pointers and flags record how far
// open() got, so the destructor undoes just that much, also after a failed open.
class SdlWindow : public Window {
public:
    ~SdlWindow() override
    {
        if (m_audio) {
            engine::AudioEngine::getInstance()->setBackend(nullptr); // the backend closes the device
        }
        // Reset by hand because members are destroyed after this body, and the Renderer was built
        // on m_sdlRenderer, which goes next. SDL's renderer in turn goes before its window.
        m_renderer.reset();
        if (m_sdlRenderer) {
            SDL_DestroyRenderer(m_sdlRenderer);
        }
        if (m_window) {
            SDL_DestroyWindow(m_window);
        }
        if (m_videoStarted) {
            IMG_Quit();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Meant to be called once. On false the members stay half set, and the destructor clears them
    // when createWindow drops the object.
    bool open(const std::string& title, engine::Size size, const WindowConfig& config)
    {
        m_offscreen = config.offscreen;
        if (m_offscreen) {
            // Before SDL starts: a window in memory, whatever display there is.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            // A plain hint does not override an environment variable, which is why the variable is
            // overwritten as well.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            // Keep the frame in memory: without this SDL puts a GL texture behind the
            // window, and every present would go through a software GL.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            platform::log("window: SDL cannot start its video (%s), running without display", SDL_GetError());
            return false;
        }
        m_videoStarted = true;
        IMG_Init(IMG_INIT_PNG);
        int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        Uint32 flags = SDL_WINDOW_RESIZABLE | (m_offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!m_window) {
            platform::log("window: cannot open a %dx%d window (%s), running without display", w, h, SDL_GetError());
            return false;
        }
        m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!m_sdlRenderer) {
            platform::log("window: no software renderer (%s), running without display", SDL_GetError());
            return false;
        }
        m_renderer = std::make_unique<Renderer>(m_sdlRenderer);
        // An offscreen window is silent too, unless SDL's audio driver is named
        // (SDL_AUDIODRIVER=dummy or disk): then the game's sound runs as on screen.
        const char* audioDriver = std::getenv("SDL_AUDIODRIVER");
        if (config.sound && (!m_offscreen || (audioDriver && *audioDriver))) {
            if (auto audio = SdlAudio::open()) {
                // Tells the destructor to take the backend out again. When the audio does not
                // open, the window still does.
                m_audio = true;
                engine::AudioEngine::getInstance()->setBackend(std::move(audio));
            }
        }
        platform::log("window: %dx%d pixels%s, driver %s", w, h, m_offscreen ? " (offscreen)" : "",
                      SDL_GetCurrentVideoDriver());
        return true;
    }

    // Drains the whole queue: after SDL_QUIT the remaining events are still handled, and the
    // result is false.
    bool pollEvents() override
    {
        engine::Director* d = engine::Director::getInstance();
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // m_pressed pairs each began with one ended or cancelled, so a second press
                // without a release is ignored.
                if (e.button.button == SDL_BUTTON_LEFT && !m_pressed) {
                    m_pressed = true;
                    d->queueTouchBegan(kTouchId, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_pressed) {
                    d->queueTouchMoved(kTouchId, toDesign(e.motion.x, e.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release after focus loss has no touch left to end and is dropped.
                if (e.button.button == SDL_BUTTON_LEFT && m_pressed) {
                    m_pressed = false;
                    d->queueTouchEnded(kTouchId, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Key repeats are skipped, so a held key sends one down and, on release, one up.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                      e.key.keysym.sym == SDLK_AC_BACK)) {
                    d->queueKey(engine::KeyCode::KEY_BACK, e.type == SDL_KEYDOWN);
                }
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e.window);
                break;
            default:
                break;
            }
        }
        return open;
    }

    void present(engine::Scene* scene) override
    {
        // A null target is the window itself, in case a texture was left as the target.
        SDL_SetRenderTarget(m_sdlRenderer, nullptr);
        m_renderer->render(scene);
        SDL_RenderPresent(m_sdlRenderer);
    }

    bool screenshot(const std::string& path) override
    {
        SDL_SetRenderTarget(m_sdlRenderer, nullptr);
        // Drawn afresh and read before any present, because SDL does not keep the back buffer's
        // contents after presenting.
        m_renderer->render(engine::Director::getInstance()->getRunningScene());
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        if (!m_renderer->readPixels(w, h, rgba) || !savePng(path, w, h, rgba)) {
            return false;
        }
        platform::log("window: screenshot %s (%dx%d)", path.c_str(), w, h);
        return true;
    }

    void setLifecycleHandler(std::function<void(bool)> handler) override { m_lifecycle = std::move(handler); }

    engine::Size pixelSize() const override
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    bool isOffscreen() const override { return m_offscreen; }

private:
    engine::Vec2 toDesign(int x, int y) const
    {
        // Window coordinates to output pixels (they differ on high-density screens).
        int ww = 1, wh = 1, pw = 1, ph = 1;
        // In a window 800 wide with 1600 output pixels, x = 100 becomes 100 * 1600 / 800 = 200.
        // The max(1, ...) keeps a zero size from dividing.
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetRendererOutputSize(m_sdlRenderer, &pw, &ph);
        float px = static_cast<float>(x) * static_cast<float>(pw) / static_cast<float>(std::max(1, ww));
        float py = static_cast<float>(y) * static_cast<float>(ph) / static_cast<float>(std::max(1, wh));
        if (engine::GLView* v = engine::Director::getInstance()->getOpenGLView()) {
            return v->pixelToDesign(px, py);
        }
        // Without a view the pixel is used as the point, with y turned to count from the bottom:
        // height 600 and py 100 give 500.
        return {px, static_cast<float>(ph) - py};
    }

    void windowEvent(const SDL_WindowEvent& w)
    {
        switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_pressed) {
                // The finger cannot stay down while the game is away.
                m_pressed = false;
                // The window event carries no position, so the cancel goes out with a default
                // point.
                engine::Director::getInstance()->queueTouchCancelled(kTouchId, engine::Vec2());
            }
            // Minimising can bring both events, so the handler may get true twice in a row and has
            // to bear repeats.
            if (m_lifecycle) {
                m_lifecycle(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (m_lifecycle) {
                m_lifecycle(false);
            }
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            engine::Size s = pixelSize();
            // The view may not exist yet, and pixelSize gives 0 when SDL cannot tell; either way
            // the frame size stays as it was.
            if (engine::GLView* v = engine::Director::getInstance()->getOpenGLView(); v && s.width > 0 && s.height > 0) {
                v->setFrameSize(s.width, s.height);
            }
            break;
        }
        default:
            break;
        }
    }

    bool m_offscreen = false;
    bool m_videoStarted = false;
    bool m_audio = false;
    // True from a queued began until its ended or cancelled.
    bool m_pressed = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    // Gets true when the game goes to the background and false when it returns; may be empty.
    std::function<void(bool)> m_lifecycle;
};

} // namespace

std::unique_ptr<Window> createWindow(const std::string& title, engine::Size frameSize, const WindowConfig& config)
{
    auto w = std::make_unique<SdlWindow>();
    if (!w->open(title, frameSize, config)) {
        // Leaving here destroys w, which closes whatever open() had started.
        return nullptr;
    }
    return w;
}

#endif

} // namespace host
