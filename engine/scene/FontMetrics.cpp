/*
 * Measures and breaks UTF-8 text with stb_truetype metrics. An asset name goes to fontFor, which
 * finds a file, loads it and remembers the answer; shape then turns text into glyphs, measure adds
 * up their widths, and wrap cuts the text into paragraphs for wrapParagraph. The lookup state sits
 * in one Cache behind a mutex that is held during lookup but not while measuring. Font pointers
 * handed out stay valid until clearCache destroys the fonts.
 */
#include "engine/scene/FontMetrics.h"

#include "engine/assets/FileUtils.h"

#include "platform/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// info keeps a pointer into data, so data must not change once the font is initialised and must
// live as long as info.
struct Font {
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;

    // Pixels per font unit: at size 20, a font with 2048 units per em gives 20/2048, about 0.0098.
    float scale(float size) const { return size > 0 ? stbtt_ScaleForMappingEmToPixels(&info, size) : 0.0f; }
};

struct Glyph {
    int index = 0;
    int advance = 0; // font units
};

// Two levels: byFile owns the fonts, byAsset only points at them, so several asset names can share
// one font. Null entries are answers as well and keep a failed lookup from being repeated.
struct Cache {
    std::mutex mutex;
    std::string assetRoot;
    std::function<std::string(const std::string&)> resolver;
    std::map<std::string, std::unique_ptr<Font>> byFile; // loaded fonts by file path; null: unreadable
    std::map<std::string, const Font*> byAsset;          // asset path -> the font it measures with (null: none)
    bool fallbackMissingLogged = false;
};

Cache& cache()
{
    static Cache c;
    return c;
}

bool isFile(const std::string& path)
{
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Loads (once) the font at a file path; null when it cannot be read as a TrueType font.
const Font* loadFile(Cache& c, const std::string& path)
{
    auto it = c.byFile.find(path);
    if (it != c.byFile.end()) {
        return it->second.get();
    }
    auto font = std::make_unique<Font>();
    font->path = path;
    std::ifstream in(path, std::ios::binary);
    font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An unreadable or empty file gets -1, so stb_truetype is never given an empty buffer. Index 0
    // takes the first font of a collection.
    int offset = font->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
        platform::log("font %s cannot be read as a TrueType font", path.c_str());
        font.reset();
    } else {
        stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
    }
    // Taken before the move below, which leaves font null.
    const Font* result = font.get();
    c.byFile[path] = std::move(font);
    return result;
}

std::string findAsset(const Cache& c, const std::string& asset)
{
    if (asset.empty()) {
        return {};
    }
    // A resolver has the last word: if its path is not a file the asset counts as missing, and no
    // root is tried.
    if (c.resolver) {
        std::string p = c.resolver(asset);
        return isFile(p) ? p : std::string();
    }
    if (c.assetRoot.empty()) {
        // By default fonts live in the game's asset pack like everything else.
        std::string n = FileUtils::normalizeAssetPath(asset);
        if (!n.empty()) {
            std::string p = (std::filesystem::path(FileUtils::getInstance().getAssetRoot()) / n).string();
            if (isFile(p)) {
                return p;
            }
        }
    }
    // Absolute paths skip the root and are tried as given below.
    if (!c.assetRoot.empty() && std::filesystem::path(asset).is_relative()) {
        std::string p = (std::filesystem::path(c.assetRoot) / asset).string();
        if (isFile(p)) {
            return p;
        }
    }
    return isFile(asset) ? asset : std::string();
}

// The font that measures an asset path: the asset, else DejaVu Sans, else none (estimate).
const Font* fontFor(const std::string& asset)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    auto it = c.byAsset.find(asset);
    if (it != c.byAsset.end()) {
        return it->second;
    }
    const Font* font = nullptr;
    std::string file = findAsset(c, asset);
    // An empty asset name goes to the fallback without a log line; a file that was found but
    // cannot be read is logged by loadFile and also ends at the fallback.
    if (!file.empty()) {
        font = loadFile(c, file);
    } else if (!asset.empty()) {
        platform::log("font %s not found, using DejaVu Sans", asset.c_str());
    }
    if (!font) {
        font = isFile(kFallbackFont) ? loadFile(c, kFallbackFont) : nullptr;
        if (!font && !c.fallbackMissingLogged) {
            platform::log("fallback font %s missing (install fonts-dejavu-core); text sizes are estimated", kFallbackFont);
            c.fallbackMissingLogged = true;
        }
    }
    // Stores the fallback, or null, under the asset's own name, so the search and its log line do
    // not run again until byAsset is cleared.
    c.byAsset[asset] = font;
    return font;
}

