/*
 * Checks the JSON picture of a node tree that dumpScene produces. The tests build small trees
 * under the fixture's scene, dump them and compare fields such as world position, text, picture
 * and touch state. They also cover fields added through registered extensions and the path that
 * writes the dump to a file. The classes defined here exist to be dumped: a layer with a game-side
 * name, an action that never finishes and a node with a percentage.
 */
#include "engine/scene/SceneDump.h"

#include "engine/actions/Action.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include "engine/scene/PercentageTarget.h"

#include <cstdio>
#include <fstream>
#include <string>

// A game-side class at global scope: the dump names it as the game calls it.
class DumpTestScreen : public engine::Layer {
public:
    static DumpTestScreen* create() { return engine::createWithInit<DumpTestScreen>(); }
};

namespace {

using nlohmann::json;

// An action that never ends, to be counted.
class Forever : public engine::Action {
public:
    // Hands the first reference to the autorelease pool, so the caller need not release the
    // action. Whoever runs it holds it from then on.
    static Forever* create()
    {
        auto* a = new Forever();
        a->autorelease();
        return a;
    }
    // Staying unfinished keeps the action on its node after a frame has passed, so the dump still
    // has one to count.
    bool isDone() const override { return false; }
    void step(float) override {}
};

// Adds nothing to the base; it gives these tests a suite name of their own while scene, director()
// and step() come from EngineTest.
class DumpTest : public EngineTest {};

// The ASSERT lines protect the indexing below them. In a helper they leave just the helper, so the
// calling test goes on with its other checks. Values are compared within 0.001 because world
// positions come out of float arithmetic.
void expectPoint(const json& j, float x, float y)
{
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_NEAR(j[0].get<double>(), x, 1e-3);
    EXPECT_NEAR(j[1].get<double>(), y, 1e-3);
}

// Uses two branches: one for scale and anchor, one for rotation. They are added in the opposite of
// their z order, so the dump has to sort them to pass.
TEST_F(DumpTest, WorldPositionOfNestedScaledAndRotatedNodes)
{
    auto* outer = engine::Node::create();
    outer->setPosition(100, 200);
    outer->setScale(2);
    scene->addChild(outer, 3, "outer");
    auto* inner = engine::Node::create();
    inner->setContentSize(engine::Size(40, 20));
    inner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Worked out for the check below: the outer node sits at (100, 200) with scale 2, so this
    // point lands at 100 + 2 * 10 = 120 and 200 + 2 * 20 = 240. The inner node's own scale does
    // not move its anchor.
    inner->setPosition(10, 20);
    inner->setScale(0.5f, 1.5f);
    outer->addChild(inner, -1, "inner");
    auto* turned = engine::Node::create();
    turned->setRotation(90); // clockwise: local +x points down
    turned->setPosition(300, 300);
    scene->addChild(turned, 0, "turned");
    auto* leaf = engine::Node::create();
    // Ten units along the parent's x axis. The parent is turned by 90 degrees, so they point down,
    // and the leaf lands at (300, 300 - 10) = (300, 290).
    leaf->setPosition(10, 0);
    turned->addChild(leaf);

    json d = engine::dumpScene(scene);
    EXPECT_EQ(d["kind"], "Scene");
    EXPECT_EQ(d["class"], "engine::Scene");
    ASSERT_EQ(d["children"].size(), 2u);
    // Draw order: z 0 before z 3.
    const json& t = d["children"][0];
    const json& o = d["children"][1];
    EXPECT_EQ(t["name"], "turned");
    EXPECT_EQ(o["name"], "outer");
    EXPECT_EQ(o["z"], 3);
    expectPoint(o["world"], 100, 200);
    const json& i = o["children"][0];
    EXPECT_EQ(i["z"], -1);
    // The anchor sits at the node's position in the parent, scaled by the parent.
    expectPoint(i["world"], 120, 240);
    // The size is the node's own content size; neither its scale nor its parent's is worked into
    // it.
    expectPoint(i["size"], 40, 20);
    expectPoint(i["scale"], 0.5f, 1.5f);
    EXPECT_EQ(t["rotation"], 90.0);
    expectPoint(t["children"][0]["world"], 300, 290);
}

// Puts a label, a textured sprite and a sprite made from a frame under one layer, and checks the
// fields they share as well as those that depend on the kind of node.
TEST_F(DumpTest, LabelTextSpritePictureAndCommonFields)
{
    auto* screen = DumpTestScreen::create();
    scene->addChild(screen);
    auto* label = engine::Label::createWithTTF("Level 12", "fonts/main.ttf", 30);
    label->setTag(7);
    label->setOpacity(128);
    screen->addChild(label);
    auto* texture = engine::Texture2D::createPlaceholder("box/1.png", engine::Size(50, 60), engine::PictureHint{});
    auto* sprite = engine::Sprite::createWithTexture(texture);
    // Hidden nodes are still dumped, with "visible" false; the checks on children[1] depend on it.
    sprite->setVisible(false);
    screen->addChild(sprite);
    // The frame uses the same texture as the sprite before it. The dump must show "gem_red.png"
    // and not "box/1.png", so the frame's name wins over the texture's.
    auto* frame = engine::SpriteFrame::create("gem_red.png", texture, engine::Rect(0, 0, 20, 20));
    screen->addChild(engine::Sprite::createWithSpriteFrame(frame));
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Tied to the sprite alone, so that the label next to it can show "listeners" as false.
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, sprite);
    sprite->runAction(Forever::create());
    step();

