#pragma once
// Where a coin shop or short-of-coins notice opens: on the level scene while
// a level runs (tag 10002), else on the live map (tag 10001), one at a time.
// Whoever opens one chooses its z-order: 500, or 501 above an asker that
// stays on screen.
#include "engine/scene/Node.h"

namespace ShopPlacement {

// The map's back key looks for this tag first.
constexpr int kMapTag = 10001;
// The level scene's single shop-or-notice slot.
constexpr int kLevelTag = 10002;
constexpr int kZ = 500;
// Above the item shop (z 500 on the map, 200 on the board) that asked.
constexpr int kAboveAskerZ = 501;

// The level scene layer while one is live, else the map layer, else null.
engine::Node* host();
// The tag a shop or notice carries on host().
int tag();
// Adds popup to host() at z under tag(). False, with a log line naming who,
// when no scene is live or a shop or notice is already up there.
bool add(engine::Node* popup, int z, const char* who);

} // namespace ShopPlacement