// Characters that allow a line break on either side without a space. Some closing marks are in
// these ranges too, so wrapParagraph asks noLineStart first.
bool isCJK(char32_t cp)
{
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xA960 && cp <= 0xA97F) ||
           (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Closing punctuation that should not begin a line.
bool noLineStart(char32_t cp)
{
    static const char32_t kClosers[] = {U'、', U'。', U'，', U'．', U'：', U'；', U'？', U'！', U'）', U'」', U'』', U'】',
                                        U'〕', U'〉', U'》', U'ー', U'・', U'］', U'｝', U'…', ',', '.', '!', '?', ';',
                                        ':', ')', ']', '}'};
    for (char32_t c : kClosers) {
        if (c == cp) {
            return true;
        }
    }
    return false;
}

// Code points of a line with their glyphs, so measuring sub-ranges is cheap.
struct Shaped {
    char32_t cp;
    size_t begin; // byte offsets in the source
    size_t end;
    Glyph glyph;
};

// from and to must fall on character boundaries, because utf8Next checks against the end of s and
// not against to. A newline is a valid boundary even after a truncated character, as it cannot be
// a continuation byte.
std::vector<Shaped> shape(const Font* font, const std::string& s, size_t from, size_t to)
{
    std::vector<Shaped> out;
    size_t i = from;
    while (i < to) {
        size_t b = i;
        char32_t cp = utf8Next(s, i);
        Shaped g{cp, b, i, {}};
        if (font) {
            g.glyph.index = stbtt_FindGlyphIndex(&font->info, static_cast<int>(cp));
            int lsb = 0;
            stbtt_GetGlyphHMetrics(&font->info, g.glyph.index, &g.glyph.advance, &lsb);
        }
        out.push_back(g);
    }
    return out;
}

// Width in pixels of glyphs [a, b).
float measure(const Font* font, float size, const std::vector<Shaped>& g, size_t a, size_t b)
{
    if (!font) {
        // No font file at all: a rough estimate keeps layouts usable.
        float w = 0;
        for (size_t i = a; i < b; ++i) {
            // At size 20, two ASCII letters and one CJK character come to 11 + 11 + 20 = 42
            // pixels.
            w += g[i].cp < 0x80 ? size * 0.55f : size;
        }
        return w;
    }
    // Summed in whole font units and scaled once, so rounding does not build up. Kerning counts
    // only between glyphs inside the range, which makes a line's width independent of its
    // neighbours.
    long units = 0;
    for (size_t i = a; i < b; ++i) {
        if (i > a) {
            units += stbtt_GetGlyphKernAdvance(&font->info, g[i - 1].glyph.index, g[i].glyph.index);
        }
        units += g[i].glyph.advance;
    }
    return static_cast<float>(units) * font->scale(size);
}

// Greedy: glyphs join the line until it is too wide, then it is cut at the latest break. With room
// for four equal characters, "ab cd" overflows at 'd' and is cut at break (2, 3), giving "ab" and
// "cd". start, i and the breaks are glyph indices; bytes() converts them to text.
void wrapParagraph(const Font* font, float size, const std::string& text, size_t from, size_t to, float wrapWidth,
                   std::vector<std::string>& lines)
{
    if (wrapWidth <= 0) {
        lines.push_back(text.substr(from, to - from));
        return;
    }
    std::vector<Shaped> g = shape(font, text, from, to);
    const size_t n = g.size();
    auto bytes = [&](size_t a, size_t b) {
        size_t pa = a < n ? g[a].begin : to;
        size_t pb = b < n ? g[b].begin : to;
        return text.substr(pa, pb - pa);
    };
    auto emit = [&](size_t a, size_t b) {
        while (b > a && g[b - 1].cp == ' ') {
            --b;
        }
        lines.push_back(bytes(a, b));
    };
    // Keeps a line that exactly fits from wrapping through float rounding.
    constexpr float kSlack = 1e-3f;
    size_t start = 0;
    // Break opportunities on the current line: (end of this line, start of the next).
    std::vector<std::pair<size_t, size_t>> breaks;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = g[i].cp;
        if (cp == ' ') {
            // Spaces never push a line over; a line may end at one.
            if (i > start) {
                breaks.emplace_back(i, i + 1);
            }
            continue;
        }
        if (noLineStart(cp)) {
            // Removes the break left by a CJK character just before, which would let this mark
            // begin a line. A break at a space has first = i - 1, so it stays.
            while (!breaks.empty() && breaks.back().second == i && breaks.back().first == i) {
                breaks.pop_back();
            }
        } else if (isCJK(cp) && i > start && (breaks.empty() || breaks.back().first != i)) {
            breaks.emplace_back(i, i);
        }
        // Can cut twice for one glyph: if the rest after a break is still too wide, the emptied
        // list forces a cut right before i. Requiring i > start gives each line at least one
        // glyph, however narrow the width.
        while (i > start && measure(font, size, g, start, i + 1) > wrapWidth + kSlack) {
            if (!breaks.empty()) {
                auto [end, next] = breaks.back();
                emit(start, end);
                start = next;
                while (start < i && g[start].cp == ' ') {
                    ++start;
                }
            } else {
                // One word wider than the line: break it between characters.
                emit(start, i);
                start = i;
            }
            // The latest break was used, so the others lie before the new start and would cut
            // backwards.
            breaks.clear();
        }
        if (isCJK(cp)) {
            breaks.emplace_back(i + 1, i + 1);
        }
    }
    // Runs for an empty paragraph too, so blank lines are kept. Unlike emit, it leaves trailing
    // spaces in place.
    lines.push_back(bytes(start, n));
}

} // namespace

