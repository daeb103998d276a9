/*
 * Checks text measuring, line wrapping, font lookup and the size and visible text of labels.
 * FontMetrics keeps its asset root, path resolver and cache in static state, so the fixture resets
 * them around the tests and gives each one an empty assets directory. Most expected sizes are
 * built from width() and lineHeight() on the fallback font, which makes them relations between
 * measurements and not fixed pixel counts. Font files are written or copied into the directory
 * before the asset root is pointed at it.
 */
#include "engine/scene/Director.h"
#include "engine/scene/FontMetrics.h"
#include "engine/scene/Label.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// The path is copied once at namespace scope, so the roots and resolvers that tests install later
// do not change it.
const std::string kSans = FontMetrics::fallbackFontPath();

// Expected widths come from the same measuring code that labels are compared with, so a test using
// this finds wrong layout, not wrong glyph data.
float width(const std::string& text, float size = 32)
{
    return FontMetrics::textWidth(kSans, size, text);
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance()->reset();
        // An empty function means no resolver, so lookup starts from the asset root again whatever
        // an earlier test installed.
        FontMetrics::setPathResolver({});
        FontMetrics::setAssetRoot("");
        FontMetrics::clearCache();
        dir = makeTempDir("label_test_assets");
        // Starts from an empty tree even if the directory held files; create_directories then
        // makes dir again along with fonts.
        fs::remove_all(dir);
        fs::create_directories(dir / "fonts");
    }
    void TearDown() override
    {
        // The root and the cache are cleared before the files go, so nothing keeps referring to a
        // font that is about to be deleted.
        FontMetrics::setAssetRoot("");
        FontMetrics::clearCache();
        fs::remove_all(dir);
        Director::getInstance()->reset();
    }
    fs::path dir;
};

// Ratios are used where the glyph widths themselves do not matter. The line height is worked out
// from the font's own figures: 32 * (1901 + 483) / 2048 = 37.25. Empty text and size 0 must both
// measure exactly 0.
TEST_F(LabelTest, MeasuresWithTheFontsGlyphs)
{
    ASSERT_TRUE(fs::exists(kSans)) << "fonts-dejavu-core is needed";
    EXPECT_GT(width("WWW"), 2 * width("iii"));
    EXPECT_LT(width("AV"), width("A") + width("V")); // kerning pulls the pair together
    EXPECT_NEAR(width("Hello", 64), 2 * width("Hello", 32), 1e-3);
    // DejaVu Sans: ascent 1901, descent -483, no line gap, 2048 units per em.
    EXPECT_NEAR(FontMetrics::lineHeight(kSans, 32), 32.0f * (1901 + 483) / 2048, 1e-3);
    EXPECT_EQ(width(""), 0);
    EXPECT_EQ(width("abc", 0), 0);
}

TEST_F(LabelTest, WrapsAtSpacesBetweenCJKAndInsideLongWords)
{
    const float cjk = width("中"); // DejaVu has no CJK glyphs: every one is the same box
    // A wrap of 0 breaks at newlines only; "\r\n" is one break and an empty line is kept. Limits
    // lie slightly above the text that should fit: 2.5 boxes hold two CJK characters, so six make
    // three lines. A word too long for a line starts on a fresh one before it is cut: with room
    // for five, twelve n's after "hi" give 5, 5 and 2.
    struct Case {
        std::string text;
        float wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"Hello", 0, {"Hello"}},
        {"a\nbb\r\n\nccc", 0, {"a", "bb", "", "ccc"}},
        {"one two three", width("one two") + 1, {"one two", "three"}},
        {"one   two", width("one") + 1, {"one", "two"}},               // spaces at the break are dropped
        {"a\nlong line here", width("long line") + 1, {"a", "long line", "here"}},
        {"nnnnnnnnnnnn", width("nnnnn") + 0.5f, {"nnnnn", "nnnnn", "nn"}},
        {"hi nnnnnnnnnnnn", width("nnnnn") + 0.5f, {"hi", "nnnnn", "nnnnn", "nn"}},
        {"中文字符测试", 2.5f * cjk, {"中文", "字符", "测试"}},
        {"中文。字符", 2.5f * cjk, {"中", "文。", "字符"}},                  // no line starts with a full stop
        {"ab中文", width("ab") + cjk + 1, {"ab中", "文"}},
        {"x", 0.5f, {"x"}},                                            // one character always fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = FontMetrics::wrap(kSans, 32, c.text, c.wrap);
        EXPECT_EQ(lines, c.lines);
        // Leaves out the limits 0 and 0.5: the first means no limit, and the second is narrower
        // than the one character that must still be placed.
        if (c.wrap > 1) {
            for (const std::string& line : lines) {
                EXPECT_LE(width(line), c.wrap) << line;
            }
        }
    }
}

