// The month-to-date detailed sales report (148) to a file over a month of 100,000 invoices with
// 10 items each, one item in ten serialized with its unit on file; beside it the same report
// written by hand against SQLite holding the same records with the indexes the report reads
// (invoices by date, items by invoice, stock by code, units by code and invoice). The last line
// (ratio: SQLite's time over the program's, above 1 when the program is faster):
//
//   sales-report items=N ms=N sqlite_ms=N ratio=R
//
//   sales_report [--invoices N] [--dir DIR]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/BenchInvoices.h"
#include "bench/BenchSqlite.h"
#include "inventory/SerialKeys.h"
#include "sales/SalesReports.h"
#include "sales/SalesResources.h"
#include "services/ReportText.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TSerialStruct.h"
#include "tests/support/ReportFiles.h"

namespace {

constexpr int kItemsPerInvoice = 10;
// Code numbers wrap at this count, so codeOf can turn any non-negative number into one of the
// codes C00000 to C00999 that buildStore puts in COUNT.DAT.
constexpr int kCodes = 1000;

std::string codeOf(int n) {
    char code[16];
    // The remainder comes before the padding: 1234 gives 234 and then "C00234".
    std::snprintf(code, sizeof code, "C%05d", n % kCodes);
    return code;
}

// The records of the store, as buildStore writes them, kept for the SQLite side.
struct Store {
    std::vector<TStockCode> codes;
    std::vector<TInvoiceHeader> headers;
    std::vector<TInvoiceItem> items;
    std::vector<TSerialStruct> units;
};

// Writes the program's data files and indexes and leaves the same records in store, so buildSqlite
// loads exactly what the program will read. Slot 0 of each invoice, item and unit file holds the
// data version, so record i begins at i times the record size, and the index entries are computed
// that way.
void buildStore(const std::filesystem::path& dir, int32_t invoices, Store& store) {
    using benchinvoices::writeIndex;
    using benchinvoices::writeRecords;
    std::vector<std::pair<std::string, int32_t>> codeKeys;
    bench::writeCodeFile(dir / "COUNT.DAT", kCodes, [&](int n, TStockCode& r) {
        // Record n carries code n - 1, so record 11 holds C00010. The serialized test below uses
        // the same n - 1, which marks the codes ending in 0.
        const std::string code = codeOf(n - 1);
        setFieldText(r.code, code);
        setFieldText(r.description, "Bench item " + code);
        setFieldText(r.manufacturer, "BENCHCO");
        r.serialized = (n - 1) % 10 == 0 ? 1 : 0;
        codeKeys.emplace_back(code, n * int32_t(sizeof(TStockCode)));
        // The copy for SQLite is taken last, once the fields above are filled in.
        store.codes.push_back(r);
    });
    writeIndex((dir / "COUNT.IDX").string(), 0, codeKeys);

    std::vector<TInvoiceHeader> headers(std::size_t(invoices) + 1);
    // One slot per item plus the version record in slot 0.
    std::vector<TInvoiceItem> items(std::size_t(invoices) * kItemsPerInvoice + 1);
    RecordFile<TInvoiceHeader>::putDataVersion(headers[0]);
    RecordFile<TInvoiceItem>::putDataVersion(items[0]);
    std::vector<std::pair<std::string, int32_t>> numbers, dates, itemKeys, unitKeys;
    FILE* units = std::fopen((dir / "SERIAL.DAT").c_str(), "wb");
    // This one record is reused: first as the version record at the head of SERIAL.DAT, then for
    // each unit in turn.
    TSerialStruct unit;
    RecordFile<TSerialStruct>::putDataVersion(unit);
    std::fwrite(&unit, sizeof unit, 1, units);
    int32_t unitCount = 0;
    for (int32_t i = 1; i <= invoices; ++i) {
        TInvoiceHeader& h = headers[std::size_t(i)];
        h.number = i + 1;
        char date[16];
        // Spreads the invoices evenly over the 31 days in ascending order. With 100,000 invoices,
        // i = 1 gives day 1, and i = 100,000 gives 99,999 * 31 / 100,000 = 30, so day 31. The
        // product is taken in 64 bits so that a large invoice count cannot overflow it.
        std::snprintf(date, sizeof date, "199503%02d", 1 + int((int64_t(i - 1) * 31) / invoices));
        setFieldText(h.date, date);
        h.taxRate = 8;
        h.gstRate = 7;
        h.taxOnGst = 1;
        numbers.emplace_back(numberKey(h.number), i * int32_t(sizeof(TInvoiceHeader)));
        dates.emplace_back(date, i * int32_t(sizeof(TInvoiceHeader)));
        for (int l = 0; l < kItemsPerInvoice; ++l) {
            // Items lie in invoice order after the version record: invoice i = 3 with l = 4 goes
            // to slot 2 * 10 + 4 + 1 = 25.
            const std::size_t at = std::size_t(i - 1) * kItemsPerInvoice + std::size_t(l) + 1;
            TInvoiceItem& item = items[at];
            item.number = h.number;
            // Codes whose number ends in 0 are the serialized ones: one item in ten.
            const std::string code = l == 0 ? codeOf(i * 10) : codeOf(i * 100 + l * 10 + 1 + i % 9);
            // For i = 12 the first item gets 120, C00120, a serialized code. Its item l = 3 gets
            // 1200 + 30 + 1 + 3 = 1234, C00234. The part 1 + i % 9 runs from 1 to 9, so the other
            // nine items never land on a code ending in 0.
            setFieldText(item.stockCode, code);
            item.quantity = 1;
            item.unitPrice = 19.99f;
            item.cost = 11.5f;
            // Runs through the four flag values 0 to 3, so the items of an invoice are not all
            // taxed alike.
            item.taxFlags = uint8_t(l % 4);
            itemKeys.emplace_back(numberKey(h.number), int32_t(at * sizeof(TInvoiceItem)));
            // What follows is for the serialized first item, which gets one unit in SERIAL.DAT.
            if (l != 0) continue;
            item.serialized = 1;
            item.actualCost = 12.25f;
            unit = TSerialStruct(code.c_str(), ("SN" + std::to_string(i)).c_str());
            // The count goes up before it is used for the index offset below. The first unit is
            // therefore number 1 and sits one record in, just after the version record.
            unit.stockNumber = ++unitCount;
            unit.cost = 12.25f;
            unit.invoiceNumber = h.number;
            std::fwrite(&unit, sizeof unit, 1, units);
            unitKeys.emplace_back(serialkeys::codeDocument(code, h.number),
                                  unitCount * int32_t(sizeof(TSerialStruct)));
            store.units.push_back(unit);
        }
    }
    std::fclose(units);
    writeRecords((dir / "INVOICE.DAT").string(), headers);
    writeRecords((dir / "INVITEMS.DAT").string(), items);
    // The second argument is 0 for invoice numbers, each used once, and 1 for the date and item
    // indexes, where one key leads to many records: ten items share each invoice number.
    writeIndex((dir / "INVOICE.IDX").string(), 0, numbers);
    writeIndex((dir / "INVDATE.IDX").string(), 1, dates);
    writeIndex((dir / "INVITEMS.IDX").string(), 1, itemKeys);
    writeIndex((dir / "SERINV.IDX").string(), 1, unitKeys);
    // The version record in slot 0 is left out, since the SQLite tables hold real records only.
    store.headers.assign(headers.begin() + 1, headers.end());
    store.items.assign(items.begin() + 1, items.end());
}

// Each table keeps the whole record as a blob beside the columns that are searched, so
// sqliteReport gets back the same structures the program reads from its own files.
void buildSqlite(const std::string& path, const Store& store) {
    using bench::Statement;
    const bench::SqliteDb db(path);
    // BEGIN ends the script, so all the inserts below fall into one transaction closed by the
    // COMMIT at the end. Without it SQLite would commit after each row, and loading over a million
    // rows would take far longer.
    db.run(
        "CREATE TABLE stock(id INTEGER PRIMARY KEY, code TEXT, rec BLOB);"
        "CREATE UNIQUE INDEX stock_code ON stock(code);"
        "CREATE TABLE invoice(id INTEGER PRIMARY KEY, number INTEGER, date TEXT, rec BLOB);"
        "CREATE UNIQUE INDEX invoice_number ON invoice(number);"
        "CREATE INDEX invoice_date ON invoice(date);"
        "CREATE TABLE invitem(id INTEGER PRIMARY KEY, number INTEGER, rec BLOB);"
        "CREATE INDEX invitem_number ON invitem(number);"
        "CREATE TABLE serial(id INTEGER PRIMARY KEY, codeinv TEXT, rec BLOB);"
        "CREATE INDEX serial_codeinv ON serial(codeinv);"
        "BEGIN");
    Statement code(db, "INSERT INTO stock(code, rec) VALUES(?, ?)");
    for (const TStockCode& r : store.codes) code.bind(1, fieldText(r.code)).bindRecord(2, r).done();
    Statement header(db, "INSERT INTO invoice(number, date, rec) VALUES(?, ?, ?)");
    for (const TInvoiceHeader& h : store.headers)
        header.bind(1, h.number).bind(2, fieldText(h.date)).bindRecord(3, h).done();
    Statement item(db, "INSERT INTO invitem(number, rec) VALUES(?, ?)");
    // Rows go in by file order and SQLite hands out rising ids, which is what lets sqliteReport
    // ask for the newest item first by id.
    for (const TInvoiceItem& i : store.items) item.bind(1, i.number).bindRecord(2, i).done();
    Statement unit(db, "INSERT INTO serial(codeinv, rec) VALUES(?, ?)");
    for (const TSerialStruct& u : store.units)
        unit.bind(1, serialkeys::invoice(u)).bindRecord(2, u).done();
    db.run("COMMIT");
}

// The detailed sales report's walk and lines, the records read through SQL: the invoices of the
// month by date, each one's items (newest first, as the index gives them), each item's stock
// record and a serialized item's units; the lines go to a text file.
void sqliteReport(const std::string& path, const std::string& file) {
    using bench::Statement;
    const bench::SqliteDb db(path);
    // Dates are YYYYMMDD text of fixed width, so comparing them as text gives calendar order, and
    // both ends of the range are included.
    Statement invoices(db, "SELECT rec FROM invoice WHERE date >= ? AND date <= ? ORDER BY date");
    Statement items(db, "SELECT rec FROM invitem WHERE number = ? ORDER BY id DESC");
    Statement stock(db, "SELECT rec FROM stock WHERE code = ?");
    Statement units(db, "SELECT rec FROM serial WHERE codeinv = ?");
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) benchinvoices::fail("cannot write the report");
    const auto print = [&](const std::string& line) {
        std::fputs(line.c_str(), out);
        std::fputs("\r\n", out);
    };
    const int precision = 2;
    // Running totals for the last line. They are kept in float, as the figures added to them are
    // printed as money with two decimals.
    float quantity = 0, gross = 0, cost = 0;
    TInvoiceHeader h;
    TInvoiceItem it;
    TStockCode record;
    TSerialStruct unit;
    // One read transaction covers the whole walk, so the nested lookups all see the same state of
    // the database.
    db.run("BEGIN");
    invoices.bind(1, "19950301").bind(2, "19950331");
    while (invoices.row()) {
        invoices.record(0, h);
        items.bind(1, h.number);
        while (items.row()) {
            items.record(0, it);
            // The query chose rows by the number column; this compares the number inside the
            // stored record itself.
            if (it.number != h.number) continue;
            const std::string code(fieldText(it.stockCode));
            stock.bind(1, code);
            // record outlives the loop, so a code without a stock row must clear it. Otherwise the
            // line would show the description and maker of the item before.
            if (stock.row())
                stock.record(0, record);
            else
                record = TStockCode{};
            // At most one row is read here because codes are unique, so the lookup is ended by
            // hand. The item and unit queries are instead read until they have no more rows.
            stock.reset();
            // The header goes in with the item because it holds the tax rates the figures depend
            // on.
            const SalesItemFigures f = salesItemFigures(h, it);
            quantity += it.quantity;
            gross += f.extended;
            cost += f.cost;
            print(reportText("%-15s %-20s  %-20s %7ld   %9.*f   %7.2f  %8.2f  %8.2f", code.c_str(),
                             std::string(fieldText(record.description)).c_str(),
                             std::string(fieldText(record.manufacturer)).c_str(), long(h.number),
                             precision, double(it.unitPrice), double(it.quantity), double(f.tax),
                             double(f.gst)) +
                  reportText("   %9.2f   %9.2f", double(f.cost), double(f.net)));
            if (it.serialized != 1) continue;
            units.bind(1, serialkeys::codeDocument(code, h.number));
            while (units.row()) {
                units.record(0, unit);
                // The margin is the item's price less the unit's own cost: 19.99 - 12.25 = 7.74.
                // roundMoney works on the variable itself, so it must run before the value is
                // printed.
                float margin = it.unitPrice - unit.cost;
                FileServices::roundMoney(margin);
                // A width on %c with a blank as its argument prints that many blanks, so %30c
                // indents the unit line by 30 columns.
                print(reportText("%30cStock #: %8ld%12cSerial #: %-10s%33c%8.*f    %8.2f", ' ',
                                 long(unit.stockNumber), ' ',
                                 std::string(fieldText(unit.serialNumber)).c_str(), ' ', precision,
                                 double(unit.cost), double(margin)));
            }
        }
    }
    db.run("COMMIT");
    // Gross, quantity and cost were summed over the item lines; the last figure is gross less
    // cost.
    print(reportText("%51cTotals:%10c%10.2f  %8.2f  %10.2f  %10.2f", ' ', ' ', double(gross),
                     double(quantity), double(cost), double(gross - cost)));
    std::fclose(out);
}

}  // namespace

