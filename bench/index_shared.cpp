// Several workstations on one index in shared mode: 2 and 4 processes, each doing a mix of
// finds (80%), adds (10%), deletes (5%) and walks of 100 entries (5%) on one index of random
// 15-character keys, against SQLite in WAL mode with synchronous=NORMAL doing the same mix
// from as many processes, one transaction per operation. A walk counts as one operation; in
// the engine it is a locate and 99 nexts, each its own locked operation as a workstation's
// list does it.
//
//   index_shared [--keys N] [--ops M] [--dir DIR]
//
// M operations per process (default 60000); each figure is the best of 3 rounds. Last line:
//   index-shared procs=4 ops_per_s=N sqlite_ops_per_s=N ratio=R

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"

namespace {

using namespace bench;

constexpr int kWalkLength = 100;
constexpr int kRounds = 3;

// One workstation's view of the store: what the mix does, whatever keeps the keys.
struct Store {
    virtual ~Store() = default;
    virtual bool find(const std::string& key) = 0;
    virtual bool add(const std::string& key, int32_t record) = 0;
    virtual bool remove(const std::string& key, int32_t record) = 0;
    // Entries from the first key not below key; answers how many were read.
    virtual int walk(const std::string& key, int count) = 0;
};

class EngineStore : public Store {
  public:
    explicit EngineStore(const std::string& path) { indexOpen(path, d_, 0); }
    ~EngineStore() override { indexClose(d_); }
    bool find(const std::string& key) override {
        setIndexKey(e_, key);
        return indexFind(e_, d_) == 1;
    }
    bool add(const std::string& key, int32_t record) override {
        setIndexKey(e_, key);
        e_.recordOffset = record;
        return indexAdd(e_, d_) == 1;
    }
    bool remove(const std::string& key, int32_t record) override {
        setIndexKey(e_, key);
        e_.recordOffset = record;
        return indexDelete(e_, d_) == 1;
    }
    int walk(const std::string& key, int count) override {
        setIndexKey(e_, key);
        int read = 0;
        for (int16_t r = indexLocate(e_, d_); r >= 0 && read < count; r = indexNext(e_, d_)) ++read;
        return read;
    }

