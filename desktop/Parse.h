#pragma once
// Strict number parsing for the command line and scripts: the whole text is a
// plain decimal number ("12", "-3", "0.5"): no blanks, no '+', no hex, no
// exponent, no inf or nan; and the value fits the use it is read for.
#include <string>

namespace host {

// The longest span of seconds a script or an option can name (about 31,700
// years). Simulated time, a double advanced by frame deltas, still moves at
// that size, and the wall clock takes steps up to it.
constexpr double kMaxSeconds = 1e12;

// "-?[0-9]+" within the type's range.
bool parseLong(const std::string& s, long& out);
bool parseInt(const std::string& s, int& out);
// "-?[0-9]+(.[0-9]*)?" or "-?.[0-9]+", finite.
bool parseDouble(const std::string& s, double& out);
// As parseDouble, within the range of a float (points on the screen).
bool parseFloat(const std::string& s, float& out);
// As parseDouble, from 0 to kMaxSeconds.
bool parseSeconds(const std::string& s, double& out);

} // namespace host
