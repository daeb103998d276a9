/*
 * Runs text parsers, a dictionary lookup and a timed reward show against tables of inputs and
 * exact moments of simulated time. The parser tests hand over arrays with a guard entry at the end
 * to catch writes beyond the stated room. The dictionary tests read the real asset folder, while
 * the reward tests build a small temporary one. The asset root is global, so the fixtures set it
 * before use and put it back afterwards. Input that is cut short or missing must also leave a log
 * line, which is why captures are opened before the calls.
 */
#include "support/ScreenFixture.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "app/Reward.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// An empty text or an empty delimiter gives no pieces. Otherwise there is one piece more than
// there are delimiters, empty ones included: "a,,b" has two commas and gives "a", "" and "b".
TEST(MyUtilsSplit, Pieces)
{
    struct Case {
        const char* text;
        const char* delimiter;
        Pieces expected;
    };
    const Case cases[] = {
        {"1:2:3", ":", {"1", "2", "3"}},
        {"", ":", {}},
        {"abc", "", {}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"abc", ",", {"abc"}},
        {"a<>b<>", "<>", {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.delimiter);
        EXPECT_EQ(MyUtils::split(c.text, c.delimiter), c.expected);
    }
    EXPECT_EQ(MyUtils::getTargetNum("11:20,40:12"), 2);
    EXPECT_EQ(MyUtils::getTargetNum(""), 0);
}

// Room for `capacity` entries plus a guard entry the parser must never touch.
TEST(MyUtilsParsers, TargetsStayInsideTheirArray)
{
    struct Case {
        const char* text;
        int capacity;
        // The return value: groups stored, counted even if their numbers do not parse, so "x:y"
        // gives 1 with {0, 0}. The empty piece behind a trailing comma does not count.
        int written;
        std::vector<std::pair<int, int>> expected; // the whole array, zeros included
        // True only when a real group had to be dropped. "1:1,2:2," with room for one logs, while
        // "11:20," with room for two stays silent.
        bool logged;
    };
    // Numbers too large for an int stop at INT_MAX or INT_MIN instead of wrapping.
    const Case cases[] = {
        {"11:20,40:12", 4, 2, {{11, 20}, {40, 12}, {0, 0}, {0, 0}}, false},
        {"11:20,", 2, 1, {{11, 20}, {0, 0}}, false}, // trailing comma
        {"11", 2, 1, {{0, 11}, {0, 0}}, false},      // no ':' reads as a count of type 0
        {"11:20,12", 2, 2, {{11, 20}, {0, 12}}, false},
        {"", 2, 0, {{0, 0}, {0, 0}}, false},
        {"x:y", 1, 1, {{0, 0}}, false},
        {"99999999999:-99999999999", 1, 1, {{INT_MAX, INT_MIN}}, false},
        {"1:1,2:2,3:3,4:4,5:5", 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, true},
        {"1:1,2:2,", 1, 1, {{1, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::LogCapture log;
        // One entry more than the capacity, all filled with -7. No row expects -7, so a slot the
        // parser forgot to zero differs from one it cleared.
        std::vector<CollectTarget> out(static_cast<size_t>(c.capacity) + 1, CollectTarget{-7, -7});
        // Passes the capacity, not out.size(), so the guard entry lies outside the room the parser
        // is told about.
        EXPECT_EQ(MyUtils::getTarget(c.text, out.data(), c.capacity), c.written);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i].type, c.expected[i].first) << i;
            EXPECT_EQ(out[i].count, c.expected[i].second) << i;
        }
        EXPECT_EQ(out.back().type, -7);
        EXPECT_EQ(out.back().count, -7);
        EXPECT_EQ(log.contains("MyUtils::getTarget"), c.logged);
    }
}

TEST(MyUtilsParsers, NumbersStayInsideTheirArray)
{
    struct Case {
        const char* text;
        int capacity;
        std::vector<int> expected;
        bool logged;
    };
    const Case cases[] = {
        {"1:2:3:4:5:6:7:8:9:10", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {"1:2:3:4:5:6:7:8:9:10:11", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
        {"1:2:3:", 10, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}, false},
        {"1000:2000:3000", 3, {1000, 2000, 3000}, false},
        {"1000:2000:3000:4000", 3, {1000, 2000, 3000}, true},
        {"5", 3, {5, 0, 0}, false},
        {"a:-4:", 3, {0, -4, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both parsers have the same signature and must obey the same table. Default arguments do
        // not carry over to function pointers, so the capacity is passed explicitly.
        for (auto* parse : {&MyUtils::getShow, &MyUtils::getStar}) {
            // A fresh capture for each parser, so a line logged by the first cannot satisfy the
            // check of the second.
            platform::LogCapture log;
            std::vector<int> out(static_cast<size_t>(c.capacity) + 1, -7);
            parse(c.text, out.data(), c.capacity);
            EXPECT_EQ(std::vector<int>(out.begin(), out.end() - 1), c.expected);
            EXPECT_EQ(out.back(), -7);
            EXPECT_EQ(log.contains("the rest is dropped"), c.logged);
        }
    }
    // The default room: ten shown values, three star scores.
    int show[10];
    int star[3];
    // The result is the number stored, not the number given: twelve values return 10, four scores
    // return 3.
    EXPECT_EQ(MyUtils::getShow("1:2:3:4:5:6:7:8:9:10:11:12", show), 10);
    EXPECT_EQ(MyUtils::getStar("1:2:3:4", star), 3);
    // No array at all.
    platform::LogCapture log;
    EXPECT_EQ(MyUtils::getStar("1:2", nullptr), 0);
    EXPECT_TRUE(log.contains("no room"));
}

class MyUtilsAssets : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    }
    void TearDown() override { engine::FileUtils::getInstance().setAssetRoot("assets"); }
};

TEST_F(MyUtilsAssets, TextsFromTheDictionary)
{
    EXPECT_EQ(MyUtils::getChinese("UI.xml", "Level"), "Level");
    // These texts only have to exist, so their wording can change without breaking the test.
    EXPECT_FALSE(MyUtils::getChinese("UI.xml", "Hard").empty());
    EXPECT_FALSE(MyUtils::getChinese("UI.xml", "comingSoon").empty());
    EXPECT_FALSE(MyUtils::getChinese("UI.xml", "UnlockTip").empty());

    platform::LogCapture log;
    // A missing key and a missing file both give an empty string; only the log line tells the two
    // apart.
    EXPECT_EQ(MyUtils::getChinese("UI.xml", "noSuchKey"), "");
    EXPECT_TRUE(log.contains("no text noSuchKey in UI.xml"));
    EXPECT_EQ(MyUtils::getChinese("Missing.xml", "Level"), "");
    EXPECT_TRUE(log.contains("Missing.xml is missing or empty"));
}

// The reward show on a scene, with icons from a small manifest.
class RewardShowTest : public ScreenTest {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("reward_show_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "pictures.json") << R"({"pictures": {"icon/*.png": {"size": [80, 80]}}})";
        engine::FileUtils::getInstance().setAssetRoot(dir.string());
        // The burst armature: a placeholder is registered even without its file.
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/jiangpingzhanshi02/jiangpingzhanshi02.ExportJson");
        ScreenTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in reverse order of the set-up: the screen goes first, while the armature data
        // and the asset folder still exist.
        ScreenTest::TearDown();
        engine::ArmatureDataManager::destroyInstance();
        engine::FileUtils::getInstance().setAssetRoot("assets");
        std::filesystem::remove_all(dir);
    }
    // Steps to t seconds after the show started.
    void until(double t)
    {
        // t is absolute, at 100 frames per second, and frames holds what has already been stepped:
        // from 2.70 to 2.71 is one frame. Adding 0.5 rounds, as a product just below a whole
        // number would otherwise lose a frame. t must not go backwards.
        engine::Director::getInstance()->stepFrames(static_cast<int>(t * 100 + 0.5) - frames);
        frames = static_cast<int>(t * 100 + 0.5);
    }
    int rewardsShown() const
    {
        int n = 0;
        for (engine::Node* c : scene->getChildren()) {
            n += dynamic_cast<Reward*>(c) != nullptr;
        }
        return n;
    }
    engine::ui::Layout* panel() const
    {
        for (engine::Node* c : scene->getChildren()) {
            if (auto* p = dynamic_cast<engine::ui::Layout*>(c)) {
                return p;
            }
        }
        return nullptr;
    }
    size_t sounds() const
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        // A running total over the journal, so later moments expect 2 and 3 rather than 1 each.
        return static_cast<size_t>(std::count(j.begin(), j.end(), "effect music/get_prop.mp3"));
    }
    static std::vector<std::string> names(const char* pattern, int n)
    {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) {
            // A pattern starting with i is taken as a picture path: "icon/" gives icon/0.png,
            // while "x" gives the amount x0.
            v.push_back(std::string(pattern) + std::to_string(i) + (pattern[0] == 'i' ? ".png" : ""));
        }
        return v;
    }

    std::filesystem::path dir;
    int frames = 0;
};

