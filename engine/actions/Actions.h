#pragma once
#include "engine/scene/PercentageTarget.h"
// The action library: timed changes of a node (moves, jumps, curves, scale,
// rotation, fades, tints, progress, frame animation, blinking), instant
// actions (callbacks, show/hide, removal), composites (sequence, spawn,
// repeat) and eases (engine/actions/ActionEase.h, included at the end).
//
// Every create() returns an autoreleased object; Node::runAction hands it to
// the ActionManager, which retains it (and the node) while it runs. An action
// object runs on one node at a time.
//
// Timing rules the game relies on:
//  - Time is kept as elapsed seconds (double), and an action is done once
//    elapsed >= duration - 1e-6, so DelayTime(1) stepped at 1/48 s ends in
//    exactly the 48th frame. A duration of 0 completes in the first step.
//  - Composites work on elapsed time, not on per-step fractions: in one step
//    a Sequence runs through every sub-action whose time has come, calling
//    each finished interval action's update(1) exactly once and each instant
//    action once, and the overshoot of one sub-action carries into the next.
//    Repeat and RepeatForever restart their inner action the same way.
//  - Before a composite starts or finishes a sub-action at a point inside the
//    frame, it sets currentActionCarry() to the time left in the frame after
//    that point, so runAction() from a callback there is stepped by that much
//    in the same frame: chains of delays started from callbacks add up exactly.
//  - A composite stopped during its own step (e.g. by its own RemoveSelf,
//    which cleans the node up) still runs the sub-actions whose time has come
//    in that step; it is never stepped after that, so later ones never run.
//    The ActionManager keeps the node alive until the step returns.
//  - Position actions (MoveTo/By, JumpTo/By, BezierTo/By) move the node by
//    their own change since their previous step, so several of them on one
//    node add up. Alone on a node, a "To" action ends exactly on its target.
#include "engine/actions/Action.h"
#include "engine/scene/Types.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Node;
class Sprite;
class SpriteFrame;
class Texture2D;

// ------------------------------------------------------------------ bases

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override { (void)t; }
    double getElapsed() const { return m_elapsed; }

protected:
    bool initWithDuration(float duration);

    double m_elapsed = 0;
    bool m_done = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;

protected:
    bool m_done = false;
};

// ------------------------------------------------------------------ position

// Base of the actions that move a node along a curve: it applies the curve's
// change since the previous step, so other moves on the node stay visible.
class PositionAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Absolute position on the curve at t (t may leave [0, 1] under an ease).
    virtual Vec2 curveAt(float t) const = 0;

    Vec2 m_startPosition;
    Vec2 m_lastSet;   // position this action gave the node last
    Vec2 m_offset;    // what others moved the node by while this action ran
};

class MoveBy : public PositionAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);

protected:
    Vec2 curveAt(float t) const override { return m_startPosition + m_delta * t; }
    Vec2 m_delta;
};

class MoveTo : public PositionAction {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    Vec2 curveAt(float t) const override;
    Vec2 m_end;
    Vec2 m_delta;
};

// height may be negative (a dip); jumps is the number of arcs.
class JumpBy : public PositionAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);

protected:
    Vec2 curveAt(float t) const override;
    Vec2 m_delta;
    float m_height = 0;
    int m_jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

protected:
    Vec2 curveAt(float t) const override;
    Vec2 m_end;
};

// A cubic Bezier curve from the node's position.
struct BezierConfig {
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
    Vec2 endPosition;
};
using ccBezierConfig = BezierConfig;

// Control points and end relative to the start position.
class BezierBy : public PositionAction {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);

protected:
    Vec2 curveAt(float t) const override;
    BezierConfig m_config; // relative to m_startPosition
};

// Control points and end in the parent's space.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

protected:
    Vec2 curveAt(float t) const override;
    BezierConfig m_absolute;
};

// ------------------------------------------------------------------ scale, rotation

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_startX = 1, m_startY = 1;
    float m_endX = 1, m_endY = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

protected:
    float m_factorX = 1, m_factorY = 1;
};

// Turns the shorter way round to an absolute angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_end = 0;
    float m_start = 0;
    float m_delta = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_start = 0;
    float m_delta = 0;
};

