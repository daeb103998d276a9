#pragma once
// What the map's shop-type pop-ups share: their layout nodes looked up by
// name with a log line when one is missing, the touch-swallowing black panel
// of their shows, and where they put the further layers they open (on the
// live map, or on the level scene when no map is live).
#include "engine/scene/Node.h"
#include "platform/Log.h"

namespace engine::ui {
class Layout;
}

namespace popup {

constexpr int kZ = 500;                  // every map pop-up, and what they open
constexpr int kTagPlay = 10000;          // the pre-level pop-up on the map
constexpr int kTagShopOnMap = 10001;     // the coin shop or notice on the map
constexpr int kTagLives = 10002;         // the lives pop-ups on the map
constexpr int kTagShopInLevel = 10002;   // the coin shop or notice on the level scene

// The named child of parent, or null with a log line naming the layout file
// and the node (a null parent gives null quietly: its own absence was logged).
engine::Node* findNode(engine::Node* parent, const char* name, const char* file, const char* who);

// The same, of kind T; a node of another kind is logged and counts as missing.
template <class T>
T* find(engine::Node* parent, const char* name, const char* file, const char* who)
{
    engine::Node* node = findNode(parent, name, file, who);
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed) {
        platform::log("%s: %s: node \"%s\" is a %s, not the kind it needs", who, file, name, node->getKind());
    }
    return typed;
}

// A window-sized black panel of the given opacity that takes every touch.
engine::ui::Layout* blackPanel(int opacity);

// The live map layer, or null (one that has left the running scene does not count).
engine::Node* liveMap();
// The live level scene layer, or null.
engine::Node* liveLevel();
// Whether the live map still holds the pre-level pop-up: the map's pop-up
// flag is then that pop-up's, and the layers opened over it leave it set.
bool preLevelOpen();

// Puts a coin shop or short-of-coins notice where the pop-ups put it: on the
// live map at z 500 with tag 10001, else on the live level scene at z 500
// with tag 10002. One at a time: while that tag is taken the layer is logged
// and dropped. False when it was not added (no live layer, or taken).
bool addShopOrNotice(engine::Node* layer, const char* what, const char* who);

} // namespace popup
