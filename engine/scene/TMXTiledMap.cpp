/*
 * Turns a parsed tile map into a tree of nodes. Both factories parse first and give up with a log
 * line when the result is not valid, so init() receives only a usable map from them. init() stores
 * the map data, takes the content size from it and then calls buildLayers(), which reads that
 * stored data to make one holder node per visible layer and one sprite per drawable tile.
 */
#include "engine/scene/TMXTiledMap.h"

#include "engine/scene/Sprite.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <map>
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
    // The data must be in place before the next two steps, which both read m_info.
    m_info = std::move(info);
    setContentSize(m_info.getMapSizeInPixels());
    buildLayers();
    return true;
}

Node* TMXTiledMap::getLayer(const std::string& name) const
{
    for (const TMXLayerInfo& layer : m_info.getLayers()) {
        // Hidden layers were given no node, so they are skipped. The search goes on after one, as
        // a visible layer may carry the same name.
        if (layer.name == name && layer.visible) {
            return getChildByName(name);
        }
    }
    return nullptr;
}

void TMXTiledMap::buildLayers()
{
    const Size tile = m_info.getTileSize();
    const float mapHeight = m_info.getMapSize().height * tile.height;
    // Pictures are looked up once per map; a missing one is reported once.
    std::map<const TMXTileset*, Texture2D*> textures;
    auto textureOf = [&](const TMXTileset* set) -> Texture2D* {
        auto it = textures.find(set);
        if (it != textures.end()) {
            return it->second;
        }
        Texture2D* texture = set->image.empty() ? nullptr : TextureCache::getInstance().addImage(set->image);
        if (!texture) {
            platform::log("TMXTiledMap: %s: tileset \"%s\" has no picture (%s), its tiles are not drawn",
                          m_info.getFile().c_str(), set->name.c_str(), set->image.c_str());
        }
        // A null is remembered too, which is what keeps a missing picture from being looked up and
        // logged again for every tile.
        textures.emplace(set, texture);
        return texture;
    };

    int z = 0;
    for (const TMXLayerInfo& layer : m_info.getLayers()) {
        if (!layer.visible) {
            continue;
        }
        Node* holder = Node::create();
        holder->setName(layer.name);
        holder->setPosition(layer.offset.x, -layer.offset.y); // offsets are written y down
        // The fraction is cut off: an opacity of 0.5 gives 127.5 and is stored as 127.
        holder->setOpacity(static_cast<uint8_t>(layer.opacity * 255));
        holder->setCascadeOpacityEnabled(true);
        // z grows only for visible layers, so they stack in the order of the map's layer list.
        addChild(holder, z++);
        for (int row = 0; row < layer.height; ++row) {
            for (int col = 0; col < layer.width; ++col) {
                // Cells are stored row by row: in a layer 10 wide, row 2 and column 3 give index
                // 23.
                const size_t i = static_cast<size_t>(row) * layer.width + col;
                const uint32_t gid = layer.gids[i];
                // A gid of 0 marks an empty cell.
                const TMXTileset* set = gid ? m_info.getTilesetForGid(gid) : nullptr;
                Texture2D* texture = set ? textureOf(set) : nullptr;
                if (!texture) {
                    continue;
                }
                SpriteFrame* frame = SpriteFrame::create(set->name, texture, set->getRectForGid(gid));
                Sprite* sprite = frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
                if (!sprite) {
                    continue;
                }
                // The flags may be shorter than the gids; cells beyond their end count as not
                // flipped.
                const uint32_t flags = i < layer.flags.size() ? layer.flags[i] : 0;
                sprite->setFlippedX((flags & TMX_FLIPPED_HORIZONTALLY) != 0);
                sprite->setFlippedY((flags & TMX_FLIPPED_VERTICALLY) != 0);
                // Replaces the centre anchor set by Sprite::init(), so the position below is the
                // tile's lower left corner. With 10 rows of height 32 and no tile offset, row 0
                // lands at y = 320 - 32 = 288 and row 9 at y = 0.
                sprite->setAnchorPoint(Vec2(0, 0));
                // Rows are counted from the top; the node's y runs up.
                sprite->setPosition(col * tile.width + set->tileOffset.x,
                                    mapHeight - (row + 1) * tile.height - set->tileOffset.y);
                holder->addChild(sprite);
            }
        }
    }
}

} // namespace engine
