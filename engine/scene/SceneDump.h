#pragma once
// The scene dump: the node tree as JSON, for tests, scripts and bug reports.
//
// Each node is an object with
//   kind, class, name, tag, z, world [x, y] (the anchor point in world space),
//   size [w, h] (content size), scale [sx, sy], rotation, visible, opacity,
//   listeners (any event listener attached), actions (running actions),
//   children [...] (in draw order),
// and, where they apply, text (labels and text widgets), picture (sprites,
// buttons and image views), percentage (progress nodes), touchEnabled,
// enabled and bright (widgets). Other node kinds add their own fields through
// extensions.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {

class Node;

using DumpExtension = std::function<void(const Node*, nlohmann::json&)>;

// Called for every node after the common fields (children come last); an
// extension checks the node's type itself and adds what it knows.
// Returns an id for unregisterDumpExtension.
int registerDumpExtension(DumpExtension extension);
void unregisterDumpExtension(int id);

// The subtree at root; null when root is null.
nlohmann::json dumpScene(const Node* root);
// Writes dumpScene(root), indented, to path. False (and a log line) if it cannot be written.
bool dumpSceneToFile(const Node* root, const std::string& path);

// The picture a node shows as its own: a sprite's picture or frame, a
// button's normal picture, an image view's picture; "" for any other node
// and for a widget without its picture.
std::string shownPictureName(const Node* node);

// The demangled name of the node's dynamic type ("engine::Sprite", "LoadingScene").
std::string dynamicClassName(const Node* node);

} // namespace engine
