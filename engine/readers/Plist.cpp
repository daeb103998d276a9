/*
 * Turns XML property lists into trees of Value and decodes base64 text into bytes. read() parses
 * the text with pugixml, picks the root object and hands it to Reader, which walks the elements
 * recursively; the dictionary and array readers then insist on one root type. Damage is logged
 * under the caller's label and kept local where possible: a bad number becomes 0, while a document
 * that cannot be read at all gives a null Value, which those readers turn into an empty container.
 * No state survives between calls.
 */
#include "engine/readers/Plist.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <charconv>
#include <climits>

#include <pugixml.hpp>

namespace engine::plist {

namespace {

// Deeper nesting than any real file has; stops hostile input from exhausting the stack.
constexpr int kMaxDepth = 128;

// The result is a view into the caller's characters, so these must outlive it. For "  42\n", b = 2
// and e = 3, giving the two characters "42".
std::string_view trim(std::string_view s)
{
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    // All blank or empty: substr(npos) would throw, so this has to return first.
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Joins every direct text and CDATA child, because one element's text can be split over several
// nodes: a<![CDATA[b]]>c gives "abc".
std::string textOf(const pugi::xml_node& node)
{
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        }
    }
    return out;
}

struct Reader {
    // Held by reference, so the label must outlive the Reader; read() uses both within a single
    // call.
    const std::string& what;
    bool asText;

    // Numbers and booleans pass through here, so asText turns them into strings at one point.
    // Strings, dates and data are text already and bypass it.
    Value scalar(Value v) const { return asText ? Value(v.asString()) : v; }

    Value parseInteger(const pugi::xml_node& node) const
    {
        std::string raw = textOf(node);
        std::string_view t = trim(raw);
        // from_chars accepts a leading minus but no plus.
        if (!t.empty() && t.front() == '+') {
            t.remove_prefix(1);
        }
        long long v = 0;
        auto res = std::from_chars(t.data(), t.data() + t.size(), v);
        // Requires the whole text to be used, so "12abc" is rejected. On overflow from_chars still
        // moves ptr past all the digits, which lets a too long number through to the clamping
        // below.
        if (t.empty() || res.ptr != t.data() + t.size() || (res.ec != std::errc() && res.ec != std::errc::result_out_of_range)) {
            platform::log("plist: %s: <integer> \"%s\" is not a number, read as 0", what.c_str(), raw.c_str());
            return scalar(Value(0));
        }
        if (res.ec == std::errc::result_out_of_range || v > INT_MAX || v < INT_MIN) {
            platform::log("plist: %s: <integer> %s out of range, clamped", what.c_str(), std::string(t).c_str());
            // The sign comes from the text because from_chars leaves v at 0 on overflow.
            bool negative = !t.empty() && t.front() == '-';
            return scalar(Value(negative ? INT_MIN : INT_MAX));
        }
        return scalar(Value(static_cast<int>(v)));
    }

    Value parseReal(const pugi::xml_node& node) const
    {
        std::string raw = textOf(node);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '+') {
            t.remove_prefix(1);
        }
        double v = 0;
        auto res = std::from_chars(t.data(), t.data() + t.size(), v);
        // Unlike in parseInteger, a value outside the range of double ends here too and reads as 0
        // instead of being clamped.
        if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) {
            platform::log("plist: %s: <real> \"%s\" is not a number, read as 0", what.c_str(), raw.c_str());
            return scalar(Value(0.0));
        }
        return scalar(Value(v));
    }

    Value parse(const pugi::xml_node& node, int depth) const
    {
        // The root has depth 0, so 128 is still parsed and 129 gives a null Value. The parent
        // stores that null under its key or index, so array positions do not shift.
        if (depth > kMaxDepth) {
            platform::log("plist: %s: nested deeper than %d, cut off", what.c_str(), kMaxDepth);
            return {};
        }
        std::string_view name = node.name();
        if (name == "dict") {
            ValueMap map;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) {
                    continue;
                }
                if (std::string_view(c.name()) != "key") {
                    platform::log("plist: %s: <%s> without a <key> in a dict, skipped", what.c_str(), c.name());
                    continue;
                }
                pugi::xml_node v = c.next_sibling();
                // Steps over text or other non-element nodes between the key and its value.
                while (v && v.type() != pugi::node_element) {
                    v = v.next_sibling();
                }
                std::string key = textOf(c);
                // c stays on the valueless key, so the loop's next step reaches the following
                // <key> and its pair is still read.
                if (!v || std::string_view(v.name()) == "key") {
                    platform::log("plist: %s: key \"%s\" has no value", what.c_str(), key.c_str());
                    continue;
                }
                // When a key occurs twice, the later value wins.
                map.insert_or_assign(std::move(key), parse(v, depth + 1));
                // Continues from the value; otherwise the loop would meet it again and log it as
                // an element without a key.
                c = v;
            }
            return Value(std::move(map));
        }
        if (name == "array") {
            ValueVector vec;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_element) {
                    vec.push_back(parse(c, depth + 1));
                }
            }
            return Value(std::move(vec));
        }
        if (name == "string") {
            return Value(textOf(node));
        }
        if (name == "integer") {
            return parseInteger(node);
        }
        if (name == "real") {
            return parseReal(node);
        }
        if (name == "true" || name == "false") {
            return scalar(Value(name == "true"));
        }
        if (name == "date") {
            // The view from trim() points into a temporary string that lives only until the end of
            // this statement, hence the copy.
            return Value(std::string(trim(textOf(node))));
        }
        if (name == "data") {
            std::string bytes;
            if (!decodeBase64(textOf(node), bytes)) {
                platform::log("plist: %s: <data> is not base64, read as empty", what.c_str());
                // decodeBase64 leaves the bytes decoded before the error in its output.
                bytes.clear();
            }
            return Value(std::move(bytes));
        }
        platform::log("plist: %s: unknown element <%s>, read as nothing", what.c_str(), node.name());
        return {};
    }
};

