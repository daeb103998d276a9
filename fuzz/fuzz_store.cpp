// Opens the store on a file holding the fuzzer's bytes. Whatever the bytes,
// the store must come up (moving a bad file aside) and keep working.
#include "engine/store/PlayerStore.h"

#include "platform/Log.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string& workDir()
{
    static const std::string& dir = *[] { // never destroyed: the exit hook below still reads it
        std::string tmpl = (fs::temp_directory_path() / "pralinor-fuzz-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            abort();
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(workDir(), ec);
        });
        return new std::string(tmpl);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = workDir() + "/player.db";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));

    auto& store = engine::PlayerStore::getInstance();
    store.open(path);
    for (const char* key : {"sound", "level", "volume", "name", ""}) {
        (void)store.getBoolForKey(key, true);
        (void)store.getIntegerForKey(key, 3);
        (void)store.getFloatForKey(key, 0.5f);
        (void)store.getDoubleForKey(key, 0.25);
        (void)store.getStringForKey(key, "x");
        (void)store.hasKey(key);
    }
    store.setIntegerForKey("level", 12);
    store.deleteValueForKey("name");
    (void)store.flush();
    store.close();

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(workDir(), ec)) {
        fs::remove(entry.path(), ec);
    }
    return 0;
}
