/*
 * Checks that layout files become named node trees and that their timelines move those nodes frame
 * by frame. The fixture writes one good and one broken file into a temporary asset root and starts
 * a scene. A layout and its timeline are loaded by separate calls on the same path and joined when
 * the layout runs the timeline as an action. From then on the director's steps drive playback, so
 * tests choose a range, step a known number of frames, and compare the current frame, node
 * properties and callback counts.
 */
#include "engine/scene/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/layout/Timeline.h"
#include "engine/ui/UI.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::CSLoader;
using engine::Director;
using engine::Timeline;
using engine::Vec2;

// A win pop-up as the screens use it: nested names, a missing picture, a
// timeline with an opening until frame 85 and two loops.
const char* kWinLayer = R"({
  "root": {
    "kind": "Node", "name": "root", "size": [720, 1280],
    "children": [
      {"kind": "Sprite", "name": "rewardBG", "picture": "win/missing_bg.png", "size": [300, 80],
       "position": [360, 700], "z": 2,
       "children": [
         {"kind": "Text", "name": "rewardNum", "text": "x0", "fontSize": 40, "textColor": [255, 230, 0],
          "outline": {"color": [134, 37, 47, 255], "width": 2}, "position": [150, 40]}
       ]},
      {"kind": "Button", "name": "btnNext", "normal": "win/missing_next.png", "size": [200, 90],
       "position": [500, 300], "tag": 7, "text": "Next", "touchEnabled": false},
      {"kind": "Button", "name": "btnDouble", "size": [200, 90], "position": [220, 300], "scale": [1.5, 0.5]},
      {"kind": "Panel", "name": "shade", "size": [720, 1280], "anchor": [0, 0], "bgColorType": "solid",
       "bgColor": [0, 0, 0], "bgOpacity": 130, "opacity": 0, "z": -1, "visible": false},
      {"kind": "Gizmo", "name": "odd"}
    ]
  },
  "timeline": {
    "fps": 60, "duration": 90,
    "animations": [{"name": "spin", "start": 0, "end": 15}, {"name": "idle", "start": 25, "end": 55}],
    "events": [{"frame": 10, "name": "shine"}, {"frame": 20, "name": "sound", "node": "btnNext"}],
    "tracks": [
      {"node": "rewardBG", "property": "position", "keys": [[0, [360, 0]], [30, [360, 600]], [60, [360, 700]]]},
      {"node": "rewardBG", "property": "opacity", "keys": [[0, 0], [30, 255]]},
      {"node": "btnNext", "property": "visible", "keys": [[0, false], [40, true]]},
      {"node": "rewardBG/rewardNum", "property": "scale", "keys": [[0, 0.5], [20, [1.0, 2.0]]]},
      {"node": "nowhere", "property": "rotation", "keys": [[0, 0], [10, 90]]}
    ]
  }
})";

// Holds what the tests share: the temporary root, the loader's previous root, and the running
// scene that loaded layouts are added to.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance()->reset();
        root = makeTempDir("engine_layout_test_assets");
        std::filesystem::create_directories(root / "csb");
        write("csb/win_layer.csb", kWinLayer);
        // The JSON stops inside the children array, so the file opens but cannot be parsed.
        write("csb/broken.csb", R"({"root": {"kind": "Node", "children": [)");
        // Must be read before the root is replaced, because TearDown puts this value back for
        // tests outside this fixture.
        oldRoot = CSLoader::assetRoot();
        CSLoader::setAssetRoot(root.string());
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
        CSLoader::setAssetRoot(oldRoot);
    }
    void write(const std::string& path, const std::string& text)
    {
        // The stream does not create directories, so the target's parent must exist, as csb does
        // from SetUp. Binary mode writes the bytes without newline conversion.
        std::ofstream(root / path, std::ios::binary) << text;
    }
    // The win layer on the scene with its timeline running.
    Timeline* loadWin(engine::Node** outRoot = nullptr)
    {
        engine::Node* layout = CSLoader::createNode("csb/win_layer.csb");
        EXPECT_NE(layout, nullptr);
        // Loading the timeline does not tie it to the tree; running it on the layout does, and its
        // tracks then find their nodes by name below that layout.
        Timeline* tl = CSLoader::createTimeline("csb/win_layer.csb");
        scene->addChild(layout);
        layout->runAction(tl);
        if (outRoot) {
            *outRoot = layout;
        }
        return tl;
    }

    std::filesystem::path root;
    std::string oldRoot;
    engine::Scene* scene = nullptr;
};

