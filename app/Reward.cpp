/*
 * Builds a node from an icon and an optional text label laid over it. init() fails without an
 * icon, so image is set on whatever create() returns, while label stays null until initLabel() or
 * setText() first supplies a text.
 */
#include "app/Reward.h"

#include "platform/Log.h"

namespace {
const char* const kFont = "fonts/jianti.TTF";
}

Reward* Reward::create(const std::string& icon)
{
    return engine::createWithInit<Reward>(icon);
}

bool Reward::init(const std::string& icon)
{
    if (!Node::init()) {
        return false;
    }
    image = engine::Sprite::create(icon);
    if (!image) {
        platform::log("Reward: no icon %s", icon.c_str());
        return false;
    }
    image->setPosition(0, 0);
    addChild(image);
    return true;
}

void Reward::initLabel(const std::string& text)
{
    if (label) {
        label->setString(text);
        return;
    }
    label = engine::Label::createWithTTF(text, kFont, 36);
    // Placed relative to the node's origin, where the icon sits: a 100 by 80 icon puts the label
    // at (25, -30). The position is worked out once, so a later setImage() does not move it.
    const engine::Size icon = image->getContentSize();
    label->setPosition(0.25f * icon.width, -0.375f * icon.height);
    addChild(label);
}

void Reward::setText(const std::string& text)
{
    if (!label) {
        initLabel(text);
        return;
    }
    label->setString(text);
}

void Reward::setTextSize(int size)
{
    // Without a label the size is dropped, not remembered, so set the text first; shadow and
    // outline behave the same way.
    if (label) {
        label->setTTFConfig(kFont, static_cast<float>(size));
    }
}

void Reward::setTextShadow(const engine::Color4B& color, const engine::Size& offset, int blur)
{
    if (label) {
        label->enableShadow(color, offset, blur);
    }
}

void Reward::setOutLine(const engine::Color4B& color, int width)
{
    if (label) {
        label->enableOutline(color, width);
    }
}

void Reward::setImage(const std::string& path)
{
    image->setTexture(path);
}

void Reward::createSingleReward(const std::string&, const std::string&) {}

void Reward::showRewards(const std::string*, const std::string*, int) {}
