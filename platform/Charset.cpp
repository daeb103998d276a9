/*
 * Converts text between UTF-8 and other charsets through iconv, and checks or measures UTF-8 by
 * hand. encode and decode share one loop: a Converter runs until iconv refuses a sequence, the
 * caller drops the refused input, appends a substitute and runs the same Converter on the rest,
 * and finish flushes it at the end. sanitizeUtf8 and utf16Length work without iconv.
 */
#include "platform/Charset.h"

#include "platform/Log.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence at the start of `s`, 0 when malformed.
size_t utf8SequenceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        // C0 and C1 are left out because they could only start overlong forms of ASCII. For C3 A9
        // the lead byte gives 3 and the loop below makes (3 << 6) | 0x29 = 0xE9.
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

bool validName(std::string_view charset)
{
    // iconv reads suffixes such as "//TRANSLIT" out of the name; Java names never hold a slash.
    return !charset.empty() && charset.find('/') == std::string_view::npos && charset.size() < 64;
}

class Converter {
public:
    // Owns one iconv descriptor, hence no copies: two owners would close it twice. run and finish
    // need an open descriptor, which ok() reports.
    Converter(std::string_view to, std::string_view from)
        : m_cd(iconv_open(std::string(to).c_str(), std::string(from).c_str()))
    {
    }
    ~Converter()
    {
        if (ok()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the count of input bytes consumed
    // before the first sequence iconv refuses (all of them on success).
    size_t run(std::string_view in, std::string& out)
    {
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buf[256];
        while (inLeft > 0) {
            char* outPtr = buf;
            size_t outLeft = sizeof buf;
            size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // errno is saved before append can change it. E2BIG only means that buf is full, so
            // the loop goes round with an empty one; iconv has already moved inPtr and inLeft past
            // what it converted.
            int err = errno;
            out.append(buf, static_cast<size_t>(outPtr - buf));
            if (r == static_cast<size_t>(-1) && err != E2BIG) {
                break; // EILSEQ or EINVAL: the caller replaces the sequence and goes on
            }
        }
        return in.size() - inLeft;
    }

    void finish(std::string& out)
    {
        // Null input makes iconv write the closing bytes a stateful charset needs, such as the
        // return to ASCII in ISO-2022-JP. It belongs after the last run.
        char buf[64];
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buf, static_cast<size_t>(outPtr - buf));
    }

private:
    iconv_t m_cd;
};

} // namespace

bool Charset::isSupported(std::string_view charset)
{
    return validName(charset) && Converter(charset, "UTF-8").ok();
}

std::optional<std::string> Charset::encode(std::string_view utf8, std::string_view charset)
{
    if (!validName(charset)) {
        platform::log("Charset: unsupported charset \"%.*s\"", static_cast<int>(charset.size()), charset.data());
        return std::nullopt;
    }
    Converter conv(charset, "UTF-8");
    if (!conv.ok()) {
        platform::log("Charset: unsupported charset \"%.*s\"", static_cast<int>(charset.size()), charset.data());
        return std::nullopt;
    }
    // The substitute has to be in the target charset too: in UTF-16LE '?' is the two bytes 3F 00,
    // and a lone 3F would shift every later unit. A second Converter makes it, so the state of
    // conv is not disturbed.
    std::string question;
    {
        Converter q(charset, "UTF-8");
        q.run("?", question);
        q.finish(question);
        if (question.empty()) {
            question.push_back('?');
        }
    }
    std::string out;
    while (!utf8.empty()) {
        size_t used = conv.run(utf8, out);
        utf8.remove_prefix(used);
        if (utf8.empty()) {
            break;
        }
        // iconv can stop at a good character the charset lacks as well as at malformed input. A
        // good one is skipped whole, so a three-byte euro sign costs one '?', not three; a
        // malformed one loses one byte, which keeps the loop moving.
        size_t skip = utf8SequenceLength(utf8);
        utf8.remove_prefix(skip == 0 ? 1 : skip);
        out += question;
    }
    conv.finish(out);
    return out;
}

std::optional<std::string> Charset::decode(std::string_view bytes, std::string_view charset)
{
    Converter conv("UTF-8", charset);
    if (!validName(charset) || !conv.ok()) {
        platform::log("Charset: unsupported charset \"%.*s\"", static_cast<int>(charset.size()), charset.data());
        return std::nullopt;
    }
    std::string out;
    while (!bytes.empty()) {
        size_t used = conv.run(bytes, out);
        bytes.remove_prefix(used);
        if (bytes.empty()) {
            break;
        }
        bytes.remove_prefix(1);
        out += kReplacement;
    }
    conv.finish(out);
    return out;
}

bool Charset::sanitizeUtf8(std::string& text)
{
    // rest looks into text, so text may only be replaced after the loop.
    std::string_view rest = text;
    std::string out;
    bool valid = true;
    while (!rest.empty()) {
        size_t n = utf8SequenceLength(rest);
        if (n == 0) {
            valid = false;
            out += kReplacement;
            rest.remove_prefix(1);
        } else {
            out.append(rest.substr(0, n));
            rest.remove_prefix(n);
        }
    }
    if (!valid) {
        text = std::move(out);
    }
    return valid;
}

size_t Charset::utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            // Each character counts once, at its lead byte; leads from F0 up need a surrogate
            // pair. An "a", an e-acute and an emoji take 1 + 2 + 4 bytes and give 1 + 1 + 2 = 4
            // units.
            units += (c >= 0xF0) ? 2 : 1;
        }
    }
    return units;
}

} // namespace platform