TEST_F(LabelTest, ContentSizeIsTheLaidOutTextOrTheBox)
{
    const float lh = FontMetrics::lineHeight(kSans, 32);
    // A dimension of 0 leaves that axis to the text, while a positive one wins even when the text
    // is smaller, as with 400 by 300. A lineHeight of 0 here means the label keeps the font's own;
    // with 40, two lines give a height of 80. Empty text has no lines at all.
    struct Case {
        std::string text;
        Size dimensions;
        float lineHeight;
        size_t lineCount;
        Size size;
    } cases[] = {
        {"Hello", Size::ZERO, 0, 1, Size(width("Hello"), lh)},
        {"a\nbb\nccc", Size::ZERO, 0, 3, Size(width("ccc"), 3 * lh)},
        {"one two three", Size(width("one two") + 1, 0), 0, 2, Size(width("one two") + 1, 2 * lh)},
        {"one two three", Size(width("one two") + 1, 0), 40, 2, Size(width("one two") + 1, 80)},
        {"one two three", Size(400, 300), 0, 1, Size(400, 300)},
        {"", Size::ZERO, 0, 0, Size::ZERO},
        {"", Size(50, 60), 0, 0, Size(50, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, kSans, 32, c.dimensions);
        if (c.lineHeight > 0) {
            label->setLineHeight(c.lineHeight);
        }
        EXPECT_EQ(label->getLines().size(), c.lineCount);
        EXPECT_NEAR(label->getContentSize().width, c.size.width, 1e-3);
        EXPECT_NEAR(label->getContentSize().height, c.size.height, 1e-3);
    }
    // The outline widens the text on each side.
    Label* outlined = Label::createWithTTF("Hello", kSans, 32);
    outlined->enableOutline(Color4B::BLACK, 2);
    EXPECT_NEAR(outlined->getContentSize().width, width("Hello") + 4, 1e-3);
}

TEST_F(LabelTest, StringCutInsideAUtf8SequenceShowsTheCompletePrefix)
{
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"ab", "ab"},
        {"ab\xE4\xB8", "ab"},             // first two bytes of 中
        {"\xE4\xB8\xAD\xE6", "\xE4\xB8\xAD"}, // 中 and a lead byte
        {"\xC3", ""},                     // half of é
        {"a\xF0\x9F\x98", "a"},           // three bytes of a four-byte emoji
        {"a\xFF" "b", "a"},               // not UTF-8 at all: stop there
    };
    // One label serves all the cases, so each also checks that nothing of the previous string
    // remains. getString() must return the bytes as given, even where the shown text is cut.
    Label* label = Label::createWithTTF("", kSans, 32);
    for (const Case& c : cases) {
        label->setString(c.text);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getShownString(), c.shown);
    }

    // A typewriter reveals the text one byte at a time: the width never shrinks,
    // stays put inside a sequence and grows when a character completes.
    const std::string text = "Hi, 中文 é ok!";
    float last = 0;
    size_t lastShown = 0;
    // For example, "Hi, " is 4 bytes and 中 takes 3 more: at n = 5 and 6 the shown size stays 4,
    // and at n = 7 it jumps to 7. Spaces count as growth too, so a trailing space must be part of
    // the width.
    for (size_t n = 1; n <= text.size(); ++n) {
        label->setString(text.substr(0, n));
        float w = label->getContentSize().width;
        size_t shown = label->getShownString().size();
        EXPECT_GE(w, last) << n;
        if (shown == lastShown) {
            EXPECT_EQ(w, last) << n;
        } else {
            EXPECT_GT(w, last) << n;
        }
        last = w;
        lastShown = shown;
    }
    EXPECT_EQ(label->getShownString(), text);
}

TEST_F(LabelTest, MissingOrBrokenFontFallsBackToDejaVuLoggedOnce)
{
    platform::LogCapture cap;
    // The two labels differ in size but share a font path, so a single log entry shows that the
    // report is made per path and not per label or size.
    Label* a = Label::createWithTTF("Hello", "fonts/nowhere.TTF", 32);
    Label* b = Label::createWithTTF("Hello again", "fonts/nowhere.TTF", 20);
    EXPECT_EQ(cap.count("fonts/nowhere.TTF"), 1u);
    EXPECT_EQ(FontMetrics::resolveFont("fonts/nowhere.TTF"), kSans);
    EXPECT_FLOAT_EQ(a->getContentSize().width, width("Hello"));
    EXPECT_FLOAT_EQ(b->getContentSize().width, width("Hello again", 20));

    // Not a font at all: reported, then measured with the fallback.
    std::ofstream(dir / "fonts" / "broken.TTF") << "definitely not a font";
    // The temporary stream above closes at the end of its statement, so the file is complete
    // before the root makes it reachable.
    FontMetrics::setAssetRoot(dir.string());
    EXPECT_EQ(FontMetrics::resolveFont("fonts/broken.TTF"), kSans);
    EXPECT_TRUE(cap.contains("broken.TTF cannot be read"));
    EXPECT_FLOAT_EQ(FontMetrics::textWidth("fonts/broken.TTF", 32, "abc"), width("abc"));
}

TEST_F(LabelTest, AssetFontIsFoundUnderTheAssetRootOrThroughTheResolver)
{
    // From fonts-dejavu-core, which the project's set-up installs.
    const fs::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(mono)) << mono;
    // A monospaced face makes an unnoticed fallback visible: in DejaVu Sans "WWW" is more than
    // twice as wide as "iii", while here the two must be equal.
    fs::copy_file(mono, dir / "fonts" / "jianti.TTF");
    platform::LogCapture cap;
    FontMetrics::setAssetRoot(dir.string());
    EXPECT_EQ(FontMetrics::resolveFont("fonts/jianti.TTF"), (dir / "fonts" / "jianti.TTF").string());
    // A monospaced font: every letter is as wide as any other.
    EXPECT_FLOAT_EQ(FontMetrics::textWidth("fonts/jianti.TTF", 32, "iii"), FontMetrics::textWidth("fonts/jianti.TTF", 32, "WWW"));
    EXPECT_FALSE(cap.contains("not found"));

    // The asset root is still set and still holds the file, so getting the fallback shows that an
    // installed resolver decides alone and that an empty answer means no font.
    FontMetrics::setPathResolver([](const std::string&) { return std::string(); });
    EXPECT_EQ(FontMetrics::resolveFont("fonts/jianti.TTF"), kSans);
    // The same name has now been resolved twice with different results, so a new resolver must
    // also take effect for names looked up before.
    FontMetrics::setPathResolver([&](const std::string& p) { return (dir / p).string(); });
    EXPECT_EQ(FontMetrics::resolveFont("fonts/jianti.TTF"), (dir / "fonts" / "jianti.TTF").string());
}

} // namespace
