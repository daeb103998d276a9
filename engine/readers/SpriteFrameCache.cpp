/*
 * Turns atlas descriptions into named, reference-counted sprite frames and hands them out by name.
 * A file request goes through addFrames, which normalises the path, reads the property list and
 * looks for a texture; addSpriteFramesWithDictionary then has parseFrames bring the four formats
 * into one form and builds the frames. With no texture, each frame gets a placeholder picture
 * described by the picture manifest. insert is where frames enter the cache: it takes the
 * reference and notes which atlas brought the name, so that an atlas can later be removed as a
 * whole.
 */
#include "engine/readers/SpriteFrameCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureManifest.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// One frame in the form shared by all formats. rect is the area in the atlas picture, original the
// size before transparent borders were trimmed.
struct FrameDef {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// Scans for numbers and ignores braces, commas and other text between them. The result has exactly
// `want` entries, so callers index it without a check: "{{2, 4.5}, {30" with want 4 gives 2, 4.5,
// 30, 0.
std::vector<float> numbersIn(const std::string& s, size_t want)
{
    std::vector<float> out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && out.size() < want) {
        char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double v = 0;
            auto res = std::from_chars(p, end, v);
            if (res.ec == std::errc() && res.ptr > p) {
                // from_chars also accepts "-inf", which would spoil later rectangle arithmetic, so
                // it becomes 0.
                out.push_back(std::isfinite(v) ? static_cast<float>(v) : 0.0f);
                p = res.ptr;
                continue;
            }
        }
        // Reached for separators and for a lone '-' or '.', which starts no number. Stepping one
        // character keeps the loop moving.
        ++p;
    }
    out.resize(want, 0.0f);
    return out;
}

