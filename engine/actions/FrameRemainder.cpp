#include "engine/actions/FrameRemainder.h"

#include <algorithm>

namespace engine {
namespace {
double g_remainder = 0;
}

double frameRemainder()
{
    return g_remainder;
}

FrameRemainderScope::FrameRemainderScope(double seconds) : m_saved(g_remainder)
{
    g_remainder = std::max(0.0, seconds);
}

FrameRemainderScope::~FrameRemainderScope()
{
    g_remainder = m_saved;
}

} // namespace engine
