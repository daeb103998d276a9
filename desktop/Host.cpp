/*
 * Drives one run of the game from options to exit code. run() calls prepare() to check the options
 * and open the services, launch() to start the game, then plays the script and the remaining time,
 * and shutdown() takes everything down. Time moves only in frame(), which adds a fixed interval
 * per call; script commands that take time are built on it, and its false travels up through them
 * to end the run. The frame count and simulated seconds are what the limits, screenshots and waits
 * are measured against.
 */
#include "desktop/Host.h"

#include "desktop/AppHook.h"
#include "desktop/Services.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDump.h"
#include "platform/Clock.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace host {
namespace {

constexpr double kDefaultSeconds = 10;
// Simulated time is a sum of rounded frame intervals and may land just short of a round second;
// without this slack such a sum would cost one frame more.
constexpr double kEpsilon = 1e-6;
// Scripted touches share one finger, so a press, its moves and its release, even from separate
// commands, belong together.
constexpr int kTouchId = 0;
constexpr int kUnsavedExit = 3; // the run ended, but the store could not save it
constexpr float kWindowWidth = 540;
constexpr float kWindowHeight = 960;

// Prints the reason and hands back 2, the exit code of a run refused by its options.
int fail(const std::string& message)
{
    std::fprintf(stderr, "pralinor: %s\n", message.c_str());
    return 2;
}

engine::Director* director()
{
    return engine::Director::getInstance();
}

} // namespace

Host::Host(HostOptions options) : m_options(std::move(options)) {}

Host::~Host() = default;

// Exit codes: 2 when prepare() refuses, 1 when the game does not launch, 3 when the store could
// not be saved, otherwise 0. A refusal needs no shutdown, because prepare() makes its checks
// before it opens the store or starts the Java side.
int Host::run()
{
    int code = 0;
    if (!prepare(code)) {
        return code;
    }
    if (!launch()) {
        shutdown();
        return 1;
    }
    // The first frame makes the launched scene the running one, as on the
    // phone before any input can arrive.
    bool going = limitReached() || frame();
    if (going && m_haveScript) {
        for (const ScriptCommand& cmd : m_script.commands) {
            if (!(going = execute(cmd))) {
                break;
            }
        }
    }
    if (going && !m_stopped) {
        // What is left of the run after the script: up to the limit; a window
        // without a limit runs until it is closed.
        while (!limitReached() && frame()) {
        }
    }
    // Has to happen before shutdown(), which resets the director and with it the running scene.
    if (!m_options.dump.empty()) {
        dumpTo(m_options.dump);
    }
    // The list is sorted by time, so whatever lies from m_nextShot on was never reached.
    for (size_t i = m_nextShot; i < m_shots.size(); ++i) {
        platform::log("host: screenshot %s at %.3f s not taken: the run ended at %.3f s", m_shots[i].file.c_str(),
                      m_shots[i].seconds, m_time);
    }
    shutdown();
    platform::log("host: ended after %ld frames, %.3f simulated seconds", m_frames, m_time);
    // Asked only after shutdown(), whose own flush of the store may be the one that fails.
    if (const int failed = failedStoreFlushes(); failed > 0) {
        std::fprintf(stderr, "pralinor: %d flush(es) of the store failed; progress of this run is not saved\n",
                     failed);
        return kUnsavedExit;
    }
    return 0;
}

