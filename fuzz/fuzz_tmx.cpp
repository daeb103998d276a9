// Any bytes must give a map or an invalid one, never a crash, a hang or a huge allocation.
#include "engine/assets/FileUtils.h"
#include "engine/readers/TMXMap.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool setup = [] {
        platform::setLogQuiet(true);
        // External tilesets resolve under a root that holds nothing.
        engine::FileUtils::getInstance().setAssetRoot("/nonexistent-pralinor-fuzz-root");
        return true;
    }();
    (void)setup;
    engine::TMXMapInfo map = engine::TMXMapInfo::fromData(std::string_view(reinterpret_cast<const char*>(data), size), "map/fuzz.tmx");
    for (const auto& layer : map.getLayers()) {
        for (uint32_t gid : layer.gids) {
            if (const engine::TMXTileset* ts = map.getTilesetForGid(gid)) {
                (void)ts->getRectForGid(gid);
            }
        }
    }
    if (const engine::TMXObjectGroup* g = map.getObjectGroup("obj")) {
        for (const auto& o : g->getObjects()) {
            (void)engine::valueAt(o.asValueMap(), "x").asInt();
        }
    }
    return 0;
}
