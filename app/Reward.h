#pragma once
// One granted item as the reward show presents it: the item's icon with its
// amount written beside it.
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <string>

class Reward : public engine::Node {
public:
    // Null when the icon cannot be loaded.
    static Reward* create(const std::string& icon);
    bool init(const std::string& icon);

    // The amount, "fonts/jianti.TTF" 36, a little right of and below the icon's centre.
    void initLabel(const std::string& text);
    void setText(const std::string& text);
    void setTextSize(int size);
    void setTextShadow(const engine::Color4B& color, const engine::Size& offset, int blur);
    void setOutLine(const engine::Color4B& color, int width);
    void setImage(const std::string& path);

    // Kept for the screens that name them; the show itself is MyUtils'.
    static void createSingleReward(const std::string& icon, const std::string& label);
    static void showRewards(const std::string* icons, const std::string* labels, int count);

    engine::Sprite* image = nullptr;
    engine::Label* label = nullptr;
};
