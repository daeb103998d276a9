#pragma once
// Shows part of a sprite as a percentage: a bar growing from its midpoint, or
// a radial wipe sweeping clockwise from twelve o'clock around the midpoint.
//
// The sprite is held (retained), not a child: it is drawn by the window
// through this node, at this node's transform, tinted by this node's displayed
// colour and opacity times the sprite's own. The content size is the sprite's.
#include "engine/scene/Node.h"
#include "engine/scene/PercentageTarget.h"

#include <vector>

namespace engine {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);
    ~ProgressTimer() override;
    const char* getKind() const override { return "ProgressTimer"; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }

    void setType(Type type) { m_type = type; }
    Type getType() const { return m_type; }

    // Clamped to [0, 100]; not-a-number counts as 0.
    void setPercentage(float percentage) override;
    float getPercentage() const override { return m_percentage; }

    // Where the bar grows from / the centre of the wipe, in fractions of the size (clamped to [0, 1]).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Bar only: how much each axis follows the percentage. (1, 0) grows in x only, full height.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    // Radial only: sweep counter-clockwise instead.
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }

    // What shows, in content space (0..width, 0..height); the window maps it onto the sprite's picture.
    // Bar: the visible rectangle.
    Rect getBarRect() const;
    // Radial: a fan around the midpoint (first point), empty at 0 %, then the boundary points in sweep order.
    std::vector<Vec2> getRadialPolygon() const;

private:
    Sprite* m_sprite = nullptr;
    Type m_type = Type::RADIAL;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
};

} // namespace engine
