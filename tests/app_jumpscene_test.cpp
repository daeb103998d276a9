/*
 * Steps the shutter cover between screens frame by frame, at 60 frames a second, and checks its
 * timing. leaveUi() puts a cover on the running scene, closes it and runs the given action after
 * 0.7 s; that action builds the next scene, calls enterUi() on its layer, where a second cover
 * starts closed and opens, and replaces the scene. JumpScene::tipIndex is static and links the
 * halves: leaving picks it, entering reads it. leaveAndEnter() closes and opens one cover in
 * place, with no tip.
 */
#include "support/ScreenFixture.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDump.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using engine::Director;

class JumpSceneTest : public ScreenTest {
protected:
    JumpSceneTest() : ScreenTest(1.0 / 60) {}
    void SetUp() override
    {
        // The asset root belongs to the process-wide FileUtils, so it is set ahead of the base
        // SetUp and put back to "assets" once the base TearDown is done.
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
        ScreenTest::SetUp();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        engine::FileUtils::getInstance().setAssetRoot("assets");
    }
    static void frames(int n) { Director::getInstance()->stepFrames(n); }
    // The tip number shown on node, 0 for none.
    static int tipOn(const engine::Node* node)
    {
        for (int i = 1; i <= 3; ++i) {
            if (node->getChildByName("loading_tips" + std::to_string(i))) {
                return i;
            }
        }
        return 0;
    }
    // Height of the cover's upper shutter: 620 closed, 1280 open.
    static float shutter(const engine::Node* cover) { return cover->getChildByName("top")->getPositionY(); }
    static size_t coverSounds()
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<size_t>(std::count(j.begin(), j.end(), "effect music/guochang.mp3"));
    }

};

// Runs first: the start of the game enters its first screen before any leave.
TEST_F(JumpSceneTest, FirstEnterShowsTipOne)
{
    // tipIndex is static and other tests change it, so its starting value of 1 can be relied on
    // only while this test runs first.
    EXPECT_EQ(JumpScene::tipIndex, 1);
    auto* layer = engine::Layer::create();
    JumpScene::enterUi(layer);
    EXPECT_EQ(tipOn(layer), 1);
}

TEST_F(JumpSceneTest, ScreenChangeShowsTheSameTipClosingAndOpening)
{
    for (long seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Different seeds vary the tip that leaveUi() draws, and the seed in the trace lets a
        // failure be repeated.
        srand48(seed);
        bool replaced = false;
        // The lambda captures locals by reference, which holds because it runs at frame 42, before
        // this pass of the loop ends.
        JumpScene::leaveUi(engine::CallFunc::create([&] {
            replaced = true;
            auto* next = engine::Scene::create();
            auto* layer = engine::Layer::create();
            layer->setName("screen");
            next->addChild(layer);
            JumpScene::enterUi(layer);
            Director::getInstance()->replaceScene(next);
        }));
        // Read right after leaveUi() returns: the tip is chosen at once, though it appears only at
        // 0.2 s.
        const int chosen = JumpScene::tipIndex;
        EXPECT_GE(chosen, 1);
        EXPECT_LE(chosen, 3);
        frames(41);
        EXPECT_EQ(tipOn(scene), chosen);
        frames(1); // 0.7 s: next runs and the scene is replaced in this frame
        ASSERT_TRUE(replaced);
        // The fixture's scene pointer has to follow the replacement, for the next pass looks for
        // its leaving tip there.
        scene = Director::getInstance()->getRunningScene();
        EXPECT_EQ(tipOn(scene->getChildByName("screen")), chosen);
    }
}

TEST_F(JumpSceneTest, LeavingClosesTheCoverThenRunsNext)
{
    bool ran = false;
    JumpScene::leaveUi(engine::CallFunc::create([&] { ran = true; }));
    engine::Node* cover = scene->getChildByName("jump_scene");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), 1000);
    EXPECT_EQ(coverSounds(), 1u);

    frames(11); // 0.183 s
    EXPECT_EQ(tipOn(scene), 0);
    frames(1); // 0.2 s: the tip slides in
    EXPECT_EQ(tipOn(scene), JumpScene::tipIndex);
    EXPECT_EQ(scene->getChildByName("loading_tips" + std::to_string(JumpScene::tipIndex))->getLocalZOrder(), 1000);
    // 11 + 1 + 19 = 31 frames, one beyond the closing end at frame 30; did the animation not stop
    // there, the shutter would already be rising again, as it does in leaveAndEnter().
    frames(19); // past frame 30: closed, and it stays closed
    EXPECT_FLOAT_EQ(shutter(cover), 620);
    frames(10); // 0.683 s
    EXPECT_FALSE(ran);
    frames(1); // 0.7 s
    EXPECT_TRUE(ran);
    frames(30);
    EXPECT_FLOAT_EQ(shutter(cover), 620);
    // The cover goes with the scene, not before.
    EXPECT_EQ(cover->getParent(), scene);
}

