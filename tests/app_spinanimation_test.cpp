/*
 * Runs the skeleton cache against the real asset files. addSkeletonData loads an atlas and a json
 * file under a name, and getSkeletonData hands the data back, or null for a name that is not
 * registered. The cache is one shared instance, so the fixture destroys it before and after each
 * test to keep entries from leaking between them. Captured log lines serve as a second witness: a
 * clean load leaves none, a failed one leaves a message.
 */
#include "app/SpinAnimation.h"
#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SpinAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths in the tests are relative to this root. The macro has to expand to a string
        // literal, since it is joined with the text after it at compile time.
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        SpinAnimation::destroy();
    }
    // Puts the root back to the plain relative one, so tests that run later in the same process do
    // not inherit the source tree path.
    void TearDown() override
    {
        SpinAnimation::destroy();
        engine::FileUtils::getInstance().setAssetRoot("assets");
    }
};

// The skeletons the loading scene registers, with an animation the game plays from each.
TEST_F(SpinAnimationTest, ThePackHoldsEverySkeletonTheGameLoads)
{
    // name is the cache key, while dir and base form the file path. They can differ: boom loads
    // ani/boom_zhadan/skeleton.atlas and .json.
    struct Entry {
        const char* name;
        const char* dir;
        const char* base;
        std::vector<const char*> animations;
    };
    const Entry entries[] = {
        {"video_boost", "video_boost", "skeleton", {"animation"}},
        {"fang", "fang", "fang", {"fang"}},
        {"baoshihua", "baoshihua", "baoshihua", {"bao0", "bao8"}},
        {"jichuxiao", "jichuxiao", "skeleton", {"animation"}},
        {"tool1", "tool1", "skeleton", {"hammer"}},
        {"tool3", "tool3", "skeleton", {"qiu_zhuan"}},
        {"lihe1", "lihe1", "lihe1", {"dongtiao"}},
        {"lihe2", "lihe2", "lihe2", {"dongtiao"}},
        {"lihe3", "lihe3", "lihe3", {"dongtiao"}},
        {"kala", "kala", "skeleton", {"kala_1", "kala_2", "kala_3", "kala_2_ani", "kala_3_ani"}},
        {"cage", "cage", "skeleton", {"longzi_1_zha", "longzi_2_zha"}},
        {"boom", "boom_zhadan", "skeleton", {"xiaozha", "dazha"}},
        {"dedaojuguang", "dedaojuguang", "dedaojuguang", {"daojuguang"}},
        {"color", "qiu", "skeleton", {"qiu_zhuan"}},
        {"paopaodiban", "paopaodiban", "skeleton", {"animation"}},
        {"yunzhongzi", "yunzhongzi", "skeleton", {"zhongzi", "yun", "yun_shengzhang"}},
    };
    // Has to exist before the first load, as the final check counts the lines logged from here on.
    platform::LogCapture log;
    SpinAnimation* cache = SpinAnimation::getInstance();
    for (const Entry& e : entries) {
        const std::string stem = std::string("ani/") + e.dir + "/" + e.base;
        cache->addSkeletonData(e.name, stem + ".atlas", stem + ".json");
    }
    // One per table row; a name used twice would make the count fall short, because a second
    // registration under a name is not added.
    EXPECT_EQ(cache->size(), 16u);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        auto data = cache->getSkeletonData(e.name);
        ASSERT_NE(data, nullptr);
        for (const char* a : e.animations) {
            const auto* anim = data->findAnimation(a);
            ASSERT_NE(anim, nullptr) << a;
            EXPECT_GT(anim->duration, 0) << a;
        }
        EXPECT_EQ(data->getAtlasPages().size(), 1u);
    }
    // Every file read cleanly: no placeholder, no missing picture.
    EXPECT_EQ(log.lines().size(), 0u) << (log.lines().empty() ? "" : log.lines().front());
}

TEST_F(SpinAnimationTest, FirstRegistrationStays)
{
    SpinAnimation* cache = SpinAnimation::getInstance();
    cache->addSkeletonData("x", "ani/fang/fang.atlas", "ani/fang/fang.json");
    auto first = cache->getSkeletonData("x");
    cache->addSkeletonData("x", "ani/kala/skeleton.atlas", "ani/kala/skeleton.json");
    // The same handle comes back, so the kala files did not replace the entry; finding the fang
    // animation confirms whose data it is.
    EXPECT_EQ(cache->getSkeletonData("x"), first);
    EXPECT_NE(first->findAnimation("fang"), nullptr);
    EXPECT_EQ(cache->getSkeletonData("never"), nullptr);
}

// A failed load must leave the name free. If it stored an empty entry, the rule that the first
// registration stays would block the good one that follows.
TEST_F(SpinAnimationTest, UnreadableSkeletonIsNotRegistered)
{
    platform::LogCapture log;
    SpinAnimation* cache = SpinAnimation::getInstance();
    cache->addSkeletonData("ghost", "ani/ghost/skeleton.atlas", "ani/ghost/skeleton.json");
    EXPECT_EQ(cache->getSkeletonData("ghost"), nullptr);
    EXPECT_TRUE(log.contains("skeleton ghost not loaded"));
    // A later good registration under the name still works.
    cache->addSkeletonData("ghost", "ani/fang/fang.atlas", "ani/fang/fang.json");
    EXPECT_NE(cache->getSkeletonData("ghost"), nullptr);
}

TEST_F(SpinAnimationTest, DestroyDropsTheCacheButNotTheDataInUse)
{
    SpinAnimation::getInstance()->addSkeletonData("fang", "ani/fang/fang.atlas", "ani/fang/fang.json");
    // Taken before destroy, this handle has to keep the skeleton alive by itself; the lookup at
    // the end reads through it after the cache is gone.
    auto held = SpinAnimation::getInstance()->getSkeletonData("fang");
    SpinAnimation::destroy();
    SpinAnimation::destroy(); // twice is harmless
    // getInstance after destroy gives a new, empty cache.
    EXPECT_EQ(SpinAnimation::getInstance()->size(), 0u);
    EXPECT_EQ(SpinAnimation::getInstance()->getSkeletonData("fang"), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->findAnimation("fang"), nullptr);
}

} // namespace