    // Taken as a copy, because the dump itself is a temporary that is gone at the end of this
    // statement; a reference into it would dangle.
    json s = engine::dumpScene(scene)["children"][0];
    EXPECT_EQ(s["class"], "DumpTestScreen");
    // "kind" names the nearest engine type while "class" keeps the game's own name, so the two
    // differ for this layer.
    EXPECT_EQ(s["kind"], "Layer");
    EXPECT_FALSE(s.contains("text"));
    EXPECT_FALSE(s.contains("picture"));
    const json& l = s["children"][0];
    EXPECT_EQ(l["kind"], "Label");
    EXPECT_EQ(l["text"], "Level 12");
    EXPECT_EQ(l["tag"], 7);
    EXPECT_EQ(l["opacity"], 128);
    EXPECT_EQ(l["listeners"], false);
    EXPECT_EQ(l["actions"], 0);
    const json& sp = s["children"][1];
    EXPECT_EQ(sp["class"], "engine::Sprite");
    EXPECT_EQ(sp["picture"], "box/1.png");
    expectPoint(sp["size"], 50, 60);
    EXPECT_EQ(sp["visible"], false);
    EXPECT_EQ(sp["listeners"], true);
    EXPECT_EQ(sp["actions"], 1);
    EXPECT_EQ(s["children"][2]["picture"], "gem_red.png");
    // No node gives a JSON null, not an empty object.
    EXPECT_EQ(engine::dumpScene(nullptr), nullptr);
}

// An extension is called with each node and its JSON object and may add fields to it. The returned
// id is what takes it out again.
TEST_F(DumpTest, ExtensionsAddFieldsUntilRemoved)
{
    scene->addChild(engine::Label::createWithTTF("Play", "fonts/main.ttf", 20));
    int id = engine::registerDumpExtension([](const engine::Node* n, json& j) {
        // The cast lets other nodes pass untouched, which is why the scene itself must not have
        // the field.
        if (auto* label = dynamic_cast<const engine::Label*>(n)) {
            j["fontSize"] = label->getFontSize();
        }
    });
    json d = engine::dumpScene(scene);
    EXPECT_FALSE(d.contains("fontSize"));
    EXPECT_EQ(d["children"][0]["fontSize"], 20.0);
    ASSERT_FALSE(d["children"][0]["children"].is_null()); // children still come after extensions
    // The registration is not tied to the scene, so it would go on adding "fontSize" to the dumps
    // of later tests.
    engine::unregisterDumpExtension(id);
    EXPECT_FALSE(engine::dumpScene(scene)["children"][0].contains("fontSize"));
}

TEST_F(DumpTest, FileDumpSurvivesBadTextAndReportsUnwritablePaths)
{
    // Text that is not valid UTF-8 must not make the dump throw.
    scene->addChild(engine::Label::createWithTTF("ok\xff\xfe", "fonts/main.ttf", 20));
    std::string path = std::string(PRALINOR_BINARY_DIR) + "/engine_dump_test.json";
    ASSERT_TRUE(engine::dumpSceneToFile(scene, path));
    std::ifstream in(path);
    // Parsing throws on malformed text, so reaching the next line already shows that the file
    // holds valid JSON.
    json back = json::parse(in);
    EXPECT_EQ(back["kind"], "Scene");
    // Just the two readable characters are compared; the test leaves open what takes the place of
    // the two invalid bytes.
    EXPECT_EQ(back["children"][0]["text"].get<std::string>().substr(0, 2), "ok");
    std::remove(path.c_str());

    platform::LogCapture cap;
    // The folder does not exist, so the file cannot be opened. The call must report this through
    // its result and a log line that names the path.
    EXPECT_FALSE(engine::dumpSceneToFile(scene, "/nonexistent-dir/x/dump.json"));
    EXPECT_TRUE(cap.contains("/nonexistent-dir/x/dump.json"));
}

