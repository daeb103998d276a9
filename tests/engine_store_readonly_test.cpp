// A store file the process may read but not write: the store says once, at
// open, that progress will not be saved; reads work; every flush fails with a
// log line and is counted, and the file is left as it was.
#include "engine/store/PlayerStore.h"

#include "platform/Log.h"
#include "support/ReadOnly.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using engine::PlayerStore;

class ReadOnlyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir("engine_store_readonly_test");
        file = (dir / "player.db").string();
        store().open(file);
        store().setIntegerForKey("level", 12);
        ASSERT_TRUE(store().flush());
        store().close();
    }
    void TearDown() override
    {
        store().close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static PlayerStore& store() { return PlayerStore::getInstance(); }

    fs::path dir;
    std::string file;
};

TEST_F(ReadOnlyStoreTest, SaysSoOnceReadsAndCountsEveryFailedFlush)
{
    ReadOnlyFile ro(file);
    ASSERT_TRUE(ro.holds()) << ro.why();
    platform::LogCapture cap;
    store().open(file);
    EXPECT_TRUE(store().isReadOnly());
    EXPECT_EQ(cap.count("is read-only; progress will not be saved"), 1u);
    EXPECT_EQ(store().getIntegerForKey("level"), 12);
    EXPECT_EQ(store().failedFlushes(), 0);

    EXPECT_TRUE(store().flush()) << "nothing to write is no failure";
    store().setIntegerForKey("level", 13);
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(store().failedFlushes(), 2);
    EXPECT_EQ(store().getIntegerForKey("level"), 13) << "the run goes on with what it has";
    EXPECT_EQ(cap.count("is read-only"), 1u) << "said once";
    EXPECT_EQ(cap.count("flush to " + file + " failed"), 2u);

    // A fresh open starts counting again; the file still holds the old value.
    store().open(file);
    EXPECT_EQ(store().failedFlushes(), 0);
    EXPECT_EQ(store().getIntegerForKey("level"), 12);
}

TEST_F(ReadOnlyStoreTest, AWritableFileIsNotReadOnly)
{
    platform::LogCapture cap;
    store().open(file);
    EXPECT_FALSE(store().isReadOnly());
    store().setIntegerForKey("level", 13);
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(store().failedFlushes(), 0);
    EXPECT_EQ(cap.count("read-only"), 0u);
}

TEST_F(ReadOnlyStoreTest, AStoreThatCannotBeUsedCountsItsFailedFlushes)
{
    store().open((dir / "missing" / "player.db").string());
    store().setBoolForKey("sound", false);
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(store().failedFlushes(), 1);
    store().open(":memory:");
    store().setBoolForKey("sound", false);
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(store().failedFlushes(), 0);
}

} // namespace
