#pragma once
// A loosely typed value as the data files deliver it: nothing, a bool, a
// number, a text, a list or a dictionary. Conversions never fail: a value of
// another kind, or a text that does not read as a number, gives 0 / false / "".
//
// ValueMap is an ordered std::map: iteration follows key order, so anything
// that walks a dictionary behaves the same on every run.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(v) {}
    Value(float v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(const char* v) : m_data(std::string(v ? v : "")) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(ValueVector v) : m_data(std::move(v)) {}
    Value(ValueMap v) : m_data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(m_data.index()); }
    bool isNull() const { return getType() == Type::NONE; }

    // Numbers from text read their leading part only, as atoi/strtod do:
    // "12abc" -> 12, " -3" -> -3, "true" -> 0, "1.9" -> 1 (asInt).
    // Out-of-range numbers clamp to the int range; NaN gives 0.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // A text is false when it is "", "0" or "false", true otherwise.
    bool asBool() const;
    // The one text form of every scalar: true -> "true", false -> "false",
    // integers in decimal, reals as the shortest text that reads back to the
    // same number ("1.5", "2", "0.25", "1e+20"); none, lists and maps -> "".
    std::string asString() const;

    // The list / dictionary held, or an empty one for any other kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access: a value of another kind becomes an empty list / map first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return m_data == o.m_data; }

    static const Value Null;

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap> m_data;
};

// The value under key, or Value::Null when the key is absent.
const Value& valueAt(const ValueMap& map, const std::string& key);

// The shortest decimal text that reads back to exactly v ("3", "1.5", "0.1").
std::string shortestText(double v);
std::string shortestText(float v);

} // namespace engine
