#pragma once
// The cache of parsed skeleton data: each skeleton is read once at start-up
// and every screen builds its animations from the same copy.
#include "engine/animation/Skeleton.h"

#include <map>
#include <memory>
#include <string>

class SpinAnimation {
public:
    static SpinAnimation* getInstance();
    // Releases every stored skeleton and the cache itself (shutdown).
    static void destroy();

    // Reads jsonFile with its atlas and keeps it under name. A name already
    // registered keeps its first data; unreadable files are logged and leave
    // the name unregistered.
    void addSkeletonData(const std::string& name, const std::string& atlasFile, const std::string& jsonFile);
    // Null when nothing is registered under name.
    std::shared_ptr<engine::SkeletonData> getSkeletonData(const std::string& name) const;
    size_t size() const { return m_data.size(); }

private:
    SpinAnimation() = default;
    static SpinAnimation* s_instance;
    std::map<std::string, std::shared_ptr<engine::SkeletonData>> m_data;
};
