#pragma once
// A button: a normal, a pressed and a disabled picture plus an optional title.
//
// Renderers: three sprites at z -2 (normal, pressed, disabled) and the title
// label at z -1, all children of the button and kept by removeAllChildren().
// Exactly one picture sprite is visible at a time, so the window just draws
// the tree:
//   - disabled (setEnabled(false) / setBright(false)) and a disabled picture loaded: the disabled sprite;
//   - held down and a pressed picture loaded: the pressed sprite;
//   - otherwise the normal sprite (held down with the pressed action on: scaled by 1 + zoom scale).
// The button's content size follows the normal picture; with no normal
// picture it keeps whatever size it was given.
#include "engine/ui/Widget.h"

#include <string>

namespace engine {
class Label;
class SpriteFrame;
} // namespace engine

namespace engine::ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                          TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled, TextureResType type);
    const char* getKind() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled = "",
                      TextureResType type = TextureResType::LOCAL);
    // Each returns whether the picture was found (an empty name clears it).
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // From a frame already at hand.
    void loadTextureNormal(SpriteFrame* frame);
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    Label* getTitleRenderer() const { return m_title.get(); }

    Sprite* getNormalRenderer() const { return m_normal.get(); }
    Sprite* getPressedRenderer() const { return m_pressed.get(); }
    Sprite* getDisabledRenderer() const { return m_disabled.get(); }
    bool hasNormalPicture() const { return m_hasNormal; }
    bool hasPressedPicture() const { return m_hasPressed; }
    bool hasDisabledPicture() const { return m_hasDisabled; }
    // Held down by a touch inside the button.
    bool isPressed() const { return isHighlighted(); }

    void setPressedActionEnabled(bool on);
    bool isPressedActionEnabled() const { return m_pressedAction; }
    void setZoomScale(float scale);
    float getZoomScale() const { return m_zoomScale; }

    void setContentSize(const Size& size) override;

protected:
    void onLookChanged() override;

private:
    void normalChanged();
    void placeRenderers();

    RefPtr<Sprite> m_normal;
    RefPtr<Sprite> m_pressed;
    RefPtr<Sprite> m_disabled;
    RefPtr<Label> m_title;
    bool m_hasNormal = false;
    bool m_hasPressed = false;
    bool m_hasDisabled = false;
    bool m_pressedAction = false;
    float m_zoomScale = 0.1f;
};

} // namespace engine::ui