  private:
    IndexDescriptor d_{};
    IndexEntry e_{};
};

class SqliteStore : public Store {
  public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("sqlite open");
        // First: the pragmas after it read the schema, which may meet another writer's lock.
        exec(db_, "PRAGMA busy_timeout=10000");
        exec(db_, "PRAGMA synchronous=NORMAL");
        exec(db_, "PRAGMA cache_size=-262144");
        exec(db_, "PRAGMA mmap_size=1073741824");
        sel_ = prepare(db_, "SELECT rec FROM k WHERE key = ?");
        ins_ = prepare(db_, "INSERT INTO k(key, rec) VALUES(?, ?)");
        del_ = prepare(db_, "DELETE FROM k WHERE key = ?");
        walk_ = prepare(db_, "SELECT key, rec FROM k WHERE key >= ? ORDER BY key LIMIT ?");
    }
    ~SqliteStore() override {
        for (sqlite3_stmt* s : {sel_, ins_, del_, walk_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    bool find(const std::string& key) override {
        bindKey(sel_, key);
        const bool found = sqlite3_step(sel_) == SQLITE_ROW && sqlite3_column_int(sel_, 0) > 0;
        sqlite3_reset(sel_);
        return found;
    }
    bool add(const std::string& key, int32_t record) override {
        bindKey(ins_, key);
        sqlite3_bind_int(ins_, 2, record);
        return stepDone(ins_) == SQLITE_DONE;
    }
    bool remove(const std::string& key, int32_t) override {
        bindKey(del_, key);
        return stepDone(del_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
    }
    int walk(const std::string& key, int count) override {
        bindKey(walk_, key);
        sqlite3_bind_int(walk_, 2, count);
        int read = 0;
        while (sqlite3_step(walk_) == SQLITE_ROW)
            if (sqlite3_column_text(walk_, 0) && sqlite3_column_int(walk_, 1) >= 0) ++read;
        sqlite3_reset(walk_);
        return read;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt *sel_ = nullptr, *ins_ = nullptr, *del_ = nullptr, *walk_ = nullptr;
};

// The mix of one workstation. Finds look for keys of the initial set, which nobody deletes;
// each process deletes only keys it added itself.
void runMix(Store& store, const std::vector<std::string>& keys, int process, long ops) {
    std::mt19937_64 rng(1000 + static_cast<uint64_t>(process));
    std::vector<std::pair<std::string, int32_t>> added;
    long serial = 0;
    for (long op = 0; op < ops; ++op) {
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 80) {
            if (!store.find(keys[rng() % keys.size()])) fail("find");
        } else if (kind < 90 || added.empty()) {
            // Lower case keeps the added keys apart from the initial ones.
            char key[40];
            std::snprintf(key, sizeof key, "w%02dn%010ld", process, serial++);
            const int32_t record = static_cast<int32_t>(serial * 64);
            if (!store.add(key, record)) fail("add");
            added.emplace_back(key, record);
        } else if (kind < 95) {
            const size_t i = rng() % added.size();
            if (!store.remove(added[i].first, added[i].second)) fail("delete");
            added[i] = added.back();
            added.pop_back();
        } else {
            if (store.walk(keys[rng() % keys.size()], kWalkLength) <= 0) fail("walk");
        }
    }
}

// Runs the mix in `procs` processes at once; answers operations per second over all of them.
double runProcesses(int procs, long ops, const std::function<void(int)>& workstation) {
    int start[2];
    if (::pipe(start) != 0) fail("pipe");
    std::vector<pid_t> children;
    for (int p = 0; p < procs; ++p) {
        const pid_t pid = ::fork();
        if (pid < 0) fail("fork");
        if (pid == 0) {
            ::close(start[1]);
            char c;
            if (::read(start[0], &c, 1) != 0) ::_exit(3);
            workstation(p);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    const auto began = Clock::now();
    ::close(start[1]);  // everyone starts at once
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a workstation failed");
    }
    return static_cast<double>(procs) * static_cast<double>(ops) / secondsSince(began);
}

void buildEngine(const std::vector<std::string>& keys, const std::string& path) {
    IndexDescriptor d{};
    indexCreate(path, d, 0);
    IndexEntry e{};
    for (size_t i = 0; i < keys.size(); ++i) {
        setIndexKey(e, keys[i]);
        e.recordOffset = static_cast<int32_t>(i + 1) * 128;
        if (indexAdd(e, d) != 1) fail("engine build");
    }
    indexClose(d);
}

void buildSqlite(const std::vector<std::string>& keys, const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("sqlite open");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, kSqliteTable);
    sqlite3_stmt* ins = prepare(db, "INSERT INTO k(key, rec) VALUES(?, ?)");
    exec(db, "BEGIN");
    for (size_t i = 0; i < keys.size(); ++i) {
        bindKey(ins, keys[i]);
        sqlite3_bind_int(ins, 2, static_cast<int>(i + 1) * 128);
        if (stepDone(ins) != SQLITE_DONE) fail("sqlite build");
    }
    exec(db, "COMMIT");
    sqlite3_finalize(ins);
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    Options defaults;
    defaults.ops = 60000;
    const Options options = parseOptions(argc, argv, defaults);
    const size_t n = std::max<size_t>(options.keys, 2 * kWalkLength);
    const long ops = std::max(options.ops, 1L);
    const ScratchDir dir(options.dir);
    const std::vector<std::string> keys = makeKeys(n);
    const std::string indexPath = dir.file("SHARED.IDX");
    const std::string sqlitePath = dir.file("shared.sqlite");
    buildEngine(keys, indexPath);
    buildSqlite(keys, sqlitePath);

    std::printf("%zu keys, %ld operations per process\n", n, ops);
    std::printf("procs   engine ops/s   sqlite ops/s   ratio\n");
    double engine = 0, sqlite = 0;
    int first = 0;  // process numbers are not used twice, so neither are added keys
    for (const int procs : {2, 4}) {
        // The best of a few rounds, taken in turn: the machine is shared, and a round that
        // others' work slows down says little about either.
        engine = sqlite = 0;
        for (int round = 0; round < kRounds; ++round) {
            engine = std::max(engine, runProcesses(procs, ops, [&](int p) {
                                  sharedMode = true;
                                  EngineStore store(indexPath);
                                  runMix(store, keys, first + p, ops);
                              }));
            sqlite = std::max(sqlite, runProcesses(procs, ops, [&](int p) {
                                  SqliteStore store(sqlitePath);
                                  runMix(store, keys, first + p, ops);
                              }));
            first += procs;
        }
        std::printf("%5d %14.0f %14.0f %7.2f\n", procs, engine, sqlite, engine / sqlite);
        std::fflush(stdout);
    }
    std::printf("index-shared procs=4 ops_per_s=%.0f sqlite_ops_per_s=%.0f ratio=%.2f\n", engine,
                sqlite, engine / sqlite);
    return 0;
}
