/*
 * Takes the player store through the life of its SQLite file: flushing and reopening, reading
 * values as other types, damaged files and unusable paths, folders that take no new file, and
 * processes that end or are killed while at work. The tests share one store per process, so
 * opening a path replaces whatever was open and drops changes that were not flushed. Each test has
 * its own temporary folder, and the store is closed before that folder is removed. Tests that need
 * a second process close the store and then fork, because an SQLite connection must not be carried
 * into a child.
 */
#include "engine/store/PlayerStore.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include "support/ReadOnly.h"


#include <fcntl.h>
#include <unistd.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PlayerStore;

// Reads in binary, zero bytes included. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content; the temporary stream closes, and so writes everything out, at the
// end of the statement.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The ASSERT macros need a void function. On failure they return from here only, and the caller
// goes on.
void execSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer rather than a
        // literal.
        std::string tmpl = (fs::temp_directory_path() / "pralinor-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        file = (dir / "player.db").string();
    }
    void TearDown() override
    {
        // The store outlives the test, so its connection has to go before the files do.
        store().close();
        fs::remove_all(dir);
    }
    static PlayerStore& store() { return PlayerStore::getInstance(); }
    // Opening reloads from the file even if the same path is already open, so changes not flushed
    // are lost.
    void reopen() { store().open(file); }
    // Another process sets the coins, flushes and ends without closing, as a
    // killed game does: its flush stays in the log.
    void flushInAProcessThatEndsUnclosed(int coins) const
    {
        // Callers must have closed the store by now, or the child would inherit the open
        // connection.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::setLogQuiet(true);
            store().open(file);
            store().setIntegerForKey("coins", coins);
            // _exit skips destructors and exit handlers, so nothing gets the chance to close the
            // store and fold the log into the file. A failed flush shows up as status 3.
            _exit(store().flush() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A failure here leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    fs::path dir;
    std::string file;
};

TEST_F(StoreTest, EveryTypeSurvivesFlushAndReopen)
{
    // Would break out of a statement that pasted it in as text; it has to come back as a plain
    // key.
    const std::string hostileKey = "k'); DROP TABLE store; --";
    // The explicit length keeps the zero byte in the string, which would otherwise stop after "a".
    // Quotes and a two-byte UTF-8 character follow.
    const std::string oddValue = std::string("a\0b", 3) + "\"quoted\" \xC3\xA9 '; --";
    reopen();
    store().setBoolForKey("sound", true);
    store().setBoolForKey("music", false);
    store().setIntegerForKey("min", INT_MIN);
    store().setIntegerForKey("max", INT_MAX);
    store().setFloatForKey("volume", 0.1f);
    store().setDoubleForKey("played", 1234.000001);
    store().setStringForKey(hostileKey, oddValue);
    store().setStringForKey("retyped", "text");
    // The later write replaces the type as well as the value, so the key reads as "5" after the
    // reopen.
    store().setIntegerForKey("retyped", 5);
    store().setIntegerForKey("gone", 1);
    ASSERT_TRUE(store().flush());
    // The key has already reached the file, so the second flush has to remove it there and not
    // merely forget a pending write.
    store().deleteValueForKey("gone");
    ASSERT_TRUE(store().flush());

    // Switching to an empty store first means that the values checked below can only come from the
    // file.
    store().open(":memory:");
    EXPECT_FALSE(store().hasKey("sound"));
    reopen();
    EXPECT_EQ(store().path(), file);
    EXPECT_TRUE(store().getBoolForKey("sound"));
    EXPECT_FALSE(store().getBoolForKey("music", true));
    EXPECT_EQ(store().getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(store().getIntegerForKey("max"), INT_MAX);
    // Exact equality is intended: the float and the double must come back without any loss in the
    // last digits.
    EXPECT_EQ(store().getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(store().getDoubleForKey("played"), 1234.000001);
    EXPECT_EQ(store().getStringForKey(hostileKey), oddValue);
    EXPECT_EQ(store().getStringForKey("retyped"), "5");
    EXPECT_FALSE(store().hasKey("gone"));
    EXPECT_EQ(store().getIntegerForKey("gone", 9), 9);
}

TEST_F(StoreTest, OnlyFlushedStateReachesTheFile)
{
    // Nothing opened: a working memory store.
    store().close();
    EXPECT_EQ(store().path(), ":memory:");
    store().setIntegerForKey("x", 1);
    EXPECT_EQ(store().getIntegerForKey("x"), 1);
    // Flushing a memory store succeeds, but nothing of it carries over into the file opened next.
    EXPECT_TRUE(store().flush());

    reopen();
    EXPECT_FALSE(store().hasKey("x"));
    store().setIntegerForKey("kept", 1);
    store().setIntegerForKey("deleted", 1);
    ASSERT_TRUE(store().flush());
    // One change of each kind, an overwrite, a new key and a deletion, and none of them flushed.
    store().setIntegerForKey("kept", 2);
    store().setIntegerForKey("fresh", 3);
    store().deleteValueForKey("deleted");

    reopen(); // same path again: the three changes above are dropped
    EXPECT_EQ(store().getIntegerForKey("kept"), 1);
    EXPECT_FALSE(store().hasKey("fresh"));
    EXPECT_TRUE(store().hasKey("deleted"));

    store().setIntegerForKey("kept", 4);
    // Moving to another file and back loses the pending 4 just as reopening the same path does.
    store().open((dir / "other.db").string());
    reopen();
    EXPECT_EQ(store().getIntegerForKey("kept"), 1);

    store().setIntegerForKey("kept", 5);
    // Closing does not flush either: the 5 is lost and the flushed 1 remains.
    store().close();
    reopen();
    EXPECT_EQ(store().getIntegerForKey("kept"), 1);
}

TEST_F(StoreTest, FlushesGoToTheLogAndAStoreAtRestIsOneFile)
{
    reopen();
    store().setIntegerForKey("coins", 40);
    ASSERT_TRUE(store().flush());
    // SQLite keeps its write-ahead log in "-wal" and its rollback journal in "-journal", so this
    // pair tells which of the two the open store uses.
    EXPECT_TRUE(fs::exists(file + "-wal"));
    EXPECT_FALSE(fs::exists(file + "-journal"));
    {
        // Another reader of the open store sees the flushed value.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM store WHERE key='coins'", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "40");
        // The statement has to go first, since sqlite3_close refuses a connection that still has
        // one.
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
    store().close();
    EXPECT_FALSE(fs::exists(file + "-wal"));
    EXPECT_FALSE(fs::exists(file + "-shm"));
    const std::string header = readBytes(file).substr(0, 20);
    // Byte 18 of an SQLite header is the write version: 1 for the rollback journal, 2 for the
    // write-ahead log.
    EXPECT_EQ(header[18], 1) << "the file at rest is in rollback-journal form";

    // A process that ends without closing leaves its flushes in the log; the
    // next open folds them in.
    ASSERT_NO_FATAL_FAILURE(flushInAProcessThatEndsUnclosed(41));
    // Makes sure that there is something in the log for the next open to fold in.
    EXPECT_GT(fs::file_size(file + "-wal"), 0u);
    platform::LogCapture cap;
    reopen();
    // Picking up a log left behind is ordinary work and is not reported.
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
    EXPECT_EQ(store().getIntegerForKey("coins"), 41);
}

// A folder that takes no new file: neither journal can be made there. The
// store still reads what it holds, at rest and after a kill left its log.
TEST_F(StoreTest, ReadOnlyFolderStillReadsTheStore)
{
    reopen();
    store().setIntegerForKey("coins", 7);
    ASSERT_TRUE(store().flush());
    store().close();
    {
        ReadOnlyFolder ro(dir.string());
        // If the restriction did not take hold, the checks below would prove nothing, so the test
        // stops here with the reason.
        ASSERT_TRUE(ro.holds()) << ro.why();
        platform::LogCapture cap;
        reopen();
        EXPECT_EQ(store().getIntegerForKey("coins"), 7);
        // The store says that it cannot switch journals, but it must not mistake the file for a
        // damaged one.
        EXPECT_TRUE(cap.contains("stays on the rollback journal")) << testing::PrintToString(cap.lines());
        EXPECT_FALSE(cap.contains("unreadable"));
        store().setIntegerForKey("coins", 8);
        // The 8 exists in memory only, so once the block is left the file still gives 7.
        EXPECT_FALSE(store().flush());
        store().close();
    }
    reopen();
    EXPECT_EQ(store().getIntegerForKey("coins"), 7);
    store().close();

    // A process that ended without closing: its last flush lives in the log.
    ASSERT_NO_FATAL_FAILURE(flushInAProcessThatEndsUnclosed(9));
    ASSERT_TRUE(fs::exists(file + "-wal"));
    {
        ReadOnlyFolder ro(dir.string());
        ASSERT_TRUE(ro.holds()) << ro.why();
        platform::LogCapture cap;
        reopen();
        EXPECT_FALSE(cap.contains("unreadable")) << testing::PrintToString(cap.lines());
        // The main file was left with 7 and only the log has 9, so this value shows that the log
        // was read too.
        EXPECT_EQ(store().getIntegerForKey("coins"), 9);
        store().close();
    }
    // Being unable to write is no reason to set a file aside as damaged.
    EXPECT_FALSE(fs::exists(file + ".damaged-1"));
}

// Each written value read back as every type; nullopt means "the reader's default".
struct Conversion {
    const char* name;
    // Stores the value of the case under the given key, using the setter of its type.
    std::function<void(PlayerStore&, const std::string&)> write;
    std::optional<bool> asBool;
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<double> asDouble;
    std::string asString;
};

// Reads twice with different defaults, so a default cannot pass for a stored value. A stored true,
// read with false and then with true, must give true both times; a value that cannot be converted
// must give false and then true.
template <typename T>
void expectRead(const std::optional<T>& want, T def1, T def2, const std::function<T(T)>& read, const char* what)
{
    if (want) {
        EXPECT_EQ(read(def1), *want) << what;
        EXPECT_EQ(read(def2), *want) << what;
    } else {
        EXPECT_EQ(read(def1), def1) << what << " should give the default";
        EXPECT_EQ(read(def2), def2) << what << " should give the default";
    }
}

TEST_F(StoreTest, ReadsConvertBetweenTypes)
{
    // Each of these helpers takes a value and returns a writer for it, so one table can mix the
    // setters.
    auto i = [](int v) { return [v](PlayerStore& s, const std::string& k) { s.setIntegerForKey(k, v); }; };
    auto b = [](bool v) { return [v](PlayerStore& s, const std::string& k) { s.setBoolForKey(k, v); }; };
    auto f = [](float v) { return [v](PlayerStore& s, const std::string& k) { s.setFloatForKey(k, v); }; };
    auto d = [](double v) { return [v](PlayerStore& s, const std::string& k) { s.setDoubleForKey(k, v); }; };
    auto s = [](const char* v) { return [v](PlayerStore& st, const std::string& k) { st.setStringForKey(k, v); }; };
    // The rows spell out the conversion rules. Fractions are cut toward zero, so -2.9 reads as -2.
    // A value outside the target's range gives the default, as 1e20 does for int and 1e300 for
    // float. Text counts as a number only if all of it is one, so "12abc" and " 12" do not, and
    // "true" must be in lower case. For bool, any number but zero is true, including 0.5, which
    // reads as 0 for int.
    const std::vector<Conversion> cases = {
        {"int 12", i(12), true, 12, 12.0f, 12.0, "12"},
        {"int 0", i(0), false, 0, 0.0f, 0.0, "0"},
        {"int -3", i(-3), true, -3, -3.0f, -3.0, "-3"},
        {"bool true", b(true), true, 1, 1.0f, 1.0, "true"},
        {"bool false", b(false), false, 0, 0.0f, 0.0, "false"},
        {"float 0.5", f(0.5f), true, 0, 0.5f, 0.5, "0.5"},
        {"float 0.1", f(0.1f), true, 0, 0.1f, 0.1, "0.1"},
        {"double -2.9", d(-2.9), true, -2, -2.9f, -2.9, "-2.9"},
        {"double 1e20", d(1e20), true, std::nullopt, 1e20f, 1e20, "1e+20"},
        {"double 1e300", d(1e300), true, std::nullopt, std::nullopt, 1e300, "1e+300"},
        {"string 12", s("12"), true, 12, 12.0f, 12.0, "12"},
        {"string 12.7", s("12.7"), true, 12, 12.7f, 12.7, "12.7"},
        {"string true", s("true"), true, 1, 1.0f, 1.0, "true"},
        {"string 0", s("0"), false, 0, 0.0f, 0.0, "0"},
        {"string huge int", s("99999999999"), true, std::nullopt, 99999999999.0f, 99999999999.0, "99999999999"},
        {"string abc", s("abc"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "abc"},
        {"string 12abc", s("12abc"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "12abc"},
        {"string spaced", s(" 12"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, " 12"},
        {"string TRUE", s("TRUE"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "TRUE"},
        {"string empty", s(""), std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    // Ties a row of the table to its key, for the write loop and for both passes of checkAll.
    auto key = [](size_t n) { return "case" + std::to_string(n); };
    auto checkAll = [&](const char* stage) {
        for (size_t n = 0; n < cases.size(); ++n) {
            const Conversion& c = cases[n];
            const std::string k = key(n);
            SCOPED_TRACE(std::string(stage) + ": " + c.name);
            PlayerStore& st = store();
            // The type is given explicitly because it cannot be deduced from a lambda passed as a
            // std::function.
            expectRead<bool>(c.asBool, false, true, [&](bool def) { return st.getBoolForKey(k, def); }, "bool");
            // Neither -7 nor 7 occurs among the expected numbers, so a default is easy to tell
            // from a converted value.
            expectRead<int>(c.asInt, -7, 7, [&](int def) { return st.getIntegerForKey(k, def); }, "int");
            expectRead<float>(c.asFloat, -7.0f, 7.0f, [&](float def) { return st.getFloatForKey(k, def); }, "float");
            expectRead<double>(c.asDouble, -7.0, 7.0, [&](double def) { return st.getDoubleForKey(k, def); }, "double");
            // Each row has a text form, the empty string included, so the default must not appear
            // here.
            EXPECT_EQ(st.getStringForKey(k, "default"), c.asString);
        }
    };

    reopen();
    for (size_t n = 0; n < cases.size(); ++n) {
        cases[n].write(store(), key(n));
    }
    // The first pass reads what the setters left in memory, the second what was rebuilt from the
    // file. A type or digit lost in storage would show only in the second.
    checkAll("in memory");
    ASSERT_TRUE(store().flush());
    reopen();
    checkAll("after reopen");
    EXPECT_EQ(store().getStringForKey("missing", "dflt"), "dflt");
    EXPECT_EQ(store().getIntegerForKey("missing", 42), 42);
}

TEST_F(StoreTest, UnreadableFileIsMovedAsideAndStoreStartsEmpty)
{
    // A real store big enough to span many pages, to cut in half.
    std::string realDb;
    {
        reopen();
        // 300 values of 200 bytes make about 60 KB, well over the 16384 bytes asserted below, so
        // the half kept later ends amid the data.
        for (int n = 0; n < 300; ++n) {
            store().setStringForKey("k" + std::to_string(n), std::string(200, 'v'));
        }
        ASSERT_TRUE(store().flush());
        // Closing folds the log into the file, so the bytes copied next are the complete store.
        store().close();
        realDb = readBytes(file);
        fs::remove(file);
        ASSERT_GT(realDb.size(), 16384u);
    }
    struct Damage {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The first four cases break the file itself. The last three are sound SQLite databases whose
    // tables do not fit the store, down to a key column without a uniqueness rule. An empty file
    // counts as damaged too.
    const std::vector<Damage> cases = {
        {"garbage", [](const std::string& p) { writeBytes(p, std::string(3000, '\x5a') + "not a database"); }},
        {"empty file", [](const std::string& p) { writeBytes(p, ""); }},
        {"truncated", [&](const std::string& p) { writeBytes(p, realDb.substr(0, realDb.size() / 2)); }},
        {"header only", [&](const std::string& p) { writeBytes(p, realDb.substr(0, 100)); }},
        {"wrong table", [](const std::string& p) { execSql(p, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);"); }},
        {"wrong columns", [](const std::string& p) { execSql(p, "CREATE TABLE store(key TEXT PRIMARY KEY, value TEXT);"); }},
        {"key not unique", [](const std::string& p) { execSql(p, "CREATE TABLE store(key TEXT, type TEXT, value TEXT);"); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / (std::string(c.name) + ".db")).string();
        c.make(path);
        const std::string original = readBytes(path);
        {
            platform::LogCapture cap;
            store().open(path);
            EXPECT_TRUE(cap.contains("PlayerStore: " + path + " is unreadable")) << testing::PrintToString(cap.lines());
            EXPECT_TRUE(cap.contains("kept as " + path + ".damaged-1"));
        }
        // The damaged file is moved, not rewritten: its bytes are the same under the new name.
        EXPECT_EQ(readBytes(path + ".damaged-1"), original);
        // The truncated case is cut from a store that had this key; nothing is salvaged from it.
        EXPECT_FALSE(store().hasKey("k0"));
        store().setIntegerForKey("after", 7);
        ASSERT_TRUE(store().flush());
        // By now the path has a fresh store with one flushed value, and opening that must log
        // nothing.
        platform::LogCapture cap;
        store().open(path);
        EXPECT_EQ(store().getIntegerForKey("after"), 7);
        EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
    }

    // A second damaged file at the same path does not replace the first one kept.
    const std::string again = (dir / "garbage.db").string();
    store().close();
    writeBytes(again, "still garbage, but longer than nothing");
    store().open(again);
    // The kept copies are numbered, and the second takes the next free number.
    EXPECT_EQ(readBytes(again + ".damaged-2"), "still garbage, but longer than nothing");
    // 0x5a is the letter Z, so this is still the file from the garbage case above.
    EXPECT_EQ(readBytes(again + ".damaged-1").substr(0, 4), "ZZZZ");
}

TEST_F(StoreTest, UnusablePathFallsBackToMemoryAndLeavesFilesAlone)
{
    // One path lies in a folder that does not exist, the other is itself a folder. Neither is a
    // damaged store, so nothing may be moved aside.
    const std::vector<std::string> paths = {(dir / "no-such-dir" / "player.db").string(), dir.string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        platform::LogCapture cap;
        store().open(path);
        EXPECT_TRUE(cap.contains("cannot use " + path));
        EXPECT_FALSE(cap.contains("unreadable"));
        store().setIntegerForKey("x", 3);
        EXPECT_EQ(store().getIntegerForKey("x"), 3);
        // Memory takes over for reads and writes, but unlike a store opened as ":memory:" this one
        // fails to flush, because the path asked for was not usable.
        EXPECT_FALSE(store().flush());
        EXPECT_TRUE(cap.contains("1 change(s) not saved"));
    }
    // The folder has not been moved aside, and the missing one has not been created.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(dir / "no-such-dir"));
}

// A child flushes generation after generation into the same keys and is
// killed at random moments; every time, the file must hold one whole generation.
TEST_F(StoreTest, KilledMidFlushLeavesOneWholeGeneration)
{
    constexpr int kKeys = 50;
    constexpr int kKills = 30;
    auto key = [](int n) { return "key" + std::to_string(n); };
    reopen();
    for (int n = 0; n < kKeys; ++n) {
        store().setIntegerForKey(key(n), 0);
    }
    ASSERT_TRUE(store().flush());
    store().close(); // no connection may cross the fork

    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the scheduler.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(500, 15000);
    int lastGeneration = 0;
    int killedInsideTransaction = 0;
    // Set by the child for as long as it is inside flush().
    auto* inFlush = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    // The mapping is made before the fork and shared, so the parent sees what the child writes,
    // and the last value stays readable after the child is killed.
    ASSERT_NE(inFlush, MAP_FAILED);
    for (int round = 0; round < kKills; ++round) {
        // The child reports each flush through a pipe, so every round gets at least one
        // flush through however loaded the machine is.
        int flushed[2];
        ASSERT_EQ(pipe(flushed), 0);
        // A report must not hold the child up: if the pipe is full, write returns at once instead
        // of waiting.
        ASSERT_EQ(fcntl(flushed[1], F_SETFL, O_NONBLOCK), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed. Its one way out by itself is _exit(3) after a failed
        // flush, which the parent recognises by the wait status.
        if (child == 0) {
            close(flushed[0]);
            // The parent stops reading after the first report: later reports
            // must not end the child before the kill does.
            signal(SIGPIPE, SIG_IGN);
            platform::setLogQuiet(true);
            PlayerStore& s = PlayerStore::getInstance();
            s.open(file);
            // Continues from the generation on file, so numbers grow across rounds: if 7 was the
            // last one saved, the next child starts with 8.
            for (int gen = s.getIntegerForKey(key(0)) + 1;; ++gen) {
                // All 100 keys of a generation get the same number, so a flush applied only in
                // part would show as a mix.
                for (int n = 0; n < kKeys; ++n) {
                    s.setIntegerForKey(key(n), gen);
                    s.setStringForKey("text" + std::to_string(n), std::to_string(gen));
                }
                *inFlush = 1;
                if (!s.flush()) {
                    _exit(3);
                }
                *inFlush = 0;
                // Sent after the flush, so one byte read by the parent means that one generation
                // has been saved. The result is ignored because later reports have no reader.
                [[maybe_unused]] ssize_t w = write(flushed[1], "f", 1);
            }
        }
        // With the parent's copy of the write end still open, read would wait forever for a child
        // that died without reporting. Closed, it returns 0 and the assertion fails.
        close(flushed[1]);
        char first = 0;
        ASSERT_EQ(read(flushed[0], &first, 1), 1);
        close(flushed[0]);
        // Waits another 0.5 to 15 ms, so the kills fall at varying points of the child's loop.
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting also ensures that the child's file locks are gone before the parent opens the
        // store.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child stopped by itself, status " << status;
        // Adds 1 if the child died between setting and clearing the flag around its flush,
        // otherwise 0.
        killedInsideTransaction += *inFlush;
        *inFlush = 0;

        platform::LogCapture cap;
        reopen();
        ASSERT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
        // The default of -1 sets a missing key apart from generation 0 and fails the next
        // comparison.
        const int gen = store().getIntegerForKey(key(0), -1);
        EXPECT_GE(gen, lastGeneration);
        for (int n = 0; n < kKeys; ++n) {
            ASSERT_EQ(store().getIntegerForKey(key(n), -1), gen) << "round " << round << " key " << n;
            // Generation 0 was written by the parent without any text keys, so there are none to
            // compare.
            if (gen > 0) {
                ASSERT_EQ(store().getStringForKey("text" + std::to_string(n)), std::to_string(gen));
            }
        }
        lastGeneration = gen;
        store().close();
    }
    EXPECT_FALSE(fs::exists(file + ".damaged-1"));
    // Each round saves at least one generation and each generation adds one, so 30 rounds must
    // reach at least 30.
    EXPECT_GE(lastGeneration, kKills); // the child really got flushes through
    EXPECT_GT(killedInsideTransaction, 0); // and some kills did land mid-flush
    // munmap takes a plain void pointer, so the volatile qualifier has to be cast away.
    munmap(const_cast<int*>(inFlush), sizeof(int));
}

} // namespace