// Everything that can refuse the run is checked first; the clock, asset root, store and Java side
// are touched only once the options have passed. The log file comes before the rest so that later
// lines reach it.
bool Host::prepare(int& exitCode)
{
    if (!m_options.log.empty() && !platform::setLogFile(m_options.log)) {
        exitCode = fail("cannot write the log file " + m_options.log);
        return false;
    }
    std::string assets = m_options.assets.empty() ? defaultAssetRoot() : m_options.assets;
    if (!isReadableDirectory(assets)) {
        exitCode = fail("the asset root " + assets + " is not a readable directory (use --assets DIR)");
        return false;
    }
    if (!m_options.script.empty()) {
        std::string error;
        if (!loadScript(m_options.script, m_script, error)) {
            exitCode = fail(error);
            return false;
        }
        m_haveScript = true;
    }
    // A directory can pass the access() test for reading, so it is ruled out separately.
    if (!m_options.java.empty() && (access(m_options.java.c_str(), R_OK) != 0 || isReadableDirectory(m_options.java))) {
        exitCode = fail("cannot read the Java side config " + m_options.java);
        return false;
    }

    m_limitFrames = m_options.frames;
    m_limitSeconds = m_options.seconds;
    if (!m_limitFrames && !m_limitSeconds && !(m_haveScript && m_script.hasQuit())) {
        // Without a window nothing else would end the run; a script without
        // quit still runs to its end (the limit is only checked after it).
        m_limitSeconds = kDefaultSeconds;
        m_defaultLimit = true;
    }
    m_shots = m_options.screenshots;
    // Stable, so pictures asked for the same second are taken in the order they were given.
    std::stable_sort(m_shots.begin(), m_shots.end(),
                     [](const HostOptions::Shot& a, const HostOptions::Shot& b) { return a.seconds < b.seconds; });

    // Headless, the wall clock follows simulated time so that lives and dates
    // move with the game; in real time it is the real clock unless --clock is given.
    if (m_options.clock) {
        platform::Clock::setNow(*m_options.clock);
        platform::Clock::setFollowFrames(true);
    } else if (m_options.headless) {
        // Setting the clock to its own present time pins it there; from then on frame() moves it
        // by simulated time instead of real time.
        platform::Clock::setNow(platform::Clock::now());
        platform::Clock::setFollowFrames(true);
    }
    platform::resetQuit();

    setAssetRoot(assets);
    std::string store = m_options.store.empty() ? defaultStorePath() : m_options.store;
    openStore(store);
    if (!m_options.java.empty() && !loadJavaConfig(m_options.java)) {
        platform::log("host: the Java side config %s has errors, its defaults are used", m_options.java.c_str());
    }
    startJavaSide();
    platform::log("host: assets %s, store %s, clock %s%s", assets.c_str(), store.c_str(),
                  platform::Clock::format(platform::Clock::now()).c_str(),
                  platform::Clock::isSet() ? " (follows frames)" : "");
    return true;
}

// Picks the window and the final limit, creates the view, passes the start options to the platform
// layer and only then starts the game, so that they are in place when its start-up code runs.
// False means the game itself declined to launch.
bool Host::launch()
{
    engine::Director* d = director();
    // Pictures without a display come from SDL's offscreen driver; a plain
    // headless run never starts SDL.
    bool wantPictures = !m_shots.empty();
    // With a display and no --headless the window is a real one. Headless or without a display, an
    // offscreen window is made only if screenshots were asked for; otherwise m_window stays null,
    // which the rest of the class has to allow for.
    if (!m_options.headless || wantPictures) {
        WindowConfig config;
        config.offscreen = m_options.headless || !haveDisplay();
        if (!config.offscreen || wantPictures) {
            engine::Size size = m_options.sizeGiven ? m_options.size : engine::Size(kWindowWidth, kWindowHeight);
            m_window = createWindow("Pralinor", size, config);
        } else {
            platform::log("host: no display, running without a window");
        }
    }
    // Only the 10 second default is replaced here, never a limit the user gave. With no display
    // and pictures at 2 s and 15 s, the run lasts 15 s; the list is already sorted, so its last
    // entry is the latest.
    if (m_window && !m_window->isOffscreen() && m_defaultLimit) {
        // A window runs until it is closed.
        m_limitSeconds.reset();
        m_defaultLimit = false;
    } else if (m_defaultLimit && wantPictures) {
        // Without a display the run lasts until the last picture.
        m_limitSeconds = std::max(m_shots.back().seconds, 1e-3); // at least one frame
    }
    // The handler keeps a pointer to this host; the host owns the window and releases it in
    // shutdown().
    if (m_window) {
        m_window->setLifecycleHandler([this](bool background) {
            if (background) {
                enterBackground();
            } else {
                enterForeground();
            }
        });
    }
    // The phone's engine has its surface's view before the game launches; the
    // game only creates a view when there is none.
    engine::Size frameSize = m_window ? m_window->pixelSize() : m_options.size;
    d->setOpenGLView(engine::GLView::createWithFrameSize("Pralinor", frameSize));

    // --level N: the loading scene goes into that level instead of its usual exit.
    platform::setStartLevel(m_options.level);
    // --open SCREEN: the loading scene opens that screen instead of its usual exit.
    platform::setStartScreen(m_options.open);
    // --boosters: the game sets the level-start boosts from them at start-up.
    platform::setStartBoosters(m_options.boosters);
    // --check-invariants: the board checks its rules as it plays.
    platform::setInvariantChecks(m_options.checkInvariants);
    // The hook is a weak symbol, so its address is null in a build without the game and must be
    // tested before the call.
    if (appInitHook) {
        appInitHook(javaEnv());
    }
    // Looked up after the hook, because the hook is where the game creates its Application.
    m_app = engine::Application::getInstance();
    if (!m_app) {
        platform::log("host: no game in this build, running an empty scene");
        d->runWithScene(engine::Scene::create());
        return true;
    }
    m_app->initGLContextAttrs();
    if (!m_app->applicationDidFinishLaunching()) {
        platform::log("host: the game failed to launch");
        return false;
    }
    return true;
}

