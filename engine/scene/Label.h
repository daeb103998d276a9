#pragma once
// A text node: a TTF font at a size, with outline, shadow, wrapping and alignment.
// The content size is the laid-out text's size.
#include "engine/scene/Node.h"

#include <string>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    // fontFile is an asset path ("fonts/jianti.TTF"); a font that cannot be found falls back to DejaVu Sans.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    bool init() override;
    const char* getKind() const override { return "Label"; }

    // A string cut inside a UTF-8 sequence shows its last complete prefix.
    virtual void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // What is shown: the valid UTF-8 prefix of the string.
    const std::string& getShownString() const { return m_shown; }

    void setTTFConfig(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return m_fontFile; }
    float getFontSize() const { return m_fontSize; }
    void setSystemFontSize(float size);
    void setFontSize(float size) { setSystemFontSize(size); }

    void setTextColor(const Color4B& c) { m_textColor = c; }
    const Color4B& getTextColor() const { return m_textColor; }
    void enableOutline(const Color4B& color, int width = -1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    void disableEffects();
    bool hasOutline() const { return m_outlineWidth > 0; }
    const Color4B& getOutlineColor() const { return m_outlineColor; }
    int getOutlineWidth() const { return m_outlineWidth; }
    bool hasShadow() const { return m_shadow; }
    const Color4B& getShadowColor() const { return m_shadowColor; }
    const Size& getShadowOffset() const { return m_shadowOffset; }
    int getShadowBlur() const { return m_shadowBlur; }

    // Wrap width (0 = no wrap) and box height (0 = as tall as the text).
    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setMaxLineWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHorizontalAlignment(TextHAlignment a) { m_hAlign = a; }
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment a) { m_vAlign = a; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    void setAlignment(TextHAlignment h) { m_hAlign = h; }
    void setLineHeight(float h);
    float getLineHeight() const;

    // The shown text broken into lines as laid out (for the window).
    const std::vector<std::string>& getLines() const { return m_lines; }

protected:
    void relayout();

    std::string m_text;
    std::string m_shown;
    std::string m_fontFile;
    float m_fontSize = 24;
    Color4B m_textColor = Color4B::WHITE;
    Color4B m_outlineColor = Color4B::BLACK;
    int m_outlineWidth = 0;
    bool m_shadow = false;
    Color4B m_shadowColor{0, 0, 0, 128};
    Size m_shadowOffset{2, -2};
    int m_shadowBlur = 0;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    float m_lineHeight = 0; // 0: from the font size
    std::vector<std::string> m_lines;
};

// Length in bytes of the longest prefix of s made of complete UTF-8 sequences.
size_t utf8ValidPrefix(const std::string& s);

} // namespace engine
