#include "app/PropSystem.h"

#include "platform/Log.h"
#include "support/PlayerStateFixture.h"

#include <filesystem>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

class WalletTest : public PlayerStateTest {
protected:
    void SetUp() override
    {
        PlayerStateTest::SetUp();
        PropSystem::resetInstance();
    }
    void TearDown() override
    {
        PropSystem::resetInstance();
        PlayerStateTest::TearDown();
    }
};

struct Counter {
    const char* name;
    int PropSystem::*field;
    void (PropSystem::*add)(int);
    const char* key;
    int freshValue;
};

const Counter kCounters[] = {
    {"coin", &PropSystem::coin, nullptr, "coin", 0},
    {"tool1", &PropSystem::tool1, &PropSystem::addTool1, "tool_0", -1},
    {"tool2", &PropSystem::tool2, &PropSystem::addTool2, "tool_1", -1},
    {"tool3", &PropSystem::tool3, &PropSystem::addTool3, "tool_2", -1},
    {"outTool1", &PropSystem::outTool1, &PropSystem::addOutTool1, "out_tool_1", 0},
    {"outTool2", &PropSystem::outTool2, &PropSystem::addOutTool2, "out_tool_2", 0},
    {"outTool3", &PropSystem::outTool3, &PropSystem::addOutTool3, "out_tool_3", 0},
};

TEST_F(WalletTest, FreshInstallAndStoredValues)
{
    PropSystem* w = PropSystem::getInstance();
    EXPECT_EQ(PropSystem::getInstance(), w);
    for (const Counter& c : kCounters) {
        EXPECT_EQ(w->*c.field, c.freshValue) << c.name;
    }

    int value = 10;
    for (const Counter& c : kCounters) {
        store().setIntegerForKey(c.key, value++);
    }
    PropSystem::resetInstance();
    w = PropSystem::getInstance();
    value = 10;
    for (const Counter& c : kCounters) {
        EXPECT_EQ(w->*c.field, value++) << c.name;
    }
}

// A counter at -1 ("never had one") starts from 0; any other value adds up,
// also below 0 (callers check before they spend).
TEST_F(WalletTest, AddFunctionsTreatMinusOneAsNone)
{
    struct Case {
        int start, n, expected;
    } cases[] = {{-1, 3, 3}, {-1, 0, 0}, {-1, -1, -1}, {0, 3, 3}, {2, 3, 5}, {4, -1, 3}, {0, -1, -1}, {-2, 1, -1}};
    PropSystem* w = PropSystem::getInstance();
    for (const Counter& c : kCounters) {
        if (!c.add) {
            continue;
        }
        for (const Case& k : cases) {
            w->*c.field = k.start;
            (w->*c.add)(k.n);
            EXPECT_EQ(w->*c.field, k.expected) << c.name << " from " << k.start << " + " << k.n;
        }
    }
    // Adding touches only its own counter and saves nothing.
    PropSystem::resetInstance();
    w = PropSystem::getInstance();
    w->addTool2(5);
    EXPECT_EQ(w->tool1, -1);
    EXPECT_EQ(w->tool3, -1);
    EXPECT_FALSE(store().hasKey("tool_1"));
}

// SaveData writes the seven keys and is the flush that takes every other
// pending write to disk with it.
TEST_F(WalletTest, SaveDataWritesTheKeysAndFlushesEverything)
{
    std::string tmpl = (fs::temp_directory_path() / "pralinor-wallet-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string file = (fs::path(tmpl) / "player.db").string();
    store().open(file);
    PropSystem* w = PropSystem::getInstance();
    int value = 7;
    for (const Counter& c : kCounters) {
        w->*c.field = value++;
    }
    store().setIntegerForKey("maxlevel", 12);
    w->SaveData();
    w->coin = 999; // changed after the save: lost with the process
    store().setIntegerForKey("later", 1);

    store().open(file); // reopening drops what was not flushed
    value = 7;
    for (const Counter& c : kCounters) {
        EXPECT_EQ(store().getIntegerForKey(c.key, -100), value++) << c.key;
    }
    EXPECT_EQ(store().getIntegerForKey("maxlevel"), 12);
    EXPECT_FALSE(store().hasKey("later"));
    store().close();
    fs::remove_all(tmpl);
}

// commit() follows the grant/spend convention: report each changed counter
// with its analytics id and new value, then save once.
TEST_F(WalletTest, CommitReportsEachChangedCounterThenSaves)
{
    store().setIntegerForKey("coin", 200);
    PropSystem* w = PropSystem::getInstance();
    w->coin -= 80;
    w->addTool1(1);
    w->addOutTool3(2);
    platform::LogCapture cap;
    w->commit("other");
    EXPECT_EQ(cap.count("propsId"), 3u);
    EXPECT_TRUE(cap.contains(R"([{"propsId":"coin","propsLeft":120}])"));
    EXPECT_TRUE(cap.contains(R"([{"propsId":"tool1","propsLeft":1}])"));
    EXPECT_TRUE(cap.contains(R"([{"propsId":"outTool3","propsLeft":2}])"));
    EXPECT_EQ(store().getIntegerForKey("coin"), 120);
    EXPECT_EQ(store().getIntegerForKey("tool_0"), 1);
    EXPECT_EQ(store().getIntegerForKey("tool_1"), -1);

    // Nothing changed since: nothing to report, the save still happens.
    cap.clear();
    w->commit("stage");
    EXPECT_EQ(cap.count("propsId"), 0u);
    // A change spent and given back in the same step is no change.
    w->coin += 5;
    w->coin -= 5;
    w->addTool3(2);
    w->commit("reward");
    EXPECT_EQ(cap.count("propsId"), 1u);
    EXPECT_TRUE(cap.contains(R"([{"propsId":"tool3","propsLeft":2}])"));
}

} // namespace
