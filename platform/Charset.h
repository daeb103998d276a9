#pragma once
// Java's String.getBytes(charset) and new String(bytes, charset) on top of
// the C library's iconv. Texts inside the program are UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Charset {
    // False for a name iconv does not know (Java would throw UnsupportedEncodingException).
    static bool isSupported(std::string_view charset);

    // UTF-8 text to bytes of `charset`. A character the charset cannot hold
    // becomes '?', as Java does; malformed UTF-8 input is treated the same way.
    // nullopt (and a log line) for an unknown charset.
    static std::optional<std::string> encode(std::string_view utf8, std::string_view charset);

    // Bytes of `charset` to UTF-8. A malformed sequence becomes U+FFFD.
    static std::optional<std::string> decode(std::string_view bytes, std::string_view charset);

    // Replaces malformed UTF-8 sequences with U+FFFD; returns true when the input was already valid.
    static bool sanitizeUtf8(std::string& text);

    // Number of UTF-16 units of valid UTF-8 text (Java's String.length()).
    static size_t utf16Length(std::string_view utf8);
};

} // namespace platform
