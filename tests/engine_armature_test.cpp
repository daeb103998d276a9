/*
 * Plays armatures frame by frame and checks which movement events arrive, on which frame, and what
 * state the animation is left in. The fixture writes a small export into a temporary asset root,
 * registers it, and gives the director a scene before the test body runs. Tests that watch time
 * read frame() just before play and then advance with step(), so expected events are exact offsets
 * from that reading. The director, the armature registry and the asset root are shared globals, so
 * teardown resets them between tests.
 */
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// "nolength" leaves out its frame count so that the default length can be tested. The pictures
// named at registration are not written to disk, so armatures built from this data get a
// placeholder texture.
const char* BOOM_EXPORT = R"({
  "name": "boom", "fps": 60, "size": [80, 90],
  "animations": [
    {"name": "blue", "frames": 30, "loop": false,
     "events": [{"frame": 0, "name": "go"}, {"frame": 15, "name": "mid"}]},
    {"name": "red", "frames": 10, "loop": true},
    {"name": "nolength", "loop": false}
  ]
})";

class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("armature_assets");
        std::filesystem::create_directories(root / "ani/boom");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before registration reads it.
        std::ofstream(root / "ani/boom/boom.ExportJson") << BOOM_EXPORT;
        AnimationAssets::setRoot(root.string());
        ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/boom/boom0.png", "ani/boom/boom0.plist",
                                                                "ani/boom/boom.ExportJson");
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Spends one frame here so that the first frame() a test reads comes after the scene was
        // handed over.
        Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
        ArmatureDataManager::destroyInstance();
        AnimationAssets::setRoot("assets");
    }
    static unsigned frame() { return Director::getInstance()->getTotalFrames(); }
    static void step(int n = 1) { Director::getInstance()->stepFrames(n); }

    // An armature on the scene recording its events as "frame:what".
    Armature* addRecorded(std::vector<std::string>& log)
    {
        Armature* a = Armature::create("boom");
        scene->addChild(a);
        a->getAnimation()->setMovementEventCallFunc([&log](Armature*, MovementEventType t, const std::string& id) {
            const char* kind = t == MovementEventType::START ? "start" : t == MovementEventType::COMPLETE ? "complete" : "loop";
            log.push_back(std::to_string(frame()) + ":" + kind + ":" + id);
        });
        a->getAnimation()->setFrameEventCallFunc([&log](Armature*, const std::string& name, int f) {
            log.push_back(std::to_string(frame()) + ":event:" + name + "@" + std::to_string(f));
        });
        return a;
    }

    std::filesystem::path root;
    Scene* scene = nullptr;
};

TEST_F(ArmatureTest, PlayByIndexOrNameWithLoopOverride)
{
    struct Case {
        const char* byName; // null: by index
        int index;
        // -1 keeps the loop flag from the export, while 0 and 1 override it. The last row plays
        // "red", which loops in the export, with 0 and expects it not to loop.
        int loop;
        const char* expectId;
        bool expectLoop;
    } cases[] = {
        {"blue", 0, -1, "blue", false},
        {"red", 0, -1, "red", true},
        {nullptr, 0, -1, "blue", false},
        {nullptr, 1, -1, "red", true},
        {"blue", 0, 1, "blue", true},
        {nullptr, 1, 0, "red", false},
    };
    for (const Case& c : cases) {
        // The armature is never added to the scene: the movement id and loop flag must be set by
        // the play call itself, without a frame passing.
        Armature* a = Armature::create("boom");
        ASSERT_NE(a, nullptr);
        if (c.byName) {
            a->getAnimation()->play(c.byName, -1, c.loop);
        } else {
            a->getAnimation()->playWithIndex(c.index, -1, c.loop);
        }
        SCOPED_TRACE(c.expectId);
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), c.expectId);
        EXPECT_EQ(a->getAnimation()->isLooping(), c.expectLoop);
    }
    Armature* a = Armature::create("boom");
    EXPECT_EQ(a->getAnimation()->getMovementCount(), 3);
    EXPECT_EQ(a->getContentSize(), Size(80, 90));
}