TEST_F(LayoutTest, BuildsTheNamedTreeAndSurvivesMissingPictures)
{
    // Capturing starts before the load because the missing pictures and the unknown kind are
    // reported while the tree is being built.
    platform::LogCapture cap;
    engine::Node* layout = CSLoader::createNode("csb/win_layer.csb");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getName(), "root");
    EXPECT_EQ(layout->getContentSize(), engine::Size(720, 1280));

    auto* bg = layout->getChildByName<engine::Sprite*>("rewardBG");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), engine::Size(300, 80)) << "missing picture: the file's size";
    EXPECT_EQ(bg->getPosition(), Vec2(360, 700));
    EXPECT_EQ(bg->getLocalZOrder(), 2);
    EXPECT_TRUE(cap.contains("win/missing_bg.png"));

    auto* num = bg->getChildByName<engine::ui::Text*>("rewardNum");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getString(), "x0");
    EXPECT_FLOAT_EQ(num->getFontSize(), 40);
    EXPECT_EQ(num->getTextColor(), engine::Color4B(255, 230, 0, 255));
    EXPECT_EQ(num->getVirtualRenderer()->getOutlineWidth(), 2);

    auto* next = layout->getChildByName<engine::ui::Button*>("btnNext");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getContentSize(), engine::Size(200, 90));
    EXPECT_EQ(next->getTag(), 7);
    EXPECT_EQ(next->getTitleText(), "Next");
    EXPECT_FALSE(next->isTouchEnabled());
    EXPECT_TRUE(cap.contains("win/missing_next.png"));

    auto* dbl = layout->getChildByName<engine::ui::Button*>("btnDouble");
    ASSERT_NE(dbl, nullptr);
    // The file gives this button no "touchEnabled", so touch is on by default, unlike btnNext,
    // which turns it off.
    EXPECT_TRUE(dbl->isTouchEnabled());
    EXPECT_FLOAT_EQ(dbl->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(dbl->getScaleY(), 0.5f);

    auto* shade = layout->getChildByName<engine::ui::Layout*>("shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_FALSE(shade->isVisible());
    // Node opacity and background opacity are separate values: the file sets "opacity" to 0 and
    // "bgOpacity" to 130, and neither may overwrite the other.
    EXPECT_EQ(shade->getOpacity(), 0);
    EXPECT_EQ(shade->getBackGroundColorOpacity(), 130);
    EXPECT_EQ(shade->getBackGroundColorType(), engine::ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getChildren().front(), shade) << "negative z sorts first";

    // An unknown kind must not lose the entry: it becomes a plain node that can still be found by
    // its name.
    engine::Node* odd = layout->getChildByName("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->getKind(), "Node");
    EXPECT_TRUE(cap.contains("unknown kind 'Gizmo'"));
}

TEST_F(LayoutTest, BadFilesGiveNullAndALogLine)
{
    // Covers a file that cannot be parsed, one that does not exist, and two names refused for
    // their form: one climbs out with ".." and the other is absolute.
    struct Case {
        const char* path;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"csb/broken.csb", "not a valid layout file"},
        {"csb/none.csb", "cannot open layout 'csb/none.csb'"},
        {"../csb/win_layer.csb", "refused asset name"},
        {"/etc/passwd", "refused asset name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::LogCapture cap;
        EXPECT_EQ(CSLoader::createNode(c.path), nullptr);
        EXPECT_TRUE(cap.contains(c.logged));
        Timeline* tl = CSLoader::createTimeline(c.path);
        ASSERT_NE(tl, nullptr) << "an empty timeline, safe to run";
        EXPECT_EQ(tl->getTrackCount(), 0u);
    }

    platform::LogCapture cap;
    // Each bad value costs just its own field. The string position leaves (0, 0), the child 7 does
    // not stop "b" after it from being built, and an opacity of 1e300 ends as 255 instead of
    // overflowing.
    engine::Node* n = CSLoader::createNodeFromString(
        R"({"root": {"name": "a", "position": "left", "scale": {}, "children": [7, {"name": "b", "opacity": 1e300}]}})");
    ASSERT_NE(n, nullptr) << "wrong field types are skipped, not fatal";
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(cap.contains("\"position\" should be [x, y]"));
    ASSERT_NE(n->getChildByName("b"), nullptr);
    EXPECT_EQ(n->getChildByName("b")->getOpacity(), 255);
}

TEST_F(LayoutTest, FrameCallbackAt85FiresOnTheFrameWhereTimeReachesIt)
{
    Timeline* tl = loadWin();
    int finished = 0;
    double firedAt = -1;
    tl->gotoFrameAndPlay(0, 85, false);
    // Callbacks are keyed by frame and name. The second one with the same pair takes the place of
    // the first, so finished must reach 1 and not 2.
    tl->addFrameEndCallFunc(85, "finish", [&] { ++finished; });
    tl->addFrameEndCallFunc(85, "finish", [&] {
        ++finished;
        firedAt = Director::getInstance()->getTotalTime();
    }); // same key: replaces
    const double t0 = Director::getInstance()->getTotalTime();
    // One step is one frame at 60 fps, so 84 steps stop just short of the callback. The next one
    // reaches frame 85 at 85 / 60, about 1.417 seconds after t0.
    Director::getInstance()->stepFrames(84);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tl->getCurrentFrame(), 84);
    Director::getInstance()->stepFrame();
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(firedAt - t0, 85.0 / 60, 1e-6);
    EXPECT_FALSE(tl->isPlaying());
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tl->getCurrentFrame(), 85) << "stops on its end frame";
    // Reaching the end stops playback but does not finish the action. The timeline stays attached
    // to its node, so a later gotoFrameAndPlay can use it without running it again.
    EXPECT_FALSE(tl->isDone());
    EXPECT_EQ(scene->getChildren().front()->getNumberOfRunningActions(), 1u) << "stays on the node";

    tl->clearFrameEndCallFuncs();
    // Five steps bring this range to frame 85 and the rest go beyond it. The count staying at 1
    // shows that the callbacks were really cleared.
    tl->gotoFrameAndPlay(80, 85, false);
    Director::getInstance()->stepFrames(10);
    EXPECT_EQ(finished, 1);
}

