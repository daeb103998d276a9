#pragma once
// A layout's timeline: keyframed position, scale, rotation, opacity and
// visibility of the layout's nodes, played on the layout's root
// (root->runAction(timeline)).
//
// Frames are integers; the frame rate is 60 unless the file says otherwise.
// A freshly loaded timeline does nothing until one of the goto/play calls.
// Playing a range start..end shows each frame for one frame period: the frame
// the play call starts on is shown at once, and frame start + k is reached k /
// fps seconds later (frame index = floor(elapsed * fps + epsilon)), the first
// step of the action counting. At the end frame the last-frame callback runs;
// a looping range then goes back to start (one period is end - start + 1
// frames), otherwise playback stops and the end frame stays shown.
//
// The callbacks of the frame a play call starts on do not run for that call
// (so a range chained from a callback at its first frame does not run that
// frame twice); a loop coming back to its start frame runs them.
//
// Everything a frame carries happens for every frame passed within a step, in
// frame order: the keyframed values are applied, then the frame events of the
// file, then the keyed frame callbacks (in the order they were first added),
// then, at the end frame, the last-frame callback. A goto/play call made from
// one of these callbacks takes over at once: nothing more of the old range
// runs, and the new range starts counting with the next step.
//
// Values: linear between keyframes, held before the first and after the last;
// visibility steps (the last keyframe at or before the frame).
//
// The timeline is never done: it stays on its node until stopped
// (stopAllActions, stopAction) or the node is destroyed.
#include "engine/actions/Action.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

// A frame event of the file, as handed to the frame-event callback.
class TimelineFrameEvent {
public:
    TimelineFrameEvent(std::string event, int frame, Node* node) : m_event(std::move(event)), m_frame(frame), m_node(node) {}
    const std::string& getEvent() const { return m_event; }
    int getFrameIndex() const { return m_frame; }
    // The node the event is declared on (the root when none is named or it is not found).
    Node* getNode() const { return m_node; }

private:
    std::string m_event;
    int m_frame;
    Node* m_node;
};

class Timeline : public Action {
public:
    enum class Property { POSITION, SCALE, ROTATION, OPACITY, VISIBLE };
    struct Animation {
        std::string name;
        int start = 0;
        int end = 0;
    };

    static Timeline* create();
    bool init() { return true; }
    // A copy of the tracks, events and animations; not playing, no callbacks.
    Timeline* clone() const;

    // --- building (the layout loader)
    // The last frame: frames run from 0 to the duration.
    void setDuration(int frames);
    int getDuration() const { return m_duration; }
    void setFrameRate(float fps);
    float getFrameRate() const { return m_fps; }
    // nodePath: names from the root joined by '/', "" for the root itself.
    // x carries rotation, opacity and visibility (non-zero = visible).
    void addKeyframe(const std::string& nodePath, Property property, int frame, float x, float y = 0);
    void addFrameEvent(int frame, const std::string& name, const std::string& nodePath = "");
    void addAnimation(const std::string& name, int start, int end);
    bool hasAnimation(const std::string& name) const;
    const std::vector<Animation>& getAnimations() const { return m_animations; }
    size_t getTrackCount() const { return m_tracks.size(); }

    // --- playback
    // end defaults to the duration, current to start.
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop);
    void gotoFrameAndPlay(int start, int end, int current, bool loop);
    // Shows the frame and stops.
    void gotoFrameAndPause(int frame);
    // Plays a named animation of the file; false (and a log line) when there is none.
    bool play(const std::string& animationName, bool loop);
    void pause();
    // Goes on from the current frame.
    void resume();
    bool isPlaying() const { return m_playing; }
    bool isLooping() const { return m_loop; }
    int getCurrentFrame() const { return m_current; }
    int getStartFrame() const { return m_start; }
    int getEndFrame() const { return m_end; }
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return m_speed; }

    // --- callbacks
    void setFrameEventCallFunc(std::function<void(const TimelineFrameEvent&)> fn) { m_eventFn = std::move(fn); }
    void clearFrameEventCallFunc() { m_eventFn = nullptr; }
    void setLastFrameCallFunc(std::function<void()> fn) { m_lastFrameFn = std::move(fn); }
    void clearLastFrameCallFunc() { m_lastFrameFn = nullptr; }
    // A callback at a frame under a key; the same frame and key again replaces it.
    void addFrameEndCallFunc(int frame, const std::string& key, std::function<void()> fn);
    void removeFrameEndCallFunc(int frame, const std::string& key);
    void clearFrameEndCallFuncs() { m_frameFns.clear(); }

    // --- Action
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    struct Key {
        int frame;
        float x;
        float y;
    };
    struct Track {
        std::string path;
        Property property;
        std::vector<Key> keys; // sorted by frame
        RefPtr<Node> node;      // resolved when started on a target
    };
    struct Event {
        int frame;
        std::string name;
        std::string path;
    };
    struct FrameFn {
        int frame;
        std::string key;
        std::function<void()> fn;
    };

    Node* resolve(const std::string& path) const;
    void applyFrame(int frame);
    // Runs what frame carries; false when a callback took playback elsewhere.
    bool runFrame(int frame);
    int64_t periodFrames() const { return static_cast<int64_t>(m_end) - m_start + 1; }

    float m_fps = 60;
    int m_duration = 0;
    std::vector<Track> m_tracks;
    std::vector<Event> m_events; // sorted by frame
    std::vector<Animation> m_animations;

    int m_start = 0;
    int m_end = 0;
    int m_current = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_pendingApply = false;
    float m_speed = 1;
    double m_elapsed = 0;      // seconds since the play call
    int64_t m_firstPos = 0;    // frames from start at the play call
    int64_t m_lastPos = 0;     // last position (frames from start) whose frame was run
    unsigned m_generation = 0; // bumped by every goto/play/stop

    std::function<void(const TimelineFrameEvent&)> m_eventFn;
    std::function<void()> m_lastFrameFn;
    std::vector<FrameFn> m_frameFns;
};

} // namespace engine
