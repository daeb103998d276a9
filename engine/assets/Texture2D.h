#pragma once
// A picture the engine can draw: decoded pixels from a PNG/JPG, or a
// placeholder described by the asset pack's picture manifest (size + hint).
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How the window draws a picture that has no pixels of its own.
struct PictureHint {
    Color4B color{200, 200, 200, 255};
    std::string shape = "rect"; // rect, round, circle, diamond, ... (the manifest documents them)
    std::string mark;           // a short symbol drawn on top ("row", "col", "area", "bomb", a digit, ...)
};

class Texture2D : public Ref {
public:
    // Decoded RGBA8 pixels, rows top to bottom.
    static Texture2D* createWithPixels(const std::string& path, int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba);
    // A manifest entry: no pixels, a size in points and a drawing hint.
    static Texture2D* createPlaceholder(const std::string& path, Size size, PictureHint hint);

    const std::string& getPath() const { return m_path; }
    // One pixel is one design point.
    Size getContentSize() const { return {static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)}; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    bool hasPixels() const { return !m_pixels.empty(); }
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }
    const PictureHint& getHint() const { return m_hint; }
    bool isPlaceholder() const { return m_placeholder; }

private:
    std::string m_path;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    std::vector<uint8_t> m_pixels;
    PictureHint m_hint;
    bool m_placeholder = false;
};

// A rectangle of a texture, as an atlas describes it.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& name, Texture2D* texture, Rect rect, bool rotated = false,
                               Vec2 offset = Vec2::ZERO, Size originalSize = Size::ZERO);
    ~SpriteFrame() override;

    const std::string& getName() const { return m_name; }
    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    // The untrimmed size: what a sprite showing this frame takes as its content size.
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    std::string m_name;
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace engine
