#pragma once
// File access of the animation runtimes (armatures, skeletons, particles).
// Every read goes through read() so the whole set can move onto the engine's
// asset access in one place.
#include <optional>
#include <string>

namespace engine {

class AnimationAssets {
public:
    // The folder asset names are relative to. Default: "assets".
    static void setRoot(const std::string& dir);
    static const std::string& getRoot();

    // The file's bytes, or nothing (logged) when the name is refused (empty,
    // absolute, containing "..") or the file cannot be read.
    static std::optional<std::string> read(const std::string& assetPath);

    // A reference written inside an asset, resolved against that asset's folder:
    // ("ani/boom/boom.ExportJson", "boom0.png") -> "ani/boom/boom0.png".
    static std::string siblingPath(const std::string& assetPath, const std::string& reference);
    // "ani/boom/boom.ExportJson" -> "boom".
    static std::string stem(const std::string& assetPath);
};

} // namespace engine
