/*
 * Keeps settings as typed text in memory and saves them to a SQLite file on request. open() loads
 * the whole table into m_values through attach(); after that the getters and setters work on
 * memory alone, and setters note changed keys in m_dirty. flush() writes just those keys in one
 * transaction. A damaged file is moved aside and replaced by an empty store, while a file that can
 * not be used for other reasons is left in place and the store runs from memory.
 */
#include "engine/store/PlayerStore.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Serves only as a marker here: open() returns for this path before SQLite is involved.
const char* const kMemoryPath = ":memory:";

// Ties a statement to its scope, so the many early returns below can not leak one.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The result code comes back through rc, which callers check before using the statement; on an
// error the returned pointer is null.
Stmt prepare(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return Stmt(s);
}

// Errors that say the file itself is not a usable store. Anything else (I/O,
// permissions, locks, memory) is about the environment, and the file is left alone.
bool meansDamaged(int rc)
{
    // The low byte is the primary code. Extended codes add detail above it: 267 & 0xff is 11,
    // SQLITE_CORRUPT.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // our statements are fixed, so this comes from the file's schema
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return true;
    default:
        return false;
    }
}

// The index is the numeric value of Type, and attach() casts it back, so the order here must match
// the enum. The words are also what is written to the file: after renaming one, existing rows of
// that type would load as strings.
const char* typeName(int t)
{
    static const char* const names[] = {"bool", "int", "float", "double", "string"};
    return names[t];
}

// Succeeds only if the entire text is a number. "12abc" is refused because parsing stops before
// the end, and so are empty text, a leading space and a leading plus sign. The locale has no
// influence.
bool fullParse(const std::string& s, auto& out)
{
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

std::optional<double> boolWord(const std::string& s)
{
    if (s == "true") {
        return 1.0;
    }
    if (s == "false") {
        return 0.0;
    }
    return std::nullopt;
}

std::optional<double> parseDouble(const std::string& s)
{
    if (auto b = boolWord(s)) {
        return b;
    }
    double v = 0;
    if (fullParse(s, v)) {
        return v;
    }
    return std::nullopt;
}

// Reads straight into a float instead of narrowing a double, so text written from a float gives
// the same float back and a number too large for a float is refused.
std::optional<float> parseFloat(const std::string& s)
{
    if (auto b = boolWord(s)) {
        return static_cast<float>(*b);
    }
    float v = 0;
    if (fullParse(s, v)) {
        return v;
    }
    return std::nullopt;
}

// Whole numbers are taken directly. Other text goes through parseDouble() and loses its fraction
// towards zero: "3.7" gives 3, "-3.7" gives -3 and "true" gives 1. "3000000000" is a valid long
// long but does not fit an int, so it yields nothing.
std::optional<int> parseInt(const std::string& s)
{
    long long whole = 0;
    if (fullParse(s, whole)) {
        if (whole >= INT_MIN && whole <= INT_MAX) {
            return static_cast<int>(whole);
        }
        return std::nullopt;
    }
    auto d = parseDouble(s);
    // from_chars also accepts "inf" and "nan", which have no integer value.
    if (!d || !std::isfinite(*d)) {
        return std::nullopt;
    }
    double t = std::trunc(*d);
    // The range is checked while the value is still a double, because casting an out-of-range
    // double to int is undefined behaviour.
    if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) {
        return std::nullopt;
    }
    return static_cast<int>(t);
}

// Any number but zero is true, so "0.5" is true and "0" is false. NaN and other words such as
// "yes" give no answer, and the getter then uses its default.
std::optional<bool> parseBool(const std::string& s)
{
    auto d = parseDouble(s);
    if (!d || std::isnan(*d)) {
        return std::nullopt;
    }
    return *d != 0.0;
}

template <typename T>
std::string shortestText(T v)
{
    // Without a precision, to_chars writes the fewest digits that read back as the same value, so
    // 0.1f becomes "0.1".
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Keeps the damaged file and its journals next to PATH under a free
// PATH.damaged-N name. The journals go first: a journal left beside a new,
// empty store could otherwise be replayed into it.
std::string moveAside(const std::string& path)
{
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".damaged-" + std::to_string(n);
        // A number is skipped if any of these names is taken, so an earlier damaged copy is not
        // overwritten or mixed with this one.
        if (fs::exists(aside, ec) || fs::exists(aside + "-journal", ec) || fs::exists(aside + "-wal", ec)) {
            continue;
        }
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            if (fs::exists(path + suffix, ec)) {
                fs::rename(path + suffix, aside + suffix, ec);
                if (ec) {
                    // Stops before the store file itself is touched. The empty result tells open()
                    // not to start a new store at this path.
                    return {};
                }
            }
        }
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

} // namespace

