/*
 * Changes a node's properties over time or at one moment, and combines such changes into
 * sequences, parallel groups and repeats. For an interval run on its own, step adds the frame time
 * to m_elapsed, turns it into a fraction of the duration and hands that to updateAt; the leaf
 * classes then set a property from the values they captured in startWithTarget. Composites work in
 * seconds instead and drive their sub-actions in the order startWithTarget, updateAt, stop. Frame
 * time left over after a sub-action ends travels down through g_extra and is published by carry,
 * so it has to be set before the sub-action runs.
 */
#include "engine/actions/Actions.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// An action counts as finished this close to its duration, so frame deltas
// that do not add up exactly in floating point still end on the right frame.
constexpr double kEps = 1e-6;

// Time of the frame left after the point that the update being run reaches:
// a composite finishing a sub-action passes the overshoot down, so callbacks
// nested inside get the right carry.
double g_extra = 0;

// Replaces g_extra for the length of a block and puts the former value back on exit, so nested
// composites see their own overshoot and the outer one finds its value unchanged. It can't be
// copied, because each copy would restore the value again at its own end.
struct ExtraScope {
    double saved;
    explicit ExtraScope(double v) : saved(g_extra) { g_extra = v; }
    ~ExtraScope() { g_extra = saved; }
    ExtraScope(const ExtraScope&) = delete;
    ExtraScope& operator=(const ExtraScope&) = delete;
};

// Publishes the seconds of the frame that are still unused. The clamp matters because kEps lets an
// action end slightly early: now - end can be -1e-7, which must count as nothing left.
void carry(double seconds)
{
    setCurrentActionCarry(static_cast<float>(std::max(0.0, seconds)));
}

// Extrapolates when t lies outside 0..1. At t = 1 rounding can miss b by a little, which is why
// ScaleTo and ProgressTo write their end value directly.
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Rounds to the nearest step and clamps before the cast, since a t above 1 can leave the byte
// range: from 200 to 255 at t = 1.2 gives 266, which is stored as 255 instead of wrapping to 10.
uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    float v = lerp(a, b, t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// One coordinate of a cubic Bezier curve: t = 0 gives a, t = 1 gives d, and b and c pull the curve
// between them. With 0, 0, 10, 10 and t = 0.5 the terms are 0 + 0 + 3.75 + 1.25 = 5.
float bezier(float a, float b, float c, float d, float t)
{
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

void retainAll(const std::vector<FiniteTimeAction*>& v)
{
    for (auto* a : v) {
        a->retain();
    }
}

void releaseAll(std::vector<FiniteTimeAction*>& v)
{
    for (auto* a : v) {
        a->release();
    }
    v.clear();
}

} // namespace

// ------------------------------------------------------------------ bases

bool ActionInterval::initWithDuration(float duration)
{
    // Written as a negated test so that NaN is caught too: every ordered comparison with NaN is
    // false, so duration < 0 would let it through.
    if (!(duration >= 0)) {
        platform::log("action: duration %g is not valid, using 0", static_cast<double>(duration));
        duration = 0;
    }
    m_duration = duration;
    return true;
}

// Clears the clock and the done flag, so the same object can be run again after it has finished.
void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

void ActionInterval::step(float dt)
{
    if (m_done) {
        return;
    }
    m_elapsed += dt;
    const double d = m_duration;
    const bool finished = m_elapsed >= d - kEps;
    // With a duration of 0 and no negative time, finished is already true here, so the division by
    // zero is skipped.
    const double t = finished ? 1.0 : std::max(0.0, m_elapsed / d);
    ExtraScope scope(finished ? std::max(0.0, m_elapsed - d) : 0.0);
    updateAt(t);
    if (finished) {
        m_done = true;
    }
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt)
{
    if (m_done) {
        return;
    }
    // Set before update runs, so a callback that leads back into step can't trigger the action a
    // second time.
    m_done = true;
    carry(dt); // it happens at the start of its step: the whole step is left
    update(1);
}

// ------------------------------------------------------------------ position

void PositionAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    // m_lastSet equals the node's present position, so the first update sees an offset only if
    // something moves the node in between.
    m_offset = Vec2::ZERO;
    m_lastSet = m_startPosition;
}

