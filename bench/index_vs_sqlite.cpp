// The key index engine against SQLite on one set of random 15-character keys: inserts in random
// order, point lookups, a full ordered walk and deletes of half the keys. The last line gives
// SQLite's time divided by the engine's for each (above 1: the engine is faster).
//
//   index_vs_sqlite [--keys N] [--dir DIR]

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "storage/IndexEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Times {
    double insert = 0, find = 0, walk = 0, remove = 0;
};

std::vector<std::string> makeKeys(size_t n) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937_64 rng(20261217);
    std::unordered_set<std::string> seen;
    seen.reserve(n * 2);
    std::vector<std::string> keys;
    keys.reserve(n);
    std::string k(15, ' ');
    while (keys.size() < n) {
        for (char& c : k) c = alphabet[rng() % 36];
        if (seen.insert(k).second) keys.push_back(k);
    }
    return keys;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "index_vs_sqlite: %s\n", what);
    std::exit(2);
}

Times runEngine(const std::vector<std::string>& keys, const std::string& path) {
    Times t;
    IndexDescriptor d{};
    indexCreate(path, d, 0);
    IndexEntry e{};

    auto start = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
        setIndexKey(e, keys[i]);
        e.recordOffset = static_cast<int32_t>(i + 1) * 128;
        if (indexAdd(e, d) != 1) fail("engine add");
    }
    indexFlush(d);
    t.insert = secondsSince(start);

    start = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
        setIndexKey(e, keys[(i * 7919) % keys.size()]);
        if (indexFind(e, d) != 1) fail("engine find");
    }
    t.find = secondsSince(start);

    start = Clock::now();
    size_t walked = 0;
    for (int r = indexFirst(e, d); r == 1; r = indexNext(e, d)) ++walked;
    t.walk = secondsSince(start);
    if (walked != keys.size()) fail("engine walk");

    start = Clock::now();
    for (size_t i = 0; i < keys.size(); i += 2) {
        setIndexKey(e, keys[i]);
        e.recordOffset = static_cast<int32_t>(i + 1) * 128;
        if (indexDelete(e, d) != 1) fail("engine delete");
    }
    indexFlush(d);
    t.remove = secondsSince(start);
    indexClose(d);
    return t;
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) fail(error ? error : sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    return s;
}

Times runSqlite(const std::vector<std::string>& keys, const std::string& path) {
    Times t;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("sqlite open");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "PRAGMA journal_mode=OFF");
    exec(db, "CREATE TABLE k(key TEXT PRIMARY KEY, rec INTEGER) WITHOUT ROWID");
    sqlite3_stmt* ins = prepare(db, "INSERT INTO k(key, rec) VALUES(?, ?)");
    sqlite3_stmt* sel = prepare(db, "SELECT rec FROM k WHERE key = ?");
    sqlite3_stmt* all = prepare(db, "SELECT key, rec FROM k ORDER BY key");
    sqlite3_stmt* del = prepare(db, "DELETE FROM k WHERE key = ?");

    auto start = Clock::now();
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_text(ins, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_int(ins, 2, static_cast<int>(i + 1) * 128);
        if (sqlite3_step(ins) != SQLITE_DONE) fail("sqlite insert");
        sqlite3_reset(ins);
    }
    exec(db, "COMMIT");
    t.insert = secondsSince(start);

    // Reads inside one transaction: SQLite keeps its page cache and takes its file lock once,
    // as the engine without sharing does.
    start = Clock::now();
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[(i * 7919) % keys.size()];
        sqlite3_bind_text(sel, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        if (sqlite3_step(sel) != SQLITE_ROW) fail("sqlite find");
        sqlite3_reset(sel);
    }
    exec(db, "COMMIT");
    t.find = secondsSince(start);

    start = Clock::now();
    exec(db, "BEGIN");
    size_t walked = 0;
    while (sqlite3_step(all) == SQLITE_ROW) {
        // Take the row as the engine hands over an entry.
        if (sqlite3_column_text(all, 0) && sqlite3_column_int(all, 1) >= 0) ++walked;
    }
    sqlite3_reset(all);
    exec(db, "COMMIT");
    t.walk = secondsSince(start);
    if (walked != keys.size()) fail("sqlite walk");

    start = Clock::now();
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); i += 2) {
        sqlite3_bind_text(del, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
        if (sqlite3_step(del) != SQLITE_DONE) fail("sqlite delete");
        sqlite3_reset(del);
    }
    exec(db, "COMMIT");
    t.remove = secondsSince(start);

    for (sqlite3_stmt* s : {ins, sel, all, del}) sqlite3_finalize(s);
    sqlite3_close(db);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    size_t n = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) {
            n = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            base = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--keys N] [--dir DIR]\n", argv[0]);
            return 2;
        }
    }
    if (n < 2) n = 2;
    std::string pattern = base + "/kvbench-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail("mkdtemp");
    const std::filesystem::path dir = pattern;

    const std::vector<std::string> keys = makeKeys(n);
    const Times ours = runEngine(keys, (dir / "BENCH.IDX").string());
    const Times theirs = runSqlite(keys, (dir / "bench.sqlite").string());
    std::filesystem::remove_all(dir);

    std::printf("%zu keys, seconds    insert      find      walk    delete\n", n);
    std::printf("index engine     %9.3f %9.3f %9.3f %9.3f\n", ours.insert, ours.find, ours.walk,
                ours.remove);
    std::printf("sqlite           %9.3f %9.3f %9.3f %9.3f\n", theirs.insert, theirs.find,
                theirs.walk, theirs.remove);
    std::printf("index-vs-sqlite insert=%.2f find=%.2f walk=%.2f delete=%.2f\n",
                theirs.insert / ours.insert, theirs.find / ours.find, theirs.walk / ours.walk,
                theirs.remove / ours.remove);
    return 0;
}
