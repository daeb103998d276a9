#pragma once
// A text widget: a Label renderer (z -1) centred in the widget, whose size
// follows the text unless a text area is set.
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& font, float fontSize);
    const char* getKind() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const { return m_label->getString(); }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return m_label->getFontFile(); }
    void setFontSize(float size);
    float getFontSize() const { return m_label->getFontSize(); }
    void setTextColor(const Color4B& color) { m_label->setTextColor(color); }
    const Color4B& getTextColor() const { return m_label->getTextColor(); }
    void enableOutline(const Color4B& color, int width = 1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    void disableEffect();
    // Fixed box (wraps at its width); Size::ZERO: follow the text.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const { return m_label->getDimensions(); }
    void setTextHorizontalAlignment(TextHAlignment a) { m_label->setHorizontalAlignment(a); }
    void setTextVerticalAlignment(TextVAlignment a) { m_label->setVerticalAlignment(a); }

    Label* getVirtualRenderer() const { return m_label.get(); }

private:
    void fitToLabel();
    RefPtr<Label> m_label;
};

} // namespace engine::ui
