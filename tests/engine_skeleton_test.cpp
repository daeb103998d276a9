/*
 * Tests skeletal animation data and playback against a small JSON and atlas pair written to a
 * temporary folder. SetUp points the asset root there, loads the data and starts a scene; the
 * playback tests then step the director and check which listeners fired and in which frame. Times
 * turn into frames at 60 per second, so the 0.5 s of animation "a" take 30 frames. The asset root
 * and the director are shared by the whole process, which is why TearDown puts both back.
 */
#include "engine/animation/AnimationAssets.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/animation/Skeleton.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Key times hide at different depths and in different timeline kinds.
const char* SKELETON_JSON = R"({
  "skeleton": {"hash": "x1", "width": 120, "height": 80},
  "bones": [{"name": "root"}],
  "animations": {
    "a": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 0.5, "angle": 10}]}}},
    "b": {"slots": {"s": {"color": [{"time": 0.1, "color": "ffffffff"}, {"time": 0.25}]}}},
    "deep": {
      "bones": {"root": {"translate": [{"x": 1}, {"time": 0.4}], "scale": [{"time": 0.2}], "shear": [{"time": 0.3}]}},
      "slots": {"s": {"attachment": [{"time": 0.8, "name": null}]}},
      "events": [{"time": 1.2, "name": "hit"}],
      "drawOrder": [{"time": 0.9, "offsets": []}],
      "deform": {"default": {"s": {"m": [{"time": 1.1, "curve": [0.25, 0, 0.75, 1]}]}}}
    },
    "still": {}
  }
})";

// The raw string begins with a line break, so the loader has to get past an empty line before the
// page name. The word size occurs twice: first for the page, 256 x 128, then for the region, 100 x
// 50.
const char* ATLAS = R"(
skeleton.png
size: 256,128
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 2, 4
  size: 100, 50
  orig: 100, 50
  offset: 0, 0
  index: -1
)";

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("skeleton_assets");
        std::filesystem::create_directories(root / "ani/fx");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read below.
        std::ofstream(root / "ani/fx/skeleton.json") << SKELETON_JSON;
        std::ofstream(root / "ani/fx/skeleton.atlas") << ATLAS;
        // Has to precede readJsonFile, whose relative names are resolved against this root.
        AnimationAssets::setRoot(root.string());
        data = SkeletonData::readJsonFile("ani/fx/skeleton.json", "ani/fx/skeleton.atlas");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use data
        // without checking it.
        ASSERT_NE(data, nullptr);
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
        // A root left on the temporary folder would carry over into tests that run later in this
        // process.
        AnimationAssets::setRoot("assets");
    }
    static unsigned frame() { return Director::getInstance()->getTotalFrames(); }
    static void step(int n = 1) { Director::getInstance()->stepFrames(n); }

    // Adds a node whose listeners append entries such as "30:complete:a" to log. They hold log by
    // reference, so it has to outlive the last callback.
    SkeletonAnimation* addRecorded(std::vector<std::string>& log)
    {
        SkeletonAnimation* s = SkeletonAnimation::createWithData(data);
        scene->addChild(s);
        auto rec = [&log](const char* what) {
            // what is captured as a bare pointer, which is enough because the string literals
            // passed below last as long as the program.
            return [&log, what](TrackEntry* e) {
                log.push_back(std::to_string(frame()) + ":" + what + ":" + e->getAnimationName());
            };
        };
        s->setStartListener(rec("start"));
        s->setCompleteListener(rec("complete"));
        s->setEndListener(rec("end"));
        return s;
    }
    // Builds the entry expected n frames after k, which spares the tests absolute frame numbers:
    // with k = 1, at(30, "end:a") is "31:end:a".
    std::string at(unsigned n, const std::string& what) const { return std::to_string(k + n) + ":" + what; }

    std::filesystem::path root;
    std::shared_ptr<SkeletonData> data;
    // A plain pointer that does not keep the scene alive; it must not be used after the director
    // has been reset.
    Scene* scene = nullptr;
    // The frame that at() counts from; a test sets it just before its first setAnimation.
    unsigned k = 0;
};

