#pragma once
// Queries on a host's scene dump (JSON): the nodes of a class anywhere in
// it, and the map layer's direct child of a class.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

inline std::vector<const nlohmann::json*> dumpNodesOfClass(const nlohmann::json& root, const std::string& cls)
{
    std::vector<const nlohmann::json*> out;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (!n.is_object()) {
            return;
        }
        if (n.value("class", "") == cls) {
            out.push_back(&n);
        }
        if (auto it = n.find("children"); it != n.end() && it->is_array()) {
            for (const nlohmann::json& c : *it) {
                walk(c);
            }
        }
    };
    walk(root);
    return out;
}

// The one map layer's direct child of `cls`, or null.
inline const nlohmann::json* dumpMapChild(const nlohmann::json& dump, const std::string& cls)
{
    const std::vector<const nlohmann::json*> maps = dumpNodesOfClass(dump, "LevelScene");
    if (maps.size() != 1) {
        return nullptr;
    }
    const auto children = maps[0]->find("children");
    if (children == maps[0]->end() || !children->is_array()) {
        return nullptr;
    }
    for (const nlohmann::json& c : *children) {
        if (c.value("class", "") == cls) {
            return &c;
        }
    }
    return nullptr;
}