PlayerStore& PlayerStore::getInstance()
{
    static PlayerStore instance;
    return instance;
}

PlayerStore::~PlayerStore()
{
    closeDb();
}

// Does nothing without a connection, so it can be called after any outcome of attach(). It does
// not save pending changes.
void PlayerStore::closeDb()
{
    if (m_db) {
        // Back to the rollback journal: the log is folded into the file and
        // removed, so a store at rest is one file that any tool can copy or open.
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Leaves a working store that lives in memory: getters and setters still function, and flush() has
// nothing to write.
void PlayerStore::close()
{
    open(kMemoryPath);
}

void PlayerStore::open(const std::string& path)
{
    // Everything from the previous store goes, including changes not yet flushed, so flush() has
    // to come first if they matter.
    closeDb();
    m_values.clear();
    m_dirty.clear();
    m_failedFlushes = 0;
    m_readOnly = false;
    m_memory = path.empty() || path == kMemoryPath;
    m_path = m_memory ? kMemoryPath : path;
    if (m_memory) {
        return;
    }

    std::string why;
    Attach result = attach(why);
    if (result == Attach::Damaged) {
        // The connection is closed before the file is renamed, so SQLite no longer has the file or
        // its journals open. The values are dropped because attach() may have read some rows
        // before it failed.
        closeDb();
        m_values.clear();
        std::string aside = moveAside(m_path);
        if (aside.empty()) {
            platform::log("PlayerStore: %s is unreadable (%s) and could not be moved aside; "
                          "settings stay in memory only", m_path.c_str(), why.c_str());
            return;
        }
        platform::log("PlayerStore: %s is unreadable (%s); kept as %s, starting from an empty store",
                      m_path.c_str(), why.c_str(), aside.c_str());
        // The path is free now, so this attempt creates a new file. It is the last one: a second
        // failure of either kind ends in the branch below.
        result = attach(why);
    }
    if (result != Attach::Ok) {
        // From here m_db is null while m_memory stays false. Settings still work, but flush()
        // reports failure for pending changes instead of quietly dropping them.
        closeDb();
        m_values.clear();
        platform::log("PlayerStore: cannot use %s (%s); settings stay in memory only",
                      m_path.c_str(), why.c_str());
        return;
    }
    // SQLite opens a file it may not write read-only without a word.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        m_readOnly = true;
        platform::log("PlayerStore: %s is read-only; progress will not be saved", m_path.c_str());
        return; // nothing is written to it, in either journal form
    }
    useWriteAheadLog();
}

// Opens the file, checks its integrity and table layout, then loads the rows into m_values. On
// failure it puts the reason in why and may leave m_db open and m_values partly filled; open()
// cleans up both.
PlayerStore::Attach PlayerStore::attach(std::string& why)
{
    std::error_code ec;
    fs::file_status st = fs::status(m_path, ec);
    if (fs::exists(st)) {
        // A folder or device at this path is not a broken store, so it is reported as unavailable
        // and not moved aside.
        if (!fs::is_regular_file(st)) {
            why = "not a regular file";
            return Attach::Unavailable;
        }
        if (fs::file_size(m_path, ec) == 0 && !ec) {
            // We never leave an empty file behind: the table is created as
            // soon as a new file is, so an empty one was cut short or clobbered.
            why = "empty file";
            return Attach::Damaged;
        }
    }

    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failed = [&](int code) {
        // SQLite normally supplies a handle even when opening fails, and it holds the more precise
        // message. The general text covers the case without one.
        why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        return meansDamaged(code) ? Attach::Damaged : Attach::Unavailable;
    };
    if (rc != SQLITE_OK) {
        why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        return Attach::Unavailable;
    }

    // The file is outside input: no schema-defined side effects, extra page checks.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Waits up to two seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // The checks run on the rollback journal: a log left by a killed process is
    // folded into the file first (they then judge what the next read would see),
    // and a damaged file is not written to before it is moved aside.
    rc = sqlite3_exec(m_db, "PRAGMA cell_size_check=ON; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return failed(rc);
    }

    {
        // The braces finalize each statement before the next stage runs. The argument 1 stops the
        // check at the first problem found.
        Stmt check = prepare(m_db, "PRAGMA quick_check(1)", rc);
        if (rc != SQLITE_OK) {
            return failed(rc);
        }
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) {
            return failed(rc);
        }
        const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
        std::string v = verdict ? reinterpret_cast<const char*>(verdict) : "";
        // Problems in the file can arrive as a row of text with a successful result code, so the
        // text must be compared as well.
        if (v != "ok") {
            why = "integrity check: " + v;
            return Attach::Damaged;
        }
    }

    // Schema: exactly store(key PRIMARY KEY, type, value), or a brand new file.
    int tables = 0;
    bool haveStore = false;
    {
        // An underscore is a wildcard in LIKE, so it is escaped to match literally. SQLite's own
        // tables, whose names start with sqlite_, are thus not counted.
        Stmt list = prepare(m_db, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", rc);
        if (rc != SQLITE_OK) {
            return failed(rc);
        }
        while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
            ++tables;
            const unsigned char* name = sqlite3_column_text(list.get(), 0);
            haveStore = haveStore || (name && std::string(reinterpret_cast<const char*>(name)) == "store");
        }
        if (rc != SQLITE_DONE) {
            return failed(rc);
        }
    }
    if (!haveStore) {
        // Tables without a store among them mean the file holds something else. It is treated as
        // damaged, which moves it aside rather than adding a table to it.
        if (tables > 0) {
            why = "no store table";
            return Attach::Damaged;
        }
        rc = sqlite3_exec(m_db, "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL)",
                          nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Attach::Ok : failed(rc);
    }
    {
        Stmt info = prepare(m_db, "PRAGMA table_info(store)", rc);
        if (rc != SQLITE_OK) {
            return failed(rc);
        }
        static const char* const expected[] = {"key", "type", "value"};
        int column = 0;
        bool shapeOk = true;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(info.get(), 1);
            int pk = sqlite3_column_int(info.get(), 5);
            // Result column 1 is the column name and column 5 its place in the primary key, so key
            // must give 1 and the others 0. The test column < 3 comes before expected[column], so
            // a fourth column can not read past the array.
            shapeOk = shapeOk && column < 3 && name && std::string(reinterpret_cast<const char*>(name)) == expected[column]
                && pk == (column == 0 ? 1 : 0);
            ++column;
        }
        if (rc != SQLITE_DONE) {
            return failed(rc);
        }
        // The loop accepts a table that ends too early, so the count is checked too.
        if (!shapeOk || column != 3) {
            why = "store table has the wrong columns";
            return Attach::Damaged;
        }
    }

    Stmt rows = prepare(m_db, "SELECT key, type, value FROM store", rc);
    if (rc != SQLITE_OK) {
        return failed(rc);
    }
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        auto text = [&](int col) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), col));
            // Taking the length from SQLite keeps text that contains a zero byte whole. The text
            // is fetched first, since that call may convert the value and change its length.
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(rows.get(), col))) : std::string();
        };
        std::string type = text(1);
        Type t = Type::String; // unknown type names: the readers judge the text
        for (int i = 0; i < 5; ++i) {
            if (type == typeName(i)) {
                t = static_cast<Type>(i);
            }
        }
        // Stored directly and not through put(), so freshly loaded values are not marked as
        // changed.
        m_values[text(0)] = Entry{t, text(2)};
    }
    if (rc != SQLITE_DONE) {
        return failed(rc);
    }
    return Attach::Ok;
}

