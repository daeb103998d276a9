/*
 * Wraps a label in a widget whose size follows the text. The setters here hand their change to the
 * label and then call fitToLabel(), which takes over the label's new size and centres it again.
 * enableShadow() leaves that step out, so a shadow does not change the widget's size.
 */
#include "engine/ui/Text.h"

namespace engine::ui {

Text* Text::create()
{
    return createWithInit<Text>();
}

Text* Text::create(const std::string& text, const std::string& font, float fontSize)
{
    return createWithInit<Text>(text, font, fontSize);
}

bool Text::init()
{
    return init("", "fonts/jianti.TTF", 24);
}

bool Text::init(const std::string& text, const std::string& font, float fontSize)
{
    if (!Widget::init()) {
        return false;
    }
    m_label = Label::createWithTTF(text, font, fontSize);
    addRenderer(m_label.get(), -1);
    fitToLabel();
    return true;
}

void Text::fitToLabel()
{
    // Size comes before position, since the centre is computed from m_contentSize: an 80x30 label
    // is placed at (40, 15).
    Node::setContentSize(m_label->getContentSize());
    m_label->setPosition(m_contentSize.width / 2, m_contentSize.height / 2);
}

void Text::setString(const std::string& text)
{
    m_label->setString(text);
    fitToLabel();
}

void Text::setFontName(const std::string& font)
{
    // Font and size are set in one call, so each of these two setters reads the other value back
    // from the label to keep it.
    m_label->setTTFConfig(font, m_label->getFontSize());
    fitToLabel();
}

void Text::setFontSize(float size)
{
    m_label->setTTFConfig(m_label->getFontFile(), size);
    fitToLabel();
}

void Text::enableOutline(const Color4B& color, int width)
{
    m_label->enableOutline(color, width);
    fitToLabel();
}

void Text::enableShadow(const Color4B& color, const Size& offset, int blur)
{
    m_label->enableShadow(color, offset, blur);
}

void Text::disableEffect()
{
    m_label->disableEffects();
    fitToLabel();
}

void Text::setTextAreaSize(const Size& size)
{
    m_label->setDimensions(size.width, size.height);
    fitToLabel();
}

} // namespace engine::ui
