// Signatures taken apart into argument and return types, and the kind each
// type passes as.
#include "platform/jni/VmState.h"

#include <cstring>

namespace platform::detail {

// Cuts a signature into its type strings from left to right, and reduces a type to one letter,
// with arrays and classes both becoming 'L'. A malformed signature gives a fresh JavaSignature, so
// a caller never sees half-filled args.
char category(const std::string& type)
{
    if (type.empty()) {
        return '?';
    }
    return (type[0] == '[' || type[0] == 'L') ? 'L' : type[0];
}

} // namespace platform::detail

namespace platform {

JavaSignature JavaSignature::parse(std::string_view s)
{
    JavaSignature out;
    // Moves i past one type and returns its text, or "" on failure. In "(ILjava/lang/String;)Z"
    // the first call moves i from 1 to 2, the second from 2 to 20, where ')' ends the loop.
    auto readType = [&](size_t& i) -> std::string {
        size_t start = i;
        while (i < s.size() && s[i] == '[') {
            ++i;
        }
        if (i >= s.size()) {
            return {};
        }
        if (s[i] == 'L') {
            size_t end = s.find(';', i);
            if (end == std::string_view::npos || end == i + 1) {
                return {};
            }
            i = end + 1;
        } else if (std::strchr("ZBCSIJFDV", s[i]) && s[i] != '\0') {
            // strchr also matches the terminating zero, hence the extra test for a zero byte.
            ++i;
        } else {
            return {};
        }
        return std::string(s.substr(start, i - start));
    };
    if (s.empty() || s[0] != '(') {
        return out;
    }
    size_t i = 1;
    while (i < s.size() && s[i] != ')') {
        std::string t = readType(i);
        if (t.empty() || t == "V") {
            return JavaSignature{};
        }
        out.args.push_back(std::move(t));
    }
    if (i >= s.size()) {
        return JavaSignature{};
    }
    ++i;
    out.ret = readType(i);
    // Text after the return type, as in "()VI", is refused, and so is a returned array of void.
    if (out.ret.empty() || i != s.size() || (out.ret.size() > 1 && out.ret[0] == '[' && out.ret.back() == 'V')) {
        return JavaSignature{};
    }
    out.valid = true;
    return out;
}

} // namespace platform
