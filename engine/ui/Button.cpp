/*
 * Keeps three stacked picture sprites and a title label in step with the button's touch and
 * enabled state. Each loader records in a flag whether its picture exists, then has
 * placeRenderers() centre the renderers and onLookChanged() choose the visible sprite and the
 * zoom. Those flags, not the sprites, decide the look, so a button without a pressed or disabled
 * picture falls back to the normal sprite. The title setters and getters go straight to the label,
 * which exists only once init() has run.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {

namespace {
constexpr int kPictureZ = -2;
constexpr int kTitleZ = -1;
constexpr const char* kDefaultFont = "fonts/jianti.TTF";
} // namespace

Button* Button::create()
{
    return createWithInit<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    return createWithInit<Button>(normal, pressed, disabled, type);
}

bool Button::init()
{
    if (!Widget::init()) {
        return false;
    }
    m_normal = Sprite::create();
    m_pressed = Sprite::create();
    m_disabled = Sprite::create();
    m_title = Label::createWithTTF("", kDefaultFont, 24);
    addRenderer(m_normal.get(), kPictureZ);
    addRenderer(m_pressed.get(), kPictureZ);
    addRenderer(m_disabled.get(), kPictureZ);
    addRenderer(m_title.get(), kTitleZ);
    setTouchEnabled(true);
    // Has to come after all four renderers are created, because onLookChanged() tests only
    // m_normal before it uses the others.
    onLookChanged();
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type)
{
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled, type);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type)
{
    m_hasNormal = loadPicture(m_normal.get(), name, type, "Button");
    normalChanged();
    return m_hasNormal;
}

// Pressed and disabled pictures leave the button's size alone; they are only centred in whatever
// size it has.
bool Button::loadTexturePressed(const std::string& name, TextureResType type)
{
    m_hasPressed = loadPicture(m_pressed.get(), name, type, "Button");
    placeRenderers();
    onLookChanged();
    return m_hasPressed;
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type)
{
    m_hasDisabled = loadPicture(m_disabled.get(), name, type, "Button");
    placeRenderers();
    onLookChanged();
    return m_hasDisabled;
}

void Button::loadTextureNormal(SpriteFrame* frame)
{
    m_hasNormal = frame != nullptr;
    if (frame) {
        m_normal->setSpriteFrame(frame);
    }
    normalChanged();
}

void Button::loadTexturePressed(SpriteFrame* frame)
{
    // With null the sprite keeps its last frame, but the cleared flag stops onLookChanged() from
    // showing it, so a press shows the normal sprite.
    m_hasPressed = frame != nullptr;
    if (frame) {
        m_pressed->setSpriteFrame(frame);
    }
    placeRenderers();
    onLookChanged();
}

void Button::loadTextureDisabled(SpriteFrame* frame)
{
    m_hasDisabled = frame != nullptr;
    if (frame) {
        m_disabled->setSpriteFrame(frame);
    }
    placeRenderers();
    onLookChanged();
}

// Common last step of both normal-picture loaders. The size is taken over before placeRenderers(),
// which centres on m_contentSize. Without a picture the size stays as it was.
void Button::normalChanged()
{
    if (m_hasNormal) {
        Node::setContentSize(m_normal->getContentSize());
    }
    placeRenderers();
    onLookChanged();
}

// With a 120x40 normal picture loaded, asking for 200x200 still leaves the button at 120x40.
void Button::setContentSize(const Size& size)
{
    // A loaded normal picture decides the size.
    if (m_hasNormal && m_normal) {
        Node::setContentSize(m_normal->getContentSize());
    } else {
        Node::setContentSize(size);
    }
    placeRenderers();
}

void Button::placeRenderers()
{
    Vec2 centre(m_contentSize.width / 2, m_contentSize.height / 2);
    for (Node* r : {static_cast<Node*>(m_normal.get()), static_cast<Node*>(m_pressed.get()),
                    static_cast<Node*>(m_disabled.get()), static_cast<Node*>(m_title.get())}) {
        // The renderers are null if a size is set before init() has made them.
        if (r) {
            r->setPosition(centre);
        }
    }
}

void Button::onLookChanged()
{
    if (!m_normal) {
        return; // not initialised yet
    }
    // The three looks exclude each other, tried in the order disabled, pressed, normal. A held
    // button that is not bright shows its disabled sprite if it has one; otherwise it shows the
    // pressed sprite if loaded, else the normal one.
    bool disabledLook = !m_bright && m_hasDisabled;
    bool pressedLook = !disabledLook && m_highlighted && m_hasPressed;
    bool normalLook = !disabledLook && !pressedLook;
    m_normal->setVisible(normalLook);
    m_pressed->setVisible(pressedLook);
    m_disabled->setVisible(disabledLook);
    // At the default zoom scale of 0.1 a held button is drawn at 1.1, with or without a pressed
    // picture. The 1 in the other case undoes the zoom on release.
    float zoom = (m_highlighted && m_pressedAction && !disabledLook) ? 1 + m_zoomScale : 1;
    m_normal->setScale(zoom);
    m_pressed->setScale(zoom);
    m_title->setScale(zoom);
}

void Button::setPressedActionEnabled(bool on)
{
    m_pressedAction = on;
    onLookChanged();
}

void Button::setZoomScale(float scale)
{
    m_zoomScale = scale;
    onLookChanged();
}

void Button::setTitleText(const std::string& text)
{
    m_title->setString(text);
}

const std::string& Button::getTitleText() const
{
    return m_title->getString();
}

void Button::setTitleFontName(const std::string& font)
{
    // The label takes font and size together, so the current size is passed back in to survive a
    // font change.
    m_title->setTTFConfig(font, m_title->getFontSize());
}

const std::string& Button::getTitleFontName() const
{
    return m_title->getFontFile();
}

void Button::setTitleFontSize(float size)
{
    m_title->setTTFConfig(m_title->getFontFile(), size);
}

float Button::getTitleFontSize() const
{
    return m_title->getFontSize();
}

void Button::setTitleColor(const Color3B& color)
{
    // The title colour carries no alpha: 255 is filled in here, and getTitleColor() drops it
    // again.
    m_title->setTextColor(Color4B(color, 255));
}

Color3B Button::getTitleColor() const
{
    const Color4B& c = m_title->getTextColor();
    return {c.r, c.g, c.b};
}

} // namespace engine::ui
