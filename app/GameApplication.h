#pragma once
// The game's application object: what the engine drives through launch, the
// trips to the background and back, and shutdown.
//
// The library's entry points are appInitHook (the engine calls it once when
// the library is loaded; it creates the application into the owner) and
// appExitHook (the host calls it before it tears the engine down, so that the
// shutdown below still finds the store and the director alive).
#include "engine/scene/Application.h"

class GameApplication : public engine::Application {
public:
    GameApplication();
    // Shutdown: the play-time counter's last store, a store flush, then the
    // particle pool, the level catalogue and the skeleton cache, in that order.
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and pauses the music; flushes the store, because a
    // process in the background may be killed without another word.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop, resumes the music while it is switched on and
    // lets the lives catch up with the time spent away.
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The application the owner holds (null before appInitHook / after appExitHook).
    static GameApplication* owned();
};

extern "C" {
// Logs the hook, binds the game's Java entry points and creates the
// application (a second call replaces the first application, which shuts down).
void appInitHook(void* jniEnv);
// Deletes the owned application (its shutdown runs); nothing when there is none.
void appExitHook();
}
