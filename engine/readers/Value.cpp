/*
 * Reads a loosely typed value as whatever the caller asks for. Each conversion switches on the
 * kind held, sends texts to one of two number readers and brings integer results into the int
 * range. The list and map accessors come in pairs: the const ones hand out a shared empty
 * container when the kind does not match, the others convert the value in place. None of them
 * reports a failure, so a caller who must tell a real 0 from a failed reading has to check
 * getType() first.
 */
#include "engine/readers/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine {

const Value Value::Null;

namespace {

// The const accessors return references to these two, so they must exist for the whole program and
// stay empty.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// atoi's reading: leading blanks, an optional sign, then digits; clamped.
long long leadingInteger(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Digits stop counting once v reaches 2^40, so a long text can not overflow.
        // "99999999999999" stops at 9999999999999, which is far above INT_MAX, and asInt still
        // clamps it correctly.
        if (v < (1LL << 40)) {
            v = v * 10 + (s[i] - '0');
        }
    }
    return negative ? -v : v;
}

// strtod's reading, independent of the C locale.
double leadingReal(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    // from_chars takes no leading '+', so the sign is read here and applied at the end.
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Without this test from_chars would accept the second minus itself, and "--5" would come out
    // as 5.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        return 0; // "--5" is no number
    }
    double v = 0;
    const char* first = s.data() + i;
    auto res = std::from_chars(first, s.data() + s.size(), v);
    // Both directions end here: "1e999" becomes infinity, "1e-999" becomes 0 or next to it.
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone here; pick the side the text points to.
        v = std::strtod(std::string(first, res.ptr).c_str(), nullptr);
    } else if (res.ec != std::errc()) {
        v = 0;
    }
    return negative ? -v : v;
}

int clampToInt(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for NaN and
    // for values outside int. What passes is cut toward zero: -1.9 gives -1.
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

int clampToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

} // namespace

int Value::asInt() const
{
    switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(m_data) ? 1 : 0;
    case Type::INTEGER: return std::get<int>(m_data);
    case Type::FLOAT: return clampToInt(static_cast<double>(std::get<float>(m_data)));
    case Type::DOUBLE: return clampToInt(std::get<double>(m_data));
    // Texts take the integer reader, not the real one, so "1e3" gives 1 here but 1000 from
    // asDouble().
    case Type::STRING: return clampToInt(leadingInteger(std::get<std::string>(m_data)));
    default: return 0;
    }
}

double Value::asDouble() const
{
    switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(m_data) ? 1.0 : 0.0;
    case Type::INTEGER: return std::get<int>(m_data);
    case Type::FLOAT: return std::get<float>(m_data);
    case Type::DOUBLE: return std::get<double>(m_data);
    case Type::STRING: return leadingReal(std::get<std::string>(m_data));
    default: return 0.0;
    }
}

float Value::asFloat() const
{
    if (getType() == Type::FLOAT) {
        return std::get<float>(m_data);
    }
    return static_cast<float>(asDouble());
}

bool Value::asBool() const
{
    switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(m_data);
    case Type::INTEGER: return std::get<int>(m_data) != 0;
    case Type::FLOAT: return std::get<float>(m_data) != 0.0f;
    case Type::DOUBLE: return std::get<double>(m_data) != 0.0;
    case Type::STRING: {
        const std::string& s = std::get<std::string>(m_data);
        // The match is exact: "0.0", "False" and a single blank all count as true.
        return !(s.empty() || s == "0" || s == "false");
    }
    default: return false;
    }
}

std::string Value::asString() const
{
    switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(m_data) ? "true" : "false";
    case Type::INTEGER: return std::to_string(std::get<int>(m_data));
    // The float overload matters: 0.1f gives "0.1", while widened to double it would give
    // "0.10000000149011612".
    case Type::FLOAT: return shortestText(std::get<float>(m_data));
    case Type::DOUBLE: return shortestText(std::get<double>(m_data));
    case Type::STRING: return std::get<std::string>(m_data);
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const
{
    const auto* v = std::get_if<ValueVector>(&m_data);
    return v ? *v : kEmptyVector;
}

const ValueMap& Value::asValueMap() const
{
    const auto* m = std::get_if<ValueMap>(&m_data);
    return m ? *m : kEmptyMap;
}

ValueVector& Value::asValueVector()
{
    // Destroys what the value held if it was no list. Overloads go by constness, so even a plain
    // read through a non-const Value lands here; use a const reference to look without changing
    // it.
    if (!std::holds_alternative<ValueVector>(m_data)) {
        m_data = ValueVector{};
    }
    return std::get<ValueVector>(m_data);
}

ValueMap& Value::asValueMap()
{
    if (!std::holds_alternative<ValueMap>(m_data)) {
        m_data = ValueMap{};
    }
    return std::get<ValueMap>(m_data);
}

const Value& valueAt(const ValueMap& map, const std::string& key)
{
    // find rather than operator[], which would need a mutable map and insert the missing key.
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

std::string shortestText(double v)
{
    // The longest shortest form of a double has 24 characters, as in "-1.7976931348623157e+308".
    // to_chars writes no terminator, so the length comes from res.ptr.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string shortestText(float v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

} // namespace engine
