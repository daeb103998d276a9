#pragma once
// Text measurement shared by labels and the window: widths of UTF-8 text in a
// TTF font at a size, and line breaking at a wrap width.
#include <string>
#include <vector>

namespace engine {

struct FontMetrics {
    // Absolute path of the font file to use for an asset font path (falls back to DejaVu Sans).
    static std::string resolveFont(const std::string& fontFile);
    static float textWidth(const std::string& fontFile, float size, const std::string& utf8);
    static float lineHeight(const std::string& fontFile, float size);
    // Breaks at '\n' and, when wrapWidth > 0, at spaces or between CJK characters to fit.
    static std::vector<std::string> wrap(const std::string& fontFile, float size, const std::string& utf8, float wrapWidth);
};

} // namespace engine
