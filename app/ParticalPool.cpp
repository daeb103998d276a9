/*
 * Hands out particle systems built from one effect and takes them back, so that bursts can reuse
 * them. A system moves between freeList and inUseList, and created counts both lists together.
 * Before handing one out, getPartical() sweeps systems that have lost their parent back to the
 * free list. inUseList and handedOutFrame must change in step, since one index names the same
 * system in both.
 */
#include "app/ParticalPool.h"

#include "engine/scene/Director.h"
#include "platform/Log.h"

#include <algorithm>

ParticalPool* ParticalPool::getInstance()
{
    // Never freed: its systems must not outlive the engine's singletons at exit.
    static ParticalPool* pool = new ParticalPool();
    return pool;
}

engine::ParticleSystemQuad* ParticalPool::make()
{
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(kEffect);
    if (!system) {
        platform::log("ParticalPool: cannot make %s", kEffect);
        return nullptr;
    }
    system->retain();
    ++created;
    return system;
}

void ParticalPool::initPool()
{
    for (int i = 0; i < 10; ++i) {
        if (engine::ParticleSystemQuad* system = make()) {
            freeList.emplace_back(system);
        }
    }
}

void ParticalPool::reclaimOrphans()
{
    const unsigned now = engine::Director::getInstance()->getTotalFrames();
    size_t keep = 0;
    for (size_t i = 0; i < inUseList.size(); ++i) {
        // One handed out this frame may simply not be added yet.
        if (handedOutFrame[i] != now && !inUseList[i]->getParent()) {
            freeList.push_back(inUseList[i]);
            continue;
        }
        // Closes the gaps in place and keeps the order: with A, B, C in use and B orphaned, C
        // moves to slot 1 and both lists shrink to 2.
        inUseList[keep] = inUseList[i];
        handedOutFrame[keep] = handedOutFrame[i];
        ++keep;
    }
    inUseList.resize(keep);
    handedOutFrame.resize(keep);
}

engine::ParticleSystemQuad* ParticalPool::getPartical()
{
    reclaimOrphans();
    engine::ParticleSystemQuad* system = nullptr;
    // After initPool() created is 10, so the next 21 calls each make a system even though ten are
    // free. From 31 on the free list serves first, and an empty one still makes more, so 31 is no
    // upper limit.
    if (freeList.empty() || created < kReuseFrom) {
        system = make();
        if (!system) {
            return nullptr;
        }
    } else {
        system = freeList.back().get();
        inUseList.push_back(freeList.back());
        handedOutFrame.push_back(engine::Director::getInstance()->getTotalFrames());
        freeList.pop_back();
        return system;
    }
    inUseList.emplace_back(system);
    handedOutFrame.push_back(engine::Director::getInstance()->getTotalFrames());
    return system;
}

void ParticalPool::recoverPartical(engine::ParticleSystemQuad* system)
{
    if (!system) {
        return;
    }
    auto it = std::find_if(inUseList.begin(), inUseList.end(), [system](const auto& p) { return p.get() == system; });
    if (it != inUseList.end()) {
        const size_t i = static_cast<size_t>(it - inUseList.begin());
        freeList.push_back(*it);
        inUseList.erase(it);
        handedOutFrame.erase(handedOutFrame.begin() + static_cast<long>(i));
        return;
    }
    // Handing the same system back twice is harmless: the second call finds it here and adds
    // nothing.
    const bool alreadyFree =
        std::any_of(freeList.begin(), freeList.end(), [system](const auto& p) { return p.get() == system; });
    if (!alreadyFree) {
        platform::log("ParticalPool: a system not from the pool was handed back; ignored");
    }
}

void ParticalPool::dropAll(std::vector<engine::RefPtr<engine::ParticleSystemQuad>>& list)
{
    for (auto& system : list) {
        // The list's own reference keeps the system alive through this call; clear() gives that
        // one up afterwards.
        system->release(); // the extra reference from make()
        --created;
    }
    list.clear();
}

void ParticalPool::destroy()
{
    if (!inUseList.empty()) {
        platform::log("ParticalPool: releasing %zu systems still handed out", inUseList.size());
    }
    dropAll(freeList);
    dropAll(inUseList);
    handedOutFrame.clear();
}
