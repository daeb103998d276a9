// Any bytes as a carnival mission map: a map and its values in range, or a
// variant refused with a log line; and the mission's board built from it
// (every variant the same bytes) starts or is refused. Never a crash, a hang
// or a huge allocation.
#include "board/BoardTypes.h"
#include "carnival/Carnival.h"
#include "carnival/CarnivalGame.h"
#include "carnival/MissionMap.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TMXTiledMap.h"
#include "level/GameScene.h"
#include "platform/Log.h"

#include "../tests/support/GameAssets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The real pack, linked, with "jiannianhua/map/" of our own; removed at exit.
struct AssetRoot {
    fs::path path = fs::temp_directory_path() / ("pralinor-fuzz-mission-" + std::to_string(getpid()));
    AssetRoot()
    {
        const fs::path real = PRALINOR_SOURCE_DIR "/assets";
        fs::remove_all(path);
        fs::create_directories(path / "jiannianhua" / "map");
        for (const fs::directory_entry& e : fs::directory_iterator(real)) {
            if (e.path().filename() != "jiannianhua") {
                fs::create_directory_symlink(e.path(), path / e.path().filename());
            }
        }
    }
    ~AssetRoot()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void checkValues(const std::string_view bytes)
{
    const std::string file = mission::mapPath(1, 1);
    engine::RefPtr<engine::TMXTiledMap> map(engine::TMXTiledMap::createWithXML(bytes, file));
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

void checkBoard(const fs::path& root, const std::string_view bytes)
{
    for (int v = 1; v <= mission::kVariants; ++v) {
        std::ofstream(root / mission::mapPath(1, v), std::ios::binary).write(bytes.data(), bytes.size());
    }
    engine::FileUtils::getInstance().purgeCachedEntries();
    engine::RefPtr<CarnivalGame> board(CarnivalGame::create());
    if (board && (board->cols < 3 || board->cols > kBoardCols || board->rows < 3 || board->rows > kBoardRows)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const AssetRoot root;
    static bool setup = [] {
        platform::setLogQuiet(true);
        engine::Director::getInstance()->reset();
        loadGameAssets();
        engine::FileUtils::getInstance().setAssetRoot(root.path.string());
        GameScene::g_sceneType = 1;
        Carnival::g_curLevel = 1;
        return true;
    }();
    (void)setup;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkValues(bytes);
    checkBoard(root.path, bytes);
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