// The order matters: the game goes first, while the director and store still work, then the scenes
// and the objects waiting in the autorelease pool. The store is flushed after them so that what
// they saved on the way out is written too, and the window goes last.
void Host::shutdown()
{
    // The application's destructor saves the player's state; the scenes go after it.
    if (m_app) {
        if (appExitHook) {
            appExitHook();
        } else {
            delete m_app;
        }
        m_app = nullptr;
    }
    director()->reset();
    engine::AutoreleasePool::getInstance().clear();
    flushStore();
    stopJavaSide();
    m_window.reset();
}

// A stop can come from the platform layer or from the Java side; either one ends the run after the
// current frame.
bool Host::stopRequested()
{
    if (platform::quitRequested()) {
        platform::log("host: quit requested");
        return true;
    }
    if (javaAskedToQuit()) {
        platform::log("host: the game asked to end the app");
        return true;
    }
    return false;
}

// An unset limit is ignored, and with both set the first one reached counts. Frames compare
// exactly, seconds with the slack.
bool Host::limitReached() const
{
    return (m_limitFrames && m_frames >= *m_limitFrames) || (m_limitSeconds && m_time >= *m_limitSeconds - kEpsilon);
}

// Runs input, the Java side, the game, the clocks and the pictures in that order. After a false it
// keeps returning false once m_stopped is set, so a command in the middle of a drag or wait can
// not run the game any further.
bool Host::frame()
{
    if (m_stopped) {
        return false;
    }
    // Looks at the options rather than at the derived limits: the 10 second default must not cut a
    // script that simply runs longer.
    if (m_haveScript && limitReached() && (m_options.frames || m_options.seconds)) {
        // An explicit limit also cuts a script short.
        platform::log("host: run limit reached during the script");
        m_stopped = true;
        return false;
    }
    // Taken before the events are polled, so the work of the whole frame counts toward its
    // interval.
    auto start = std::chrono::steady_clock::now();
    if (m_window && !m_window->pollEvents()) {
        platform::log("host: window closed");
        m_stopped = true;
        return false;
    }
    engine::Director* d = director();
    // The step is the nominal interval, not the measured time, so a slow machine simulates the
    // same steps as a fast one.
    double dt = d->getAnimationInterval();
    javaFrame(dt);
    d->mainLoop(static_cast<float>(dt));
    ++m_frames;
    m_time += dt;
    if (platform::Clock::isSet() && platform::Clock::followsFrames()) {
        platform::Clock::advance(dt);
    }
    if (m_window && !m_window->isOffscreen()) {
        m_window->present(d->getRunningScene());
    }
    // Comes after m_time has moved and before the stop check, so a picture due in the very last
    // frame is still taken.
    takeDueScreenshots();
    if (stopRequested()) {
        m_stopped = true;
        return false;
    }
    // Sleeps only for what is left: at an interval of 16 ms, 5 ms of work leaves 11 ms, and a
    // frame that overran does not sleep at all. Headless runs skip this and go at full speed.
    if (!m_options.headless) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(dt));
    }
    return true;
}

