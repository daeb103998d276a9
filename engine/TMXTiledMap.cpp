/*
 * Builds a map node from TMX data, read from a file or from an XML string. Both factories check
 * the parsed info before creating a node, and log and return null when it is not valid.
 */
#include "engine/TMXTiledMap.h"

#include "platform/Log.h"

#include <utility>

namespace engine {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    TMXMapInfo info = TMXMapInfo::fromFile(tmxFile);
    if (!info.isValid()) {
        platform::log("TMXTiledMap: %s is missing or not a tile map", tmxFile.c_str());
        return nullptr;
    }
    return createWithInit<TMXTiledMap>(std::move(info));
}

TMXTiledMap* TMXTiledMap::createWithXML(std::string_view xml, const std::string& resourcePath)
{
    TMXMapInfo info = TMXMapInfo::fromData(xml, resourcePath);
    if (!info.isValid()) {
        platform::log("TMXTiledMap: %s is not a tile map", resourcePath.c_str());
        return nullptr;
    }
    return createWithInit<TMXTiledMap>(std::move(info));
}

bool TMXTiledMap::init(TMXMapInfo info)
{
    if (!Node::init()) {
        return false;
    }
    m_info = std::move(info);
    // The size is read from m_info because info has been moved from by now.
    setContentSize(m_info.getMapSizeInPixels());
    return true;
}

} // namespace engine
