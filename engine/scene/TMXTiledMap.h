#pragma once
// A tile map as a node: built from a .tmx file (TMXMapInfo), its content size
// is the map's size in points. Reading its objects and properties is what the
// board needs. Every visible tile layer becomes a child node (named after the
// layer) holding one sprite per tile, cut from its tileset's picture; a layer
// whose tileset picture can not be had draws nothing (logged once per picture).
//
//   TMXTiledMap* map = TMXTiledMap::create("map/map1.tmx"); // null (logged) when missing or invalid
//   const TMXObjectGroup* objects = map->getObjectGroup("obj"); // null when the map has none
//   for (const Value& v : objects->getObjects()) { const ValueMap& o = v.asValueMap(); ... }
#include "engine/scene/Node.h"
#include "engine/readers/TMXMap.h"

#include <string>
#include <string_view>

namespace engine {

class TMXTiledMap : public Node {
public:
    static TMXTiledMap* create(const std::string& tmxFile);
    // From the text of a .tmx; `resourcePath` names it in logs and resolves its references.
    static TMXTiledMap* createWithXML(std::string_view xml, const std::string& resourcePath);
    using Node::init;
    bool init(TMXMapInfo info);
    const char* getKind() const override { return "TMXTiledMap"; }

    const TMXMapInfo& getMapInfo() const { return m_info; }
    Size getMapSize() const { return m_info.getMapSize(); }   // in tiles
    Size getTileSize() const { return m_info.getTileSize(); } // in points
    // Null when the map has no object group of that name.
    const TMXObjectGroup* getObjectGroup(const std::string& name) const { return m_info.getObjectGroup(name); }
    // The map's property, or a null Value.
    const Value& getProperty(const std::string& name) const { return m_info.getProperty(name); }
    // The node drawing a tile layer; null when there is no such visible layer.
    Node* getLayer(const std::string& name) const;

private:
    void buildLayers();

    TMXMapInfo m_info;
};

} // namespace engine