// Runs whole frames until the time is reached; a time already past succeeds without a frame. At 60
// frames a second, going from 0 to 0.5 takes 30 frames.
bool Host::runUntil(double simulatedSeconds)
{
    while (m_time < simulatedSeconds - kEpsilon) {
        if (!frame()) {
            return false;
        }
    }
    return true;
}

void Host::dumpTo(const std::string& path)
{
    engine::Scene* scene = director()->getRunningScene();
    if (!scene) {
        platform::log("host: dump %s: no running scene", path.c_str());
    }
    if (engine::dumpSceneToFile(scene, path)) {
        platform::log("host: scene dumped to %s", path.c_str());
    }
}

// One frame can serve several pictures. The index moves on even without a window, so a skipped
// picture is logged once and not reported again at the end of the run.
void Host::takeDueScreenshots()
{
    while (m_nextShot < m_shots.size() && m_time >= m_shots[m_nextShot].seconds - kEpsilon) {
        const HostOptions::Shot& shot = m_shots[m_nextShot++];
        if (m_window) {
            m_window->screenshot(shot.file);
        } else {
            platform::log("host: screenshot %s skipped: no window", shot.file.c_str());
        }
    }
}

// Both the window and the script can call this; the flag makes sure the game hears of each change
// once. Without a game the director is halted directly.
void Host::enterBackground()
{
    if (m_background) {
        return;
    }
    m_background = true;
    if (m_app) {
        m_app->applicationDidEnterBackground();
    } else {
        director()->stopAnimation();
    }
}

void Host::enterForeground()
{
    if (!m_background) {
        return;
    }
    m_background = false;
    if (m_app) {
        m_app->applicationWillEnterForeground();
    } else {
        director()->startAnimation();
    }
}

// The frame between down and up lets the game see the press before the release. If the run ends in
// that first frame, the release is never queued.
bool Host::tapAt(const engine::Vec2& at)
{
    director()->queueTouchBegan(kTouchId, at);
    if (!frame()) {
        return false;
    }
    director()->queueTouchEnded(kTouchId, at);
    return frame();
}

