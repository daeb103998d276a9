/*
 * Keeps one parsed copy of each skeleton behind a singleton created on first use. Callers share
 * the data through shared_ptr, so a skeleton already handed out outlives destroy().
 */
#include "app/SpinAnimation.h"

#include "platform/Log.h"

SpinAnimation* SpinAnimation::s_instance = nullptr;

SpinAnimation* SpinAnimation::getInstance()
{
    if (!s_instance) {
        s_instance = new SpinAnimation();
    }
    return s_instance;
}

void SpinAnimation::destroy()
{
    delete s_instance;
    // With the pointer cleared, a later getInstance() starts a new, empty cache.
    s_instance = nullptr;
}

void SpinAnimation::addSkeletonData(const std::string& name, const std::string& atlasFile, const std::string& jsonFile)
{
    if (m_data.count(name)) {
        return;
    }
    std::shared_ptr<engine::SkeletonData> data = engine::SkeletonData::readJsonFile(jsonFile, atlasFile);
    if (!data) {
        platform::log("SpinAnimation: skeleton %s not loaded (%s, %s)", name.c_str(), jsonFile.c_str(), atlasFile.c_str());
        // Nothing is stored on failure, so a later call with this name tries the files again.
        return;
    }
    m_data.emplace(name, std::move(data));
}

std::shared_ptr<engine::SkeletonData> SpinAnimation::getSkeletonData(const std::string& name) const
{
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second;
}
