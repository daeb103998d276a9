#pragma once
// Text measurement shared by labels and the window: widths of UTF-8 text in a
// TTF font at a size, and line breaking at a wrap width.
//
// Fonts are asset paths ("fonts/jianti.TTF"), looked up with the path resolver
// if one is set, else under the asset root, else as given (absolute, or
// relative to the working directory). A font that cannot be found or read is
// replaced by DejaVu Sans, logged once per path. Loaded fonts are cached.
//
// The font size is the em size in pixels (as SDL_ttf opens a font at a point
// size on a 72 dpi screen); the line height is the font's ascent - descent +
// line gap at that size. Widths are sums of advance widths plus kerning.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct FontMetrics {
    // Absolute path of the font file to use for an asset font path (falls back to DejaVu Sans).
    static std::string resolveFont(const std::string& fontFile);
    static float textWidth(const std::string& fontFile, float size, const std::string& utf8);
    static float lineHeight(const std::string& fontFile, float size);
    // Breaks at '\n' and, when wrapWidth > 0, at spaces or between CJK characters to fit; a word
    // wider than the line breaks between characters. Spaces at a wrap point are dropped.
    static std::vector<std::string> wrap(const std::string& fontFile, float size, const std::string& utf8, float wrapWidth);

    // Where asset fonts are looked up (empty: the working directory). Clears the cache.
    static void setAssetRoot(const std::string& dir);
    static std::string getAssetRoot();
    // Maps an asset path to a file path ("" when unknown); overrides the asset root. Clears the cache.
    // Pass an empty function to go back to the asset root.
    static void setPathResolver(std::function<std::string(const std::string&)> resolver);
    // The font used when an asset font is missing.
    static const char* fallbackFontPath();
    // Forgets loaded fonts and the fonts already reported missing (tests).
    static void clearCache();
};

// The next code point of a UTF-8 string at i (advanced past it); malformed bytes give U+FFFD, one byte each.
char32_t utf8Next(const std::string& s, size_t& i);

} // namespace engine
