#pragma once
// A JNI method signature taken apart: "(ILjava/lang/String;)Z" gives the
// argument types and the return type; anything malformed is not valid.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct JavaSignature {
    std::vector<std::string> args; // "I", "Z", "Ljava/lang/String;", "[B", ...
    std::string ret;               // "V", "Z", ...
    bool valid = false;
    static JavaSignature parse(std::string_view signature);
};

} // namespace platform
