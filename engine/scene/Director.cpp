/*
 * Drives the game frame by frame. Touches, keys and scene changes are only recorded when they are
 * requested; mainLoop carries them out at fixed points of the frame, so the scene is not swapped
 * in the middle of an update. Scenes, the view and active touches are held by reference counts,
 * which each method here hands over or gives back. The step methods run the same mainLoop with a
 * fixed interval, and reset brings scenes, input, timers and counters back to a starting state.
 */
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/assets/TextureCache.h"
#include "platform/FrameQueue.h"
#include "platform/Log.h"

#include <cmath>

namespace engine {

Director* Director::getInstance()
{
    static Director* d = new Director(); // lives for the process: nodes reach it from their destructors
    return d;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>())
{
}

void Director::runWithScene(Scene* scene)
{
    if (m_runningScene) {
        platform::log("runWithScene: a scene is already running, replacing it");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        platform::log("replaceScene: null scene ignored");
        return;
    }
    // Retained before the pending scene is released, so asking twice for the same scene is
    // harmless. The last request wins: after A then B in one frame, A is released without ever
    // being entered.
    scene->retain();
    if (m_nextScene) {
        m_nextScene->release();
    }
    m_nextScene = scene;
}

void Director::setOpenGLView(GLView* view)
{
    if (view == m_view) {
        return;
    }
    if (view) {
        view->retain();
    }
    if (m_view) {
        m_view->release();
    }
    m_view = view;
}

Size Director::getWinSize() const
{
    // Without a view the design and visible sizes are both 720 x 1280 and the origin is zero, so
    // layout code still gets usable numbers.
    return m_view ? m_view->getDesignResolutionSize() : Size(720, 1280);
}

Size Director::getVisibleSize() const
{
    return m_view ? m_view->getVisibleSize() : Size(720, 1280);
}

Vec2 Director::getVisibleOrigin() const
{
    return m_view ? m_view->getVisibleOrigin() : Vec2::ZERO;
}

void Director::startAnimation()
{
    // The time spent stopped must not reach timers and actions as one big step, so the next frame
    // runs with dt 0. Calling this while already animating changes nothing.
    if (!m_animating) {
        m_nextDeltaZero = true;
    }
    m_animating = true;
}

void Director::setNextScene()
{
    Scene* next = m_nextScene;
    // Cleared before any scene callback runs, so a replaceScene made from onExit or onEnter is
    // kept for the next frame.
    m_nextScene = nullptr;
    Scene* old = m_runningScene;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    m_runningScene = next; // the reference taken by replaceScene now belongs to the running scene
    // Released only after m_runningScene has moved on, as this may destroy the scene. If old and
    // next are the same scene, the reference from replaceScene keeps it alive and it is simply
    // exited and entered again.
    if (old) {
        old->release();
    }
    if (m_runningScene) {
        m_runningScene->onEnter();
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::queueTouchBegan(int id, Vec2 location)
{
    // Nothing is dispatched until mainLoop runs, so events pile up in order while the director is
    // not animating.
    m_input.push_back({InputEvent::BEGAN, id, location, KeyCode::KEY_NONE});
}

void Director::queueTouchMoved(int id, Vec2 location)
{
    m_input.push_back({InputEvent::MOVED, id, location, KeyCode::KEY_NONE});
}

void Director::queueTouchEnded(int id, Vec2 location)
{
    m_input.push_back({InputEvent::ENDED, id, location, KeyCode::KEY_NONE});
}

void Director::queueTouchCancelled(int id, Vec2 location)
{
    m_input.push_back({InputEvent::CANCELLED, id, location, KeyCode::KEY_NONE});
}

void Director::queueKey(KeyCode code, bool pressed)
{
    m_input.push_back({pressed ? InputEvent::KEY_DOWN : InputEvent::KEY_UP, 0, Vec2::ZERO, code});
}

void Director::processInput()
{
    std::vector<InputEvent> events;
    // Listeners may queue more input while this runs; it goes into the emptied m_input and waits
    // for the next frame, and the loop's own list stays untouched.
    events.swap(m_input);
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::KEY_DOWN || e.kind == InputEvent::KEY_UP) {
            m_eventDispatcher->dispatchKey(e.key, e.kind == InputEvent::KEY_DOWN);
            continue;
        }
        auto it = m_touches.begin();
        while (it != m_touches.end() && it->first != e.id) {
            ++it;
        }
        if (e.kind == InputEvent::BEGAN) {
            if (it != m_touches.end()) {
                continue; // that finger is already down
            }
            Touch* t = Touch::create(e.id, e.location);
            // This reference keeps the touch alive across the pool clear of every frame, until it
            // ends or is cancelled.
            t->retain();
            m_touches.emplace_back(e.id, t);
            m_eventDispatcher->dispatchTouchBegan(t);
            continue;
        }
        if (it == m_touches.end()) {
            continue; // moved or ended without a began
        }
        Touch* t = it->second;
        t->moveTo(e.location);
        if (e.kind == InputEvent::MOVED) {
            m_eventDispatcher->dispatchTouchMoved(t);
            continue;
        }
        // Taken off the list before listeners run, so a reset() called by one of them does not
        // release this touch a second time. The list's reference is given back below.
        m_touches.erase(it);
        if (e.kind == InputEvent::ENDED) {
            m_eventDispatcher->dispatchTouchEnded(t);
        } else {
            m_eventDispatcher->dispatchTouchCancelled(t);
        }
        t->release();
    }
}

void Director::mainLoop(float dt)
{
    if (!m_animating) {
        return;
    }
    if (m_nextDeltaZero) {
        dt = 0;
        m_nextDeltaZero = false;
    }
    ++m_totalFrames;
    m_totalTime += dt;
    // The order counts: queued work and hooks come before input, input before timers, timers
    // before actions. A new scene is entered after all of these, so it is drawn once before its
    // first update.
    platform::FrameQueue::shared().drain();
    TextureCache::getInstance().processAsyncCallbacks();
    for (auto& hook : m_frameStartHooks) {
        hook();
    }
    processInput();
    m_scheduler->update(dt);
    m_actionManager->update(dt);
    if (m_nextScene) {
        setNextScene();
    }
    // Runs before drawing, so objects that nobody retained during the frame are gone when the
    // renderer walks the scene.
    AutoreleasePool::getInstance().clear();
    if (m_renderer && m_runningScene) {
        m_renderer(m_runningScene);
    }
}

void Director::stepFrame()
{
    mainLoop(static_cast<float>(m_interval));
}

void Director::stepFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        stepFrame();
    }
}

void Director::stepSeconds(double seconds)
{
    // Rounded, since the quotient can fall just below a whole number. At an interval of 1/60, 0.5
    // seconds makes 30 frames.
    stepFrames(static_cast<int>(std::lround(seconds / m_interval)));
}

void Director::reset()
{
    if (m_nextScene) {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    // Scenes go first, while the scheduler, action manager and dispatcher still hold their
    // entries, so exit and cleanup code finds them in working order.
    if (m_runningScene) {
        Scene* old = m_runningScene;
        m_runningScene = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    // Touches still down are dropped without a cancelled event.
    for (auto& [id, t] : m_touches) {
        t->release();
    }
    m_touches.clear();
    m_input.clear();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_eventDispatcher->removeAllEventListeners();
    AutoreleasePool::getInstance().clear();
    m_animating = true;
    // Unlike after startAnimation, the first frame after a reset uses its full dt.
    m_nextDeltaZero = false;
    m_totalFrames = 0;
    m_totalTime = 0;
}

} // namespace engine