// Returns false only to end the run. A command that can not do its work, such as a tap on a node
// that is not shown, logs a line and returns true so that the script goes on.
bool Host::execute(const ScriptCommand& cmd)
{
    engine::Director* d = director();
    switch (cmd.kind) {
    case ScriptCommand::AT:
        if (m_time > cmd.seconds + kEpsilon) {
            platform::log("script line %d: at %.3f is already past (now %.3f)", cmd.line, cmd.seconds, m_time);
        }
        return runUntil(cmd.seconds);
    case ScriptCommand::WAIT:
        return runUntil(m_time + cmd.seconds);
    case ScriptCommand::TAP:
        return tapAt(cmd.a);
    // One frame for the press, one for each step and one for the release: 4 steps move to 25, 50,
    // 75 and 100 percent of the way and take 6 frames.
    case ScriptCommand::DRAG:
        d->queueTouchBegan(kTouchId, cmd.a);
        if (!frame()) {
            return false;
        }
        for (int i = 1; i <= cmd.steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(cmd.steps);
            d->queueTouchMoved(kTouchId, cmd.a + (cmd.b - cmd.a) * t);
            if (!frame()) {
                return false;
            }
        }
        d->queueTouchEnded(kTouchId, cmd.b);
        return frame();
    // Leaves the finger down, so that later MOVE and RELEASE commands continue the same touch.
    case ScriptCommand::PRESS:
        d->queueTouchBegan(kTouchId, cmd.a);
        return frame();
    case ScriptCommand::MOVE:
        d->queueTouchMoved(kTouchId, cmd.a);
        return frame();
    case ScriptCommand::RELEASE:
        d->queueTouchEnded(kTouchId, cmd.a);
        return frame();
    // Key down and key up are queued together and handed over in a single frame.
    case ScriptCommand::BACK:
        d->queueKey(engine::KeyCode::KEY_BACK, true);
        d->queueKey(engine::KeyCode::KEY_BACK, false);
        return frame();
    // Changes the state without running a frame; following commands still advance simulated time.
    case ScriptCommand::BACKGROUND:
        enterBackground();
        return true;
    case ScriptCommand::FOREGROUND:
        enterForeground();
        return true;
    case ScriptCommand::CLOCK_SET:
        platform::Clock::setNow(cmd.time);
        platform::Clock::setFollowFrames(true);
        platform::log("script line %d: clock set to %s", cmd.line, platform::Clock::format(cmd.time).c_str());
        return true;
    case ScriptCommand::CLOCK_ADVANCE:
        // A clock that still runs on real time is first pinned to the present, so that there is a
        // set time to advance.
        if (!platform::Clock::isSet()) {
            platform::Clock::setNow(platform::Clock::now());
            platform::Clock::setFollowFrames(true);
        }
        platform::Clock::advance(cmd.seconds);
        return true;
    case ScriptCommand::VIDEO:
        deliverJavaAnswer("video", "", cmd.value);
        return true;
    case ScriptCommand::SWITCH:
        deliverJavaAnswer("switch", cmd.text, cmd.value);
        return true;
    case ScriptCommand::DUMP:
        dumpTo(cmd.text);
        return true;
    case ScriptCommand::SCREENSHOT:
        if (m_window) {
            m_window->screenshot(cmd.text);
        } else {
            platform::log("script line %d: screenshot %s skipped: no window", cmd.line, cmd.text.c_str());
        }
        return true;
    case ScriptCommand::LEVEL:
        if (!platform::startLevelNow(cmd.value)) {
            platform::log("script line %d: level %d: no game to start it in", cmd.line, cmd.value);
        }
        return true;
    case ScriptCommand::TAPNODE: {
        const engine::Node* node = cmd.path.findTopmost(d->getRunningScene());
        if (!node) {
            platform::log("script line %d: tapnode %s: %s", cmd.line, cmd.text.c_str(),
                          cmd.path.isPlainName() ? "no shown node of that name" : "no shown node on that path");
            return true;
        }
        // The tap goes to the node's anchor point, which need not be its middle, in the same
        // coordinates as TAP.
        const engine::Vec2 at = node->convertToWorldSpace(node->getAnchorPointInPoints());
        platform::log("script line %d: tapnode %s: tap at (%.1f, %.1f) on %s \"%s\" tag %d", cmd.line,
                      cmd.text.c_str(), at.x, at.y, engine::dynamicClassName(node).c_str(), node->getName().c_str(),
                      node->getTag());
        return tapAt(at);
    }
    case ScriptCommand::WAITFOR: {
        // Lines logged and calls made from here on; each frame is checked once it is done.
        platform::LogCapture logged;
        const size_t calls = javaCallCount();
        const double until = m_time + cmd.seconds;
        // Matches the text anywhere in a captured log line or in a Java call made since the
        // command began.
        auto seen = [&] {
            if (logged.contains(cmd.text)) {
                return true;
            }
            for (const std::string& call : javaCallsSince(calls)) {
                if (call.find(cmd.text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        // Looks for the text before checking the deadline, so a line from the last allowed frame
        // still counts. The messages that quote the text are logged after the loop and can not
        // satisfy the wait themselves. Running out of time does not end the script.
        while (!seen()) {
            if (m_time >= until - kEpsilon) {
                platform::log("script line %d: waitfor %s: not seen within %.3f s", cmd.line, cmd.text.c_str(),
                              cmd.seconds);
                return true;
            }
            if (!frame()) {
                return false;
            }
        }
        platform::log("script line %d: waitfor %s: seen at %.3f s", cmd.line, cmd.text.c_str(), m_time);
        return true;
    }
    case ScriptCommand::KILL:
        // As a phone's system ends an app: no exit path runs, nothing more is saved.
        platform::log("script line %d: kill", cmd.line);
        // SIGKILL gives the process no chance to empty its buffers, so the output written so far
        // is pushed out first.
        std::fflush(nullptr);
        raise(SIGKILL);
        return false;
    // Ends the run in the orderly way: run() skips the remaining frames but still writes the dump
    // and shuts down.
    case ScriptCommand::QUIT:
        platform::log("script line %d: quit", cmd.line);
        return false;
    }
    return true;
}

} // namespace host
