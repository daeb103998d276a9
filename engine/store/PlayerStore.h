#pragma once
// The player's settings and progress: a small typed key-value store.
//
// All reads and writes go to memory; only flush() writes to disk, as one
// SQLite transaction, so the file always holds the content of some complete
// flush. An unreadable file is moved aside (PATH.damaged-N) and the game
// starts from an empty store. Used from the frame thread only.
//
// Every value is kept as text plus the type it was written with. A read of
// another type converts the text (see docs/store.md):
//   string reads   the stored text: ints in decimal, bools "true"/"false",
//                  floats/doubles in shortest round-trip form ("0.5", "1e+20");
//   int reads      "true"/"false" -> 1/0, decimal integers, or a decimal
//                  number truncated toward zero ("12.7" -> 12); out of int
//                  range or anything else -> the default;
//   float/double   "true"/"false" -> 1/0, or a decimal number that fits the
//                  type; anything else -> the default;
//   bool reads     "true"/"false", or a number (non-zero -> true); anything
//                  else -> the default.
// Parsing is strict: no surrounding spaces, no trailing characters.
#include <string>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;

namespace engine {

class PlayerStore {
public:
    static PlayerStore& getInstance();

    // Points the store at a file (created when missing) or, for ":memory:" or
    // "", at memory only. Whatever was not flushed before is dropped, also when
    // the same path is opened again.
    void open(const std::string& path);
    // Drops unflushed changes and detaches from the file; the store then
    // behaves as an empty memory store.
    void close();
    // The opened path, or ":memory:".
    const std::string& path() const { return m_path; }

    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0.0f) const;
    double getDoubleForKey(const std::string& key, double def = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes every change since the last flush in one transaction. Returns
    // false (and logs) if the file could not be written; the changes then
    // stay pending for the next flush. A memory store always succeeds.
    bool flush();
    // Flushes that failed since the last open() (the host's exit code says so).
    int failedFlushes() const { return m_failedFlushes; }
    // The file could be read but not written (a read-only file): progress is
    // not saved, and open() said so once.
    bool isReadOnly() const { return m_readOnly; }

    PlayerStore(const PlayerStore&) = delete;
    PlayerStore& operator=(const PlayerStore&) = delete;

private:
    enum class Type : unsigned char { Bool, Integer, Float, Double, String };
    struct Entry {
        Type type;
        std::string text;
        bool operator==(const Entry&) const = default;
    };
    enum class Attach { Ok, Damaged, Unavailable };

    PlayerStore() = default;
    ~PlayerStore();

    Attach attach(std::string& why);
    void closeDb();
    void useWriteAheadLog();
    void put(const std::string& key, Type type, std::string text);
    const Entry* find(const std::string& key) const;

    std::string m_path = ":memory:";
    sqlite3* m_db = nullptr;
    bool m_memory = true;
    std::unordered_map<std::string, Entry> m_values;
    std::unordered_set<std::string> m_dirty; // changed or deleted since the last flush
    int m_failedFlushes = 0;
    bool m_readOnly = false;
};

} // namespace engine
