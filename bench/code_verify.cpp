// Index verification of the stock code file: 1,000,000 stock records, first on the sound
// index, then with COUNT.IDX removed. Beside it the same verification written by hand against
// SQLite: the records in one table and COUNT.IDX as a table of (key, record) pairs, walked
// against the records, then each record looked up in it and added when missing. The last line
// times the verification of the sound index (ratio: SQLite's time over the program's, above 1
// when the program is faster):
//
//   code-verify records=N ms=N sqlite_ms=N ratio=R
//
//   code_verify [--records N] [--dir DIR]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/BenchSqlite.h"
#include "inventory/CodeFunc.h"

namespace {

std::string codeOf(int n) {
    char code[16];
    // Codes in a shuffled order, so that the index is not built from sorted input.
    std::snprintf(code, sizeof code, "K%07d", int((int64_t(n) * 7919) % 1000003));
    return code;
}

void fill(int n, TStockCode& record) {
    setFieldText(record.code, codeOf(n));
    setFieldText(record.description, "Stock item");
    record.onHand = float(n % 17);
}

void buildSqlite(const bench::SqliteDb& db, int count) {
    db.run(
        "CREATE TABLE stock(id INTEGER PRIMARY KEY, rec BLOB);"
        "CREATE TABLE count_idx(key TEXT, rec INTEGER, PRIMARY KEY(key, rec)) WITHOUT ROWID;"
        "BEGIN");
    bench::Statement record(db, "INSERT INTO stock(id, rec) VALUES(?, ?)");
    bench::Statement key(db, "INSERT INTO count_idx(key, rec) VALUES(?, ?)");
    for (int n = 1; n <= count; ++n) {
        TStockCode r{};
        fill(n, r);
        record.bind(1, n).bindRecord(2, r).done();
        key.bind(1, codeOf(n)).bind(2, n).done();
    }
    db.run("COMMIT");
}

// The verification's two passes: entries whose record is gone or holds another key go; every
// record gets its entry.
void sqliteVerify(const bench::SqliteDb& db) {
    bench::Statement entries(db, "SELECT key, rec FROM count_idx ORDER BY key, rec");
    bench::Statement byId(db, "SELECT rec FROM stock WHERE id = ?");
    bench::Statement drop(db, "DELETE FROM count_idx WHERE key = ? AND rec = ?");
    bench::Statement records(db, "SELECT id, rec FROM stock ORDER BY id");
    bench::Statement present(db, "SELECT 1 FROM count_idx WHERE key = ? AND rec = ?");
    bench::Statement add(db, "INSERT INTO count_idx(key, rec) VALUES(?, ?)");
    db.run("BEGIN IMMEDIATE");
    TStockCode r;
    std::vector<std::pair<std::string, int64_t>> stale;
    while (entries.row()) {
        const std::string_view key = entries.text(0);
        const int64_t id = entries.integer(1);
        byId.bind(1, id);
        const bool holds = byId.row() && (byId.record(0, r), fieldText(r.code) == key);
        byId.reset();
        if (!holds) stale.emplace_back(key, id);
    }
    for (const auto& [key, id] : stale) drop.bind(1, key).bind(2, id).done();
    while (records.row()) {
        const int64_t id = records.integer(0);
        records.record(1, r);
        present.bind(1, fieldText(r.code)).bind(2, id);
        const bool there = present.row();
        present.reset();
        if (!there) add.bind(1, fieldText(r.code)).bind(2, id).done();
    }
    db.run("COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    int count = 1000000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvcode");
    if (dir.empty()) return 1;
    bench::writeCodeFile(dir / "COUNT.DAT", count, fill);

    CodeFunc codes(nullptr);
    codes.verifyIndex();  // builds the index

    bench::Clock::time_point start = bench::Clock::now();
    codes.verifyIndex();
    const long check = bench::millisecondsSince(start);

    std::filesystem::remove(dir / "COUNT.IDX");
    start = bench::Clock::now();
    codes.verifyIndex();
    const long rebuild = bench::millisecondsSince(start);

    long sqliteCheck = 0, sqliteRebuild = 0;
    {
        const bench::SqliteDb db((dir / "codes.sqlite").string());
        buildSqlite(db, count);
        start = bench::Clock::now();
        sqliteVerify(db);
        sqliteCheck = bench::millisecondsSince(start);
        db.run("DELETE FROM count_idx");
        start = bench::Clock::now();
        sqliteVerify(db);
        sqliteRebuild = bench::millisecondsSince(start);
    }

    std::filesystem::remove_all(dir);
    std::printf("engine: check_ms=%ld rebuild_ms=%ld\n", check, rebuild);
    std::printf("sqlite: check_ms=%ld rebuild_ms=%ld\n", sqliteCheck, sqliteRebuild);
    std::printf("code-verify records=%d ms=%ld sqlite_ms=%ld ratio=%.2f\n", count, check,
                sqliteCheck, double(sqliteCheck) / double(std::max(check, 1L)));
    return 0;
}
