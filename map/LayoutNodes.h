#pragma once
// Looking up a pop-up's layout nodes by name: a missing node, or one of a
// kind the pop-up cannot use, gives null and a log line naming the pop-up,
// the layout file and the node's path, so the pop-up opens with what it has.
#include "engine/scene/Node.h"
#include "platform/Log.h"

#include <string>

template <class T>
T* layoutNode(engine::Node* parent, const std::string& name, const char* who, const char* file,
              const std::string& path)
{
    if (!parent) {
        return nullptr;
    }
    engine::Node* node = parent->getChildByName(name);
    T* typed = dynamic_cast<T*>(node);
    if (!typed) {
        platform::log("%s: %s has no %s \"%s\"", who, file, node ? "usable node" : "node", path.c_str());
    }
    return typed;
}
