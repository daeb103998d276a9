/*
 * Builds sprites and switches the picture they show. The factories that take a picture run the
 * matching init function and return the sprite autoreleased, or null when that init fails. Picture
 * changes end in showTexture(), which keeps texture, rectangle, rotation, name and content size in
 * step, while setFrameRetained() tracks the frame, if there is one. The sprite holds one reference
 * to its texture and one to its frame until they are replaced or it is destroyed.
 */
#include "engine/scene/Sprite.h"

#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

namespace engine {

Sprite* Sprite::create()
{
    return createWithInit<Sprite>();
}

Sprite* Sprite::create(const std::string& path)
{
    auto* s = new Sprite();
    if (s->initWithFile(path)) {
        s->autorelease();
        return s;
    }
    // The failed sprite was never autoreleased, so nothing else will free it.
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* s = new Sprite();
    if (s->initWithTexture(texture)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        // Logged here because createWithSpriteFrame() turns a null frame into a null sprite
        // without a message.
        platform::log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    auto* s = new Sprite();
    if (s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite::~Sprite()
{
    if (m_texture) {
        m_texture->release();
    }
    if (m_frame) {
        m_frame->release();
    }
}

bool Sprite::init()
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& path)
{
    init();
    Texture2D* t = TextureCache::getInstance().addImage(path);
    if (!t) {
        platform::log("Sprite: cannot load picture '%s'", path.c_str());
        return false;
    }
    showTexture(t, Rect(Vec2::ZERO, t->getContentSize()), false, t->getContentSize(), path);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    init();
    if (!texture) {
        return false;
    }
    showTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false, texture->getContentSize(),
                texture->getPath());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    init();
    if (!frame) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::showTexture(Texture2D* texture, Rect rect, bool rotated, Size size, const std::string& name)
{
    // The new texture is retained before the old one is released. When both are the same object
    // and this sprite holds its last reference, the other order would destroy it in between.
    if (texture) {
        texture->retain();
    }
    if (m_texture) {
        m_texture->release();
    }
    m_texture = texture;
    m_textureRect = rect;
    m_rectRotated = rotated;
    m_pictureName = name;
    setContentSize(size);
}

void Sprite::setFrameRetained(SpriteFrame* frame)
{
    // Retain comes before release for the same reason as in showTexture(): the frame may be the
    // one already held.
    if (frame) {
        frame->retain();
    }
    if (m_frame) {
        m_frame->release();
    }
    m_frame = frame;
}

void Sprite::setTexture(const std::string& path)
{
    Texture2D* t = TextureCache::getInstance().addImage(path);
    if (!t) {
        platform::log("Sprite: cannot load picture '%s'", path.c_str());
        return;
    }
    // Reached only once the picture is loaded, so a bad path leaves the old picture and frame in
    // place. A whole texture belongs to no frame, hence the reset.
    setFrameRetained(nullptr);
    showTexture(t, Rect(Vec2::ZERO, t->getContentSize()), false, t->getContentSize(), path);
}

void Sprite::setTexture(Texture2D* texture)
{
    setFrameRetained(nullptr);
    if (!texture) {
        showTexture(nullptr, Rect(), false, Size::ZERO, "");
        return;
    }
    showTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false, texture->getContentSize(),
                texture->getPath());
}

void Sprite::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        platform::log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    // A null frame keeps the current picture, unlike a null texture in setTexture(), which clears
    // the picture and sets the size to zero.
    if (!frame) {
        return;
    }
    setFrameRetained(frame);
    showTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->getName());
}

} // namespace engine
