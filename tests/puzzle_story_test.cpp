/*
 * Checks the story layer, which shows lines from grandpa, the cat or a narrator in a dialog box
 * over a background. A line starts with a call to grandpaSays(), catSays() or asideSays() and
 * unfolds as the director steps time: the old label goes at 0.1 s and the new one starts typing at
 * 0.3 s. Tests therefore call, wait for an exact moment and read opacities, positions and labels
 * straight from the layer's members. Others cover building from the layout, broken layouts, the
 * background zoom and touches. Asset root, textures and audio are shared between tests, so the
 * fixture resets them after each one.
 */
#include "support/ScreenFixture.h"

#include "app/AudioUtils.h"
#include "app/MyLabel.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "platform/Log.h"
#include "puzzle/StoryLayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Vec2;
using Phase = engine::ui::Widget::TouchEventType;

// The macro has to be a string literal, as it is joined to the path at compile time.
const std::string kPack = PRALINOR_SOURCE_DIR "/assets";

// The story layer of the demo pack on a running scene, stepped in 0.01 s frames
// so the line timings fall on whole frames.
class StoryTest : public ScreenTest {
protected:
    // The root is set before the base class's set-up, so that whatever is loaded there already
    // comes from the demo pack.
    void SetUp() override
    {
        engine::FileUtils::getInstance().setAssetRoot(kPack);
        ScreenTest::SetUp();
    }
    // The base class tears down first, then the pool drops its pending objects, and the texture
    // cache is emptied after that. The root is set again because some tests point it at a
    // temporary directory.
    void TearDown() override
    {
        ScreenTest::TearDown();
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::getInstance()->reset();
        engine::FileUtils::getInstance().setAssetRoot(kPack);
    }
    // Returns null when the layer cannot be created, so callers assert on it before use. The layer
    // is added at z 999, above the other nodes these tests put in the scene.
    StoryLayer* addStory()
    {
        StoryLayer* story = StoryLayer::create();
        if (story) {
            scene->addChild(story, 999);
        }
        return story;
    }
    static void wait(double seconds) { Director::getInstance()->stepSeconds(seconds); }
    // Press and release get a frame each, so the listeners see two separate phases. The point is
    // in world coordinates, as centreOf() returns it.
    static void tap(Vec2 p)
    {
        Director::getInstance()->queueTouchBegan(1, p);
        Director::getInstance()->stepFrame();
        Director::getInstance()->queueTouchEnded(1, p);
        Director::getInstance()->stepFrame();
    }
    // Half the content size is the centre in the node's own space whatever its anchor is. The
    // conversion then takes in the node's scale and its parents.
    static Vec2 centreOf(engine::Node* n)
    {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // Collects the labels in child order, so with two of them the older comes first. A child with
    // the right name but another type gives a null entry.
    static std::vector<MyLabel*> labels(engine::Node* dialog)
    {
        std::vector<MyLabel*> found;
        for (engine::Node* child : dialog->getChildren()) {
            if (child->getName() == StoryLayer::kLabelName) {
                found.push_back(dynamic_cast<MyLabel*>(child));
            }
        }
        return found;
    }
    // Compares whole journal entries, not parts of them. The journal grows over the test and is
    // reset in TearDown(), so a count covers the test up to this point.
    static size_t sounds(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        return static_cast<size_t>(std::count(j.begin(), j.end(), "effect " + file));
    }

};

// ---------------------------------------------------------------- building

struct WidthCase {
    // Has to be set before the layer is created, since the stretch is checked right after
    // creation.
    float width;
    float wide; // the background's and the box's stretch
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in a failure
// message, in place of the struct's raw bytes.
void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << "width " << c.width;
}

class StoryBuildTest : public StoryTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(StoryBuildTest, StartsHiddenCentredAndStretchedToTheWindow)
{
    const WidthCase c = GetParam();
    useScreenWidth(c.width);
    platform::LogCapture log;
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front(); // the pack has every node and picture
    EXPECT_EQ(story->step, 0);
    // The element type is spelled out because the members have different pointer types, from which
    // a common one could not be deduced.
    for (engine::Node* n : std::vector<engine::Node*>{story->btnContinue, story->btnSkip, story->root, story->bg,
                                                      story->grandpa, story->cat, story->dialog, story->sanjiao,
                                                      story->piece}) {
        ASSERT_NE(n, nullptr);
    }
    EXPECT_EQ(story->root->getParent(), story);
    EXPECT_EQ(story->root->getPosition(), Vec2(c.width / 2, 640));