TEST_F(LayoutTest, KeyframesInterpolateAndPauseHoldsThem)
{
    engine::Node* layout = nullptr;
    Timeline* tl = loadWin(&layout);
    // Capturing begins after loadWin has started the timeline, so the one expected message about
    // the missing node is not in it. A match later would mean the message is repeated while frames
    // are applied.
    platform::LogCapture cap;
    engine::Node* bg = layout->getChildByName("rewardBG");
    engine::Node* next = layout->getChildByName("btnNext");
    engine::Node* num = bg->getChildByName("rewardNum");

    // Frame 15 is halfway between the keys at 0 and 30, so y is 300. The scale keys are 0 and 20,
    // so it is three quarters along: x is 0.5 + 0.75 * 0.5 = 0.875 and y is 0.5 + 0.75 * 1.5 =
    // 1.625. The single 0.5 in the first key stands for both axes.
    tl->gotoFrameAndPause(15);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 300));
    EXPECT_EQ(bg->getOpacity(), 128); // 127.5 rounded
    EXPECT_FALSE(next->isVisible());
    EXPECT_FLOAT_EQ(num->getScaleX(), 0.875f);
    EXPECT_FLOAT_EQ(num->getScaleY(), 1.625f);
    Director::getInstance()->stepFrames(20);
    EXPECT_EQ(tl->getCurrentFrame(), 15);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 300)) << "paused: held";
    EXPECT_FALSE(tl->isPlaying());

    // Now between the keys at 30 and 60, halfway from 600 to 700. The visible key at 40 has been
    // passed, and it switches without any blending.
    tl->gotoFrameAndPause(45);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 650));
    EXPECT_TRUE(next->isVisible()) << "visibility steps at its keyframe";
    tl->gotoFrameAndPause(89);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 700)) << "held after the last keyframe";
    EXPECT_FALSE(cap.contains("no node 'nowhere'")) << "logged once when started, not per frame";
}

