/*
 * Checks reference counting with a probe that counts its live instances: createWithInit hands
 * objects to the autorelease pool, and clearing the pool frees those nobody has retained.
 */
#include "engine/scene/Ref.h"

#include <gtest/gtest.h>

namespace {

struct Probe : engine::Ref {
    static int alive;
    int value{};
    bool ok{};
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init(bool succeed) { ok = succeed; return succeed; }
};
int Probe::alive = 0;

TEST(Ref, CreateAutoreleasesAndPoolFreesUnretained)
{
    auto& pool = engine::AutoreleasePool::getInstance();
    pool.clear();
    Probe* kept = engine::createWithInit<Probe>(true);
    Probe* dropped = engine::createWithInit<Probe>(true);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(kept->value, 0);
    // This second claim outlasts the pool's; without it the clear would free both probes and the
    // release below would touch freed memory.
    kept->retain();
    EXPECT_EQ(Probe::alive, 2);
    pool.clear();
    EXPECT_EQ(Probe::alive, 1);
    kept->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(Ref, FailedInitDeletesAndReturnsNull)
{
    EXPECT_EQ(engine::createWithInit<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
}

} // namespace
