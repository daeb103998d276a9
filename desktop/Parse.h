#pragma once
// Strict number parsing for the command line and scripts: the whole text must
// be the number, and out-of-range or non-finite values are refused.
#include <string>

namespace host {

bool parseLong(const std::string& s, long& out);
bool parseDouble(const std::string& s, double& out);

} // namespace host
