/*
 * Process-wide lookups of textures and sprite frames, which answer null for every name, so callers
 * must cope with a missing image.
 */
#include "engine/TextureCache.h"

namespace engine {

TextureCache* TextureCache::getInstance()
{
    static TextureCache c;
    return &c;
}
Texture2D* TextureCache::addImage(const std::string&) { return nullptr; }
Texture2D* TextureCache::getTextureForKey(const std::string&) const { return nullptr; }
// Runs the callback before returning, on the caller's stack; an empty std::function must not be
// passed.
void TextureCache::addImageAsync(const std::string&, std::function<void(Texture2D*)> callback) { callback(nullptr); }
void TextureCache::processAsyncCallbacks() {}
void TextureCache::removeTexture(Texture2D*) {}
void TextureCache::removeAllTextures() {}

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache c;
    return &c;
}
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string&) const { return nullptr; }

} // namespace engine
