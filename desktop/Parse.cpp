#include "desktop/Parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {

bool parseLong(const std::string& s, long& out)
{
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) {
        return false;
    }
    out = v;
    return true;
}

bool parseDouble(const std::string& s, double& out)
{
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

} // namespace host