// Widgets show whether they take touches and how they look: the picture a
// button or image view shows as its own, a text widget's text.
TEST_F(DumpTest, WidgetsShowTheirTouchStateLookPictureAndText)
{
    auto* texture = engine::Texture2D::createPlaceholder("ui/sheet.png", engine::Size(64, 64), engine::PictureHint{});
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    // The widgets below look up their pictures by these names, so the frames must be in the cache
    // before the widgets are made.
    for (const char* name : {"ui/ok.png", "ui/ok_down.png", "ui/off.png", "ui/star.png"}) {
        frames.addSpriteFrame(engine::SpriteFrame::create(name, texture, engine::Rect(0, 0, 32, 32)), name);
    }
    using engine::ui::TextureResType;
    auto* ok = engine::ui::Button::create("ui/ok.png", "ui/ok_down.png", "ui/off.png", TextureResType::PLIST);
    scene->addChild(ok, 0, "ok");
    auto* off = engine::ui::Button::create("ui/ok.png", "", "ui/off.png", TextureResType::PLIST);
    // Three separate switches. All are turned off here so that the dump can be seen to report each
    // of them, while the picture stays the normal one.
    off->setEnabled(false);
    off->setBright(false);
    off->setTouchEnabled(false);
    scene->addChild(off, 0, "off");
    // A button without pictures still has a "picture" field, which is empty. This differs from the
    // text widget and the panel, which have no such field.
    auto* bare = engine::ui::Button::create();
    scene->addChild(bare, 0, "bare");
    auto* star = engine::ui::ImageView::create("ui/star.png", TextureResType::PLIST);
    scene->addChild(star, 0, "star");
    auto* text = engine::ui::Text::create("x12", "fonts/main.ttf", 24);
    text->setTouchEnabled(true);
    scene->addChild(text, 0, "count");
    auto* panel = engine::ui::Layout::create();
    scene->addChild(panel, 0, "panel");
    scene->addChild(engine::Node::create(), 0, "plain");

    json d = engine::dumpScene(scene);
    // Finds a child by its name, so the table below does not depend on the order of the children.
    // ADD_FAILURE marks the test as failed without stopping it, and the empty object returned then
    // fails the field checks as well.
    auto named = [&](const std::string& name) -> json {
        for (const json& c : d["children"]) {
            if (c["name"] == name) {
                return c;
            }
        }
        ADD_FAILURE() << "no node " << name;
        return json::object();
    };
    struct Case {
        const char* name;
        bool touchEnabled, enabled, bright;
        const char* picture; // null: no picture field
        const char* text;    // null: no text field
    };
    // The rows also pin the defaults: a button takes touches from the start, while an image view
    // and a panel do not. The text widget shows true because it was switched on above.
    const Case cases[] = {
        {"ok", true, true, true, "ui/ok.png", nullptr},
        {"off", false, false, false, "ui/ok.png", nullptr}, // the normal picture, whatever the look
        {"bare", true, true, true, "", nullptr},
        {"star", false, true, true, "ui/star.png", nullptr},
        {"count", true, true, true, nullptr, "x12"},
        {"panel", false, true, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json n = named(c.name);
        // The fallback is the opposite of what is expected, so a missing field fails the check
        // instead of passing by chance. The next two lines work the same way.
        EXPECT_EQ(n.value("touchEnabled", !c.touchEnabled), c.touchEnabled);
        EXPECT_EQ(n.value("enabled", !c.enabled), c.enabled);
        EXPECT_EQ(n.value("bright", !c.bright), c.bright);
        EXPECT_EQ(n.contains("picture"), c.picture != nullptr);
        if (c.picture) {
            EXPECT_EQ(n["picture"], c.picture);
        }
        EXPECT_EQ(n.contains("text"), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(n["text"], c.text);
        }
    }
    // A plain node is no widget, so the widget fields must be absent, not present with false or
    // empty values.
    const json plain = named("plain");
    for (const char* field : {"touchEnabled", "enabled", "bright", "picture", "text"}) {
        EXPECT_FALSE(plain.contains(field)) << field;
    }
    // The same picture names the node lookups use.
    EXPECT_EQ(engine::shownPictureName(ok), "ui/ok.png");
    EXPECT_EQ(engine::shownPictureName(star), "ui/star.png");
    // A widget that shows no picture and a null node both give an empty name, so callers need no
    // check of their own beforehand.
    EXPECT_EQ(engine::shownPictureName(text), "");
    EXPECT_EQ(engine::shownPictureName(nullptr), "");
    // The frame cache outlives the test, so the names registered above are taken out again.
    for (const char* name : {"ui/ok.png", "ui/ok_down.png", "ui/off.png", "ui/star.png"}) {
        frames.removeSpriteFrameByName(name);
    }
}

// Reaches the dump through two bases: as a Node it can stand in the tree, and as a
// PercentageTarget it has a value to show. The dump cannot know this class, so the field has to
// come from the interface.
class DumpTestBar : public engine::Node, public engine::PercentageTarget {
public:
    void setPercentage(float p) override { m_percent = p; }
    float getPercentage() const override { return m_percent; }

private:
    float m_percent = 0;
};

TEST_F(DumpTest, ProgressNodesShowTheirPercentage)
{
    auto* bar = engine::createWithInit<DumpTestBar>();
    // 37.5 has an exact binary form, so it can be compared for equality after passing from float
    // to JSON.
    bar->setPercentage(37.5f);
    scene->addChild(bar);
    json d = engine::dumpScene(scene);
    EXPECT_FALSE(d.contains("percentage"));
    EXPECT_EQ(d["children"][0]["percentage"], 37.5);
}

} // namespace
