/*
 * Keeps the full text beside a label and reveals it as a growing prefix: typeType blanks the label
 * and turns on the per-frame update, which turns itself off once shown passes the text's length.
 */
#include "app/MyLabel.h"

#include "app/AudioUtils.h"

MyLabel* MyLabel::create(const std::string& text)
{
    return engine::createWithInit<MyLabel>(text);
}

bool MyLabel::init(const std::string& t)
{
    if (!Node::init()) {
        return false;
    }
    text = t;
    label = engine::Label::createWithTTF(text, "fonts/jianti.TTF", 32, engine::Size(400, 0),
                                         engine::TextHAlignment::CENTER);
    if (!label) {
        return false;
    }
    label->setTextColor(engine::Color4B(134, 37, 47, 255));
    label->setLineHeight(40);
    label->setPosition(0, 10);
    addChild(label);
    return true;
}

void MyLabel::typeType()
{
    if (label) {
        label->setString("");
    }
    AudioUtils::playSound("music/keyborad.mp3");
    scheduleUpdate();
}

void MyLabel::update(float)
{
    if (!label) {
        return;
    }
    ++shown;
    // A text of 5 bytes shows its prefixes on frames 1 to 5, and frame 6 only stops the updates.
    // An empty text stops on the first frame.
    if (static_cast<size_t>(shown) > text.size()) {
        unscheduleUpdate();
        return;
    }
    label->setString(text.substr(0, static_cast<size_t>(shown)));
}

void MyLabel::setTextWidth(float width)
{
    label->setDimensions(width, label->getDimensions().height);
}

void MyLabel::setTextHeight(float lineHeight)
{
    label->setLineHeight(lineHeight);
}

void MyLabel::setTextColor(const engine::Color4B& color)
{
    label->setTextColor(color);
}
