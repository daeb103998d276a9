#pragma once
// The fold animations of the small settings menus (music, sound and quit
// buttons folding out of a gear along a quarter circle). They only move the
// three buttons; the caller owns the flags and calls `done` when the last
// button has settled. Offsets are relative, so a menu must run one fold at a
// time (its busy flag).
#include "engine/scene/Types.h"

#include <functional>

namespace engine {
class Node;
}

namespace SettingFold {

// 0.5 s: each button travels out, overshooting, and springs back, 0.1 s apart.
void foldOut(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done);
// 0.4 s: back under the gear, to the folded scale.
void foldBack(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done);
// 0.5 s: the quit order folds from the quit button down to the music switch,
// each kicked outwards first, then homed onto `place`.
void foldHome(engine::Node* music, engine::Node* sound, engine::Node* quit, const engine::Vec2& place,
              std::function<void()> done);

constexpr float kFoldOutSeconds = 0.5f;
constexpr float kFoldBackSeconds = 0.4f;

} // namespace SettingFold