void PlayerStore::useWriteAheadLog()
{
    // Write-ahead log, synced in full at every commit: a flush appends its pages
    // to PATH-wal and syncs once, and is atomic and durable as with the
    // rollback journal. A folder that takes no -wal/-shm file keeps the store on
    // the rollback journal.
    std::string mode;
    // Captures nothing so that it converts to the C callback type; the target string travels
    // through the void pointer. Returning 0 lets the statement continue.
    auto read = [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
    };
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", read, &mode, nullptr);
    // SQLite answers with the mode now in force, so a refusal may show only as a different word.
    // An empty mode means no row came back, and the error message is logged instead.
    if (mode != "wal") {
        platform::log("PlayerStore: %s stays on the rollback journal (no write-ahead log: %s)", m_path.c_str(),
                      mode.empty() ? sqlite3_errmsg(m_db) : mode.c_str());
    }
}

// Writes the changed keys as one transaction, so either all of them reach the file or none do.
// m_dirty is emptied only after the commit; after a failure the next call writes the same keys
// again.
bool PlayerStore::flush()
{
    if (m_dirty.empty() || m_memory) {
        m_dirty.clear();
        return true;
    }
    if (!m_db) {
        platform::log("PlayerStore: %s is not available; %zu change(s) not saved", m_path.c_str(), m_dirty.size());
        ++m_failedFlushes;
        return false;
    }

    int rc = SQLITE_OK;
    auto fail = [&](const char* what) {
        // The message is logged before the rollback, which would replace it. Some errors make
        // SQLite end the transaction by itself, so autocommit is asked first whether one is still
        // open.
        ++m_failedFlushes;
        platform::log("PlayerStore: flush to %s failed at %s (%s); changes kept for the next flush",
                      m_path.c_str(), what, sqlite3_errmsg(m_db));
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    };
    Stmt upsert = prepare(m_db, "INSERT OR REPLACE INTO store(key, type, value) VALUES(?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) {
        return fail("prepare");
    }
    Stmt erase = prepare(m_db, "DELETE FROM store WHERE key = ?1", rc);
    if (rc != SQLITE_OK) {
        return fail("prepare");
    }
    // Takes the write lock at once, so a conflict with another writer shows up here and not
    // halfway through the keys.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("begin");
    }
    for (const std::string& key : m_dirty) {
        auto it = m_values.find(key);
        // A changed key without a value was deleted. If it was set again before the flush, the
        // value is found and the row is written as usual.
        sqlite3_stmt* s = it != m_values.end() ? upsert.get() : erase.get();
        // SQLITE_STATIC makes SQLite use the strings without copying them. They belong to m_dirty
        // and m_values, which do not change until the loop is over.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != m_values.end()) {
            sqlite3_bind_text(s, 2, typeName(static_cast<int>(it->second.type)), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, it->second.text.data(), static_cast<int>(it->second.text.size()), SQLITE_STATIC);
        }
        rc = sqlite3_step(s);
        // The reset comes before the error check, so the statement is idle both for the next key
        // and for a rollback.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE) {
            return fail("write");
        }
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("commit");
    }
    m_dirty.clear();
    return true;
}