TEST_F(ArmatureTest, OnceCompletesInItsLastFrameAndEventsFireOnTheirFrames)
{
    std::vector<std::string> log;
    Armature* a = addRecorded(log);
    // Step n after play stands for n elapsed frames. The event on frame 15 is due at k + 15, but
    // the one on frame 0 arrives with the start at k + 1, the first update.
    unsigned k = frame();
    a->getAnimation()->play("blue"); // 30 frames at 60 fps, once
    // Runs ten frames past the end, so a repeated completion or a late event would show up as an
    // extra entry.
    step(40);
    auto at = [&](unsigned n, const std::string& what) { return std::to_string(k + n) + ":" + what; };
    std::vector<std::string> expected = {at(1, "start:blue"), at(1, "event:go@0"), at(15, "event:mid@15"),
                                         at(30, "complete:blue")};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(a->getAnimation()->isComplete());
    // The index stays on the last frame, 29, rather than moving on to 30 or back to 0.
    EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 29);
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "blue");
}

TEST_F(ArmatureTest, LoopReportsEachLoopAndSpeedScaleShortensIt)
{
    std::vector<std::string> log;
    Armature* a = addRecorded(log);
    unsigned k = frame();
    a->getAnimation()->play("red"); // 10 frames, loops
    step(30);
    std::vector<std::string> expected = {std::to_string(k + 1) + ":start:red", std::to_string(k + 10) + ":loop:red",
                                         std::to_string(k + 20) + ":loop:red", std::to_string(k + 30) + ":loop:red"};
    EXPECT_EQ(log, expected);

    log.clear();
    k = frame();
    // At double speed 30 frames take 15 steps. Elapsed time goes from 14 to 16 and steps over the
    // event on frame 15, which must still be reported: the four entries are start, go, mid and
    // complete.
    a->getAnimation()->setSpeedScale(2);
    a->getAnimation()->play("blue");
    step(20);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(), std::to_string(k + 15) + ":complete:blue");
}

TEST_F(ArmatureTest, StandsStillOutOfTheRunningSceneAndWhenPaused)
{
    std::vector<std::string> log;
    Armature* a = addRecorded(log);
    // Removal drops the parent's reference, so this one keeps the armature alive until the scene
    // holds it again. The release must come after addChild.
    a->retain();
    a->removeFromParent();
    a->getAnimation()->play("red");
    step(20);
    EXPECT_TRUE(log.empty());
    scene->addChild(a); // entering again re-arms the update
    a->release();
    step(1);
    EXPECT_EQ(log.size(), 1u);
    a->getAnimation()->pause();
    step(20);
    EXPECT_EQ(log.size(), 1u);
    a->getAnimation()->resume();
    // One step before the pause plus these nine make the ten frames of "red". The 20 paused steps
    // must not count.
    step(9);
    EXPECT_EQ(log.size(), 2u); // the first loop's end
}

