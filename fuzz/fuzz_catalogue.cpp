// A damaged target.xml must not crash or write past a record's lists: the
// input is split into the texts of one level record and scanned, and also
// read as a whole catalogue dictionary.
#include "app/TargetUtils.h"

#include "engine/readers/Plist.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const char* const keys[] = {"mode", "conditionnumber", "condition", "show", "star", "grow", "hard"};
    engine::ValueMap record;
    size_t start = 0;
    for (const char* key : keys) {
        const size_t end = text.find('\n', start);
        record[key] = engine::Value(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    record["mode"] = engine::Value("1");
    std::unique_ptr<TargetUtils> r(TargetUtils::fromRecord(record, 1));
    if (r->conditionNumber < 0 || r->conditionNumber > TargetUtils::kMaxTargets ||
        static_cast<int>(r->condition.size()) != r->conditionNumber) {
        __builtin_trap();
    }

    const engine::ValueMap file = engine::plist::readStringDictionary(text, "fuzz");
    for (const auto& [key, value] : file) {
        std::unique_ptr<TargetUtils> level(TargetUtils::fromRecord(value.asValueMap(), 2));
    }
    return 0;
}