// Sets the curve's position plus all movement that came from elsewhere. If we last wrote (10, 0)
// and the node is now at (10, 5), m_offset grows by (0, 5), and a curve value of (12, 0) puts the
// node at (12, 5).
void PositionAction::update(float t)
{
    if (!m_target) {
        return;
    }
    // Whatever moved the node since our last step (another action, game
    // code) shifts our curve, so both movements show.
    Vec2 now = m_target->getPosition();
    if (!(now == m_lastSet)) {
        m_offset += now - m_lastSet;
    }
    Vec2 value = curveAt(t);
    Vec2 next = value + m_offset;
    m_target->setPosition(next);
    m_lastSet = next;
}

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return createWithInit<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta)
{
    m_delta = delta;
    return initWithDuration(duration);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return createWithInit<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position)
{
    m_end = position;
    return initWithDuration(duration);
}

// The distance depends on where the node stands when the action starts, so it is worked out here
// on each run, after the base class has captured m_startPosition.
void MoveTo::startWithTarget(Node* target)
{
    PositionAction::startWithTarget(target);
    m_delta = m_end - m_startPosition;
}

// Returns the exact end at t = 1, where start plus delta could be off by rounding.
// PositionAction::update still adds m_offset, so a node pushed by something else ends that much
// away from m_end.
Vec2 MoveTo::curveAt(float t) const
{
    return t == 1 ? m_end : m_startPosition + m_delta * t;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return createWithInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps)
{
    // curveAt multiplies by the count: 0 would give no hop at all, and a negative one would make
    // frac negative and turn the arc upside down.
    if (jumps < 1) {
        platform::log("JumpBy: %d jumps, using 1", jumps);
        jumps = 1;
    }
    m_delta = delta;
    m_height = height;
    m_jumps = jumps;
    return initWithDuration(duration);
}

// Each jump is the parabola 4 * frac * (1 - frac), which is 0 at both ends and 1 in the middle,
// laid over a straight line along m_delta. With 2 jumps and height 40, t = 0.25 gives frac 0.5 and
// a lift of 40; t = 0.5 gives frac 0, back on the line.
Vec2 JumpBy::curveAt(float t) const
{
    float frac = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    float y = m_height * 4 * frac * (1 - frac) + m_delta.y * t;
    return m_startPosition + Vec2(m_delta.x * t, y);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return createWithInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps)
{
    m_end = position;
    // The zero delta is a placeholder until startWithTarget knows the start position.
    return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    m_delta = m_end - m_startPosition;
}

Vec2 JumpTo::curveAt(float t) const
{
    return t == 1 ? m_end : JumpBy::curveAt(t);
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return createWithInit<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config)
{
    m_config = config;
    return initWithDuration(duration);
}

