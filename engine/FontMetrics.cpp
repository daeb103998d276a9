/*
 * Estimates text sizes from the font size alone; the font file is not opened, so two fonts at one
 * size measure the same.
 */
#include "engine/FontMetrics.h"

// Simple estimate until real glyph metrics are read from the font file.
namespace engine {

std::string FontMetrics::resolveFont(const std::string& fontFile)
{
    return fontFile;
}

float FontMetrics::textWidth(const std::string&, float size, const std::string& utf8)
{
    float w = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes are skipped, so a character counts once: "aé" at size 20 gives 11 +
        // 20 = 31.
        if ((c & 0xC0) != 0x80) {
            w += c < 0x80 ? size * 0.55f : size;
        }
    }
    return w;
}

float FontMetrics::lineHeight(const std::string&, float size)
{
    return size * 1.2f;
}

std::vector<std::string> FontMetrics::wrap(const std::string&, float, const std::string& utf8, float)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : utf8) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Pushed even when empty: empty text gives one empty line.
    lines.push_back(cur);
    return lines;
}

} // namespace engine
