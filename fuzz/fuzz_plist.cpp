// Any bytes must give a value or an empty result, never a crash or a hang.
#include "engine/readers/Plist.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (platform::setLogQuiet(true), true);
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::Value typed = engine::plist::read(bytes, "fuzz");
    engine::ValueMap text = engine::plist::readStringDictionary(bytes, "fuzz");
    // Walk the text form too: every conversion must be defined for every value.
    for (const auto& [k, v] : text) {
        (void)v.asInt();
        (void)v.asBool();
        (void)v.asDouble();
    }
    (void)typed.asString();
    return 0;
}
