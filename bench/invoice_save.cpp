// The save of a new invoice at size: files already holding N invoices (default 100,000, ten
// items each), then S saves (default 10,000) of 10 lines, two of them serialized with one unit
// each, every posting included; once alone and once in shared mode while a second process
// saves as many at the same time. Beside it the same saves written by hand against SQLite (one
// transaction each: the header, the lines, the stock and serial records, the account
// transaction on the customer's running balance, with the indexes the program keeps), alone.
// The saves alone take turns without the journal of postings, with it, and with it made durable
// before each save's first posting (one in twenty).
// The last line (ratio: SQLite's p50 over the engine's, above 1 when the engine is faster):
//
//   invoice-save invoices=N p50_us=N sqlite_p50_us=N ratio=R
//
//   invoice_save [--invoices N] [--saves S] [--dir DIR]

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchInvoices.h"
#include "bench/BenchSqlite.h"
#include "inventory/SerialKeys.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/Journal.h"
#include "storage/TDataPaths.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Statement;
constexpr int kLines = 10;
constexpr int kSerialized = 2;

using benchinvoices::fail;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * share))];
}

std::string codeName(int n) {
    return (n < kSerialized ? "SER" : "CODE") + std::to_string(n);
}

void buildStock(int32_t units) {
    CodeFunc codes(nullptr);
    const int h = codes.openDataFile(FileServices::kReadWrite);
    codes.openIndex();
    for (int n = 0; n < kLines; ++n) {
        codes.clearRecord();
        setFieldText(codes.record().code, codeName(n));
        codes.record().onHand = 1e6f;
        codes.record().serialized = n < kSerialized ? 1 : 0;
        codes.addKey(codeName(n), codes.writeRecord(h, 0));
    }
    codes.closeIndex();
    codes.closeDataFile();
    for (int n = 0; n < kSerialized; ++n) {
        SortedSerialItems received(uint16_t(std::min(units, 8000)), 100);
        for (int32_t u = 0; u < units; ++u) {
            received.insert(
                new TSerialStruct(codeName(n).c_str(), ("U" + std::to_string(u)).c_str()));
            if (received.count() == 8000 || u + 1 == units) {
                if (SerialFunc(nullptr).updateSerials(received, kReceiving, 0) != 1)
                    fail("cannot receive the units");
                received.freeAll();
            }
        }
    }
}

