// The key index engine against its peers on one set of random 15-character keys: inserts in
// random order, point lookups, a full ordered walk and deletes of half the keys. The peers are
// SQLite as it comes (its default page cache), SQLite at its best for this work (a page cache
// that holds the whole table, memory-mapped reads, no journal, one exclusive lock) and LMDB
// (one write transaction per phase, no syncing). Each time is the best of three rounds. The last
// line gives, for each operation, the fastest peer's time divided by the engine's (above 1: the
// engine beats every peer).
//
//   index_vs_sqlite [--keys N] [--dir DIR]

#include <lmdb.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "storage/IndexEngine.h"

namespace {

using namespace bench;

struct Times {
    double insert = 0, find = 0, walk = 0, remove = 0;
};

int32_t recordOf(size_t i) {
    return static_cast<int32_t>(i + 1) * 128;
}

// The order of the lookups: every key once, scattered over the tree.
size_t probe(size_t i, size_t n) {
    return (i * 7919) % n;
}

Times runEngine(const std::vector<std::string>& keys, const std::string& path) {
    Times t;
    IndexDescriptor d{};
    indexCreate(path, d, 0);
    IndexEntry e{};

    auto start = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
        setIndexKey(e, keys[i]);
        e.recordOffset = recordOf(i);
        if (indexAdd(e, d) != 1) fail("engine add");
    }
    indexFlush(d);
    t.insert = secondsSince(start);

    start = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
        setIndexKey(e, keys[probe(i, keys.size())]);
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
        e.recordOffset = recordOf(i);
        if (indexDelete(e, d) != 1) fail("engine delete");
    }
    indexFlush(d);
    t.remove = secondsSince(start);
    indexClose(d);
    return t;
}

// SQLite set up by the given statements; reads run inside one transaction, so that SQLite
// keeps its page cache and takes its file lock once, as the engine without sharing does.
Times runSqlite(const std::vector<std::string>& keys, const std::string& path,
                const std::vector<const char*>& setup) {
    Times t;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("sqlite open");
    for (const char* sql : setup) exec(db, sql);
    exec(db, kSqliteTable);
    sqlite3_stmt* ins = prepare(db, "INSERT INTO k(key, rec) VALUES(?, ?)");
    sqlite3_stmt* sel = prepare(db, "SELECT rec FROM k WHERE key = ?");
    sqlite3_stmt* all = prepare(db, "SELECT key, rec FROM k ORDER BY key");
    sqlite3_stmt* del = prepare(db, "DELETE FROM k WHERE key = ?");

    auto start = Clock::now();
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); ++i) {
        bindKey(ins, keys[i]);
        sqlite3_bind_int(ins, 2, recordOf(i));
        if (stepDone(ins) != SQLITE_DONE) fail("sqlite insert");
    }
    exec(db, "COMMIT");
    t.insert = secondsSince(start);

    start = Clock::now();
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); ++i) {
        bindKey(sel, keys[probe(i, keys.size())]);
        if (sqlite3_step(sel) != SQLITE_ROW || sqlite3_column_int(sel, 0) <= 0) fail("sqlite find");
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
        bindKey(del, keys[i]);
        if (stepDone(del) != SQLITE_DONE) fail("sqlite delete");
    }
    exec(db, "COMMIT");
    t.remove = secondsSince(start);

    for (sqlite3_stmt* s : {ins, sel, all, del}) sqlite3_finalize(s);
    sqlite3_close(db);
    return t;
}

void check(int rc, const char* what) {
    if (rc != MDB_SUCCESS) fail(what);
}

MDB_val valueOf(const std::string& key) {
    return {key.size(), const_cast<char*>(key.data())};
}