TEST_F(JumpSceneTest, EnteringOpensTheClosedCoverAndRemovesIt)
{
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    JumpScene::tipIndex = 2;
    JumpScene::enterUi(layer);
    engine::Node* cover = layer->getChildByName("jump_scene");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(coverSounds(), 1u);
    EXPECT_EQ(tipOn(layer), 2);

    frames(1);
    EXPECT_FLOAT_EQ(shutter(cover), 620);
    frames(5); // 0.1 s: still closed, opening starts now
    EXPECT_FLOAT_EQ(shutter(cover), 620);
    frames(15);
    EXPECT_GT(shutter(cover), 620);
    EXPECT_LT(shutter(cover), 1280);
    // 1 + 5 + 15 + 16 = 37 frames: 6 of delay, 30 for animation frames 30 to 60, and one to spare.
    frames(16); // 0.6 s: frame 60, open
    EXPECT_FLOAT_EQ(shutter(cover), 1280);
    frames(4);
    EXPECT_EQ(layer->getChildByName("jump_scene"), cover);
    frames(1); // 0.7 s
    EXPECT_EQ(layer->getChildByName("jump_scene"), nullptr);
}

TEST_F(JumpSceneTest, LeaveAndEnterPlaysTheWholeCoverOnce)
{
    JumpScene::leaveAndEnter();
    engine::Node* cover = scene->getChildByName("jump_scene");
    ASSERT_NE(cover, nullptr);
    frames(30); // 0.5 s: closed at frame 30, then it opens again
    EXPECT_FLOAT_EQ(shutter(cover), 620);
    frames(1);
    EXPECT_GT(shutter(cover), 620);
    frames(28);
    EXPECT_NE(scene->getChildByName("jump_scene"), nullptr);
    frames(1); // 1.0 s
    EXPECT_EQ(scene->getChildByName("jump_scene"), nullptr);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(coverSounds(), 1u);
    EXPECT_EQ(tipOn(scene), 0);
}

TEST_F(JumpSceneTest, CoverScalesOnlyOnWideScreens)
{
    struct Case {
        float width;
        float scale;
        float tipX;
    };
    // The cover grows by width / 720 but never shrinks below 1: 1080 gives 1.5, while 640 stays at
    // 1. The tip is shifted by (width - 720) / 2, so 640 gives -40 and 1080 gives 180.
    for (const Case& c : {Case{640, 1, -40}, Case{720, 1, 0}, Case{1080, 1.5f, 180}}) {
        SCOPED_TRACE(c.width);
        useScreenWidth(c.width);
        JumpScene::leaveAndEnter();
        JumpScene::playTipOut(3);
        const nlohmann::json dump = engine::dumpScene(scene);
        bool sawCover = false, sawTip = false;
        for (const auto& child : dump["children"]) {
            if (child["name"] == "jump_scene") {
                sawCover = true;
                EXPECT_FLOAT_EQ(child["scale"][0].get<float>(), c.scale);
                EXPECT_FLOAT_EQ(child["scale"][1].get<float>(), c.scale);
            }
            if (child["name"] == "loading_tips3") {
                sawTip = true;
                EXPECT_EQ(child["z"], 1000);
            }
        }
        EXPECT_TRUE(sawCover);
        EXPECT_TRUE(sawTip);
        engine::Node* tip = scene->getChildByName("loading_tips3");
        EXPECT_FLOAT_EQ(tip->getPositionX(), c.tipX);
        EXPECT_FLOAT_EQ(tip->getPositionY(), -100);
        // Cleared so that the next width finds its own cover and tip, not those of the last.
        scene->removeAllChildren();
    }
}

TEST_F(JumpSceneTest, MissingCoverStillChangesTheScreen)
{
    // An existing but empty asset root leaves nothing to load for the cover and the tip. The wait
    // before the next screen must not depend on them, so next still runs at 0.7 s.
    const auto empty = std::filesystem::temp_directory_path() / "jumpscene_no_assets";
    std::filesystem::create_directories(empty);
    engine::FileUtils::getInstance().setAssetRoot(empty.string());
    platform::LogCapture log;
    bool ran = false;
    JumpScene::leaveUi(engine::CallFunc::create([&] { ran = true; }));
    frames(42);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.contains("csb/jump_scene.csb missing"));
    EXPECT_TRUE(log.contains("no tip"));
    std::filesystem::remove_all(empty);
}

} // namespace