TEST_F(SkeletonTest, DurationIsTheLatestKeyTimeOfAnyTimeline)
{
    struct Case {
        const char* name;
        // The latest key wins whatever its timeline: in "deep" the event at 1.2 beats the deform
        // key at 1.1 and the draw order key at 0.9. "still" has no keys and lasts 0.
        float duration;
    } cases[] = {{"a", 0.5f}, {"b", 0.25f}, {"deep", 1.2f}, {"still", 0}};
    ASSERT_EQ(data->getAnimations().size(), 4u);
    for (const Case& c : cases) {
        const SkeletonData::Animation* a = data->findAnimation(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_FLOAT_EQ(a->duration, c.duration) << c.name;
    }
    EXPECT_EQ(data->getSize(), Size(120, 80));
    ASSERT_EQ(data->getAtlasPages().size(), 1u);
    // The atlas gives a bare file name; the folder comes from the path of the atlas.
    EXPECT_EQ(data->getAtlasPages()[0].path, "ani/fx/skeleton.png");
    EXPECT_EQ(data->getAtlasPages()[0].size, Size(256, 128));
    ASSERT_EQ(data->getAtlasRegions().size(), 1u);
    EXPECT_EQ(data->getAtlasRegions()[0].rect, Rect(2, 4, 100, 50));

    // The scale applies to lengths, not to times: 120 x 80 becomes 60 x 40 while "deep" still
    // lasts 1.2 s.
    auto scaled = SkeletonData::readJsonFile("ani/fx/skeleton.json", "ani/fx/skeleton.atlas", 0.5f);
    EXPECT_EQ(scaled->getSize(), Size(60, 40));
    EXPECT_FLOAT_EQ(scaled->findAnimation("deep")->duration, 1.2f);
}

TEST_F(SkeletonTest, QueuedAnimationFollowsAndListenersFireOnTheirFrames)
{
    std::vector<std::string> log;
    SkeletonAnimation* s = addRecorded(log);
    k = frame();
    ASSERT_NE(s->setAnimation(0, "a", false), nullptr); // 0.5 s = 30 frames
    ASSERT_NE(s->addAnimation(0, "b", true, 0), nullptr); // 0.25 s loop
    step(60);
    // The change costs no frame: "a" completes, ends and gives way to "b" within frame 30, in that
    // order. The loop then completes every 15 frames without an end entry.
    std::vector<std::string> expected = {at(0, "start:a"),    at(30, "complete:a"), at(30, "end:a"),
                                         at(30, "start:b"),   at(45, "complete:b"), at(60, "complete:b")};
    EXPECT_EQ(log, expected);
    ASSERT_NE(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "b");
}

TEST_F(SkeletonTest, QueueStartTimeFollowsLoopDelayAndMix)
{
    struct Case {
        const char* label;
        bool firstLoops;
        // With 40 the call falls into the second pass of 30 frames, so the switch waits for that
        // pass to finish at frame 60.
        int framesBeforeAdd;
        // Above zero it counts from the start of the previous animation. Zero or less counts from
        // its end, taken back by the mix: 0.5 - 0.1 s gives frame 24, and a delay of -0.2 s gives
        // frame 18.
        float delay;
        float mix;
        unsigned expectSwitch; // frames after the first setAnimation
    } cases[] = {
        {"once, after its end", false, 0, 0, 0, 30},
        {"looping, at the end of the loop it is in", true, 40, 0, 0, 60},
        {"explicit delay from its start", false, 0, 0.1f, 0, 6},
        {"mix starts the next one early", false, 0, 0, 0.1f, 24},
        {"negative delay adds to the end", false, 0, -0.2f, 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> log;
        SkeletonAnimation* s = addRecorded(log);
        s->setMix("a", "b", c.mix);
        k = frame();
        s->setAnimation(0, "a", c.firstLoops);
        step(c.framesBeforeAdd);
        s->addAnimation(0, "b", false, c.delay);
        // Stops one frame short of the switch, so the checks on both sides pin it to a single
        // frame. The looping case steps 60 - 40 - 1 = 19 here.
        step(static_cast<int>(c.expectSwitch) - c.framesBeforeAdd - 1);
        EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "a");
        step(1);
        EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "b");
        EXPECT_EQ(log.back(), at(c.expectSwitch, "start:b"));
        // The listeners refer to log, which goes out of scope at the end of this pass, so the node
        // leaves the scene first.
        s->removeFromParent();
    }
}