// The config points are offsets from the start position, so the first curve value is 0 and the
// node leaves from where it stands.
Vec2 BezierBy::curveAt(float t) const
{
    const BezierConfig& c = m_config;
    return m_startPosition + Vec2(bezier(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
                                  bezier(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return createWithInit<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config)
{
    // The absolute points are kept apart because startWithTarget overwrites m_config; a second run
    // from another place can then be computed from them afresh.
    m_absolute = config;
    return BezierBy::init(duration, config);
}

// Turns the absolute points into the offsets BezierBy::curveAt expects. From a start of x = 10, an
// end at x = 50 becomes 40.
void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    m_config.controlPoint_1 = m_absolute.controlPoint_1 - m_startPosition;
    m_config.controlPoint_2 = m_absolute.controlPoint_2 - m_startPosition;
    m_config.endPosition = m_absolute.endPosition - m_startPosition;
}

Vec2 BezierTo::curveAt(float t) const
{
    return t == 1 ? m_absolute.endPosition : BezierBy::curveAt(t);
}

// ------------------------------------------------------------------ scale, rotation

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return createWithInit<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createWithInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY)
{
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

// Interpolates each axis from the scale captured at the start; t = 1 writes the end values
// themselves to avoid rounding error.
void ScaleTo::update(float t)
{
    if (!m_target) {
        return;
    }
    if (t == 1) {
        m_target->setScale(m_endX, m_endY);
        return;
    }
    m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return createWithInit<ScaleBy>(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return createWithInit<ScaleBy>(duration, scaleX, scaleY);
}

bool ScaleBy::init(float duration, float scaleX, float scaleY)
{
    m_factorX = scaleX;
    m_factorY = scaleY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return createWithInit<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees)
{
    m_end = degrees;
    return initWithDuration(duration);
}

// Picks the shorter way round. From 350 to 10 degrees the difference is -340, which is below -180
// and becomes +20, so the node turns through 360 up to 370. fmod keeps the sign, and a difference
// of exactly 180 either way is left as it is.
void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = std::fmod(target->getRotation(), 360.0f);
    float diff = std::fmod(m_end - m_start, 360.0f);
    if (diff > 180) {
        diff -= 360;
    } else if (diff < -180) {
        diff += 360;
    }
    m_delta = diff;
}

void RotateTo::update(float t)
{
    if (m_target) {
        // The turn may end a whole circle away from m_end, at 370 instead of 10, so the last
        // update writes the requested number, which faces the same way.
        m_target->setRotation(t == 1 ? m_end : m_start + m_delta * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return createWithInit<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees)
{
    m_delta = degrees;
    return initWithDuration(duration);
}

// Unlike RotateTo, neither the start nor the delta is reduced to one circle, so 720 degrees makes
// two full turns.
void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target) {
        m_target->setRotation(m_start + m_delta * t);
    }
}

// ------------------------------------------------------------------ look

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createWithInit<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity)
{
    m_to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

// Needs no special case for t = 1: byte values are exact in float, so lerpByte returns m_to itself
// there.
void FadeTo::update(float t)
{
    if (m_target) {
        m_target->setOpacity(lerpByte(m_from, m_to, t));
    }
}

// Starts from the node's current opacity, not from 0, so a node that is already opaque shows no
// change.
FadeIn* FadeIn::create(float duration)
{
    return createWithInit<FadeIn>(duration, static_cast<uint8_t>(255));
}

FadeOut* FadeOut::create(float duration)
{
    return createWithInit<FadeOut>(duration, static_cast<uint8_t>(0));
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return createWithInit<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color)
{
    m_to = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t)
{
    if (m_target) {
        m_target->setColor(
            Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t), lerpByte(m_from.b, m_to.b, t)));
    }
}

ProgressTo* ProgressTo::create(float duration, float percent)
{
    return createWithInit<ProgressTo>(duration, percent);
}

bool ProgressTo::init(float duration, float percent)
{
    m_to = percent;
    return initWithDuration(duration);
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Asks at run time whether this node also implements PercentageTarget. If not, m_progress is
    // null and update does nothing, though the action still takes its full duration.
    m_progress = dynamic_cast<PercentageTarget*>(target);
    if (!m_progress) {
        platform::log("ProgressTo: a %s has no percentage, nothing to do", target->getKind());
        return;
    }
    m_from = m_progress->getPercentage();
}

void ProgressTo::update(float t)
{
    if (m_progress && m_target) {
        m_progress->setPercentage(t == 1 ? m_to : lerp(m_from, m_to, t));
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent)
{
    return createWithInit<ProgressFromTo>(duration, fromPercent, toPercent);
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent)
{
    m_start = fromPercent;
    return ProgressTo::init(duration, toPercent);
}

// The base class reads the node's current percentage into m_from, so the fixed start value has to
// be put in after that call.
void ProgressFromTo::startWithTarget(Node* target)
{
    ProgressTo::startWithTarget(target);
    m_from = m_start;
}

DelayTime* DelayTime::create(float duration)
{
    return createWithInit<DelayTime>(duration);
}

Blink* Blink::create(float duration, int blinks)
{
    return createWithInit<Blink>(duration, blinks);
}

bool Blink::init(float duration, int blinks)
{
    // update divides by m_blinks, so the count must be at least 1.
    if (blinks < 1) {
        platform::log("Blink: %d blinks, using 1", blinks);
        blinks = 1;
    }
    m_blinks = blinks;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
    m_restore = true;
}

// Gives the node back the visibility it had at the start, whichever half of a blink it is in.
// Clearing m_restore keeps a second stop from overwriting a visibility set since then.
void Blink::stop()
{
    if (m_restore && m_target) {
        m_target->setVisible(m_originalVisible);
    }
    m_restore = false;
    ActionInterval::stop();
}

// Splits the run into one slice per blink, hidden in the first half and visible in the second.
// With 2 blinks a slice is 0.5: t = 0.1 hides the node and t = 0.3 shows it. At t = 1 the
// remainder is 0 and the node is hidden until stop restores it.
void Blink::update(float t)
{
    if (!m_target) {
        return;
    }
    float slice = 1.0f / static_cast<float>(m_blinks);
    float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2);
}

