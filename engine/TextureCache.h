/*
 * Declares two process-wide lookups, one from a path to a texture and one from a name to a sprite
 * frame, each reached through getInstance.
 */
#pragma once
// (placeholder until the asset readers land)
#include "engine/Texture2D.h"

#include <functional>
#include <string>

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    // The texture handed to the callback can be null.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
    void processAsyncCallbacks();
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
};

} // namespace engine
