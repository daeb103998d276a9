#pragma once
// A pop-up's layout node by name, of the kind the pop-up uses. A missing node,
// or one of another kind, gives null and a log line naming the pop-up (`who`),
// the layout file and the node (`path`, the name when empty), so the pop-up
// opens with what it has. A null parent gives null quietly: its own absence
// was logged when it was looked up.
#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <string>

template <class T>
T* layoutNode(engine::Node* parent, const std::string& name, const char* who, const char* file,
              const std::string& path = "")
{
    if (!parent) {
        return nullptr;
    }
    engine::Node* node = parent->getChildByName(name);
    const std::string& shown = path.empty() ? name : path;
    if (!node) {
        platform::log("%s: %s has no node \"%s\"", who, file, shown.c_str());
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(node);
    if (!typed) {
        platform::log("%s: %s: node \"%s\" is a %s, not the kind it needs", who, file, shown.c_str(), node->getKind());
    }
    return typed;
}