// Frame lists of formats 0 to 3. False (logged) for an unknown format.
bool parseFrames(const ValueMap& dict, const std::string& what, std::vector<FrameDef>& out)
{
    const ValueMap& metadata = valueAt(dict, "metadata").asValueMap();
    int format = valueAt(metadata, "format").asInt();
    if (format < 0 || format > 3) {
        platform::log("SpriteFrameCache: %s: unsupported atlas format %d", what.c_str(), format);
        return false;
    }
    const ValueMap& frames = valueAt(dict, "frames").asValueMap();
    if (frames.empty()) {
        platform::log("SpriteFrameCache: %s: no frames", what.c_str());
        return false;
    }
    for (const auto& [name, v] : frames) {
        const ValueMap& f = v.asValueMap();
        FrameDef d;
        d.name = name;
        if (format == 0) {
            d.rect = Rect(valueAt(f, "x").asFloat(), valueAt(f, "y").asFloat(), valueAt(f, "width").asFloat(),
                          valueAt(f, "height").asFloat());
            d.offset = Vec2(valueAt(f, "offsetX").asFloat(), valueAt(f, "offsetY").asFloat());
            // Format 0 sizes may carry a minus sign; only their magnitude counts.
            d.original = Size(std::fabs(valueAt(f, "originalWidth").asFloat()), std::fabs(valueAt(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            d.rect = SpriteFrameCache::rectFromString(valueAt(f, "frame").asString());
            d.rotated = valueAt(f, "rotated").asBool();
            d.offset = SpriteFrameCache::pointFromString(valueAt(f, "offset").asString());
            d.original = SpriteFrameCache::sizeFromString(valueAt(f, "sourceSize").asString());
        } else {
            d.rect = SpriteFrameCache::rectFromString(valueAt(f, "textureRect").asString());
            Size spriteSize = SpriteFrameCache::sizeFromString(valueAt(f, "spriteSize").asString());
            // The size inside textureRect wins, and spriteSize only fills a zero one:
            // "{{10,20},{0,0}}" with spriteSize "{30,40}" gives the rectangle 10, 20, 30, 40.
            if (d.rect.size == Size::ZERO) {
                d.rect.size = spriteSize;
            }
            d.rotated = valueAt(f, "textureRotated").asBool();
            d.offset = SpriteFrameCache::pointFromString(valueAt(f, "spriteOffset").asString());
            d.original = SpriteFrameCache::sizeFromString(valueAt(f, "spriteSourceSize").asString());
            for (const Value& a : valueAt(f, "aliases").asValueVector()) {
                if (!a.asString().empty()) {
                    d.aliases.push_back(a.asString());
                }
            }
        }
        // Without a source size the frame counts as untrimmed. The manifest path depends on this,
        // since it sizes its placeholder from original.
        if (d.original == Size::ZERO) {
            d.original = d.rect.size;
        }
        out.push_back(std::move(d));
    }
    return true;
}

// A dot before the last slash belongs to a directory, so "ui.v2/icons" becomes "ui.v2/icons.png",
// while "ui/icons.plist" becomes "ui/icons.png".
std::string replaceExtension(const std::string& path, const char* ext)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ext;
    }
    return path.substr(0, dot) + ext;
}

// The name joins atlas and frame, as in "ui/a.plist#star", so equal frame names in two atlases
// stay distinct.
Texture2D* placeholderFor(const std::string& plist, const std::string& frame, Size size, const PictureHint& hint)
{
    return Texture2D::createPlaceholder(plist + "#" + frame, size, hint);
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance()
{
    static SpriteFrameCache* instance = new SpriteFrameCache; // never destroyed, like the texture cache
    return *instance;
}

Rect SpriteFrameCache::rectFromString(const std::string& s)
{
    std::vector<float> n = numbersIn(s, 4);
    return {n[0], n[1], n[2], n[3]};
}

Vec2 SpriteFrameCache::pointFromString(const std::string& s)
{
    std::vector<float> n = numbersIn(s, 2);
    return {n[0], n[1]};
}

Size SpriteFrameCache::sizeFromString(const std::string& s)
{
    std::vector<float> n = numbersIn(s, 2);
    return {n[0], n[1]};
}

// Takes a reference only when the frame is stored; the remove methods give it back. A refused
// duplicate is not listed under its file either, so removing that file leaves the earlier atlas's
// frame alone.
bool SpriteFrameCache::insert(const std::string& name, SpriteFrame* frame, const std::string& plist)
{
    if (m_frames.count(name)) {
        return false;
    }
    frame->retain();
    m_frames.emplace(name, frame);
    m_framesOfFile[plist].push_back(name);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (frame && !insert(name, frame, "")) {
        platform::log("SpriteFrameCache: frame %s already cached, kept the first", name.c_str());
    }
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    return addFrames(plist, "", nullptr, false);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile)
{
    return addFrames(plist, textureFile, nullptr, false);
}

// textureGiven is true even for a null texture. That skips the search for a picture file and leads
// straight to the manifest.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    return addFrames(plist, "", texture, true);
}

// Everything that can fail is checked before the first insert, so a false result leaves the cache
// as it was. The plist name is used as given, while the lookups by file normalise theirs; a direct
// caller should pass the normalised form.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& plist)
{
    std::vector<FrameDef> defs;
    if (!parseFrames(dict, plist.empty() ? std::string("dictionary") : plist, defs)) {
        return false;
    }
    const AtlasEntry* atlas = (!texture && !plist.empty()) ? PictureManifest::getInstance().findAtlas(plist) : nullptr;
    if (!texture && !atlas) {
        platform::log("SpriteFrameCache: %s: no texture and no manifest entry, frames not added", plist.c_str());
        return false;
    }
    for (const FrameDef& d : defs) {
        SpriteFrame* frame;
        if (texture) {
            frame = SpriteFrame::create(d.name, texture, d.rect, d.rotated, d.offset, d.original);
        } else {
            // No pixels: the frame is a picture of its own, as big as the untrimmed frame.
            const PictureEntry* e = atlas->findFrame(d.name);
            Texture2D* tex = placeholderFor(plist, d.name, d.original, e ? e->hint : atlas->hint);
            // The placeholder holds this frame alone, so the atlas position, rotation and trim
            // offset no longer apply. A 30 x 40 cut from a 64 x 64 original gets a 64 x 64
            // picture, drawn whole.
            frame = SpriteFrame::create(d.name, tex, Rect(Vec2::ZERO, d.original), false, Vec2::ZERO, d.original);
        }
        insert(d.name, frame, plist);
        // Aliases share the one SpriteFrame object, and each stored name holds its own reference
        // to it.
        for (const std::string& alias : d.aliases) {
            insert(alias, frame, plist);
        }
    }
    if (!plist.empty()) {
        m_loadedFiles.insert(plist);
    }
    return true;
}

bool SpriteFrameCache::addFramesFromManifestOnly(const std::string& plist)
{
    const AtlasEntry* atlas = PictureManifest::getInstance().findAtlas(plist);
    if (!atlas) {
        platform::log("SpriteFrameCache: atlas %s not found and not in the picture manifest", plist.c_str());
        return false;
    }
    for (const auto& [name, e] : atlas->frames) {
        if (name.find('*') != std::string::npos) {
            continue; // a pattern only gives hints to frames a .plist lists
        }
        if (e.size == Size::ZERO) {
            platform::log("SpriteFrameCache: %s: manifest frame %s has no size, skipped", plist.c_str(), name.c_str());
            continue;
        }
        Texture2D* tex = placeholderFor(plist, name, e.size, e.hint);
        insert(name, SpriteFrame::create(name, tex, Rect(Vec2::ZERO, e.size), false, Vec2::ZERO, e.size), plist);
    }
    m_loadedFiles.insert(plist);
    return true;
}

bool SpriteFrameCache::addFrames(const std::string& plistIn, const std::string& textureFile, Texture2D* texture, bool textureGiven)
{
    std::string plist = FileUtils::normalizeAssetPath(plistIn);
    if (plist.empty()) {
        platform::log("SpriteFrameCache: refused atlas name \"%s\"", plistIn.c_str());
        return false;
    }
    // Loaded atlases are not read again, so a different texture passed now has no effect until the
    // atlas is removed.
    if (m_loadedFiles.count(plist)) {
        return true;
    }
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(plist)) {
        return addFramesFromManifestOnly(plist);
    }
    ValueMap dict = fu.getValueMapFromFile(plist);
    if (dict.empty()) {
        platform::log("SpriteFrameCache: %s cannot be read", plist.c_str());
        return false;
    }
    std::string texPath;
    if (!textureGiven) {
        if (!textureFile.empty()) {
            texPath = FileUtils::normalizeAssetPath(textureFile);
        } else {
            const ValueMap& metadata = valueAt(dict, "metadata").asValueMap();
            std::string named = valueAt(metadata, "textureFileName").asString();
            if (named.empty()) {
                named = valueAt(metadata, "realTextureFileName").asString();
            }
            texPath = named.empty() ? replaceExtension(plist, ".png") : FileUtils::resolveRelative(plist, named);
        }
        // A missing picture is not requested yet, because the manifest's frame entries come first.
        if (!texPath.empty() && fu.isFileExist(texPath)) {
            texture = TextureCache::getInstance().addImage(texPath);
        }
    }
    if (!texture && !PictureManifest::getInstance().findAtlas(plist) && !texPath.empty()) {
        // Last resort: the atlas picture itself may be a manifest placeholder.
        texture = TextureCache::getInstance().addImage(texPath);
    }
    return addSpriteFramesWithDictionary(dict, texture, plist);
}