// Saves count invoices; the units of save i are U(first + i) of each serialized code. before
// runs ahead of each save, outside its time.
std::vector<double> saveInvoices(int32_t first, int32_t count,
                                 const std::function<void(int32_t)>& before = {}) {
    std::vector<double> times;
    times.reserve(std::size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        if (before) before(i);
        InvoiceFunc f(nullptr);
        f.header().customerNumber = 1;
        f.header().balance = 10;
        for (int n = 0; n < kLines; ++n) {
            auto* line = new TLineItem;
            setFieldText(line->code, codeName(n));
            line->now = 1;
            line->price = 1;
            if (n < kSerialized) {
                line->serialized = 1;
                line->serials = std::make_unique<SortedSerialItems>(50, 50);
                auto* unit = new TSerialStruct(codeName(n).c_str(),
                                               ("U" + std::to_string(first + i)).c_str());
                unit->setLoadedSerial(unit->serialNumber);
                line->serials->insert(unit);
            }
            f.lines().insert(line);
        }
        const auto start = Clock::now();
        if (f.saveNewInvoice(kInvoiceMode) != 1) fail("a save failed");
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

class SqliteInvoices {
  public:
    explicit SqliteInvoices(const std::string& path) : db_(path) {
        db_.run(
            "CREATE TABLE invoice(id INTEGER PRIMARY KEY, number INTEGER, date TEXT, rec BLOB);"
            "CREATE UNIQUE INDEX invoice_number ON invoice(number);"
            "CREATE INDEX invoice_date ON invoice(date);"
            "CREATE TABLE invitem(id INTEGER PRIMARY KEY, number INTEGER, rec BLOB);"
            "CREATE INDEX invitem_number ON invitem(number);"
            "CREATE TABLE stock(id INTEGER PRIMARY KEY, code TEXT, rec BLOB);"
            "CREATE UNIQUE INDEX stock_code ON stock(code);"
            "CREATE TABLE serial(id INTEGER PRIMARY KEY, serial TEXT, codeserial TEXT, "
            "stocknum TEXT, codeinv TEXT, rec BLOB);"
            "CREATE INDEX serial_serial ON serial(serial);"
            "CREATE INDEX serial_codeserial ON serial(codeserial);"
            "CREATE INDEX serial_stocknum ON serial(stocknum);"
            "CREATE INDEX serial_codeinv ON serial(codeinv);"
            "CREATE TABLE account(id INTEGER PRIMARY KEY, customer TEXT, date TEXT, "
            "trnsact TEXT, rec BLOB);"
            "CREATE INDEX account_customer ON account(customer);"
            "CREATE INDEX account_date ON account(date);"
            "CREATE INDEX account_trnsact ON account(trnsact);");
    }

    // The invoices, stock codes and units the engine's files hold before the saves.
    void build(int32_t invoices, int32_t units) {
        db_.run("BEGIN");
        Statement header(db_, "INSERT INTO invoice(number, date, rec) VALUES(?, ?, ?)");
        Statement line(db_, "INSERT INTO invitem(number, rec) VALUES(?, ?)");
        const std::string day = benchinvoices::dayKey(0);
        for (int32_t i = 1; i <= invoices; ++i) {
            TInvoiceHeader h{};
            h.number = i + 1;
            setFieldText(h.date, day);
            h.customerNumber = 1;
            header.bind(1, h.number).bind(2, day).bindRecord(3, h).done();
            for (int l = 0; l < kLines; ++l) {
                TInvoiceItem item{};
                item.number = h.number;
                setFieldText(item.stockCode, codeName(kSerialized + l % (kLines - kSerialized)));
                item.quantity = 1;
                line.bind(1, h.number).bindRecord(2, item).done();
            }
        }
        Statement code(db_, "INSERT INTO stock(code, rec) VALUES(?, ?)");
        for (int n = 0; n < kLines; ++n) {
            TStockCode r{};
            setFieldText(r.code, codeName(n));
            r.onHand = 1e6f;
            r.serialized = n < kSerialized ? 1 : 0;
            code.bind(1, codeName(n)).bindRecord(2, r).done();
        }
        Statement unit(db_,
                       "INSERT INTO serial(serial, codeserial, stocknum, codeinv, rec) "
                       "VALUES(?, ?, ?, ?, ?)");
        for (int n = 0; n < kSerialized; ++n) {
            for (int32_t u = 0; u < units; ++u) {
                const TSerialStruct r(codeName(n).c_str(), ("U" + std::to_string(u)).c_str());
                unit.bind(1, serialkeys::serial(r))
                    .bind(2, serialkeys::codeSerial(r))
                    .bind(3, serialkeys::stockNumber(r))
                    .bind(4, serialkeys::invoice(r))
                    .bindRecord(5, r)
                    .done();
            }
        }
        db_.run("COMMIT");
    }

    // Saves count invoices as saveInvoices does; the microseconds of each.
    std::vector<double> save(int32_t first, int32_t count) {
        Statement last(db_, "SELECT max(number) FROM invoice");
        Statement header(db_, "INSERT INTO invoice(number, date, rec) VALUES(?, ?, ?)");
        Statement line(db_, "INSERT INTO invitem(number, rec) VALUES(?, ?)");
        Statement unitByCode(db_, "SELECT id, rec FROM serial WHERE codeserial = ?");
        Statement unitSold(db_, "UPDATE serial SET codeinv = ?, rec = ? WHERE id = ?");
        Statement stock(db_, "SELECT id, rec FROM stock WHERE code = ?");
        Statement stockPosted(db_, "UPDATE stock SET rec = ? WHERE id = ?");
        Statement lastTransaction(
            db_,
            "SELECT rec FROM account WHERE customer = ? ORDER BY customer DESC, id DESC LIMIT 1");
        Statement transaction(
            db_, "INSERT INTO account(customer, date, trnsact, rec) VALUES(?, ?, ?, ?)");
        std::vector<double> times;
        times.reserve(std::size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const auto start = Clock::now();
            db_.run("BEGIN IMMEDIATE");
            TInvoiceHeader h{};
            h.customerNumber = 1;
            h.balance = 10;
            FileServices::todayKey(h.date);
            if (!last.row()) fail("sqlite: no last number");
            h.number = int32_t(last.integer(0)) + 1;
            last.reset();
            header.bind(1, h.number).bind(2, std::string_view(h.date)).bindRecord(3, h).done();
            for (int n = 0; n < kLines; ++n) {
                TInvoiceItem item{};
                item.number = h.number;
                setFieldText(item.stockCode, codeName(n));
                item.quantity = 1;
                item.unitPrice = 1;
                if (n < kSerialized) {
                    // The unit's cost goes on the line; the unit leaves on this invoice.
                    TSerialStruct unit;
                    const std::string serial = "U" + std::to_string(first + i);
                    unitByCode.bind(1, serialkeys::codeSerial(codeName(n), serial));
                    if (!unitByCode.row()) fail("sqlite: no unit");
                    const int64_t id = unitByCode.integer(0);
                    unitByCode.record(1, unit);
                    unitByCode.reset();
                    item.serialized = 1;
                    item.actualCost = unit.cost;
                    unit.invoiceNumber = h.number;
                    unitSold.bind(1, serialkeys::invoice(unit))
                        .bindRecord(2, unit)
                        .bind(3, id)
                        .done();
                }
                line.bind(1, h.number).bindRecord(2, item).done();
                TStockCode code;
                stock.bind(1, codeName(n));
                if (!stock.row()) fail("sqlite: no stock code");
                const int64_t id = stock.integer(0);
                stock.record(1, code);
                stock.reset();
                code.onHand -= item.quantity;
                stockPosted.bindRecord(1, code).bind(2, id).done();
            }
            TARTransaction t{};
            t.customerNumber = 1;
            t.type = arledger::kInvoice;
            t.number = h.number;
            t.amount = h.balance;
            const std::string customer = numberKey(1);
            lastTransaction.bind(1, customer);
            if (lastTransaction.row()) {
                TARTransaction previous;
                lastTransaction.record(0, previous);
                t.balance = previous.balance;
            }
            lastTransaction.reset();
            t.balance += t.amount;
            std::memcpy(t.date, h.date, sizeof t.date);
            transaction.bind(1, customer)
                .bind(2, std::string_view(t.date))
                .bind(3, numberKey(t.number))
                .bindRecord(4, t)
                .done();
            db_.run("COMMIT");
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return times;
    }

  private:
    bench::SqliteDb db_;
};

}  // namespace

int main(int argc, char** argv) {
    int32_t invoices = 100000, saves = 10000;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--invoices")
            invoices = std::atoi(argv[i + 1]);
        else if (option == "--saves")
            saves = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else
            fail("unknown option");
    }
    if (invoices < 0 || saves < 1) fail("counts must be positive");
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "invoice-save-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
        dir = pattern;
    }
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->dataDirectory, dir.c_str(), sizeof pathRecord->dataDirectory - 1);

    benchinvoices::buildInvoices(dir, invoices, kLines, [](int l) {
        return codeName(kSerialized + l % (kLines - kSerialized));
    });
    const int32_t durableSaves = std::max(1, saves / 10);
    buildStock(saves * 4);
    std::printf("built %d invoices in %s\n", invoices, dir.c_str());

    // Without the journal, with it and with it durable, taking turns so that each meets the
    // files and the machine as the others do.
    enum Journal { kOff, kOn, kDurable };
    const auto journalOf = [durableSaves, saves](int32_t i) {
        return i % (2 * saves / durableSaves) == 0 ? kDurable : i % 2 == 0 ? kOff : kOn;
    };
    const std::vector<double> all = saveInvoices(0, 2 * saves, [&](int32_t i) {
        journal::close();
        if (journalOf(i) != kOff && !journal::open(journalOf(i) == kDurable))
            fail("cannot open the journal");
    });
    journal::close();
    std::vector<double> alone, journaled, durable;
    for (int32_t i = 0; i < 2 * saves; ++i)
        (journalOf(i) == kOff  ? alone
         : journalOf(i) == kOn ? journaled
                               : durable)
            .push_back(all[std::size_t(i)]);

    std::vector<double> peer;
    {
        // The peer starts empty, as the engine's files do, even in a folder an earlier run used.
        const std::string database = dir + "/invoices.sqlite";
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(database + suffix);
        SqliteInvoices sqlite(database);
        sqlite.build(invoices, saves * 3);
        peer = sqlite.save(0, saves);
    }

    sharedMode = true;
    const pid_t other = ::fork();
    if (other == 0) {
        saveInvoices(3 * saves, saves);
        ::_exit(0);
    }
    const std::vector<double> shared = saveInvoices(2 * saves, saves);
    int status = 0;
    ::waitpid(other, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the second process failed");

    if (ownDir) std::filesystem::remove_all(dir);
    const double p50 = percentile(alone, 0.5), sqliteP50 = percentile(peer, 0.5);
    std::printf("engine: lines=%d p50_us=%.0f p99_us=%.0f shared_p50_us=%.0f\n", kLines, p50,
                percentile(alone, 0.99), percentile(shared, 0.5));
    std::printf(
        "journal: p50_us=%.0f p99_us=%.0f durable_p50_us=%.0f durable_p99_us=%.0f "
        "(%d durable saves)\n",
        percentile(journaled, 0.5), percentile(journaled, 0.99), percentile(durable, 0.5),
        percentile(durable, 0.99), durableSaves);
    std::printf("sqlite: p50_us=%.0f p99_us=%.0f\n", sqliteP50, percentile(peer, 0.99));
    std::printf("invoice-save invoices=%d p50_us=%.0f sqlite_p50_us=%.0f ratio=%.2f\n", invoices,
                p50, sqliteP50, sqliteP50 / p50);
    return 0;
}
