/*
 * Holds the one global frame remainder, 0 until a scope sets it.
 */
#include "engine/actions/FrameRemainder.h"

namespace engine {

double detail::g_frameRemainder = 0;

} // namespace engine
