#pragma once
// The director runs the frame loop. One frame, in this order:
//   1. work handed over from other threads (platform::FrameQueue), then the
//      texture loads that finished (their callbacks, in request order);
//   2. input queued since the last frame (touches, keys), in arrival order;
//   3. timers (Scheduler::update);
//   4. actions (ActionManager::update);
//   5. the pending scene change, if any: the old scene exits (onExit), is
//      cleaned up and released (its destructors run), then the new scene
//      enters (onEnter, onEnterTransitionDidFinish);
//   6. the autorelease pool is drained;
//   7. drawing (the renderer hook, when a window is attached).
// replaceScene() only records the new scene: code later in the same frame
// still sees the old one, and the change happens at the next step 5.
//
// While the loop is stopped (the game is in the background) frames do
// nothing; the first frame after a restart runs with a delta of 0, so time
// spent away does not count.
#include "engine/scene/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Types.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    Scene* getNextScene() const { return m_nextScene; }

    GLView* getOpenGLView() const { return m_view; }
    void setOpenGLView(GLView* view);
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(double seconds) { m_interval = seconds; }
    double getAnimationInterval() const { return m_interval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }

    void stopAnimation() { m_animating = false; }
    void startAnimation();
    bool isAnimating() const { return m_animating; }

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }

    // One frame of dt seconds (does nothing while stopped).
    void mainLoop(float dt);
    // Headless clock: exact frames of the animation interval.
    void stepFrame();
    void stepFrames(int n);
    // round(seconds / interval) frames.
    void stepSeconds(double seconds);
    unsigned getTotalFrames() const { return m_totalFrames; }
    // Simulated seconds run so far (sum of frame deltas).
    double getTotalTime() const { return m_totalTime; }

    // Input, queued for step 2 of the next frame. Points in design space.
    void queueTouchBegan(int id, Vec2 location);
    void queueTouchMoved(int id, Vec2 location);
    void queueTouchEnded(int id, Vec2 location);
    void queueTouchCancelled(int id, Vec2 location);
    void queueKey(KeyCode code, bool pressed);

    // Hooks: drawing (step 7) and the async texture completions (step 1).
    void setRenderer(std::function<void(Scene*)> renderer) { m_renderer = std::move(renderer); }
    void setFrameStartHook(std::function<void()> hook) { m_frameStartHooks.push_back(std::move(hook)); }

    // Drops the scenes, timers, actions and listeners (tests, shutdown). Keeps hooks and the view.
    void reset();

private:
    Director();
    void setNextScene();
    void processInput();

    struct InputEvent {
        enum Kind { BEGAN, MOVED, ENDED, CANCELLED, KEY_DOWN, KEY_UP } kind;
        int id;
        Vec2 location;
        KeyCode key;
    };

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    GLView* m_view = nullptr;
    double m_interval = 1.0 / 60;
    bool m_displayStats = true;
    bool m_animating = true;
    bool m_nextDeltaZero = false;
    unsigned m_totalFrames = 0;
    double m_totalTime = 0;
    std::vector<InputEvent> m_input;
    std::vector<std::pair<int, Touch*>> m_touches;
    std::function<void(Scene*)> m_renderer;
    std::vector<std::function<void()>> m_frameStartHooks;
};

} // namespace engine