// Needs i < s.size(). The lead byte's top bits give the length: E4 B8 AD starts with 0xE, so three
// bytes, and 4, 0x38 and 0x2D combine to U+4E2D.
char32_t utf8Next(const std::string& s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) >> 6) != 0x2) {
            // Steps over the lead byte only, so a valid character right after a broken one is
            // still decoded.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += len;
    return cp;
}

std::string FontMetrics::resolveFont(const std::string& fontFile)
{
    const Font* f = fontFor(fontFile);
    // With no usable font this still returns the fallback path, so the file it names may not
    // exist.
    return f ? f->path : std::string(kFallbackFont);
}

float FontMetrics::textWidth(const std::string& fontFile, float size, const std::string& utf8)
{
    if (size <= 0 || utf8.empty()) {
        return 0;
    }
    const Font* font = fontFor(fontFile);
    std::vector<Shaped> g = shape(font, utf8, 0, utf8.size());
    return measure(font, size, g, 0, g.size());
}

float FontMetrics::lineHeight(const std::string& fontFile, float size)
{
    if (size <= 0) {
        return 0;
    }
    const Font* font = fontFor(fontFile);
    if (!font) {
        return size * 1.2f;
    }
    // descent is negative below the baseline, so subtracting adds it: 1900 - (-480) + 0 is 2380
    // units.
    return static_cast<float>(font->ascent - font->descent + font->lineGap) * font->scale(size);
}

std::vector<std::string> FontMetrics::wrap(const std::string& fontFile, float size, const std::string& utf8,
                                           float wrapWidth)
{
    // Without a wrap width nothing is measured, so no font is looked up or loaded.
    const Font* font = wrapWidth > 0 ? fontFor(fontFile) : nullptr;
    std::vector<std::string> lines;
    size_t from = 0;
    while (true) {
        size_t nl = utf8.find('\n', from);
        size_t to = nl == std::string::npos ? utf8.size() : nl;
        // Drops the '\r' of a CRLF ending. A trailing newline yields one more, empty line: "a\n"
        // gives "a" and "".
        size_t end = (to > from && utf8[to - 1] == '\r') ? to - 1 : to;
        wrapParagraph(font, size, utf8, from, end, wrapWidth, lines);
        if (nl == std::string::npos) {
            break;
        }
        from = nl + 1;
    }
    return lines;
}

void FontMetrics::setAssetRoot(const std::string& dir)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.assetRoot = dir;
    // Only the name lookups depend on the root; byFile is kept, so font pointers in use survive.
    c.byAsset.clear();
}

std::string FontMetrics::getAssetRoot()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.assetRoot;
}

void FontMetrics::setPathResolver(std::function<std::string(const std::string&)> resolver)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.resolver = std::move(resolver);
    c.byAsset.clear();
}

const char* FontMetrics::fallbackFontPath()
{
    return kFallbackFont;
}

void FontMetrics::clearCache()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // These point into byFile and must go along with it.
    c.byAsset.clear();
    c.byFile.clear();
    c.fallbackMissingLogged = false;
}

} // namespace engine
