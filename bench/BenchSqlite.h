#pragma once

// The SQLite side of the benchmarks that set a command of the program against the same work
// written by hand: a database as a workstation would keep it (WAL, synchronous NORMAL, a busy
// timeout for its neighbours), each record as a blob in a table with the columns of its keys and
// one SQL index per index file of the program.

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/BenchSupport.h"

namespace bench {

class SqliteDb {
  public:
    explicit SqliteDb(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("sqlite open");
        // First: the pragmas after it read the schema, which may meet another writer's lock.
        exec(db_, "PRAGMA busy_timeout=10000");
        exec(db_, "PRAGMA journal_mode=WAL");
        exec(db_, "PRAGMA synchronous=NORMAL");
    }
    ~SqliteDb() { sqlite3_close(db_); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return db_; }
    void run(const char* sql) const { exec(db_, sql); }

  private:
    sqlite3* db_ = nullptr;
};

// A statement prepared once and used again and again: bind, then row() while it gives rows or
// done() for one that gives none.
class Statement {
  public:
    Statement(const SqliteDb& db, const char* sql) : s_(prepare(db.handle(), sql)) {}
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, int64_t value) {
        sqlite3_bind_int64(s_, i, value);
        return *this;
    }
    Statement& bind(int i, std::string_view text) {
        sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    template <class Record>
    Statement& bindRecord(int i, const Record& record) {
        sqlite3_bind_blob(s_, i, &record, int(sizeof record), SQLITE_TRANSIENT);
        return *this;
    }
    // The next row; at the end the statement is reset for its next use.
    bool row() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(sqlite3_errmsg(sqlite3_db_handle(s_)));
        sqlite3_reset(s_);
        return false;
    }
    void done() {
        while (row()) {
        }
    }
    // Ends a look-up that wanted only its first rows.
    void reset() { sqlite3_reset(s_); }
    int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    std::string_view text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return bytes ? std::string_view(bytes, std::size_t(sqlite3_column_bytes(s_, column)))
                     : std::string_view();
    }
    // Copies the blob of a column into a record of its size.
    template <class Record>
    void record(int column, Record& out) const {
        const void* bytes = sqlite3_column_blob(s_, column);
        if (!bytes || sqlite3_column_bytes(s_, column) != int(sizeof out)) fail("sqlite record");
        std::memcpy(static_cast<void*>(&out), bytes, sizeof out);
    }

  private:
    sqlite3_stmt* s_;
};

}  // namespace bench