// ------------------------------------------------------------------ frame animation

Animation* Animation::create()
{
    return createWithInit<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    Animation* a = create();
    for (SpriteFrame* f : frames) {
        a->addSpriteFrame(f);
    }
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

// Gives back the reference addSpriteFrame took for each entry; a frame added twice was retained
// twice and is released twice.
Animation::~Animation()
{
    for (SpriteFrame* f : m_frames) {
        f->release();
    }
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        platform::log("Animation: null sprite frame skipped");
        return;
    }
    frame->retain();
    m_frames.push_back(frame);
}

// Adds one frame that covers the whole picture. A picture that can't be loaded adds nothing, so
// the animation gets shorter rather than holding a null frame.
bool Animation::addSpriteFrameWithFile(const std::string& path)
{
    Texture2D* texture = TextureCache::getInstance().addImage(path);
    if (!texture) {
        platform::log("Animation: cannot load picture '%s', frame skipped", path.c_str());
        return false;
    }
    Size size = texture->getContentSize();
    addSpriteFrame(SpriteFrame::create(path, texture, Rect(Vec2::ZERO, size), false, Vec2::ZERO, size));
    return true;
}

Animate* Animate::create(Animation* animation)
{
    return createWithInit<Animate>(animation);
}

bool Animate::init(Animation* animation)
{
    if (!animation) {
        platform::log("Animate: no animation");
        return false;
    }
    animation->retain();
    m_animation = animation;
    // A loop count of 0 is played as one round. update applies the same rule, so the duration and
    // the frame count agree.
    unsigned loops = std::max(1u, animation->getLoops());
    return initWithDuration(animation->getDuration() * static_cast<float>(loops));
}

Animate::~Animate()
{
    // The sprite may be gone already (destroyed with this action queued): only let go.
    m_sprite = nullptr;
    restoreOriginal();
    if (m_animation) {
        m_animation->release();
    }
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    restoreOriginal(); // a restart: forget the previous run's picture
    // Matches no frame, so the first update sets its picture even when that is frame 0.
    m_lastIndex = -1;
    m_sprite = dynamic_cast<Sprite*>(target);
    if (!m_sprite) {
        platform::log("Animate: a %s is not a sprite, nothing to show", target->getKind());
        return;
    }
    // Keeps either the frame or, when the sprite has none, its plain texture. The reference is
    // needed because the sprite is about to be given other pictures.
    if (m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = m_sprite->getSpriteFrame();
        m_originalTexture = m_originalFrame ? nullptr : m_sprite->getTexture();
        if (m_originalFrame) {
            m_originalFrame->retain();
        }
        if (m_originalTexture) {
            m_originalTexture->retain();
        }
    }
}

// Shows the remembered picture if possible and drops the reference in either case. Both pointers
// end up null, so a second call does nothing.
void Animate::restoreOriginal()
{
    // Only while we still have a sprite and a target; otherwise this just lets go.
    if (m_sprite && m_target) {
        if (m_originalFrame) {
            m_sprite->setSpriteFrame(m_originalFrame);
        } else if (m_originalTexture) {
            m_sprite->setTexture(m_originalTexture);
        }
    }
    if (m_originalFrame) {
        m_originalFrame->release();
        m_originalFrame = nullptr;
    }
    if (m_originalTexture) {
        m_originalTexture->release();
        m_originalTexture = nullptr;
    }
}

void Animate::stop()
{
    // Has to come before m_sprite is cleared, or the picture would be released without being put
    // back.
    restoreOriginal();
    m_sprite = nullptr;
    ActionInterval::stop();
}

// Divides the run into frames times loops equal units. With 4 frames and 2 loops there are 8: t =
// 0.65 gives 5.2, unit 5 and frame 1. At t = 1 the result 8 is clamped to 7, so the last frame
// stays. The added 1e-6 lifts products that fall just short of a whole unit.
void Animate::update(float t)
{
    const auto& frames = m_animation->getFrames();
    if (!m_sprite || !m_target || frames.empty()) {
        return;
    }
    const long n = static_cast<long>(frames.size());
    const long total = n * static_cast<long>(std::max(1u, m_animation->getLoops()));
    long unit = std::clamp(static_cast<long>(std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-6)), 0L,
                           total - 1);
    int index = static_cast<int>(unit % n);
    if (index != m_lastIndex) {
        m_sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
        m_lastIndex = index;
    }
}

