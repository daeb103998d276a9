#pragma once
// The picture that stands for a target code, shared by the top bar and the
// level-start banner.
#include <string>

namespace engine {
class Sprite;
}

// "" for a code no level uses.
std::string targetIconFile(int code);
// The icon sprite; null (and a log line) for an unknown code or a missing picture.
engine::Sprite* createTargetIcon(int code);