    // The background grows on both axes, while the box is stretched in width alone and keeps its
    // height.
    EXPECT_FLOAT_EQ(story->bg->getScaleX(), c.wide);
    EXPECT_FLOAT_EQ(story->bg->getScaleY(), c.wide);
    EXPECT_FLOAT_EQ(story->dialog->getScaleX(), c.wide);
    EXPECT_FLOAT_EQ(story->dialog->getScaleY(), 1);

    // Box, icon and portraits stay invisible until the first line.
    EXPECT_EQ(story->dialog->getOpacity(), 0);
    EXPECT_EQ(story->grandpa->getOpacity(), 0);
    EXPECT_EQ(story->cat->getOpacity(), 0);
    EXPECT_EQ(story->piece->getDisplayedOpacity(), 0);

    // 20 points in from the top and right edges, its anchor at its centre.
    const engine::Size skip = story->btnSkip->getContentSize();
    // Positions are relative to the root in the window's centre. At a width of 720 the right edge
    // is therefore at 360 and the top edge at 640.
    EXPECT_EQ(story->btnSkip->getPosition(),
              Vec2(c.width / 2 - skip.width / 2 - 20, 640 - skip.height / 2 - 20));
    EXPECT_EQ(story->btnSkip->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// 720 is the width with no stretch, and 864 / 720 = 1.2.
INSTANTIATE_TEST_SUITE_P(Widths, StoryBuildTest, ::testing::Values(WidthCase{720, 1}, WidthCase{864, 1.2f}));

TEST_F(StoryTest, ContinueButtonSinksAndJumpsBackForever)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    const float top = story->btnContinue->getPositionY();
    // The button sinks 25 points in 0.5 s, or 0.5 points a frame: 12.5 after 0.25 s and 24.5 after
    // 0.49 s.
    wait(0.25);
    EXPECT_NEAR(story->btnContinue->getPositionY(), top - 12.5f, 0.01f);
    wait(0.24);
    EXPECT_NEAR(story->btnContinue->getPositionY(), top - 24.5f, 0.01f);
    wait(0.02); // past 0.5 s: back up at once, sinking again
    EXPECT_NEAR(story->btnContinue->getPositionY(), top - 0.5f, 0.05f);
    // Ten seconds are 20 whole rounds of 0.5 s, so the button must be back at the same height. A
    // drift would add up and show here.
    wait(10);
    EXPECT_NEAR(story->btnContinue->getPositionY(), top - 0.5f, 0.05f);
}

// A layout missing a node, or holding it in a form the story cannot use, gives
// no layer and a line naming the file and the node.
struct BrokenLayoutCase {
    const char* node;
    const char* replacement; // null: the node is left out
    // Part of the expected log line, not all of it.
    const char* logged;
};

void PrintTo(const BrokenLayoutCase& c, std::ostream* os)
{
    *os << c.node << (c.replacement ? " of the wrong kind" : " missing");
}

class StoryBrokenLayoutTest : public StoryTest, public ::testing::WithParamInterface<BrokenLayoutCase> {};

// The node named `name` anywhere in the tree, removed or replaced.
bool editNode(nlohmann::json& node, const std::string& name, const char* replacement)
{
    // A node without children ends this branch of the search.
    if (!node.contains("children")) {
        return false;
    }
    auto& kids = node["children"];
    for (auto it = kids.begin(); it != kids.end(); ++it) {
        if ((*it).value("name", "") == name) {
            // The replacement takes the place of the whole node, so the children of the old one go
            // with it.
            if (replacement) {
                *it = nlohmann::json::parse(replacement);
            } else {
                // Erasing makes the loop's iterator invalid, so the function has to return
                // straight after it.
                kids.erase(it);
            }
            return true;
        }
        // Searches the child's own subtree before the next sibling and stops at the first match,
        // so one node is edited at most.
        if (editNode(*it, name, replacement)) {
            return true;
        }
    }
    return false;
}

TEST_P(StoryBrokenLayoutTest, GivesNoLayerAndSaysWhy)
{
    const BrokenLayoutCase c = GetParam();
    // The layout parses as JSON in spite of its extension, which is what lets the test edit one
    // node and write the rest back.
    std::ifstream in(kPack + "/" + StoryLayer::kLayout);
    nlohmann::json layout = nlohmann::json::parse(in);
    // A name that is not found would leave the layout whole, and the test would then prove nothing
    // about the node.
    ASSERT_TRUE(editNode(layout["root"], c.node, c.replacement)) << c.node;

    const std::filesystem::path dir = makeTempDir("story-layout");
    std::filesystem::create_directories(dir / "csb");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before create() reads it.
    std::ofstream(dir / StoryLayer::kLayout) << layout.dump();
    engine::FileUtils::getInstance().setAssetRoot(dir.string());

    platform::LogCapture log;
    EXPECT_EQ(StoryLayer::create(), nullptr);
    EXPECT_TRUE(log.contains(c.logged)) << c.node;
    std::filesystem::remove_all(dir);
}

// GoogleTest needs a unique name for each case. The bg and btnSkip nodes appear twice, once
// missing and once of the wrong kind, so the suffix tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Nodes, StoryBrokenLayoutTest,
    ::testing::Values(
        BrokenLayoutCase{"bg", nullptr, "csb/StoryLayer.csb has no node \"bg\""},
        BrokenLayoutCase{"grandpa", nullptr, "csb/StoryLayer.csb has no node \"grandpa\""},
        BrokenLayoutCase{"cat", nullptr, "csb/StoryLayer.csb has no node \"cat\""},
        BrokenLayoutCase{"dialog", nullptr, "csb/StoryLayer.csb has no node \"dialog\""},
        BrokenLayoutCase{"piece", nullptr, "csb/StoryLayer.csb has no node \"piece\""},
        BrokenLayoutCase{"sanjiao", nullptr, "csb/StoryLayer.csb has no node \"sanjiao\""},
        BrokenLayoutCase{"btnContinue", nullptr, "csb/StoryLayer.csb has no node \"btnContinue\""},
        BrokenLayoutCase{"btnSkip", nullptr, "csb/StoryLayer.csb has no node \"btnSkip\""},
        // The background must take a picture by file name, the buttons a touch handler.
        BrokenLayoutCase{"bg", R"({"kind": "Node", "name": "bg"})", "node \"bg\" is a Node"},
        BrokenLayoutCase{"btnSkip", R"({"kind": "Sprite", "name": "btnSkip"})", "node \"btnSkip\" is a Sprite"}),
    [](const auto& info) { return std::string(info.param.node) + (info.param.replacement ? "_wrongKind" : "_missing"); });

TEST_F(StoryTest, MissingLayoutGivesNoLayer)
{
    // The directory stays empty, so the file itself cannot be loaded. That gives another message
    // than a layout that lacks a node.
    const std::filesystem::path dir = makeTempDir("story-nolayout");
    engine::FileUtils::getInstance().setAssetRoot(dir.string());
    platform::LogCapture log;
    EXPECT_EQ(StoryLayer::create(), nullptr);
    EXPECT_TRUE(log.contains("StoryLayer: cannot load csb/StoryLayer.csb"));
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- lines

TEST_F(StoryTest, FirstLineFadesTheBoxInAfterATenthAndTypesAtThreeTenths)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // The two Chinese characters take several bytes each in UTF-8, so the full text at the end
    // also shows that typing does not lose or split them.
    const std::string text = "Grandpa: 从前 there was a cat";
    platform::LogCapture log;
    story->grandpaSays(text);
    EXPECT_TRUE(story->dialog->isVisible());

    wait(0.1); // the wait is over, the fade starts from transparent
    EXPECT_EQ(story->dialog->getOpacity(), 0);
    EXPECT_EQ(story->grandpa->getOpacity(), 0); // fading out from transparent changes nothing
    // The box waits 0.1 s and then fades in over 0.2 s. At 0.2 s it is half way, 255 / 2 or about
    // 128, and at 0.3 s it is full.
    wait(0.1);
    EXPECT_NEAR(story->dialog->getOpacity(), 128, 2);
    EXPECT_NEAR(story->grandpa->getOpacity(), 128, 2);
    EXPECT_TRUE(labels(story->dialog).empty());
    EXPECT_EQ(sounds("music/keyborad.mp3"), 0u);

    wait(0.1);
    EXPECT_EQ(story->dialog->getOpacity(), 255);
    EXPECT_EQ(story->grandpa->getOpacity(), 255);
    EXPECT_EQ(story->cat->getOpacity(), 0);
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    MyLabel* label = labels(story->dialog)[0];
    EXPECT_EQ(label->getLocalZOrder(), StoryLayer::kLabelZ);
    EXPECT_EQ(label->text, text);
    // size() counts bytes, so fewer than two means at most the first letter G is shown.
    EXPECT_LT(label->label->getShownString().size(), 2u); // typing has just begun
    EXPECT_EQ(sounds("music/keyborad.mp3"), 1u);
    EXPECT_EQ(sounds("music/catsay.mp3"), 0u);

    wait(1);
    EXPECT_EQ(label->label->getShownString(), text);
    // A first line has no old label to remove, and that is no fault.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Where each kind of line puts the marker, the piece icon and its label, how
// wide the label wraps and which portrait is left showing. A window 864 wide
// and the pack's box of 700 x 260.
struct SpeakerCase {
    const char* name;
    // Holds a pointer to a member function, which std::function calls with the layer as its first
    // argument.
    std::function<void(StoryLayer*, std::string)> say;
    // Relative to the root in the window's centre: 864 / 2 - 30 = 402, on the right for grandpa
    // and the narrator, mirrored to the left for the cat.
    Vec2 marker;
    float pieceX;
    // In the box's own coordinates, where the centre is (350, 130). Grandpa's label is 70 points
    // right of it, the cat's 70 left, and the narrator's on it.
    Vec2 label;
    float wrap;
    // Portrait opacities once the line has settled: the speaker is at 255 and the other at 0, and
    // the narrator leaves both at 0.
    uint8_t grandpa, cat;
    size_t catSounds;
};

void PrintTo(const SpeakerCase& c, std::ostream* os)
{
    *os << c.name;
}

class StorySpeakerTest : public StoryTest, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(StorySpeakerTest, StagesTheLine)
{
    const SpeakerCase& c = GetParam();
    useScreenWidth(864);
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // The icon and label positions in the table hold for this box size, so a changed layout stops
    // the test here.
    ASSERT_EQ(story->dialog->getContentSize(), engine::Size(700, 260));
    // A line moves the icon sideways only, so its height is read before the call and expected
    // again afterwards.
    const float pieceY = story->piece->getPositionY();

    c.say(story, "a line");
    // No frame has been stepped yet, so this shows that the cat's sound does not wait for the
    // label.
    EXPECT_EQ(sounds("music/catsay.mp3"), c.catSounds); // at the call
    wait(0.3);
    EXPECT_EQ(story->sanjiao->getPosition(), c.marker);
    EXPECT_EQ(story->piece->getPosition(), Vec2(c.pieceX, pieceY));
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    MyLabel* label = labels(story->dialog)[0];
    EXPECT_NEAR(label->getPositionX(), c.label.x, 0.01f);
    EXPECT_NEAR(label->getPositionY(), c.label.y, 0.01f);
    EXPECT_FLOAT_EQ(label->label->getDimensions().width, c.wrap);

    wait(0.5); // the marker has bobbed down and is on its way up
    EXPECT_NEAR(story->sanjiao->getPositionY(), c.marker.y - 15, 0.01f);
    // One second after the first reading the marker is back at its starting height, and by now the
    // portraits have finished fading.
    wait(0.5);
    EXPECT_NEAR(story->sanjiao->getPositionY(), c.marker.y, 0.01f);
    EXPECT_EQ(story->grandpa->getOpacity(), c.grandpa);
    EXPECT_EQ(story->cat->getOpacity(), c.cat);
}

INSTANTIATE_TEST_SUITE_P(
    Speakers, StorySpeakerTest,
    ::testing::Values(
        SpeakerCase{"grandpa", &StoryLayer::grandpaSays, {402, -600}, 620, {420, 130}, 400, 255, 0, 0},
        SpeakerCase{"cat", &StoryLayer::catSays, {-402, -600}, 80, {280, 130}, 400, 0, 255, 1},
        SpeakerCase{"narrator", &StoryLayer::asideSays, {402, -600}, 620, {350, 130}, 600, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The portraits over a line's first 0.3 s after another speaker's line has
// settled: the speaker blinks or fades in, the other fades out at its pace.
struct HandOverCase {
    const char* name;
    std::function<void(StoryLayer*, std::string)> before, line;
    // Opacity at 0.05, 0.1, 0.15, 0.2 and 0.3 s after the call.
    std::vector<int> grandpa, cat;
};

void PrintTo(const HandOverCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoryHandOverTest : public StoryTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(StoryHandOverTest, PortraitsFadeAtTheirOwnPace)
{
    const HandOverCase& c = GetParam();
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    c.before(story, "before");
    // Lets the earlier line finish, so the samples start from settled portraits at 255 or 0.
    wait(1);
    c.line(story, "line");
    std::vector<int> grandpa, cat;
    // These are steps, not moments: they add up to 0.05, 0.1, 0.15, 0.2 and 0.3 s.
    for (double t : {0.05, 0.05, 0.05, 0.05, 0.1}) {
        wait(t);
        grandpa.push_back(story->grandpa->getOpacity());
        cat.push_back(story->cat->getOpacity());
    }
    for (size_t i = 0; i < grandpa.size(); ++i) {
        // Opacity is a whole number from 0 to 255, so half comes out as 127 or 128, and the
        // tolerance of 2 absorbs this.
        EXPECT_NEAR(grandpa[i], c.grandpa[i], 2) << "grandpa, sample " << i;
        EXPECT_NEAR(cat[i], c.cat[i], 2) << "cat, sample " << i;
    }
    EXPECT_EQ(story->dialog->getOpacity(), 255); // the box stays up between lines
}

// Speakers wait 0.1 s before fading in, grandpa over 0.2 s and the cat over 0.1 s. At 0.15 s
// grandpa is thus a quarter in, 64, and the cat half in, 128. Portraits fade out over 0.1 s,
// except the cat's before a line of grandpa's: it takes 0.2 s and shows 191 at 0.05 s.
INSTANTIATE_TEST_SUITE_P(
    Lines, StoryHandOverTest,
    ::testing::Values(
        HandOverCase{"catThenGrandpa", &StoryLayer::catSays, &StoryLayer::grandpaSays, {0, 0, 64, 128, 255},
                     {191, 128, 64, 0, 0}},
        HandOverCase{"grandpaThenCat", &StoryLayer::grandpaSays, &StoryLayer::catSays, {128, 0, 0, 0, 0},
                     {0, 0, 128, 255, 255}},
        HandOverCase{"catTwice", &StoryLayer::catSays, &StoryLayer::catSays, {0, 0, 0, 0, 0},
                     {128, 0, 128, 255, 255}},
        HandOverCase{"grandpaThenNarrator", &StoryLayer::grandpaSays, &StoryLayer::asideSays, {128, 0, 0, 0, 0},
                     {0, 0, 0, 0, 0}},
        HandOverCase{"catThenNarrator", &StoryLayer::catSays, &StoryLayer::asideSays, {0, 0, 0, 0, 0},
                     {128, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryTest, SameSpeakerTwiceBlinksAndReplacesTheText)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    story->grandpaSays("first");
    wait(1);
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    MyLabel* first = labels(story->dialog)[0];

    story->grandpaSays("second");
    wait(0.05);
    EXPECT_NEAR(story->grandpa->getOpacity(), 128, 2);
    EXPECT_EQ(story->dialog->getOpacity(), 255);
    // Now at 0.09 s, one frame before the removal. The same pointer shows that the first label is
    // still the one in the box.
    wait(0.04);
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    EXPECT_EQ(labels(story->dialog)[0], first);
    wait(0.01); // 0.1 s: the old text goes, the portrait is out
    EXPECT_TRUE(labels(story->dialog).empty());
    EXPECT_EQ(story->grandpa->getOpacity(), 0);
    EXPECT_EQ(story->dialog->getOpacity(), 255);
    // Now at 0.29 s, one frame before typing starts, so the box has been without text for almost
    // 0.2 s.
    wait(0.19);
    EXPECT_TRUE(labels(story->dialog).empty());
    wait(0.01); // 0.3 s: the new text starts, the portrait is back
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    EXPECT_EQ(labels(story->dialog)[0]->text, "second");
    EXPECT_EQ(story->grandpa->getOpacity(), 255);
    EXPECT_EQ(story->cat->getOpacity(), 0);
    // The marker runs one bob, not one per line.
    EXPECT_EQ(story->sanjiao->getNumberOfRunningActions(), 1u);
}

TEST_F(StoryTest, NarratorAfterTheCatHidesBothPortraitsInATenth)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    story->catSays("meow");
    wait(1);
    ASSERT_EQ(story->cat->getOpacity(), 255);
    // The narrator has no portrait, so nothing fades in after the cat has gone, and the label
    // takes the box's centre with the wider wrap of 600.
    story->asideSays("Long ago");
    wait(0.1);
    EXPECT_EQ(story->grandpa->getOpacity(), 0);
    EXPECT_EQ(story->cat->getOpacity(), 0);
    wait(0.2);
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    EXPECT_EQ(labels(story->dialog)[0]->getPosition(), Vec2(350, 130));
    EXPECT_FLOAT_EQ(labels(story->dialog)[0]->label->getDimensions().width, 600);
}

TEST_F(StoryTest, LinesAreNotQueuedSoAnEarlyLabelCanStay)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // This label is due at 0.3 s. The second call at 0.15 s puts its own removal at 0.25 s and its
    // label at 0.45 s, so the removal finds nothing and both labels end up in the box.
    story->grandpaSays("one");
    wait(0.15);
    story->catSays("two"); // its removal at 0.25 s comes before the first label
    wait(0.5);
    std::vector<std::string> texts;
    for (MyLabel* l : labels(story->dialog)) {
        texts.push_back(l->text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    // The later line staged last: the marker and icon are the cat's.
    EXPECT_EQ(story->sanjiao->getPositionX(), 30 - 360);
    EXPECT_EQ(story->piece->getPositionX(), 80);
}

TEST_F(StoryTest, EmptyTextGivesAnEmptyBox)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // An empty line still goes through the whole staging: the box fades in and gets a label, just
    // with no text in it.
    story->asideSays("");
    wait(1);
    ASSERT_EQ(labels(story->dialog).size(), 1u);
    EXPECT_EQ(labels(story->dialog)[0]->label->getShownString(), "");
    EXPECT_EQ(story->dialog->getOpacity(), 255);
}

// ---------------------------------------------------------------- background

TEST_F(StoryTest, ZoomGoesOnThroughANewPictureAndStopsAtReset)
{
    useScreenWidth(864);
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // The zoom grows the background to 1.2 times its base scale in 5 s. The base is 1.2 at this
    // width, so half way it is at 1.2 * 1.1 and at the end at 1.2 * 1.2.
    story->getCloser();
    wait(2.5);
    EXPECT_NEAR(story->bg->getScale(), 1.2f * 1.1f, 0.01f);
    // Changing the picture half way must not restart the zoom or reset the scale, so the remaining
    // 2.5 s still reach the full size.
    story->setBg("story/3.jpg");
    EXPECT_EQ(story->bg->getPictureName(), "story/3.jpg");
    EXPECT_NEAR(story->bg->getScale(), 1.2f * 1.1f, 0.01f);
    wait(2.5);
    EXPECT_FLOAT_EQ(story->bg->getScale(), 1.2f * 1.2f);

    story->getCloser();
    wait(1);
    // Returns to the stretch for this window, not to 1, and ends the running zoom. The wait
    // afterwards shows that nothing scales it further.
    story->resetBG();
    EXPECT_FLOAT_EQ(story->bg->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(story->bg->getScaleY(), 1.2f);
    EXPECT_EQ(story->bg->getNumberOfRunningActions(), 0u);
    wait(1);
    EXPECT_FLOAT_EQ(story->bg->getScale(), 1.2f);
}

TEST_F(StoryTest, ResetOnTheDesignWidthGoesBackToOne)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    story->getCloser();
    // Here the base is 1, so the finished zoom is at 1.2, the same figure as the unzoomed
    // background at 864. The reset must therefore go by the window's width.
    wait(5);
    EXPECT_FLOAT_EQ(story->bg->getScale(), 1.2f);
    story->resetBG();
    EXPECT_FLOAT_EQ(story->bg->getScale(), 1);
}

TEST_F(StoryTest, PieceIconAndBackgroundLabelOnRequest)
{
    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    story->setPieceVisible(false);
    EXPECT_FALSE(story->piece->isVisible());
    story->setPieceVisible(true);
    EXPECT_TRUE(story->piece->isVisible());

    // Without a "label" on the background nothing changes, the line's label included.
    story->grandpaSays("hello");
    wait(0.5);
    // Counted before the call, so that both the call that finds nothing and the later removal can
    // be compared with it.
    const size_t bgChildren = story->bg->getChildrenCount();
    story->destroyletter();
    EXPECT_EQ(story->bg->getChildrenCount(), bgChildren);
    EXPECT_EQ(labels(story->dialog).size(), 1u);

    // A plain node is enough, as destroyletter() finds its target by name among the background's
    // children. The labels of spoken lines are in the box under the same name and stay.
    story->bg->addChild(engine::Node::create(), 0, StoryLayer::kLabelName);
    story->destroyletter();
    EXPECT_EQ(story->bg->getChildrenCount(), bgChildren);
    EXPECT_EQ(story->bg->getChildByName(StoryLayer::kLabelName), nullptr);
}

// ---------------------------------------------------------------- touches

TEST_F(StoryTest, HiddenLayerStillSwallowsTapsAndItsButtonsTakeNothing)
{
    int below = 0;
    int continued = 0;
    // Covers the whole 720 x 1280 window and is added before the story, so any tap that the layer
    // lets through is counted here.
    auto* under = engine::ui::Button::create();
    under->setContentSize(engine::Size(720, 1280));
    under->setPosition(Vec2(360, 640));
    // A tap has several phases, and adding the comparison's result counts it once, at its end.
    under->addTouchEventListener([&](engine::Ref*, Phase p) { below += p == Phase::ENDED; });
    scene->addChild(under);

    StoryLayer* story = addStory();
    ASSERT_NE(story, nullptr);
    // The listener advances step itself, so step shows whether the button took the tap. It refers
    // to locals of this test, so taps have to stay within the test body.
    story->btnContinue->addTouchEventListener([&](engine::Ref*, Phase p) {
        if (p == Phase::ENDED) {
            ++continued;
            ++story->step;
        }
    });
    // Hiding has to turn off the button but not the swallowing: neither counter may move, though
    // one tap is on the button and the other beside it.
    story->setVisible(false);
    tap(centreOf(story->btnContinue));
    tap(Vec2(100, 100));
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(below, 0);

    story->setVisible(true);
    tap(centreOf(story->btnContinue));
    // Beside the button the visible layer swallows the tap as well, so the button beneath still
    // counts nothing.
    tap(Vec2(100, 100));
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(story->step, 1);
    EXPECT_EQ(below, 0);
}

} // namespace
