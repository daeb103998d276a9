/*
 * Checks how a particle pool hands out, takes back and frees its systems, by comparing pointers
 * and counters after each step. Systems move between a free list and an in-use group, and new ones
 * are made until 31 exist. They return through an explicit call, or when a later request finds
 * that they have lost their parent. The pool is a singleton, so the fixture empties it before and
 * after each test, and a destruction hook shows which systems were really freed.
 */
#include "app/ParticalPool.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using engine::ParticleSystemQuad;

// Systems destroyed so far (the pool's systems are watched by the tests).
std::set<const engine::Ref*>& destroyed()
{
    static std::set<const engine::Ref*> gone;
    static bool hooked = false;
    // The hook is installed on the first call and just once, so a test must call this function
    // before the destruction it wants to see.
    if (!hooked) {
        hooked = true;
        engine::Ref::addDestructionHook([](engine::Ref* r) { gone.insert(r); });
    }
    return gone;
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        engine::Director::getInstance()->reset();
        pool = ParticalPool::getInstance();
        pool->destroy();
        // Clearing the autorelease pool drops references still pending there, so objects from an
        // earlier test cannot be freed in the middle of this one.
        engine::AutoreleasePool::getInstance().clear();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        pool->destroy();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance().clear();
        engine::FileUtils::getInstance().setAssetRoot("assets");
    }
    std::vector<ParticleSystemQuad*> take(int n)
    {
        std::vector<ParticleSystemQuad*> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(pool->getPartical());
        }
        return v;
    }

    ParticalPool* pool = nullptr;
    engine::Scene* scene = nullptr;
};

TEST_F(PoolTest, ReuseStartsOnceThirtyOneExist)
{
    pool->initPool();
    EXPECT_EQ(pool->freeCount(), 10u);
    EXPECT_EQ(pool->getCreated(), 10);

    // The 21 requests after the prepared ten still make new systems.
    std::vector<ParticleSystemQuad*> taken = take(21);
    // A parent marks a system as still in use; without one, a later request could collect it back
    // into the free list.
    for (ParticleSystemQuad* s : taken) {
        scene->addChild(s);
    }
    EXPECT_EQ(pool->getCreated(), 31);
    // Below 31 a request bypasses the free list, so 10 prepared + 21 new = 31 while the ten stay
    // free.
    EXPECT_EQ(pool->freeCount(), 10u);
    const ParticleSystemQuad* lastPrepared = pool->getFreeList().back().get();
    ParticleSystemQuad* reused = pool->getPartical();
    EXPECT_EQ(reused, lastPrepared);
    EXPECT_EQ(pool->getCreated(), 31);
    EXPECT_EQ(pool->inUseCount(), 22u);
}

TEST_F(PoolTest, LastReturnedComesBackFirst)
{
    // Brings the count to 31, without which the returned systems would not be handed out again.
    std::vector<ParticleSystemQuad*> taken = take(31);
    for (ParticleSystemQuad* s : taken) {
        scene->addChild(s);
    }
    ParticleSystemQuad* a = taken[4];
    ParticleSystemQuad* b = taken[9];
    a->removeFromParent();
    pool->recoverPartical(a);
    b->removeFromParent();
    pool->recoverPartical(b);
    pool->recoverPartical(b); // twice: still once in the free list
    EXPECT_EQ(pool->freeCount(), 2u);

    EXPECT_EQ(pool->getPartical(), b);
    EXPECT_EQ(pool->getPartical(), a);
    // The free list is empty by now, so a 32nd system is made: 31 is where reuse starts, not an
    // upper limit.
    ParticleSystemQuad* fresh = pool->getPartical();
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(pool->getCreated(), 32);
}

TEST_F(PoolTest, SystemsOfATornDownSceneAreReused)
{
    std::vector<ParticleSystemQuad*> taken = take(31);
    destroyed().clear();
    for (ParticleSystemQuad* s : taken) {
        engine::Ref::watchDestruction(s);
        scene->addChild(s);
        s->resetSystem();
    }
    engine::Director::getInstance()->stepFrames(5);
    // The level ends: its scene goes with every system still on it, none handed back.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    engine::Director::getInstance()->stepFrames(2);
    for (ParticleSystemQuad* s : taken) {
        // The pool's own references keep the systems alive after the scene that held them is gone.
        EXPECT_EQ(destroyed().count(s), 0u);
    }

    // The request first collects all 31 parentless systems, then takes the last of them, leaving
    // 30 free and 1 in use.
    ParticleSystemQuad* next = pool->getPartical();
    EXPECT_EQ(next, taken.back());
    EXPECT_EQ(pool->getCreated(), 31);
    EXPECT_EQ(pool->inUseCount(), 1u);
    EXPECT_EQ(pool->freeCount(), 30u);
}

TEST_F(PoolTest, FinishedSystemsThatRemovedThemselvesComeBack)
{
    ParticleSystemQuad* s = pool->getPartical();
    scene->addChild(s);
    s->setAutoRemoveOnFinish(true);
    s->resetSystem();
    engine::Director::getInstance()->stepSeconds(2);
    ASSERT_EQ(s->getParent(), nullptr);
    // This call is made for its side effect of collecting s. With fewer than 31 created it makes a
    // new system, so s stays in the free list.
    pool->getPartical();
    EXPECT_EQ(pool->freeCount(), 1u);
    EXPECT_EQ(pool->getFreeList().front().get(), s);
}

TEST_F(PoolTest, ASystemJustHandedOutIsNotTakenBack)
{
    // Callers add the system after getPartical returns; in the same frame it has no parent yet.
    ParticleSystemQuad* first = pool->getPartical();
    ParticleSystemQuad* second = pool->getPartical();
    EXPECT_NE(first, second);
    EXPECT_EQ(pool->inUseCount(), 2u);
    EXPECT_EQ(pool->freeCount(), 0u);
}

TEST_F(PoolTest, DestroyReleasesFreeAndInUseSystems)
{
    pool->initPool();
    std::vector<ParticleSystemQuad*> all = take(3);
    ParticleSystemQuad* onScene = all[0];
    scene->addChild(onScene);
    for (const auto& s : pool->getFreeList()) {
        all.push_back(s.get());
    }
    for (ParticleSystemQuad* s : all) {
        engine::Ref::watchDestruction(s);
    }
    // Emptied just before the destruction, because the set holds bare addresses that may be left
    // from earlier tests.
    destroyed().clear();

    platform::LogCapture log;
    pool->destroy();
    engine::AutoreleasePool::getInstance().clear();
    EXPECT_TRUE(log.contains("releasing 3 systems still handed out"));
    EXPECT_EQ(pool->getCreated(), 0);
    EXPECT_EQ(pool->freeCount() + pool->inUseCount(), 0u);
    for (ParticleSystemQuad* s : all) {
        // The scene holds its child by a reference of its own, so that system outlives the pool
        // while the other twelve are freed.
        EXPECT_EQ(destroyed().count(s), s == onScene ? 0u : 1u);
    }
    // The one still on the scene goes with the scene.
    engine::Director::getInstance()->reset();
    EXPECT_EQ(destroyed().count(onScene), 1u);
}

TEST_F(PoolTest, ForeignSystemIsNotAdopted)
{
    platform::LogCapture log;
    // Built from the same effect as the pool's systems, so only its origin can tell it apart.
    pool->recoverPartical(ParticleSystemQuad::create(ParticalPool::kEffect));
    pool->recoverPartical(nullptr);
    EXPECT_EQ(pool->freeCount(), 0u);
    EXPECT_TRUE(log.contains("not from the pool"));
}

} // namespace
