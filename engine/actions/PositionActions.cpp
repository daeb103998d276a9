/*
 * Moves a node along a curve that each action supplies through curveAt(). The shared update() adds
 * to the curve whatever else moved the node, so several movements can run together. The "To"
 * actions know their goal from the start but can work out the way there only in startWithTarget(),
 * once the node's position is known.
 */
#include "engine/actions/PositionActions.h"

#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <cmath>

namespace engine {
namespace {

// Cubic Bezier for one coordinate: the weights add up to 1, t = 0 gives a and t = 1 gives d.
float bezier(float a, float b, float c, float d, float t)
{
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace

void PositionAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    m_offset = Vec2::ZERO;
    m_lastSet = m_startPosition;
}

void PositionAction::update(float t)
{
    if (!m_target) {
        return;
    }
    // Whatever moved the node since our last step (another action, game
    // code) shifts our curve, so both movements show.
    Vec2 now = m_target->getPosition();
    if (!(now == m_lastSet)) {
        // If we last set (10, 0) and the node is now at (13, 0), the offset grows by (3, 0) and
        // stays in all later steps of this run.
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

// The base call comes first because it records m_startPosition, which the delta is taken from.
void MoveTo::startWithTarget(Node* target)
{
    PositionAction::startWithTarget(target);
    m_delta = m_end - m_startPosition;
}

Vec2 MoveTo::curveAt(float t) const
{
    // The exact end avoids a rounding error from start + delta. update() still adds the offset to
    // it.
    return t == 1 ? m_end : m_startPosition + m_delta * t;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return createWithInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps)
{
    if (jumps < 1) {
        platform::log("JumpBy: %d jumps, using 1", jumps);
        jumps = 1;
    }
    m_delta = delta;
    m_height = height;
    m_jumps = jumps;
    return initWithDuration(duration);
}

Vec2 JumpBy::curveAt(float t) const
{
    // With 2 jumps and a height of 10, t = 0.25 gives frac = 0.5 and a full 10 above the straight
    // path. At t = 1 frac is 0, so the last jump lands on the delta.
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
    // The zero delta only fills the place until startWithTarget() sets the real one.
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

// The curve starts at 0 because the control points and the end are relative to the start position.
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
    m_absolute = config;
    return BezierBy::init(duration, config);
}

// Derives the relative points from m_absolute, which stays unchanged, so a second run from another
// position, as in a Repeat, still heads for the same end.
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

} // namespace engine
