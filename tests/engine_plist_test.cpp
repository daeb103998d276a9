/*
 * Checks how property lists become Value trees, working from single values up to whole files. The
 * first tests fix how a Value converts between text and numbers, and the file tests build on those
 * rules, reading the same data once with its types and once as plain text. Later tests feed in
 * wrong roots and damaged XML, where a reader must log the problem and return what it can, and the
 * last one covers the base64 decoder alone.
 */
#include "engine/assets/FileUtils.h"
#include "engine/readers/Plist.h"
#include "engine/readers/Value.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::valueAt;
namespace plist = engine::plist;

namespace {

class PlistTest : public ::testing::Test {
protected:
    // Relative names such as "types.plist" resolve against this folder in the source tree, so the
    // file tests do not depend on the working directory.
    void SetUp() override { FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/tests/data/readers"); }
};

TEST(ValueText, EveryScalarHasOneTextForm)
{
    // Whole doubles lose their fraction, so 3.0 reads "3", and 0.1f reads "0.1" rather than the
    // longer digits it has once widened to double. Null and containers have no text and give an
    // empty string.
    struct Case {
        Value v;
        const char* text;
    };
    const Case cases[] = {
        {Value(true), "true"},         {Value(false), "false"},     {Value(-42), "-42"},
        {Value(3.0), "3"},             {Value(1.5), "1.5"},         {Value(0.25), "0.25"},
        {Value(0.1), "0.1"},           {Value(0.1f), "0.1"},        {Value(1e20), "1e+20"},
        {Value("as is"), "as is"},     {Value(), ""},               {Value(engine::ValueVector{Value(1)}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.asString(), c.text);
        // The text reads back to the same number.
        if (c.v.getType() == Value::Type::DOUBLE) {
            EXPECT_EQ(Value(c.v.asString()).asDouble(), c.v.asDouble());
        }
    }
}

TEST(ValueText, TextReadsAsNumbersTheWayAtoiDoes)
{
    // The three readings are independent. As a bool, all of these texts but "", "0" and "false"
    // are true, even "abc" and "--5"; as an int, "true" is 0. Too large a number stops at the int
    // maximum while the double keeps its value.
    struct Case {
        const char* text;
        int asInt;
        bool asBool;
        double asDouble;
    };
    const Case cases[] = {
        {"", 0, false, 0},          {"0", 0, false, 0},        {"false", 0, false, 0},   {"true", 0, true, 0},
        {"1", 1, true, 1},          {"  -12abc", -12, true, -12}, {"+7", 7, true, 7},     {"1.9", 1, true, 1.9},
        {"3:4", 3, true, 3},        {"--5", 0, true, 0},       {"99999999999", 2147483647, true, 99999999999.0},
        {"abc", 0, true, 0},
    };
    for (const Case& c : cases) {
        Value v(c.text);
        EXPECT_EQ(v.asInt(), c.asInt) << c.text;
        EXPECT_EQ(v.asBool(), c.asBool) << c.text;
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << c.text;
        // atoi has no defined result for a number that does not fit, so the 11-digit text is left
        // out of this comparison.
        if (std::string(c.text).size() < 10) {
            EXPECT_EQ(v.asInt(), std::atoi(c.text)) << c.text;
        }
    }
    // Converting NaN or 1e30 to int directly is undefined in C++, so both need a chosen answer: 0
    // and the int maximum.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value(1e30).asInt(), 2147483647);
}

TEST_F(PlistTest, ReadsEveryTypeAndItsTextForm)
{
    ValueMap typed = FileUtils::getInstance().getValueMapFromFile("types.plist");
    ValueMap text = FileUtils::getInstance().getStringDictionaryFromFile("types.plist");
    // The 12 scalars in the table plus "list".
    ASSERT_EQ(typed.size(), 13u);
    using T = Value::Type;
    struct Case {
        const char* key;
        T type;
        const char* text;
    };
    // A date stays text, and data is stored as its decoded bytes, so "blob" reads "hello" and not
    // base64.
    const Case cases[] = {
        {"text", T::STRING, "two & three"},
        {"empty", T::STRING, ""},
        {"int", T::INTEGER, "-42"},
        {"padded", T::INTEGER, "7"},
        {"half", T::DOUBLE, "1.5"},
        {"three", T::DOUBLE, "3"},
        {"quarter", T::DOUBLE, "0.25"},
        {"tiny", T::DOUBLE, "-0.0025"},
        {"yes", T::BOOLEAN, "true"},
        {"no", T::BOOLEAN, "false"},
        {"when", T::STRING, "2024-05-01T10:00:00Z"},
        {"blob", T::STRING, "hello"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueAt(typed, c.key).getType(), c.type) << c.key;
        EXPECT_EQ(valueAt(typed, c.key).asString(), c.text) << c.key;
        EXPECT_EQ(valueAt(text, c.key).getType(), T::STRING) << c.key;
        EXPECT_EQ(valueAt(text, c.key).asString(), c.text) << c.key;
    }
    // Containers keep their shape in both readings; scalars inside them follow the same rule.
    const auto& list = valueAt(typed, "list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].getType(), T::INTEGER);
    // The same nested number is 2.0 here and "2" in the text reading below, so the conversion
    // reaches into dictionaries inside arrays.
    EXPECT_EQ(valueAt(list[2].asValueMap(), "deep").asDouble(), 2.0);
    const auto& textList = valueAt(text, "list").asValueVector();
    ASSERT_EQ(textList.size(), 3u);
    EXPECT_EQ(valueAt(textList[2].asValueMap(), "deep").getType(), T::STRING);
    EXPECT_EQ(valueAt(textList[2].asValueMap(), "deep").asString(), "2");
    EXPECT_TRUE(valueAt(typed, "absent").isNull());
}

// The level catalogue reads every field as text: these readings decide a level's flags.
TEST_F(PlistTest, CatalogueReadingsFollowTheTextForm)
{
    ValueMap cat = plist::readStringDictionaryFile("target.xml");
    ASSERT_EQ(cat.size(), 3u);
    // The auto return type drops any reference, so each call hands back its own copy of the value.
    auto field = [&](const char* level, const char* key) { return valueAt(valueAt(cat, level).asValueMap(), key); };
    // Both conditions matter: the text must not be "false", and it must also read as a non-zero
    // integer. "true" passes the first and fails the second, because its integer reading is 0.
    auto hard = [&](const char* level) { return field(level, "hard").asString() != "false" && field(level, "hard").asInt() != 0; };
    struct Case {
        const char* level;
        int mode;
        bool grow;
        bool hard;
    };
    // <true/> for "hard" reads "true", which is not a non-zero integer: not hard.
    const Case cases[] = {{"1", 1, true, true}, {"2", 2, false, false}, {"3", 1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(field(c.level, "mode").asInt(), c.mode) << c.level;
        // Here asBool decides, so the text "true" does count, unlike for "hard".
        EXPECT_EQ(field(c.level, "grow").asBool(), c.grow) << c.level;
        EXPECT_EQ(hard(c.level), c.hard) << c.level;
    }
    // Must be compared as text: asInt would stop at the colon and give 11.
    EXPECT_EQ(field("1", "condition").asString(), "11:20,40:12");
    EXPECT_EQ(field("1", "sugar").asString(), "5");
    EXPECT_EQ(field("1", "move").asInt(), 25);
    EXPECT_EQ(field("3", "move").asString(), ""); // absent keys read as empty text
    EXPECT_EQ(field("3", "move").asInt(), 0);
}

TEST_F(PlistTest, TextDictionaryLooksUpByKey)
{
    ValueMap ui = FileUtils::getInstance().getStringDictionaryFromFile("UI.xml");
    EXPECT_EQ(valueAt(ui, "Hard").asString(), "困难");
    EXPECT_EQ(valueAt(ui, "comingSoon").asString(), "More levels soon!");
    // A missing key gives the same text as an empty entry, so the text alone cannot tell them
    // apart.
    EXPECT_EQ(valueAt(ui, "nope").asString(), "");
}

TEST_F(PlistTest, ArraysAndBareRoots)
{
    EXPECT_EQ(plist::readArray("<plist><array><integer>1</integer><false/></array></plist>", "t").size(), 2u);
    // A <dict> without the <plist> around it is accepted as a root.
    EXPECT_EQ(valueAt(plist::readDictionary("<dict><key>a</key><string>b</string></dict>", "t"), "a").asString(), "b");
    // A dict is no array, and the other way round.
    EXPECT_TRUE(plist::readArray("<plist><dict/></plist>", "t").empty());
    EXPECT_TRUE(plist::readDictionary("<plist><array/></plist>", "t").empty());
}

TEST_F(PlistTest, BadInputIsLoggedAndGivesEmptyOrDefault)
{
    // A key whose value is bad still counts, as with "twelve". A key with no value, or a value
    // with no key, is dropped and reading goes on: in the row with a, b and <true/>, only b is
    // left.
    struct Case {
        std::string xml;
        const char* logged;
        size_t keys; // keys that still come through
    };
    std::string deep = "<plist>";
    // 300 levels, enough to pass the reader's nesting limit.
    for (int i = 0; i < 300; ++i) deep += "<array>";
    for (int i = 0; i < 300; ++i) deep += "</array>";
    deep += "</plist>";
    const Case cases[] = {
        {"<plist><dict><key>a</key><string>x</dict></plist>", "malformed XML", 0},
        {"", "malformed XML", 0},
        {"bplist00\x01\x02", "binary property lists", 0},
        {"<html><body/></html>", "no <dict> or <array>", 0},
        {"<plist><dict><key>a</key></dict></plist>", "has no value", 0},
        {"<plist><dict><key>a</key><key>b</key><true/></dict></plist>", "has no value", 1},
        {"<plist><dict><string>x</string><key>b</key><true/></dict></plist>", "without a <key>", 1},
        {"<plist><dict><key>n</key><integer>twelve</integer></dict></plist>", "is not a number", 1},
        {"<plist><dict><key>n</key><integer>99999999999</integer></dict></plist>", "out of range", 1},
        {"<plist><dict><key>r</key><real>1.5.5</real></dict></plist>", "is not a number", 1},
        {"<plist><dict><key>d</key><data>@@@</data></dict></plist>", "not base64", 1},
        {"<plist><dict><key>u</key><blob/></dict></plist>", "unknown element", 1},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so a message from an earlier row cannot satisfy the check.
        platform::LogCapture cap;
        ValueMap m = FileUtils::getInstance().getValueMapFromData(c.xml);
        EXPECT_TRUE(cap.contains(c.logged)) << c.xml;
        EXPECT_EQ(m.size(), c.keys) << c.xml;
    }
    platform::LogCapture cap;
    // Going too deep does not discard everything: the outermost array still holds its one element.
    EXPECT_TRUE(plist::readArray(deep, "deep").size() == 1u);
    EXPECT_TRUE(cap.contains("nested deeper"));
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("no/such.plist").empty());
    EXPECT_TRUE(cap.contains("not found"));
}

TEST(PlistBase64, DecodesWithWhitespaceAndPadding)
{
    std::string out;
    EXPECT_TRUE(plist::decodeBase64("aGVs\n bG8=", out));
    EXPECT_EQ(out, "hello");
    // Padding may be missing: six characters carry 36 bits, which make four bytes with four bits
    // left over.
    EXPECT_TRUE(plist::decodeBase64("AAEC/w", out));
    // The length is passed explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    EXPECT_EQ(out, std::string("\x00\x01\x02\xff", 4));
    EXPECT_FALSE(plist::decodeBase64("aGk=aGk=", out)); // data after padding
    // The dash belongs to the URL variant of base64, which is not accepted.
    EXPECT_FALSE(plist::decodeBase64("a-b", out));
}

} // namespace