TEST_F(RewardShowTest, ThreeItemsOneEveryThreeSeconds)
{
    MyUtils::showRewards(names("icon/", 3), names("x", 3), 3);
    auto* p = panel();
    ASSERT_NE(p, nullptr);
    // The rewards sit at 21, one above the panel, so they are drawn over its dimmed background.
    EXPECT_EQ(p->getLocalZOrder(), 20);
    EXPECT_TRUE(p->isTouchEnabled());
    EXPECT_EQ(p->getBackGroundColorOpacity(), 150);
    EXPECT_EQ(rewardsShown(), 0);

    struct Moment {
        double at;
        int shown;
        size_t sounds;
    };
    // Each reward lives 2.7 s of its 3-s slot.
    const Moment moments[] = {{0.01, 1, 1}, {2.70, 1, 1}, {2.71, 0, 1}, {3.00, 0, 1}, {3.01, 1, 2},
                              {6.00, 0, 2}, {6.01, 1, 3}, {9.00, 0, 3}};
    // The rows straddle each change by one frame: shown at 2.70, gone at 2.71, the next one in at
    // 3.01. They must stay in ascending order, since until only steps forward.
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        until(m.at);
        EXPECT_EQ(rewardsShown(), m.shown);
        EXPECT_EQ(sounds(), m.sounds);
        // Comparing doubles exactly works because both sides come from the same literal.
        if (m.at == 3.01) {
            // The second reward carries its amount, outlined.
            for (engine::Node* c : scene->getChildren()) {
                if (auto* r = dynamic_cast<Reward*>(c)) {
                    EXPECT_EQ(r->label->getString(), "x1");
                    EXPECT_EQ(r->label->getOutlineColor(), engine::Color4B(188, 31, 45, 255));
                    EXPECT_EQ(r->getLocalZOrder(), 21);
                }
            }
        }
    }
    // Three slots of 3 s end at 9 s; the panel is still opaque one frame later, then fades and is
    // gone within about 0.2 s.
    until(9.01);
    ASSERT_EQ(panel(), p);
    EXPECT_EQ(p->getOpacity(), 255);
    until(9.11);
    EXPECT_LT(p->getOpacity(), 255);
    until(9.21);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(RewardShowTest, MoreThanEightItemsShowTheFirstEight)
{
    platform::LogCapture log;
    MyUtils::showRewards(names("icon/", 9), names("x", 9), 9);
    EXPECT_TRUE(log.contains("9 items, showing the first 8"));
    until(24.00);
    EXPECT_EQ(sounds(), 8u);
    ASSERT_NE(panel(), nullptr);
    until(24.21);
    EXPECT_EQ(panel(), nullptr);
    // Eight slots of 3 s fill 24 s. Running on to 30 s covers the time when a ninth reward would
    // have played.
    until(30);
    EXPECT_EQ(sounds(), 8u);
}

TEST_F(RewardShowTest, CountBeyondTheListsIsClamped)
{
    platform::LogCapture log;
    // The shortest of the three limits wins: 3 asked, 2 icons and 1 amount give one reward.
    MyUtils::showRewards(names("icon/", 2), names("x", 1), 3);
    EXPECT_TRUE(log.contains("3 items asked, 1 given"));
    until(10);
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(RewardShowTest, MissingIconSkipsOnlyThatReward)
{
    platform::LogCapture log;
    MyUtils::showRewards({"nowhere.png", "icon/1.png"}, {"a", "b"}, 2);
    // The failed reward still uses up its 3-s slot. Had the second one moved forward, it would
    // have been gone by 2.71 and the count here would be 0.
    until(3.01);
    EXPECT_EQ(rewardsShown(), 1);
    EXPECT_TRUE(log.contains("cannot show nowhere.png"));
}

} // namespace
