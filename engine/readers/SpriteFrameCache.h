#pragma once
// Named frames of texture atlases, read from TexturePacker/Zwoptex property
// lists of formats 0 to 3. The atlas texture is the one given, else
// metadata.textureFileName (relative to the .plist), else the .plist's name
// with ".png". When that picture has no file but the picture manifest lists
// the atlas, every frame gets a placeholder texture of its own size, drawn
// from the manifest's hint for it; a manifest atlas whose .plist is missing
// gets its frames from the manifest alone.
// A frame name already cached keeps its first frame (later atlases don't shadow it).
#include "engine/assets/Texture2D.h"
#include "engine/readers/Value.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // True when frames were added (or the file was already loaded).
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // With a texture already loaded (e.g. by TextureCache::addImageAsync); null
    // falls back to the manifest's placeholders.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Frames from an already read atlas dictionary.
    bool addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& plist = "");

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (logged) when no frame has this name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return m_frames.size(); }

    // "{{1,2},{3,4}}" -> Rect(1,2,3,4); "{5,6}" -> Vec2 / Size. Missing numbers read as 0.
    static Rect rectFromString(const std::string& s);
    static Vec2 pointFromString(const std::string& s);
    static Size sizeFromString(const std::string& s);

private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& plist, const std::string& textureFile, Texture2D* texture, bool textureGiven);
    bool addFramesFromManifestOnly(const std::string& plist);
    bool insert(const std::string& name, SpriteFrame* frame, const std::string& plist);

    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, std::vector<std::string>> m_framesOfFile;
    std::set<std::string> m_loadedFiles;
};

} // namespace engine
