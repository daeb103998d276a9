#pragma once
// Access to the asset pack. Every asset is named by a path relative to the
// asset root ("map/map1.tmx", "box/1.png"); a name that tries to leave the
// root (absolute, "..", backslashes, drive letters) is refused with a log line.
// Search paths are folders under the root tried in order before the root itself.
//
// Where a name lives on disk (or that it is missing) is looked up once and
// remembered: effects ask for the same few files every frame. The pack is taken
// as fixed while the game runs; whoever changes files under the root (a test
// that rewrites one, an update of the pack) calls purgeCachedEntries().
// Changing the root or the search paths purges as well.
#include "engine/readers/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // The folder holding the asset pack. Default: "assets" (relative to the
    // working directory); the host sets the real one at start-up.
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return m_root; }

    // Folders under the root searched first, in order (each one checked like an
    // asset name; refused ones are dropped with a log line). The root itself is
    // always searched last.
    void setSearchPaths(const std::vector<std::string>& dirs);
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // The effects of a frame ask for a few dozen names; each level adds its own
    // map file. Past this many, every lookup is forgotten (the pack has not
    // changed, so the caches built on it stay) and the few busy names are
    // looked up again once, so playing level after level holds no more.
    static constexpr size_t kMaxRememberedLookups = 256;

    // Forgets every remembered lookup, here and in the caches built on it
    // (they compare getCacheGeneration() with the one they were filled under).
    void purgeCachedEntries();
    // Grows by one with every purge.
    uint32_t getCacheGeneration() const { return m_generation; }
    // How many lookups are remembered now (at most kMaxRememberedLookups).
    size_t rememberedLookups() const { return m_found.size(); }

    // The file on disk for an asset name, or "" (logged) when it is refused or missing.
    std::string fullPathForFilename(const std::string& rel) const;
    bool isFileExist(const std::string& rel) const;
    // The file's bytes; empty (logged) when it cannot be read.
    std::vector<uint8_t> getDataFromFile(const std::string& rel) const;
    std::string getStringFromFile(const std::string& rel) const;

    // Property lists (XML). Empty result, logged, when missing or malformed.
    ValueMap getValueMapFromFile(const std::string& rel) const;
    ValueVector getValueVectorFromFile(const std::string& rel) const;
    ValueMap getValueMapFromData(std::string_view bytes) const;
    // The dictionary with every scalar turned into its text form (see Value::asString).
    ValueMap getStringDictionaryFromFile(const std::string& rel) const;

    // Checks and tidies an asset name: drops "." parts and repeated slashes.
    // Returns "" for a name that is empty or would leave the root.
    static std::string normalizeAssetPath(std::string_view rel);
    // Resolves a reference written inside an asset (a tileset's image, an
    // atlas's texture) against the folder of that asset; ".." may climb within
    // the root but not above it. Returns "" when it escapes.
    static std::string resolveRelative(const std::string& assetPath, std::string_view reference);
    // "map/map1.tmx" -> "map/", "x.tmx" -> "".
    static std::string directoryOf(const std::string& assetPath);

private:
    FileUtils() = default;
    // The file on disk for an asset name, "" when missing (remembered either
    // way); null for a refused name.
    const std::string* findFile(const std::string& rel) const;
    std::string searchFile(const std::string& normalized) const;

    std::string m_root = "assets";
    std::vector<std::string> m_searchPaths;
    // Asset name as asked -> file on disk, "" for a name the pack lacks.
    mutable std::unordered_map<std::string, std::string> m_found;
    uint32_t m_generation = 0;
};

} // namespace engine
