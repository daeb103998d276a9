#pragma once
// The asset pack's list of pictures that have no image file: "pictures.json"
// at the asset root (format in docs/assets.md). Each entry gives a size in
// points and a drawing hint, so the game can run and be looked at before (or
// without) the art. Atlases are listed with their frames, so an atlas's frames
// exist even when its texture, or its .plist, is missing.
#include "engine/assets/Texture2D.h"
#include "engine/scene/Types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct PictureEntry {
    Size size;           // ZERO when the entry gives none (atlas frames may leave it to the .plist)
    PictureHint hint;
};

struct AtlasEntry {
    std::string texture;  // the atlas picture, "" when not given
    PictureHint hint;     // for frames without a hint of their own
    std::vector<std::pair<std::string, PictureEntry>> frames; // in file order
    const PictureEntry* findFrame(const std::string& name) const;
};

class PictureManifest {
public:
    static constexpr const char* kFileName = "pictures.json";
    static PictureManifest& getInstance();

    // Replaces the entries with those of a JSON text. False (logged, no entries) when malformed.
    bool loadFromString(std::string_view json, const std::string& what = kFileName);
    // Reads kFileName under the current asset root. A missing file is not an
    // error: it just means no placeholders.
    bool reload();
    void clear();

    // Exact names first, then "*" patterns in file order. Null when not listed.
    // The manifest (re)loads itself when the asset root changed since it was read.
    const PictureEntry* findPicture(const std::string& path);
    const AtlasEntry* findAtlas(const std::string& plistPath);

    size_t pictureCount() const { return m_pictures.size(); }
    size_t atlasCount() const { return m_atlases.size(); }

    // "#RRGGBB" or "#RRGGBBAA"; false when not a colour.
    static bool parseColor(std::string_view text, Color4B& out);

private:
    PictureManifest() = default;
    void ensureLoaded();

    bool m_loaded = false;
    std::string m_root; // the asset root the entries belong to
    std::vector<std::pair<std::string, PictureEntry>> m_pictures;
    std::vector<std::pair<std::string, AtlasEntry>> m_atlases;
};

// "*" matches any run of characters, "/" included.
bool matchesPattern(std::string_view pattern, std::string_view text);

} // namespace engine
