/*
 * Builds textures, from pixels or from a size and hint, and the frames cut from them. New objects
 * are autoreleased, so whoever keeps one must retain it, as a frame does with its texture.
 */
#include "engine/assets/Texture2D.h"

namespace engine {

Texture2D* Texture2D::createWithPixels(const std::string& path, int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba)
{
    auto* t = new Texture2D();
    t->m_path = path;
    t->m_pixelsWide = pixelsWide;
    t->m_pixelsHigh = pixelsHigh;
    t->m_pixels = std::move(rgba);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createPlaceholder(const std::string& path, Size size, PictureHint hint)
{
    auto* t = new Texture2D();
    t->m_path = path;
    // The fraction is cut off: a width of 10.9 becomes 10.
    t->m_pixelsWide = static_cast<int>(size.width);
    t->m_pixelsHigh = static_cast<int>(size.height);
    t->m_hint = std::move(hint);
    t->m_placeholder = true;
    t->autorelease();
    return t;
}

SpriteFrame* SpriteFrame::create(const std::string& name, Texture2D* texture, Rect rect, bool rotated, Vec2 offset,
                                 Size originalSize)
{
    auto* f = new SpriteFrame();
    f->m_name = name;
    f->m_texture = texture;
    // Paired with the release in the destructor; a frame may have no texture.
    if (texture) {
        texture->retain();
    }
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    // Without an original size the frame counts as untrimmed and takes its rectangle's size.
    f->m_originalSize = (originalSize == Size::ZERO) ? rect.size : originalSize;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture) {
        m_texture->release();
    }
}

} // namespace engine