// ------------------------------------------------------------------ instant

CallFunc* CallFunc::create(std::function<void()> fn)
{
    return createWithInit<CallFunc>(std::move(fn));
}

bool CallFunc::init(std::function<void()> fn)
{
    m_fn = std::move(fn);
    return true;
}

// The function is kept after the call, so the action can run again inside a Repeat. An empty one
// is skipped.
void CallFunc::update(float)
{
    if (m_fn) {
        m_fn();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn)
{
    return createWithInit<CallFuncN>(std::move(fn));
}

bool CallFuncN::init(std::function<void(Node*)> fn)
{
    m_fn = std::move(fn);
    return true;
}

// The callback receives the node, so it is not called when there is no target.
void CallFuncN::update(float)
{
    if (m_fn && m_target) {
        m_fn(m_target);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return createWithInit<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float)
{
    if (m_target) {
        // This can stop the composite this action runs in while that composite is still in its
        // update, the case their m_inUpdate flags are there for.
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

Show* Show::create()
{
    return createWithInit<Show>();
}

void Show::update(float)
{
    if (m_target) {
        m_target->setVisible(true);
    }
}

Hide* Hide::create()
{
    return createWithInit<Hide>();
}

void Hide::update(float)
{
    if (m_target) {
        m_target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create()
{
    return createWithInit<ToggleVisibility>();
}

void ToggleVisibility::update(float)
{
    if (m_target) {
        m_target->setVisible(!m_target->isVisible());
    }
}

Place* Place::create(const Vec2& position)
{
    return createWithInit<Place>(position);
}

void Place::update(float)
{
    if (m_target) {
        m_target->setPosition(m_position);
    }
}

FlipX* FlipX::create(bool flipped)
{
    return createWithInit<FlipX>(flipped);
}

// The cast yields null for a missing target as well as for a node that is not a sprite; both are
// passed over silently.
void FlipX::update(float)
{
    if (auto* s = dynamic_cast<Sprite*>(m_target)) {
        s->setFlippedX(m_flipped);
    }
}

FlipY* FlipY::create(bool flipped)
{
    return createWithInit<FlipY>(flipped);
}

void FlipY::update(float)
{
    if (auto* s = dynamic_cast<Sprite*>(m_target)) {
        s->setFlippedY(m_flipped);
    }
}

// ------------------------------------------------------------------ composites

std::vector<FiniteTimeAction*> detail::collectActions(std::vector<FiniteTimeAction*> actions, const char* who)
{
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    // Keeps the order and drops nulls. A null in last place passes without a message unless it is
    // also the first: {a, null} is silent, while {a, null, b} and {null} are logged.
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) {
            out.push_back(actions[i]);
        } else if (i + 1 < actions.size() || i == 0) {
            platform::log("%s: null action skipped", who);
        }
    }
    return out;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createWithInit<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions)
{
    m_actions = detail::collectActions(actions, "Sequence");
    retainAll(m_actions);
    // m_ends holds the time at which each sub-action ends, counted from the start of the sequence:
    // durations 1, 0 and 2 give 1, 1 and 3. Negative durations count as 0, so the ends don't go
    // backwards.
    double total = 0;
    for (auto* a : m_actions) {
        total += std::max(0.0f, a->getDuration());
        m_ends.push_back(total);
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence()
{
    releaseAll(m_actions);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_index = 0;
    // The first sub-action is left to updateAt, which knows how much of the frame remains when it
    // starts.
    m_currentStarted = false;
    m_stopped = false;
}

void Sequence::stop()
{
    // Noted even when the stop is put off, since updateAt reads it on its way out to stop the
    // sub-action still running.
    m_stopped = true;
    // Stopped from inside our own step (RemoveSelf, a callback): the steps
    // whose time has come still run; the one left running is stopped after.
    if (!m_inUpdate && m_currentStarted && m_index < m_actions.size()) {
        m_actions[m_index]->stop();
        m_currentStarted = false;
    }
    ActionInterval::stop();
}

// Finishes the sub-actions whose end has been reached, then moves the current one to its place.
// With durations 1 and 2 and a frame ending at 1.25, the first gets updateAt(1.0) with 0.25 s left
// over, and the second is started and updated at 0.25 / 2 = 0.125 in the same frame.
void Sequence::updateAt(double t)
{
    // Held in a local, so sub-actions reached after a stop from inside still start on the same
    // node.
    Node* target = m_originalTarget;
    const double now = t * m_duration; // where the frame ends, in our time
    // Frame time beyond the end of the whole sequence. It is read before the scopes below change
    // g_extra and is added to each sub-action's own leftover.
    const double extra = g_extra;
    // A callback may lead back into this method; only the outermost call may carry out the delayed
    // stop.
    const bool nested = m_inUpdate;
    m_inUpdate = true;
    while (m_index < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_index];
        const double start = m_index == 0 ? 0.0 : m_ends[m_index - 1];
        const double end = m_ends[m_index];
        if (!m_currentStarted) {
            carry(now - start + extra);
            a->startWithTarget(target);
            m_currentStarted = true;
        }
        // A sub-action without duration that follows another passes this test in the pass that
        // reaches it, so a chain of callbacks runs within one frame.
        if (now >= end - kEps) {
            {
                ExtraScope scope(std::max(0.0, now - end) + extra);
                carry(now - end + extra);
                a->updateAt(1.0);
            }
            a->stop();
            m_currentStarted = false;
            ++m_index;
            continue;
        }
        // If time moves backwards, finished sub-actions are not reopened; the current one is held
        // at 0 instead of getting a negative fraction.
        a->updateAt(std::max(0.0, (now - start) / (end - start)));
        break;
    }
    m_inUpdate = nested;
    if (!m_inUpdate && m_stopped && m_currentStarted && m_index < m_actions.size()) {
        m_actions[m_index]->stop();
        m_currentStarted = false;
    }
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return createWithInit<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions)
{
    m_actions = detail::collectActions(actions, "Spawn");
    retainAll(m_actions);
    // The group lasts as long as its longest member, and shorter ones finish earlier on their own.
    float longest = 0;
    for (auto* a : m_actions) {
        longest = std::max(longest, a->getDuration());
    }
    m_finished.assign(m_actions.size(), 0);
    return initWithDuration(longest);
}

Spawn::~Spawn()
{
    releaseAll(m_actions);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_stopped = false;
    // The flags are reset before the starts, since a previous run leaves them at 1 and updateAt
    // would skip those entries.
    m_finished.assign(m_actions.size(), 0);
    for (auto* a : m_actions) {
        a->startWithTarget(target);
    }
}

// Stops what has not finished yet and marks it, so each sub-action is stopped once per run. During
// an update this waits until updateAt ends, so the loop there doesn't go on to a sub-action
// already stopped.
void Spawn::stop()
{
    m_stopped = true;
    if (!m_inUpdate) {
        for (size_t i = 0; i < m_actions.size(); ++i) {
            if (!m_finished[i]) {
                m_actions[i]->stop();
                m_finished[i] = 1;
            }
        }
    }
    ActionInterval::stop();
}

// Gives each unfinished sub-action its own fraction of the common time. In a 2 s group at 0.75 s,
// a 0.5 s member is completed with 0.25 s left over and then skipped in later updates.
void Spawn::updateAt(double t)
{
    const double now = t * m_duration;
    const double extra = g_extra;
    const bool nested = m_inUpdate;
    m_inUpdate = true;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) {
            continue;
        }
        FiniteTimeAction* a = m_actions[i];
        const double d = a->getDuration();
        // The d > 0 test sends members without duration to the finishing branch, where they run
        // once even if the whole group has no length. Members that take this branch are not marked
        // finished here and are ended by stop.
        if (d > 0 && d >= m_duration - kEps) {
            // As long as the spawn: follows its time as it is, overshoot of an ease included.
            a->updateAt(t);
            continue;
        }
        if (now >= d - kEps) {
            {
                ExtraScope scope(std::max(0.0, now - d) + extra);
                carry(now - d + extra);
                a->updateAt(1.0);
            }
            a->stop();
            m_finished[i] = 1;
            continue;
        }
        a->updateAt(std::max(0.0, now / d));
    }
    m_inUpdate = nested;
    if (!m_inUpdate && m_stopped) {
        for (size_t i = 0; i < m_actions.size(); ++i) {
            if (!m_finished[i]) {
                m_actions[i]->stop();
                m_finished[i] = 1;
            }
        }
    }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    return createWithInit<Repeat>(action, times);
}

// The reference is taken after the null check, so a failed init has nothing to give back. With
// times 0 the duration is 0 and updateAt runs no round.
bool Repeat::init(FiniteTimeAction* action, unsigned times)
{
    if (!action) {
        platform::log("Repeat: no action to repeat");
        return false;
    }
    action->retain();
    m_inner = action;
    m_times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat()
{
    if (m_inner) {
        m_inner->release();
    }
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_cycle = 0;
    m_innerStarted = false;
    m_stopped = false;
}

void Repeat::stop()
{
    m_stopped = true;
    if (!m_inUpdate && m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
    ActionInterval::stop();
}

// Runs the rounds due by now, then places the current one. An inner action of 0.5 s at 1.25 s has
// two rounds behind it, and the third, begun at 1.0, is updated at 0.25 / 0.5 = 0.5. If the inner
// action has no duration, all remaining rounds run in one update.
void Repeat::updateAt(double t)
{
    Node* target = m_originalTarget;
    const double now = t * m_duration;
    const double extra = g_extra;
    const double d = std::max(0.0f, m_inner->getDuration());
    const bool nested = m_inUpdate;
    m_inUpdate = true;
    while (m_cycle < m_times) {
        // Taken from the round number instead of a running sum, so rounding errors don't build up
        // over many rounds.
        const double start = d * m_cycle;
        const double end = start + d;
        if (!m_innerStarted) {
            if (m_stopped) {
                break; // stopped from inside: no new rounds
            }
            carry(now - start + extra);
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        if (now >= end - kEps) {
            {
                ExtraScope scope(std::max(0.0, now - end) + extra);
                carry(now - end + extra);
                m_inner->updateAt(1.0);
            }
            m_inner->stop();
            m_innerStarted = false;
            ++m_cycle;
            continue;
        }
        m_inner->updateAt(std::max(0.0, (now - start) / d));
        break;
    }
    m_inUpdate = nested;
    if (!m_inUpdate && m_stopped && m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createWithInit<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action)
{
    if (!action) {
        platform::log("RepeatForever: no action to repeat");
        return false;
    }
    action->retain();
    m_inner = action;
    return true;
}

RepeatForever::~RepeatForever()
{
    if (m_inner) {
        m_inner->release();
    }
}

// Calls Action directly, as there is no total duration to keep. The inner action starts right
// away, because step returns early while it is not started.
void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_stopped = false;
    m_inner->startWithTarget(target);
    m_innerStarted = true;
}

void RepeatForever::stop()
{
    m_stopped = true;
    if (!m_inUpdate && m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
    Action::stop();
}

// m_elapsed counts within the current round. With an inner duration of 0.5 and a step of 1.25, two
// rounds are completed and the third is started and updated at 0.25 / 0.5 = 0.5.
void RepeatForever::step(float dt)
{
    if (m_stopped || !m_innerStarted) {
        return;
    }
    Node* target = m_originalTarget;
    m_inUpdate = true;
    m_elapsed += dt;
    const double d = m_inner->getDuration();
    // For so short a duration the loop condition below would stay true even at m_elapsed 0, and
    // the loop would not end.
    if (d <= kEps) {
        // Nothing to wait for: one round per step.
        {
            ExtraScope scope(m_elapsed);
            carry(m_elapsed);
            m_inner->updateAt(1.0);
        }
        m_inner->stop();
        m_elapsed = 0;
        if (m_stopped) {
            m_innerStarted = false;
        } else {
            m_inner->startWithTarget(target);
        }
    } else {
        while (m_elapsed >= d - kEps) {
            const double over = std::max(0.0, m_elapsed - d);
            {
                ExtraScope scope(over);
                carry(over);
                m_inner->updateAt(1.0);
            }
            m_inner->stop();
            // The overshoot opens the next round, so the rhythm doesn't drift with the frame
            // length.
            m_elapsed = over;
            if (m_stopped) {
                m_innerStarted = false;
                break;
            }
            // Published again because sub-actions may have set another value during updateAt.
            carry(over);
            m_inner->startWithTarget(target);
        }
        if (m_innerStarted && !m_stopped) {
            // The round is still under way, so nothing nested in it may see leftover time.
            ExtraScope scope(0);
            m_inner->updateAt(m_elapsed / d);
        }
    }
    m_inUpdate = false;
    // Carries out a stop that was requested while the inner action was being updated.
    if (m_stopped && m_innerStarted) {
        m_inner->stop();
        m_innerStarted = false;
    }
}

} // namespace engine
