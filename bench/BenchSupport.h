#pragma once

// What the index benchmarks share: the keys, the clock, a scratch directory and the few
// SQLite calls they make.

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::exit(2);
}

// n distinct random keys of 15 characters from A-Z and 0-9, the same for every run.
inline std::vector<std::string> makeKeys(size_t n) {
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

// The options of the index benchmarks: --keys N, --dir DIR (where the scratch files go) and,
// when ops is given a default, --ops M. Exits with a usage line on anything else.
struct Options {
    size_t keys = 1000000;
    long ops = -1;  // -1: the benchmark takes no --ops
    std::string dir = std::filesystem::temp_directory_path().string();
};

inline Options parseOptions(int argc, char** argv, Options o) {
    const bool takesOps = o.ops >= 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--keys") == 0 && hasValue) {
            o.keys = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--ops") == 0 && hasValue && takesOps) {
            o.ops = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--dir") == 0 && hasValue) {
            o.dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--keys N]%s [--dir DIR]\n", argv[0],
                         takesOps ? " [--ops M]" : "");
            std::exit(2);
        }
    }
    return o;
}

// A directory that is removed with everything in it when the object ends.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& base) {
        std::string pattern = base + "/kvbench-XXXXXX";
        if (!::mkdtemp(pattern.data())) fail("mkdtemp");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) fail(error ? error : sql);
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    return s;
}

inline void bindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Runs one statement that returns no row (or whose rows are not wanted) and resets it.
inline int stepDone(sqlite3_stmt* s) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
    return rc;
}

// The key table both benchmarks give SQLite: the key as primary key, no separate rowid.
inline constexpr const char* kSqliteTable =
    "CREATE TABLE k(key TEXT PRIMARY KEY, rec INTEGER) WITHOUT ROWID";

}  // namespace bench
