#pragma once
// Reader of tile maps saved by the Tiled editor (.tmx, with embedded or
// external .tsx tilesets). Delivers what a game needs to draw and read a map:
// its size, tile size and orientation, tile layers (XML, CSV, base64,
// base64+zlib, base64+gzip), tilesets, map properties and object groups.
//
// Objects come as ValueMaps in file order with:
//   "x", "y"        float, the object's LOWER-LEFT corner with the origin at
//                   the map's bottom-left (y up): y = mapHeightPx - y_file - height
//                   (tile objects, which Tiled already places by their lower-left
//                   corner: y = mapHeightPx - y_file)
//   "width", "height" float (0 when absent), "id" int, "name", "type" text
//                   ("class" of newer Tiled files is read as "type")
//   "rotation" float, "visible" bool, "gid" int when present in the file
//   "ellipse" / "point" true for those shapes; "points" / "polylinePoints" a
//                   ValueVector of {"x","y"} offsets from the object, y up
//   every custom property, typed (int -> int, float -> float, bool -> bool,
//                   object -> int id, string/color/file -> text); a custom
//                   property can not override one of the keys above.
// Object positions do not include the group's offset (see TMXObjectGroup::offset).
//
// Broken input gives a log line and an invalid map (isValid() false); a damaged
// layer only loses its tiles (all 0).
#include "engine/scene/Types.h"
#include "engine/readers/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TMXOrientation { ORTHOGONAL, ISOMETRIC, STAGGERED, HEXAGONAL };

// Flip flags Tiled keeps in the top bits of a gid.
enum TMXTileFlags : uint32_t {
    TMX_FLIPPED_HORIZONTALLY = 0x80000000u,
    TMX_FLIPPED_VERTICALLY = 0x40000000u,
    TMX_FLIPPED_DIAGONALLY = 0x20000000u,
    TMX_ROTATED_HEXAGONAL_120 = 0x10000000u,
    TMX_FLIP_MASK = 0xF0000000u,
};

struct TMXTileset {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;      // from the file, else computed from the image width
    Vec2 tileOffset;      // drawing offset of every tile, as written (x right, y down)
    std::string image;    // asset path of the picture, resolved against the .tmx/.tsx folder
    Size imageSize;       // from the file (0 when not written)
    std::string source;   // asset path of the external .tsx, "" when embedded
    ValueMap properties;
    std::map<uint32_t, ValueMap> tileProperties; // by local tile id

    // The rectangle of a (masked) gid inside the tileset picture, origin top-left.
    Rect getRectForGid(uint32_t gid) const;
};

struct TMXLayerInfo {
    std::string name;
    int width = 0;  // tiles
    int height = 0;
    // width * height gids with the flip bits masked off, row by row, row 0 = top row.
    std::vector<uint32_t> gids;
    // Flip bits of each cell (gid & TMX_FLIP_MASK).
    std::vector<uint32_t> flags;
    bool visible = true;
    float opacity = 1.0f;
    Vec2 offset;
    ValueMap properties;

    // The gid at column x, row y counted from the top; 0 outside the layer.
    uint32_t getGidAt(int x, int yFromTop) const;
};

struct TMXObjectGroup {
    std::string name;
    Vec2 offset;       // as written (x right, y down)
    bool visible = true;
    float opacity = 1.0f;
    ValueMap properties;
    ValueVector objects; // each a ValueMap, in file order

    // The first object with this name; empty map when none.
    ValueMap getObject(const std::string& objectName) const;
    const ValueVector& getObjects() const { return objects; }
};

class TMXMapInfo {
public:
    // Loads an asset ("map/map1.tmx"); external tilesets are read relative to it.
    static TMXMapInfo fromFile(const std::string& assetPath);
    // Parses bytes; `assetPath` names the file for logs and relative references.
    static TMXMapInfo fromData(std::string_view xml, const std::string& assetPath = "data.tmx");

    bool isValid() const { return m_valid; }
    const std::string& getFile() const { return m_file; }

    Size getMapSize() const { return m_mapSize; }   // in tiles
    Size getTileSize() const { return m_tileSize; } // in points
    // Map size in points (orthogonal reading: tiles x tile size).
    Size getMapSizeInPixels() const { return {m_mapSize.width * m_tileSize.width, m_mapSize.height * m_tileSize.height}; }
    TMXOrientation getOrientation() const { return m_orientation; }

    const std::vector<TMXTileset>& getTilesets() const { return m_tilesets; }
    // The tileset drawing this (masked) gid; null for 0 or a gid no tileset covers.
    const TMXTileset* getTilesetForGid(uint32_t gid) const;
    const std::vector<TMXLayerInfo>& getLayers() const { return m_layers; }
    const TMXLayerInfo* getLayer(const std::string& name) const;
    const std::vector<TMXObjectGroup>& getObjectGroups() const { return m_objectGroups; }
    // Null when the map has no group of that name.
    const TMXObjectGroup* getObjectGroup(const std::string& name) const;

    const ValueMap& getProperties() const { return m_properties; }
    const Value& getProperty(const std::string& name) const;
    int getPropertyInt(const std::string& name) const { return getProperty(name).asInt(); }
    std::string getPropertyString(const std::string& name) const { return getProperty(name).asString(); }

private:
    friend class TMXParser;
    bool m_valid = false;
    std::string m_file;
    Size m_mapSize;
    Size m_tileSize;
    TMXOrientation m_orientation = TMXOrientation::ORTHOGONAL;
    std::vector<TMXTileset> m_tilesets;
    std::vector<TMXLayerInfo> m_layers;
    std::vector<TMXObjectGroup> m_objectGroups;
    ValueMap m_properties;
};

} // namespace engine