// The cache keeps its reference; a caller that needs the frame beyond its removal must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        platform::log("SpriteFrameCache: no frame named %s", name.c_str());
        return nullptr;
    }
    return it->second;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return m_loadedFiles.count(FileUtils::normalizeAssetPath(plist)) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        SpriteFrame* f = it->second;
        // Erased before the release, so the map never holds a pointer to a frame that may be gone.
        m_frames.erase(it);
        f->release();
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistIn)
{
    std::string plist = FileUtils::normalizeAssetPath(plistIn);
    auto it = m_framesOfFile.find(plist);
    if (it != m_framesOfFile.end()) {
        // Removing by name leaves m_framesOfFile untouched, which keeps `it` and this list valid
        // during the loop.
        for (const std::string& name : it->second) {
            removeSpriteFrameByName(name);
        }
        m_framesOfFile.erase(it);
    }
    // Done even when no names were listed, since an atlas can count as loaded without having
    // contributed a frame.
    m_loadedFiles.erase(plist);
}

void SpriteFrameCache::removeSpriteFrames()
{
    std::map<std::string, SpriteFrame*> old;
    // The cache is already empty when the releases run.
    old.swap(m_frames);
    for (auto& [name, f] : old) {
        f->release();
    }
    m_framesOfFile.clear();
    m_loadedFiles.clear();
}

} // namespace engine