Times runLmdb(const std::vector<std::string>& keys, const std::string& path) {
    Times t;
    MDB_env* env = nullptr;
    check(mdb_env_create(&env), "lmdb env");
    const size_t mapSize = std::max<size_t>(size_t{64} << 20, keys.size() * 256);
    check(mdb_env_set_mapsize(env, mapSize), "lmdb map size");
    check(
        mdb_env_open(env, path.c_str(),
                     MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOMETASYNC | MDB_WRITEMAP | MDB_NOLOCK, 0644),
        "lmdb open");
    MDB_txn* txn = nullptr;
    MDB_dbi dbi = 0;

    auto start = Clock::now();
    check(mdb_txn_begin(env, nullptr, 0, &txn), "lmdb begin");
    check(mdb_dbi_open(txn, nullptr, 0, &dbi), "lmdb dbi");
    for (size_t i = 0; i < keys.size(); ++i) {
        MDB_val k = valueOf(keys[i]);
        int32_t record = recordOf(i);
        MDB_val v{sizeof record, &record};
        check(mdb_put(txn, dbi, &k, &v, MDB_NOOVERWRITE), "lmdb put");
    }
    check(mdb_txn_commit(txn), "lmdb commit");
    t.insert = secondsSince(start);

    start = Clock::now();
    check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "lmdb begin");
    for (size_t i = 0; i < keys.size(); ++i) {
        MDB_val k = valueOf(keys[probe(i, keys.size())]);
        MDB_val v;
        check(mdb_get(txn, dbi, &k, &v), "lmdb get");
        int32_t record;
        std::memcpy(&record, v.mv_data, sizeof record);
        if (record <= 0) fail("lmdb value");
    }
    mdb_txn_abort(txn);
    t.find = secondsSince(start);

    start = Clock::now();
    check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "lmdb begin");
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn, dbi, &cursor), "lmdb cursor");
    size_t walked = 0;
    MDB_val k, v;
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST); rc == MDB_SUCCESS;
         rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT))
        ++walked;
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    t.walk = secondsSince(start);
    if (walked != keys.size()) fail("lmdb walk");

    start = Clock::now();
    check(mdb_txn_begin(env, nullptr, 0, &txn), "lmdb begin");
    for (size_t i = 0; i < keys.size(); i += 2) {
        MDB_val key = valueOf(keys[i]);
        check(mdb_del(txn, dbi, &key, nullptr), "lmdb del");
    }
    check(mdb_txn_commit(txn), "lmdb commit");
    t.remove = secondsSince(start);
    mdb_env_close(env);
    return t;
}

constexpr int kRounds = 3;

void keepBest(Times& best, const Times& t) {
    const bool first = best.insert == 0;
    for (double Times::*op : {&Times::insert, &Times::find, &Times::walk, &Times::remove})
        if (first || t.*op < best.*op) best.*op = t.*op;
}

void printRow(const char* name, const Times& t) {
    std::printf("%-16s %9.3f %9.3f %9.3f %9.3f\n", name, t.insert, t.find, t.walk, t.remove);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv, Options{});
    const size_t n = std::max<size_t>(options.keys, 2);
    const ScratchDir dir(options.dir);
    const std::vector<std::string> keys = makeKeys(n);

    // The best of a few rounds, the contenders in turn: the machine is shared, and a round
    // that others' work slows down says little about any of them.
    Times ours, plain, best, lmdb;
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts from nothing; the files of the last one go first.
        for (const char* name : {"BENCH.IDX", "plain.sqlite", "best.sqlite", "bench.lmdb"})
            std::filesystem::remove(dir.file(name));
        keepBest(ours, runEngine(keys, dir.file("BENCH.IDX")));
        keepBest(plain, runSqlite(keys, dir.file("plain.sqlite"),
                                  {"PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF"}));
        keepBest(best, runSqlite(keys, dir.file("best.sqlite"),
                                 {"PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF",
                                  "PRAGMA locking_mode=EXCLUSIVE", "PRAGMA temp_store=MEMORY",
                                  "PRAGMA cache_size=-4194304", "PRAGMA mmap_size=4294967296"}));
        keepBest(lmdb, runLmdb(keys, dir.file("bench.lmdb")));
    }

    std::printf("%zu keys, seconds    insert      find      walk    delete\n", n);
    printRow("index engine", ours);
    printRow("sqlite", plain);
    printRow("sqlite best", best);
    printRow("lmdb", lmdb);
    const auto fastest = [&](double Times::*op) {
        return std::min({plain.*op, best.*op, lmdb.*op}) / (ours.*op);
    };
    std::printf("index-vs-peers insert=%.2f find=%.2f walk=%.2f delete=%.2f\n",
                fastest(&Times::insert), fastest(&Times::find), fastest(&Times::walk),
                fastest(&Times::remove));
    return 0;
}