// Builds both stores before any clock starts, then times the program's report and the SQLite one
// in turn over the same month. Options are read in pairs, so a last word without a value is
// ignored.
int main(int argc, char** argv) {
    int32_t invoices = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--invoices") == 0) invoices = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvsalesrep");
    if (dir.empty()) return 1;
    Store store;
    buildStore(dir, invoices, store);
    const std::string database = (dir / "sales.sqlite").string();
    buildSqlite(database, store);
    // Both reports read from disk, so the copies in memory are released before the timing.
    store = Store{};

    const bench::Clock::time_point start = bench::Clock::now();
    {
        const std::string file = (dir / "MTD.RPT").string();
        auto device = std::make_unique<zAbstractPrinterDisplay>();
        device->outputToFile(nullptr, createReportFile(file), file.c_str());
        SalesReports reports(nullptr);
        // The period must be set before batchSalesReport, which is passed nothing but the device.
        // It has to match the dates bound in sqliteReport, or the two sides would do different
        // work.
        setFieldText(reports.criteria.dateBegin, "19950301");
        setFieldText(reports.criteria.dateEnd, "19950331");
        reports.batchSalesReport(device.get());
    }
    // The block above has ended, so destroying the device and the report object counts in ms, just
    // as sqliteReport's time includes opening and closing its database and file.
    const long ms = bench::millisecondsSince(start);
    const bench::Clock::time_point peerStart = bench::Clock::now();
    sqliteReport(database, (dir / "PEER.RPT").string());
    const long sqliteMs = bench::millisecondsSince(peerStart);
    std::filesystem::remove_all(dir);
    // A run of 200 ms against 500 ms for SQLite prints 2.50. A time of 0 ms is taken as 1 so the
    // division is always possible.
    std::printf("sales-report items=%ld ms=%ld sqlite_ms=%ld ratio=%.2f\n",
                long(invoices) * kItemsPerInvoice, ms, sqliteMs,
                double(sqliteMs) / double(std::max(ms, 1L)));
    return 0;
}
