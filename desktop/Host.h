#pragma once
// The desktop host: starts the game as the phone's engine would, runs frames
// (headless as fast as possible, or paced to the frame interval), plays a
// script of input and events, and ends the run cleanly.
#include "desktop/Options.h"
#include "desktop/Script.h"
#include "desktop/Window.h"

#include <memory>

namespace engine {
class Application;
}

namespace host {

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The whole run; returns the process's exit code.
    int run();

private:
    bool prepare(int& exitCode);
    bool launch();
    void shutdown();

    // One frame. False when the run must end (limit reached, quit requested, window closed).
    bool frame();
    // Touch down and up at a design point, a frame each.
    bool tapAt(const engine::Vec2& at);
    bool runUntil(double simulatedSeconds);
    bool limitReached() const;
    bool stopRequested();
    // One script command. False when the run must end.
    bool execute(const ScriptCommand& cmd);
    void dumpTo(const std::string& path);
    // The --screenshot pictures whose time has come.
    void takeDueScreenshots();
    void enterBackground();
    void enterForeground();

    HostOptions m_options;
    Script m_script;
    bool m_haveScript = false;
    std::unique_ptr<Window> m_window;
    engine::Application* m_app = nullptr;
    long m_frames = 0;
    double m_time = 0; // simulated seconds, counted also while the game is in the background
    std::optional<double> m_limitSeconds;
    std::optional<long> m_limitFrames;
    bool m_defaultLimit = false; // the limit is the 10 s default, not asked for
    std::vector<HostOptions::Shot> m_shots; // by time
    size_t m_nextShot = 0;
    bool m_stopped = false;
    bool m_background = false;
};

} // namespace host