TEST_F(LayoutTest, LoopsARangeAndSwitchesRangesWhilePlaying)
{
    Timeline* tl = loadWin();
    int lastFrames = 0;
    tl->setLastFrameCallFunc([&] { ++lastFrames; });
    ASSERT_TRUE(tl->play("idle", true));
    EXPECT_EQ(tl->getStartFrame(), 25);
    EXPECT_EQ(tl->getEndFrame(), 55);
    // Both ends of the range are shown: 30 steps lead from 25 to 55, where the last-frame callback
    // fires, and one more step wraps to 25.
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(tl->getCurrentFrame(), 55);
    EXPECT_EQ(lastFrames, 1);
    Director::getInstance()->stepFrame();
    EXPECT_EQ(tl->getCurrentFrame(), 25) << "a loop of 31 frames";
    // 93 steps are three whole loops, so the frame is 25 again and the callback has run three more
    // times, 4 in total.
    Director::getInstance()->stepFrames(31 * 3);
    EXPECT_EQ(tl->getCurrentFrame(), 25);
    EXPECT_EQ(lastFrames, 4);
    EXPECT_TRUE(tl->isPlaying());

    // The wheel's spin: switch to 0..15 in the middle of the idle loop.
    Director::getInstance()->stepFrames(7);
    // Seven steps into the loop the timeline stands at frame 32. The switch takes effect at once,
    // without waiting for a step or for the old range to end.
    tl->gotoFrameAndPlay(0, 15, true);
    EXPECT_EQ(tl->getCurrentFrame(), 0);
    Director::getInstance()->stepFrames(15);
    EXPECT_EQ(tl->getCurrentFrame(), 15);
    // From 15 the first step wraps to 0, and the next two give 1 and 2.
    Director::getInstance()->stepFrames(3);
    EXPECT_EQ(tl->getCurrentFrame(), 2);
    // An unknown name must return false and leave the current range as it was.
    EXPECT_FALSE(tl->play("nope", true));
    EXPECT_EQ(tl->getEndFrame(), 15);

    // The cover: closing 0..30, and from its end callback the opening 30..90.
    std::vector<int> seen;
    tl->setLastFrameCallFunc([&] {
        seen.push_back(tl->getCurrentFrame());
        // The callback changes the range of the timeline that is calling it. The test on the end
        // frame lets this happen once: when the second range ends at 90 the condition is false and
        // playback stops.
        if (tl->getEndFrame() == 30) {
            tl->gotoFrameAndPlay(30, 90, false);
        }
    });
    int atThirty = 0;
    // Frame 30 ends the first range and begins the second, so this callback would count 2 if the
    // switch ran its first frame again.
    tl->addFrameEndCallFunc(30, "closed", [&] { ++atThirty; });
    tl->gotoFrameAndPlay(0, 30, false);
    Director::getInstance()->stepFrames(30);
    EXPECT_EQ(seen, std::vector<int>{30});
    Director::getInstance()->stepFrames(5);
    EXPECT_EQ(tl->getCurrentFrame(), 35);
    EXPECT_EQ(atThirty, 1) << "the chained range does not run its first frame again";
    // From frame 35, 55 steps reach 90, the end of the chained range.
    Director::getInstance()->stepFrames(55);
    EXPECT_EQ(seen, (std::vector<int>{30, 90}));
    EXPECT_FALSE(tl->isPlaying());
}

TEST_F(LayoutTest, EveryFramePassedInALongStepRunsInOrder)
{
    Timeline* tl = loadWin();
    std::vector<std::string> order;
    // An event carries the node named in the file. One without "node", such as "shine", gets the
    // layout's root.
    tl->setFrameEventCallFunc([&](const engine::TimelineFrameEvent& e) {
        order.push_back(e.getEvent() + "@" + std::to_string(e.getFrameIndex()) + ":" + e.getNode()->getName());
    });
    // Reading the current frame inside the callback must give 15 although the step ends at 30, so
    // a long step has to move through its frames one by one and not jump to the last.
    tl->addFrameEndCallFunc(15, "mid", [&] { order.push_back("mid@" + std::to_string(tl->getCurrentFrame())); });
    // This form takes no end frame; the range runs to the file's duration of 90.
    tl->gotoFrameAndPlay(0, false);
    EXPECT_EQ(tl->getEndFrame(), 90) << "to the duration";
    Director::getInstance()->mainLoop(0.5f); // 30 frames in one step
    EXPECT_EQ(order, (std::vector<std::string>{"shine@10:root", "mid@15", "sound@20:btnNext"}));
    EXPECT_EQ(tl->getCurrentFrame(), 30);

    scene->getChildren().front()->stopAllActions();
    Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(order.size(), 3u) << "stopped with the node's actions";
}

} // namespace
