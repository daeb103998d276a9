#pragma once
// Actions that move a node along a curve: straight moves, jumps and cubic
// Bezier curves, each in a "By" (relative) and a "To" (absolute) form.
//
// They move the node by their own change since their previous step, so
// several of them on one node add up. Alone on a node, a "To" action ends
// exactly on its target.
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Types.h"

namespace engine {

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

} // namespace engine
