/*
 * Holds a label's text, font and effects and derives its lines and content size through
 * FontMetrics. Setters that influence the size store their value and then call relayout, which
 * rebuilds everything from the fields. m_text keeps the string as given, while layout works on
 * m_shown, its well-formed UTF-8 beginning.
 */
#include "engine/scene/Label.h"

#include "engine/scene/FontMetrics.h"
#include "platform/Log.h"

#include <algorithm>

namespace engine {

// Returns a byte count that ends on a character boundary. It stops at the first malformed or
// truncated sequence: "ab" followed by E4 B8 gives 2.
size_t utf8ValidPrefix(const std::string& s)
{
    size_t i = 0;
    size_t valid = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) {
                ok = false;
            }
        }
        if (!ok) {
            break;
        }
        i += len;
        valid = i;
    }
    return valid;
}

Label* Label::create()
{
    return createWithInit<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                            TextHAlignment hAlign, TextVAlignment vAlign)
{
    Label* l = create();
    l->m_fontFile = fontFile;
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    // Comes last because it runs the layout, which reads the fields set above.
    l->setString(text);
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign)
{
    return createWithTTF(text, font, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init()
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    return true;
}

void Label::setString(const std::string& text)
{
    m_text = text;
    m_shown = text.substr(0, utf8ValidPrefix(text));
    relayout();
}

void Label::setTTFConfig(const std::string& fontFile, float fontSize)
{
    m_fontFile = fontFile;
    m_fontSize = fontSize;
    relayout();
}

void Label::setSystemFontSize(float size)
{
    m_fontSize = size;
    relayout();
}

void Label::enableOutline(const Color4B& color, int width)
{
    m_outlineColor = color;
    // A negative width selects an outline of 1; 0 adds nothing to the size.
    m_outlineWidth = width < 0 ? 1 : width;
    relayout();
}

// No relayout here: the shadow does not count towards the content size.
void Label::enableShadow(const Color4B& color, const Size& offset, int blur)
{
    m_shadow = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
    m_shadowBlur = blur;
}

void Label::disableEffects()
{
    m_outlineWidth = 0;
    m_shadow = false;
    relayout();
}

void Label::setDimensions(float width, float height)
{
    m_dimensions = Size(width, height);
    relayout();
}

void Label::setLineHeight(float h)
{
    m_lineHeight = h;
    relayout();
}

float Label::getLineHeight() const
{
    return m_lineHeight > 0 ? m_lineHeight : FontMetrics::lineHeight(m_fontFile, m_fontSize);
}

void Label::relayout()
{
    float width = 0;
    float height = 0;
    if (m_shown.empty()) {
        // Nothing to show: no lines and no size (a box keeps its dimensions below).
        m_lines.clear();
    } else {
        // A width of 0 means no wrapping, so only newlines split the text.
        m_lines = FontMetrics::wrap(m_fontFile, m_fontSize, m_shown, m_dimensions.width);
        for (const auto& line : m_lines) {
            width = std::max(width, FontMetrics::textWidth(m_fontFile, m_fontSize, line));
        }
        height = getLineHeight() * static_cast<float>(m_lines.size());
        // The outline surrounds the whole block, not each line: two lines of 24 with outline 2 are
        // 48 + 4 = 52 high.
        width += 2.0f * static_cast<float>(m_outlineWidth);
        height += 2.0f * static_cast<float>(m_outlineWidth);
    }
    // Each positive dimension replaces the measured one on its own axis: 200 by 0 fixes the width
    // and lets the height follow the number of lines.
    if (m_dimensions.width > 0) {
        width = m_dimensions.width;
    }
    if (m_dimensions.height > 0) {
        height = m_dimensions.height;
    }
    setContentSize(Size(width, height));
}

} // namespace engine