const PlayerStore::Entry* PlayerStore::find(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

void PlayerStore::put(const std::string& key, Type type, std::string text)
{
    Entry e{type, std::move(text)};
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == e) {
        return; // unchanged: nothing new for the next flush
    }
    m_values.insert_or_assign(key, std::move(e));
    m_dirty.insert(key);
}

bool PlayerStore::hasKey(const std::string& key) const
{
    return find(key) != nullptr;
}

void PlayerStore::deleteValueForKey(const std::string& key)
{
    // The key is noted only if it had a value. flush() later finds it in m_dirty but not in
    // m_values and deletes the row.
    if (m_values.erase(key) > 0) {
        m_dirty.insert(key);
    }
}

// The getters go by the text, not by the stored type: "7" saved as a string reads as true here and
// as 7 in getIntegerForKey(). A missing key or text that does not parse gives def.
bool PlayerStore::getBoolForKey(const std::string& key, bool def) const
{
    const Entry* e = find(key);
    return e ? parseBool(e->text).value_or(def) : def;
}

int PlayerStore::getIntegerForKey(const std::string& key, int def) const
{
    const Entry* e = find(key);
    return e ? parseInt(e->text).value_or(def) : def;
}

float PlayerStore::getFloatForKey(const std::string& key, float def) const
{
    const Entry* e = find(key);
    return e ? parseFloat(e->text).value_or(def) : def;
}

double PlayerStore::getDoubleForKey(const std::string& key, double def) const
{
    const Entry* e = find(key);
    return e ? parseDouble(e->text).value_or(def) : def;
}

// Returns the text as stored, whatever its type, so an integer 5 reads as "5" and a bool as "true"
// or "false".
std::string PlayerStore::getStringForKey(const std::string& key, const std::string& def) const
{
    const Entry* e = find(key);
    return e ? e->text : def;
}

void PlayerStore::setBoolForKey(const std::string& key, bool value)
{
    put(key, Type::Bool, value ? "true" : "false");
}

void PlayerStore::setIntegerForKey(const std::string& key, int value)
{
    put(key, Type::Integer, std::to_string(value));
}

void PlayerStore::setFloatForKey(const std::string& key, float value)
{
    // The value stays a float on the way to text; widened to double, 0.1f would be written with
    // many more digits.
    put(key, Type::Float, shortestText(value));
}

void PlayerStore::setDoubleForKey(const std::string& key, double value)
{
    put(key, Type::Double, shortestText(value));
}

void PlayerStore::setStringForKey(const std::string& key, const std::string& value)
{
    put(key, Type::String, value);
}

} // namespace engine
