// Armatures placed in a layout: found by name, playing the movement the file
// picks, once or looping, registered from the file's "file" when needed, and
// a plain node (with a log line) when no such armature exists.
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::Armature;
using engine::ArmatureDataManager;
using engine::CSLoader;
using engine::Director;

// Both movements loop by default, so a layout has to override the file to play one once. Their
// order matters: the layout's "animation" is an index into this list, with 0 for "still" and 1 for
// "flash".
const char* kShineExport = R"({
  "name": "shine", "fps": 60, "size": [120, 80],
  "animations": [
    {"name": "still", "frames": 10, "loop": true},
    {"name": "flash", "frames": 30, "loop": true}
  ]
})";

// Gives each test a running scene and an export file on disk that is not registered yet. Tests
// either register it themselves or let the layout do so through its "file" field.
class LayoutArmatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTempDir("layout_armature_assets");
        std::filesystem::create_directories(root / "ani/shine");
        std::ofstream(root / "ani/shine/shine.ExportJson") << kShineExport;
        engine::AnimationAssets::setRoot(root.string());
        Director::getInstance()->reset();
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Runs one frame with the new scene before a test adds a layout to it.
        Director::getInstance()->stepFrame();
    }
    void TearDown() override
    {
        // The director is reset first, so its scene is let go before the armature data. Destroying
        // the manager forgets "shine", which the registration test needs in order to start without
        // it.
        Director::getInstance()->reset();
        ArmatureDataManager::destroyInstance();
        engine::AnimationAssets::setRoot("assets");
        std::filesystem::remove_all(root);
    }
    // The node named "fx" of a one-child layout whose child is `node`.
    engine::Node* load(const std::string& node)
    {
        // The text is pasted into the JSON unchanged, so it must be one complete object. The name
        // "test.csb" is not a file on disk; it is the label that log lines must mention.
        engine::Node* layout =
            CSLoader::createNodeFromString(R"({"root": {"kind": "Node", "children": [)" + node + "]}}", "test.csb");
        // ASSERT_NE cannot be used in a function that returns a value, so the null case is
        // reported here and returned by hand.
        EXPECT_NE(layout, nullptr);
        if (!layout) {
            return nullptr;
        }
        // Layouts from earlier calls stay in the scene, so the search for "fx" starts at this new
        // layout and not at the scene.
        scene->addChild(layout);
        return layout->getChildByName("fx");
    }

    std::filesystem::path root;
    engine::Scene* scene = nullptr;
};

TEST_F(LayoutArmatureTest, PlaysTheChosenMovementLoopingOrOnce)
{
    ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/shine/shine.ExportJson");
    // With no "animation" the first movement plays, and with no "loop" the export's own setting
    // holds. The last case shows the layout's false winning over the file's true.
    struct Case {
        const char* fields;
        const char* movement;
        bool looping;
    };
    const Case cases[] = {
        {R"("armature": "shine")", "still", true},
        {R"("armature": "shine", "animation": 1)", "flash", true},
        {R"("armature": "shine", "animation": 1, "loop": false)", "flash", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The shared head and tail are joined around the case's fields to form one object; the
        // cast gives null if the loader fell back to a plain node.
        auto* a = dynamic_cast<Armature*>(load(std::string(R"({"kind": "Armature", "name": "fx", )") + c.fields +
                                               R"(, "position": [50, 0]})"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getArmatureName(), "shine");
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), c.movement);
        EXPECT_EQ(a->getAnimation()->isLooping(), c.looping);
        EXPECT_EQ(a->getPosition().x, 50);
    }
    // Played once, the 30-frame movement is over after half a second; looping, it goes on.
    auto* once = dynamic_cast<Armature*>(load(R"({"kind": "Armature", "name": "fx", "armature": "shine",
                                                  "animation": 1, "loop": false})"));
    ASSERT_NE(once, nullptr);
    // 40 steps leave 10 to spare after the 30 frames of the movement, so the check does not depend
    // on the exact step where it ends.
    Director::getInstance()->stepFrames(40);
    EXPECT_TRUE(once->getAnimation()->isComplete());
}

TEST_F(LayoutArmatureTest, RegistersFromItsFileWhenTheNameIsNotLoaded)
{
    // A precondition: if "shine" were already registered, the load below could succeed without
    // reading its "file".
    ASSERT_EQ(ArmatureDataManager::getInstance()->getArmatureData("shine"), nullptr);
    auto* a = dynamic_cast<Armature*>(
        load(R"({"kind": "Armature", "name": "fx", "armature": "shine", "file": "ani/shine/shine.ExportJson"})"));
    ASSERT_NE(a, nullptr);
    // The width of 120 comes from the export's "size", so the armature was built from the file's
    // data.
    EXPECT_EQ(a->getContentSize().width, 120);
    EXPECT_NE(ArmatureDataManager::getInstance()->getArmatureData("shine"), nullptr);
}

TEST_F(LayoutArmatureTest, WithoutItsArmatureTheNodeIsPlainAndNamed)
{
    ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/shine/shine.ExportJson");
    // Three ways to fail: an unregistered name, no name at all, and a known armature with index 7
    // where the export has just 0 and 1. The node must still be found by name and keep its
    // position.
    struct Case {
        const char* node;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"kind": "Armature", "name": "fx", "armature": "ghost", "position": [5, 6]})", "no armature 'ghost'"},
        {R"({"kind": "Armature", "name": "fx", "position": [5, 6]})", "without \"armature\""},
        {R"({"kind": "Armature", "name": "fx", "armature": "shine", "animation": 7, "position": [5, 6]})",
         "has no animation 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // Created inside the loop, so a message from one case cannot satisfy the next.
        platform::LogCapture log;
        engine::Node* n = load(c.node);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getPosition().y, 6);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("test.csb"));
    }
}

} // namespace
