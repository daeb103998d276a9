#pragma once
// The frame remainder: how much of the current frame's time is left after the
// point in action time that the running code stands at.
//
// The action manager sets it to 0 around each step. An action that reaches a
// point inside the frame (an interval that ends with an overshoot, a
// composite that starts or finishes a sub-action) sets it to the time left
// after that point while it runs what happens there. An action started from a
// callback at such a point is first stepped by the remainder in the same
// frame, so chains of delays started from callbacks add up exactly.
namespace engine {

namespace detail {
extern double g_frameRemainder;
}

// Seconds, never negative; 0 outside any action step.
inline double frameRemainder()
{
    return detail::g_frameRemainder;
}

// Sets the remainder (negative values count as 0) for its lifetime.
class FrameRemainderScope {
public:
    explicit FrameRemainderScope(double seconds) : m_saved(detail::g_frameRemainder)
    {
        detail::g_frameRemainder = seconds > 0 ? seconds : 0;
    }
    ~FrameRemainderScope() { detail::g_frameRemainder = m_saved; }
    FrameRemainderScope(const FrameRemainderScope&) = delete;
    FrameRemainderScope& operator=(const FrameRemainderScope&) = delete;

private:
    double m_saved;
};

} // namespace engine