TEST_F(SkeletonTest, OnceHoldsItsLastPoseAndReplacingOrClearingEndsIt)
{
    std::vector<std::string> log;
    SkeletonAnimation* s = addRecorded(log);
    // At double speed the 0.5 s of "a" pass in 15 frames instead of 30.
    s->setTimeScale(2);
    k = frame();
    s->setAnimation(1, "a", false);
    step(40);
    EXPECT_EQ(log, (std::vector<std::string>{at(0, "start:a"), at(15, "complete:a")}));
    ASSERT_NE(s->getCurrent(1), nullptr); // held, not ended
    EXPECT_EQ(s->getCurrent(1)->getCompleteCount(), 1);

    log.clear();
    s->setAnimation(1, "b", true);
    // No frame is stepped in between: setAnimation itself reports the end of the old animation and
    // then the start of the new one.
    EXPECT_EQ(log, (std::vector<std::string>{at(40, "end:a"), at(40, "start:b")}));
    log.clear();
    s->clearTracks();
    EXPECT_EQ(log, (std::vector<std::string>{at(40, "end:b")}));
    EXPECT_EQ(s->getCurrent(1), nullptr);
    step(10);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SkeletonTest, ListenerMayReplaceTheAnimationAndUnknownNamesAreLogged)
{
    platform::LogCapture cap;
    SkeletonAnimation* s = SkeletonAnimation::createWithData(data);
    scene->addChild(s);
    EXPECT_EQ(s->setAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(s->addAnimation(0, "nope", true, 0), nullptr);
    EXPECT_TRUE(cap.contains("no animation \"nope\""));
    // A name that is not found leaves the track as it was, here empty.
    EXPECT_EQ(s->getCurrent(0), nullptr);

    int completes = 0;
    s->setCompleteListener([&](TrackEntry* e) {
        ++completes;
        // Without the name check, the completion of "a" would start "a" over again.
        if (e->getAnimationName() == "b") {
            s->setAnimation(0, "a", false); // chain from inside the listener
        }
    });
    s->setAnimation(0, "b", false);
    step(15);
    ASSERT_NE(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "a");
    step(30);
    // One from "b" within the first 15 frames and one from "a" within the 30 after that.
    EXPECT_EQ(completes, 2);
}

TEST_F(SkeletonTest, DataOutlivesItsFilesAndEveryNodeSharesIt)
{
    // With the files gone, the rest of the test can only draw on what SetUp loaded.
    std::filesystem::remove_all(root);
    // Watches the shared data without keeping it alive.
    std::weak_ptr<SkeletonData> watch = data;
    SkeletonAnimation* one = SkeletonAnimation::createWithData(data);
    SkeletonAnimation* two = SkeletonAnimation::createWithData(data);
    EXPECT_EQ(one->getSkeletonData(), two->getSkeletonData());
    scene->addChild(one);
    data.reset(); // the cache lets go; the node still holds it
    EXPECT_FALSE(watch.expired());
    int completes = 0;
    one->setCompleteListener([&](TrackEntry*) { ++completes; });
    one->setAnimation(0, "deep", false);
    // 1.2 s make 72 frames, just enough for one completion.
    step(72);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(one->getContentSize(), Size(120, 80));
    one->removeFromParent(); // the last node holding the data (`two` went with the first frame's pool)
    EXPECT_TRUE(watch.expired());
}

TEST_F(SkeletonTest, MissingFilesAreLogged)
{
    platform::LogCapture cap;
    EXPECT_EQ(SkeletonData::readJsonFile("ani/none/skeleton.json", "ani/none/skeleton.atlas"), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile("ani/none/skeleton.json", "ani/none/skeleton.atlas"), nullptr);
    EXPECT_TRUE(cap.contains("cannot read \"ani/none/skeleton.json\""));

    auto noAtlas = SkeletonData::readJsonFile("ani/fx/skeleton.json", "ani/fx/missing.atlas");
    // Unlike a missing JSON file, a missing atlas is tolerated: the data has no pages but still
    // offers a texture and its animations.
    ASSERT_NE(noAtlas, nullptr);
    EXPECT_TRUE(cap.contains("no atlas \"ani/fx/missing.atlas\""));
    EXPECT_TRUE(noAtlas->getAtlasPages().empty());
    ASSERT_NE(noAtlas->getTexture(), nullptr);
    EXPECT_NE(noAtlas->findAnimation("a"), nullptr);

    std::ofstream(root / "ani/fx/bad.json") << "{\"animations\": ";
    EXPECT_EQ(SkeletonData::readJsonFile("ani/fx/bad.json", "ani/fx/skeleton.atlas"), nullptr);
    EXPECT_TRUE(cap.contains("\"ani/fx/bad.json\" is not a JSON object"));
    // A name that climbs above the asset root is turned down with a message of its own.
    EXPECT_EQ(SkeletonData::readJsonFile("../etc/passwd", "x.atlas"), nullptr);
    EXPECT_TRUE(cap.contains("refused asset name"));
}

} // namespace