TEST_F(ArmatureTest, UnknownNamesAndIndicesAreLoggedAndHarmless)
{
    // Must exist before the calls whose messages it is asked about.
    platform::LogCapture cap;
    EXPECT_EQ(Armature::create("nosuch"), nullptr);
    EXPECT_TRUE(cap.contains("\"nosuch\" is not registered"));

    std::vector<std::string> log;
    Armature* a = addRecorded(log);
    a->getAnimation()->play("red");
    a->getAnimation()->playWithIndex(7);
    a->getAnimation()->playWithIndex(-1);
    a->getAnimation()->play("green");
    EXPECT_TRUE(cap.contains("no movement at index 7"));
    EXPECT_TRUE(cap.contains("no movement \"green\""));
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "red"); // untouched

    Armature* idle = Armature::create("boom");
    scene->addChild(idle);
    // Valid indices are 0 to 2, so 3 is just past the end. With nothing playing before, the id
    // must stay empty.
    idle->getAnimation()->playWithIndex(3);
    step(5);
    EXPECT_EQ(idle->getAnimation()->getCurrentMovementID(), "");
    EXPECT_FALSE(idle->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, MissingOrIncompleteFilesGetOneSecondDefaults)
{
    platform::LogCapture cap;
    ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/ghost/ghost.ExportJson");
    EXPECT_TRUE(cap.contains("registering a placeholder \"ghost\""));
    // SetUp registered this file before cap existed. Registering it again parses it again and
    // brings the message into the capture.
    ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/boom/boom.ExportJson");
    EXPECT_TRUE(cap.contains("animation \"nolength\" gives no frame count"));

    struct Case {
        const char* armature;
        int index;
    } cases[] = {{"ghost", 0}, {"boom", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.armature);
        Armature* arm = Armature::create(c.armature);
        ASSERT_NE(arm, nullptr);
        ASSERT_NE(arm->getTexture(), nullptr); // no picture in the fixture: a placeholder
        EXPECT_TRUE(arm->getTexture()->isPlaceholder());
        std::vector<unsigned> completes;
        scene->addChild(arm);
        arm->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType t, const std::string&) {
            if (t == MovementEventType::COMPLETE) {
                completes.push_back(frame());
            }
        });
        unsigned k = frame();
        arm->getAnimation()->playWithIndex(c.index);
        step(70);
        // Both cases fall back to 60 frames, one second at 60 fps. Comparing the whole vector also
        // rules out a second completion in the ten steps that follow.
        EXPECT_EQ(completes, std::vector<unsigned>{k + 60});
        // The callback refers to completes, which dies with this loop pass, so the armature leaves
        // the scene first.
        arm->removeFromParent();
    }
    EXPECT_EQ(Armature::create("ghost")->getAnimation()->getMovementCount(), 1);
}

TEST_F(ArmatureTest, RemovingItselfFromItsCompleteCallbackIsSafe)
{
    Armature* a = Armature::create("boom");
    scene->addChild(a);
    int completes = 0;
    a->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType t, const std::string&) {
        if (t == MovementEventType::COMPLETE) {
            ++completes;
            // This drops the scene's reference while the animation is still inside its own
            // callback, so the update must cope with its armature going away. The steps left after
            // frame 30 check that nothing fires again.
            arm->removeFromParent();
        }
    });
    a->getAnimation()->play("blue");
    step(40);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ArmatureTest, OpacityCascadesToCarriedChildren)
{
    Node* holder = Node::create();
    // Cascading is switched on for the plain holder but not for the armature, whose children are
    // expected to follow its opacity without being asked.
    holder->setCascadeOpacityEnabled(true);
    scene->addChild(holder);
    Armature* a = Armature::create("boom");
    holder->addChild(a);
    Node* button = Node::create();
    a->addChild(button);
    a->setOpacity(128);
    EXPECT_EQ(a->getDisplayedOpacity(), 128);
    EXPECT_EQ(button->getDisplayedOpacity(), 128);
    holder->setOpacity(0);
    EXPECT_EQ(a->getDisplayedOpacity(), 0);
    EXPECT_EQ(button->getDisplayedOpacity(), 0);
    holder->setOpacity(255);
    // A child added after the opacities were set must pick up 128 on being added, with no further
    // setOpacity call or frame.
    Node* late = Node::create();
    a->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(ArmatureTest, AsyncRegistrationCallsBackNextFrameAndRemovalKeepsLiveArmatures)
{
    // -1 marks "not called yet", which shows that the callback waits for the next frame instead of
    // running inside the call.
    float progress = -1;
    ArmatureDataManager::getInstance()->removeArmatureFileInfo("ani/boom/boom.ExportJson");
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("boom"), nullptr);
    ArmatureDataManager::getInstance()->addArmatureFileInfoAsync("ani/boom/boom.ExportJson",
                                                                 [&](float p) { progress = p; });
    EXPECT_EQ(progress, -1);
    step();
    EXPECT_EQ(progress, 1);

    Armature* a = Armature::create("boom");
    scene->addChild(a);
    ArmatureDataManager::getInstance()->removeArmatureFileInfo("ani/boom/boom.ExportJson");
    a->getAnimation()->play("red");
    step(12);
    // Twelve steps through a ten-frame loop wrap to index 2, so the live armature still has its
    // movement data after the registration is gone.
    EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 2);
}

} // namespace
