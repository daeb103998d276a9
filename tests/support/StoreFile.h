#pragma once
// The player store's file as another process reads it (as after a kill): the
// value of a key straight from its SQLite table.
#include <sqlite3.h>

#include <string>

// The text stored under `key`, or "" when the key (or the file) is not there.
inline std::string storedValue(const std::string& db, const std::string& key)
{
    std::string out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT value FROM store WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// The integer stored under `key`, or -1000 when it is not there.
inline int storedInt(const std::string& db, const std::string& key)
{
    const std::string text = storedValue(db, key);
    return text.empty() ? -1000 : std::stoi(text);
}
