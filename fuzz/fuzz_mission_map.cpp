// Any bytes as a carnival mission map: a map and its values in range, or a
// variant refused with a log line; never a crash, a hang or a huge allocation.
#include "board/BoardTypes.h"
#include "carnival/MissionMap.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TMXTiledMap.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(const uint8_t* data, size_t size)
{
    const std::string file = mission::mapPath(1, 1);
    engine::RefPtr<engine::TMXTiledMap> map(
        engine::TMXTiledMap::createWithXML(std::string_view(reinterpret_cast<const char*>(data), size), file));
    MissionValues values;
    if (!map || !mission::read(*map, file, values)) {
        return;
    }
    // What the board relies on once a variant is taken.
    if (values.move < 1 || values.move > mission::kMaxMoves || values.targetCount < 1 ||
        values.targetCount > kMaxTargets || values.sugar < 0 || values.sugar > 100 || values.egg < 0 ||
        values.egg > 100) {
        std::abort();
    }
    for (int i = 0; i < values.targetCount; ++i) {
        if (!isCountableTarget(values.targets[i].type) || values.targets[i].count < 1 ||
            values.targets[i].count > mission::kMaxAmount) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool setup = [] {
        platform::setLogQuiet(true);
        // External tilesets resolve under a root that holds nothing.
        engine::FileUtils::getInstance().setAssetRoot("/nonexistent-pralinor-fuzz-root");
        return true;
    }();
    (void)setup;
    check(data, size);
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
