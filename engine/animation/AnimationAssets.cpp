/*
 * Turns asset names into file contents for the animation code, and derives related names from a
 * path. A name is checked as plain text before the file lookup sees it, and both kinds of failure
 * are logged and come back as an empty optional. The path helpers only cut and join strings and
 * never touch the disk.
 */
#include "engine/animation/AnimationAssets.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {


bool isSafeAssetName(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // Only a whole component equal to ".." is refused: "a/../b" fails, while "a..b/c" passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

void AnimationAssets::setRoot(const std::string& dir) { FileUtils::getInstance().setAssetRoot(dir); }

const std::string& AnimationAssets::getRoot() { return FileUtils::getInstance().getAssetRoot(); }

std::optional<std::string> AnimationAssets::read(const std::string& assetPath)
{
    if (!isSafeAssetName(assetPath)) {
        platform::log("animation assets: refused asset name \"%s\"", assetPath.c_str());
        return std::nullopt;
    }
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(assetPath)) {
        platform::log("animation assets: cannot open \"%s\"", assetPath.c_str());
        return std::nullopt;
    }
    return files.getStringFromFile(assetPath);
}

// The join does not normalise, so a ".." in the reference stays in the result.
std::string AnimationAssets::siblingPath(const std::string& assetPath, const std::string& reference)
{
    size_t slash = assetPath.find_last_of('/');
    return slash == std::string::npos ? reference : assetPath.substr(0, slash + 1) + reference;
}

std::string AnimationAssets::stem(const std::string& assetPath)
{
    size_t slash = assetPath.find_last_of('/');
    std::string name = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // Only the last extension goes ("a.b.json" gives "a.b"); a leading dot is kept as part of the
    // name.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace engine
