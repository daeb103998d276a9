#pragma once
// The pool of the burst effect the board plays when blockers break and cells
// change colour. Callers take a system, add it to the board and start it,
// and hand it back once they have removed it.
//
// Systems nobody hands back are not lost: a system handed out in an earlier
// frame that no longer has a parent (it removed itself when finished, or its
// scene was torn down) goes back to the free list at the next getPartical().
#include "engine/particles/Particles.h"
#include "engine/scene/Ref.h"

#include <vector>

class ParticalPool {
public:
    static ParticalPool* getInstance();

    // 10 systems ready in the free list (the loading scene runs it once).
    void initPool();
    // New systems until 31 exist (or when none is free); then the last one handed back.
    engine::ParticleSystemQuad* getPartical();
    // Back to the free list; the caller has taken it out of the scene.
    void recoverPartical(engine::ParticleSystemQuad* system);
    // Drops the pool's hold on every system, free or in use (shutdown; also
    // brings the pool back to its first state).
    void destroy();

    size_t freeCount() const { return freeList.size(); }
    size_t inUseCount() const { return inUseList.size(); }
    int getCreated() const { return created; }
    const std::vector<engine::RefPtr<engine::ParticleSystemQuad>>& getFreeList() const { return freeList; }
    const std::vector<engine::RefPtr<engine::ParticleSystemQuad>>& getInUseList() const { return inUseList; }

    static constexpr const char* kEffect = "lizi/jichuxiaolizi02.plist";
    static constexpr int kReuseFrom = 31;

private:
    ParticalPool() = default;
    engine::ParticleSystemQuad* make();
    void reclaimOrphans();
    void dropAll(std::vector<engine::RefPtr<engine::ParticleSystemQuad>>& list);

    // Each system in either list also carries the extra reference taken when it was made.
    std::vector<engine::RefPtr<engine::ParticleSystemQuad>> freeList;
    std::vector<engine::RefPtr<engine::ParticleSystemQuad>> inUseList;
    std::vector<unsigned> handedOutFrame; // parallel to inUseList
    int created = 0;
};
