/*
 * Reads numbers in two steps: plainDecimal checks the shape of the whole text, then the C library
 * converts it. The narrower readers build on parseLong and parseDouble and add their own range.
 * Each writes its output only on success, so a caller's default survives a bad text.
 */
#include "desktop/Parse.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-?[0-9]+" with `fraction`: also "-?[0-9]+.[0-9]*" and "-?.[0-9]+".
bool plainDecimal(const std::string& s, bool fraction)
{
    // A lone "-" or "." gets this far but has no digits, so the last test refuses it; "5." and
    // ".5" both pass.
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (fraction && i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == s.size();
}

} // namespace

bool parseLong(const std::string& s, long& out)
{
    if (!plainDecimal(s, false)) {
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long v = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return false;
    }
    out = v;
    return true;
}

bool parseInt(const std::string& s, int& out)
{
    long v = 0;
    if (!parseLong(s, v) || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool parseDouble(const std::string& s, double& out)
{
    if (!plainDecimal(s, true)) {
        return false;
    }
    // Without an exponent only a number of over 300 digits overflows (to
    // inf); one too small to hold reads as 0 or a denormal, which is fine.
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

bool parseFloat(const std::string& s, float& out)
{
    double v = 0;
    // The range is tested before the cast, because converting a double beyond a float's range is
    // undefined.
    if (!parseDouble(s, v) || std::fabs(v) > FLT_MAX) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool parseSeconds(const std::string& s, double& out)
{
    double v = 0;
    if (!parseDouble(s, v) || v < 0 || v > kMaxSeconds) {
        return false;
    }
    out = v;
    return true;
}

} // namespace host
