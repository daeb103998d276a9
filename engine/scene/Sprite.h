#pragma once
#include "engine/scene/Node.h"
#include "engine/assets/Texture2D.h"

#include <string>

namespace engine {

// A picture: a whole texture or a sprite frame of an atlas. The content size
// follows the picture (a frame's untrimmed size).
class Sprite : public Node {
public:
    static Sprite* create();                                  // empty: no picture
    static Sprite* create(const std::string& path);           // null when the picture cannot be loaded
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& path);
    bool initWithTexture(Texture2D* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);
    const char* getKind() const override { return "Sprite"; }

    void setTexture(const std::string& path);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    void setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame; }
    // The rectangle of the texture shown (the frame's rect, or the whole texture).
    Rect getTextureRect() const { return m_textureRect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Path or frame name of what is shown, for dumps and the window.
    const std::string& getPictureName() const { return m_pictureName; }

    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }
    // Additive blending (glows, light effects).
    void setAdditive(bool additive) { m_additive = additive; }
    bool isAdditive() const { return m_additive; }

private:
    void showTexture(Texture2D* texture, Rect rect, bool rotated, Size size, const std::string& name);
    void setFrameRetained(SpriteFrame* frame);

    Texture2D* m_texture = nullptr;
    SpriteFrame* m_frame = nullptr;
    Rect m_textureRect;
    bool m_rectRotated = false;
    std::string m_pictureName;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_additive = false;
};

} // namespace engine