pugi::xml_node rootObject(const pugi::xml_document& doc)
{
    pugi::xml_node top = doc.document_element();
    if (std::string_view(top.name()) == "plist") {
        for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) {
                return c;
            }
        }
        // An empty <plist> gives a null node, which read() reports.
        return {};
    }
    return top; // a bare <dict> or <array> is accepted too
}

} // namespace

Value read(std::string_view xml, const std::string& what, bool scalarsAsText)
{
    // Checked before parsing so that the log names the real cause instead of malformed XML.
    if (xml.substr(0, 6) == "bplist") {
        platform::log("plist: %s: binary property lists are not supported", what.c_str());
        return {};
    }
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
        platform::log("plist: %s: malformed XML at byte %lld: %s", what.c_str(), static_cast<long long>(res.offset),
                      res.description());
        return {};
    }
    pugi::xml_node root = rootObject(doc);
    std::string_view rootName = root.name();
    if (!root || (rootName != "dict" && rootName != "array")) {
        platform::log("plist: %s: no <dict> or <array> at the top", what.c_str());
        return {};
    }
    Reader reader{what, scalarsAsText};
    return reader.parse(root, 0);
}

ValueMap readDictionary(std::string_view xml, const std::string& what)
{
    Value v = read(xml, what);
    if (v.getType() != Value::Type::MAP) {
        // A null Value means read() has already logged the reason, so only a wrong root type is
        // reported here.
        if (!v.isNull()) {
            platform::log("plist: %s: top object is not a dict", what.c_str());
        }
        return {};
    }
    return std::move(v.asValueMap());
}

ValueVector readArray(std::string_view xml, const std::string& what)
{
    Value v = read(xml, what);
    if (v.getType() != Value::Type::VECTOR) {
        if (!v.isNull()) {
            platform::log("plist: %s: top object is not an array", what.c_str());
        }
        return {};
    }
    return std::move(v.asValueVector());
}

ValueMap readStringDictionary(std::string_view xml, const std::string& what)
{
    Value v = read(xml, what, true);
    if (v.getType() != Value::Type::MAP) {
        if (!v.isNull()) {
            platform::log("plist: %s: top object is not a dict", what.c_str());
        }
        return {};
    }
    return std::move(v.asValueMap());
}

ValueMap readStringDictionaryFile(const std::string& assetPath)
{
    return FileUtils::getInstance().getStringDictionaryFromFile(assetPath);
}

// Collects 6 bits per character and emits a byte whenever 8 are there. "TWE=" gives 19, 22, 4:
// after 12 bits 'M' leaves with 4 bits kept, after 10 bits 'a' leaves, and the last 2 bits are
// dropped. Whitespace is skipped and missing padding accepted. The input must not view out, which
// is cleared first.
bool decodeBase64(std::string_view in, std::string& out)
{
    out.clear();
    out.reserve(in.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : in) {
        int v;
        if (ch >= 'A' && ch <= 'Z') {
            v = ch - 'A';
        } else if (ch >= 'a' && ch <= 'z') {
            v = ch - 'a' + 26;
        } else if (ch >= '0' && ch <= '9') {
            v = ch - '0' + 52;
        } else if (ch == '+') {
            v = 62;
        } else if (ch == '/') {
            v = 63;
        } else if (ch == '=') {
            padding = true;
            continue;
        } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
            continue;
        } else {
            return false;
        }
        if (padding) {
            return false; // data after the padding
        }
        // Old bits shifted out at the top are harmless: unsigned arithmetic wraps, and their bytes
        // have already been written.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

} // namespace engine::plist