// ------------------------------------------------------------------ look

// From the opacity the node has when the action starts.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_from = 255;
    uint8_t m_to = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B m_from;
    Color3B m_to;
};

// Drives a PercentageTarget node from its current percentage.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool init(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    PercentageTarget* m_progress = nullptr;
    float m_from = 0;
    float m_to = 0;
};

class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    bool init(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;

protected:
    float m_start = 0;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
};

// Toggles visibility `blinks` times; the node's visibility comes back when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    int m_blinks = 1;
    bool m_originalVisible = true;
    bool m_restore = false;
};

// ------------------------------------------------------------------ frame animation

// Frames shown one after another, each for delayPerUnit seconds, `loops` times.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1);
    ~Animation() override;
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture as a frame (through the texture cache); logs and skips a missing picture.
    bool addSpriteFrameWithFile(const std::string& path);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }

    void setDelayPerUnit(float delay) { m_delayPerUnit = delay; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops; }
    unsigned getLoops() const { return m_loops; }
    // Show the sprite's original picture again when the animation ends or stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // Seconds of one loop.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }

private:
    std::vector<SpriteFrame*> m_frames; // retained
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

// Plays an Animation on a Sprite (other targets: logged, nothing shown).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

protected:
    void restoreOriginal();

    Animation* m_animation = nullptr; // retained
    Sprite* m_sprite = nullptr;
    SpriteFrame* m_originalFrame = nullptr;  // retained while running
    Texture2D* m_originalTexture = nullptr;  // retained while running (sprite showed a whole texture)
    int m_lastIndex = -1;
};

// ------------------------------------------------------------------ instant

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;

protected:
    std::function<void()> m_fn;
};

// The callback gets the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;

protected:
    std::function<void(Node*)> m_fn;
};

// Removes the node from its parent (with cleanup by default: its actions and timers stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup) { m_cleanup = cleanup; return true; }
    void update(float t) override;

protected:
    bool m_cleanup = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position) { m_position = position; return true; }
    void update(float t) override;

protected:
    Vec2 m_position;
};

// Flips a Sprite horizontally (other targets: ignored).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped) { m_flipped = flipped; return true; }
    void update(float t) override;

protected:
    bool m_flipped = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    bool init(bool flipped) { m_flipped = flipped; return true; }
    void update(float t) override;

protected:
    bool m_flipped = false;
};

// ------------------------------------------------------------------ composites

namespace detail {
// Null entries are dropped with a log line; a single trailing nullptr (the
// old terminator style) is accepted silently.
std::vector<FiniteTimeAction*> collectActions(std::vector<FiniteTimeAction*> actions, const char* who);
}

// One action after the other, as a flat list.
class Sequence : public ActionInterval {
public:
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_convertible_v<A, FiniteTimeAction*> && ...))
    static Sequence* create(A... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    size_t size() const { return m_actions.size(); }

protected:
    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<double> m_ends;               // cumulative end time of each
    size_t m_index = 0;                       // the first sub-action not finished
    bool m_currentStarted = false;
    bool m_stopped = false;
    bool m_inUpdate = false;
};

// All actions at once; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_convertible_v<A, FiniteTimeAction*> && ...))
    static Spawn* create(A... actions)
    {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;

protected:
    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<char> m_finished;
    bool m_stopped = false;
    bool m_inUpdate = false;
};

// Runs the action `times` times back to back.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateAt(t); }
    void updateAt(double t) override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }

protected:
    FiniteTimeAction* m_inner = nullptr; // retained
    unsigned m_times = 1;
    unsigned m_cycle = 0;
    bool m_innerStarted = false;
    bool m_stopped = false;
    bool m_inUpdate = false;
};

// Runs the action again and again; never done (stop it, or remove the node).
// Not a FiniteTimeAction: it cannot go inside a Sequence or an ease.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    ActionInterval* m_inner = nullptr; // retained
    double m_elapsed = 0;
    bool m_innerStarted = false;
    bool m_stopped = false;
    bool m_inUpdate = false;
};

} // namespace engine

#include "engine/actions/ActionEase.h"
