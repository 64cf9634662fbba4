/*
 * Checks the record files and indexes of a data directory against one another and against a table
 * of expected stock and balances, and renders parts of the same data as text. Whatever reads the
 * data first sets the global path record to the directory, then scans files through liveRecords or
 * walks an index in key order. A check returns an empty string when its rule holds, otherwise a
 * text naming the first breach, and checkLedger stops at the first such text. For a verification
 * run, the text of indexEntries is taken beforehand and handed to checkVerifiedChanges afterwards.
 */
#include "tests/e2e/store_day/LedgerCheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "inventory/VendorFunc.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "service/SOFunc.h"
#include "service/SORecords.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TDataPaths.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace {

namespace fs = std::filesystem;

// The record files whose owners keep their specs to themselves, with the marks that tell a
// live record.
const RecordFileSpec<TStockCode> kCodes{"COUNT.DAT", kNoMark, offsetof(TStockCode, deleted)};
const RecordFileSpec<TSerialStruct> kSerials{"SERIAL.DAT", kNoMark,
                                             offsetof(TSerialStruct, deleted)};
const RecordFileSpec<TSOHeader> kServiceOrders{"SOINFO.DAT", kNoMark, offsetof(TSOHeader, deleted)};
const RecordFileSpec<SOJobStructure> kJobs{"SOJOB.DAT", kNoMark, offsetof(SOJobStructure, deleted)};
// The removed byte serves as the deletion mark here, so the loops over kParts don't test it again;
// the loops over order and PO lines do.
const RecordFileSpec<TSOItem> kParts{"SOITEMS.DAT", kNoMark, offsetof(TSOItem, removed)};

bool same(float a, float b) {
    return std::fabs(double(a) - double(b)) < 0.005;
}

// For messages and summaries, not for comparing: 10.006 and 10.014 differ by the rule of same, yet
// both print as 10.01.
std::string shown(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

bool exists(const char* name) {
    return fs::exists(dataPath(name));
}

template <class T>
struct Live {
    // Kept with the copy because index entries refer to a record by its offset.
    int32_t offset;
    T record;
};

// The live records of a file in file order; none when the file is missing.
template <class T>
std::vector<Live<T>> liveRecords(const RecordFileSpec<T>& spec) {
    std::vector<Live<T>> all;
    if (!exists(spec.fileName)) return all;
    RecordFile<T> file(spec);
    // A file that can't be opened gives an empty list, just as a missing one does. Checks that
    // must tell the two apart open the file themselves.
    if (file.openOnce(FileServices::kRead) <= 0) return all;
    const int32_t count = file.recordCount();
    // Record 0 is the file's header, so a count of 3 visits records 1 and 2; for COUNT.DAT these
    // lie at 577 and 1154.
    for (int32_t n = 1; n < count; ++n) {
        const int32_t offset = file.offsetOf(n);
        if (file.read(offset) != 1 || file.isDeleted()) continue;
        all.push_back({offset, file.record()});
    }
    file.close();
    return all;
}

// What an index may hold beyond one entry per live record.
struct KeyRules {
    bool placeholders = false;  // entries at offset 0 keep a number of the sequence taken
    bool mayLack = false;       // voided documents and removed lines keep no entry
};

// Every entry names a live record that builds exactly its key, none twice; every live record
// listed in the index has its entry, unless the rules let it lack one.
template <class T>
std::string checkKeys(const RecordFileSpec<T>& fileSpec, const IndexSpec<T>& index,
                      KeyRules rules = {}) {
    const std::string name = index.fileName;
    const std::vector<Live<T>> records = liveRecords(fileSpec);
    // Pairs of key and offset, so equal keys for different records are accepted, as POITEM.IDX
    // needs for the lines of one PO. The second loop looks records up in the same set.
    std::set<std::pair<std::string, int32_t>> seen;
    if (exists(index.fileName)) {
        // Tested before opening, so a missing record file isn't reported as unreadable. Entries of
        // the index then fail one by one below, placeholders excepted.
        const bool haveFile = exists(fileSpec.fileName);
        RecordFile<T> file(fileSpec);
        if (haveFile && file.openOnce(FileServices::kRead) <= 0)
            return std::string("keys: ") + fileSpec.fileName + " cannot be read";
        KeyIndex keys(index);
        KeyEntry e;
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e)) {
            const std::string where = "\"" + e.key + "\" at " + std::to_string(e.offset);
            // Comes before the placeholder test, so a number held by two identical placeholders is
            // a breach as well.
            if (!seen.insert({e.key, e.offset}).second)
                return "keys: " + name + " lists " + where + " twice";
            // A placeholder has no record behind it: offset 0 is the header, and reading it as an
            // entry would fail the check.
            if (e.offset == 0 && rules.placeholders) continue;
            if (!haveFile || file.readEntry(index, e) != 1)
                return "keys: " + name + " entry " + where + " names no live record of that key";
        }
    }
    for (const Live<T>& r : records) {
        // An index without a listed function covers all live records; with one, a record it
        // rejects needs no entry.
        if (index.listed && !index.listed(r.record)) continue;
        // Cut to the longest key an index holds; a longer key built from the record would
        // otherwise not match its own entry.
        const std::string key = index.key(r.record, r.offset).substr(0, kMaxKeyLength);
        // When the index file is missing, seen is empty, so the first live record that needs an
        // entry is reported here.
        if (!rules.mayLack && seen.count({key, r.offset}) == 0)
            return "keys: the record at " + std::to_string(r.offset) + " of " + fileSpec.fileName +
                   " has no entry \"" + key + "\" in " + name;
    }
    return {};
}

// Lists the raw entries in key order, placeholders at offset 0 included, without looking at the
// records they name.
template <class T>
std::vector<std::pair<std::string, int32_t>> entriesOf(const IndexSpec<T>& index) {
    std::vector<std::pair<std::string, int32_t>> all;
    if (!exists(index.fileName)) return all;
    KeyIndex keys(index);
    KeyEntry e;
    for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
        all.emplace_back(e.key, e.offset);
    return all;
}

// One index of the store: its rules, its check, and its entries.
struct IndexCheck {
    const char* name;
    KeyRules rules;
    // std::function hides the record type, so indexes over different structs fit into one list.
    std::function<std::string()> check;
    std::function<std::vector<std::pair<std::string, int32_t>>()> entries;
};

template <class T>
IndexCheck indexCheck(const RecordFileSpec<T>& file, const IndexSpec<T>& index,
                      KeyRules rules = {}) {
    // The specs are captured by reference and the resulting list lives until the program ends, so
    // pass specs of static lifetime, not temporaries. The rules are captured by value because the
    // default argument is a temporary.
    return {index.fileName, rules, [&file, &index, rules] { return checkKeys(file, index, rules); },
            [&index] { return entriesOf(index); }};
}

const std::vector<IndexCheck>& indexChecks() {
    static const KeyRules numbers{.placeholders = true};
    static const KeyRules kept{.mayLack = true};
    static const KeyRules numbersKept{.placeholders = true, .mayLack = true};
    // Built at the first call, not at program start, because indexCheck reads the file names of
    // specs that other sources define. The order here is also the order of checking and of the
    // lines indexEntries writes.
    static const std::vector<IndexCheck> checks = {
        indexCheck(kCodes, kCodeIndex[0]),
        indexCheck(VendorFunc::kFile, VendorFunc::kIndexes[0]),
        indexCheck(kCustomerFile, kCustomerIndexes[0]),
        indexCheck(kCustomerFile, kCustomerIndexes[1]),
        indexCheck(kCustomerFile, kCustomerIndexes[2]),
        indexCheck(kInvoiceFile, kInvoiceIndexes[0], numbersKept),
        indexCheck(kInvoiceFile, kInvoiceIndexes[1], kept),
        indexCheck(kInvoiceItemFile, kInvoiceItemIndex, kept),
        indexCheck(kOrderFile, kOrderIndex, numbersKept),
        indexCheck(kOrderFile, kOutstandingIndex),
        indexCheck(kOrderItemFile, kOrderItemIndex, kept),
        indexCheck(POFunc::kHeaderFile, POFunc::kHeaderIndexes[0], numbers),
        indexCheck(POFunc::kHeaderFile, POFunc::kHeaderIndexes[1]),
        indexCheck(POFunc::kItemFile, POFunc::kItemIndexes[0]),
        indexCheck(kServiceOrders, kSOInfoIndexes[0], numbers),
        indexCheck(kServiceOrders, kSOInfoIndexes[1]),
        indexCheck(kJobs, kSOJobIndexes[0]),
        indexCheck(kParts, kSOItemIndexes[0]),
        indexCheck(kAccountFile, kAccountIndexes[0]),
        indexCheck(kAccountFile, kAccountIndexes[1]),
        indexCheck(kAccountFile, kAccountIndexes[2]),
        indexCheck(kSerials, kSerialIndexes[0]),
        indexCheck(kSerials, kSerialIndexes[1]),
        indexCheck(kSerials, kSerialIndexes[2], numbers),
        indexCheck(kSerials, kSerialIndexes[3]),
        indexCheck(kSerials, kSerialIndexes[4]),
    };
    return checks;
}

std::string checkAllKeys() {
    for (const IndexCheck& index : indexChecks())
        if (std::string broken = index.check(); !broken.empty()) return broken;
    return {};
}

void pointAt(const std::string& dataDirectory) {
    // Clearing the whole field and copying at most its size less one leaves a terminator in place;
    // a longer directory is cut. The setting stays in force after the call.
    std::memset(pathRecord->dataDirectory, 0, sizeof pathRecord->dataDirectory);
    std::strncpy(pathRecord->dataDirectory, dataDirectory.c_str(),
                 sizeof pathRecord->dataDirectory - 1);
}

// The numbers of the open documents.
std::set<int32_t> openOrders() {
    // An order leaves this set once it is completed or purged, and its lines then stop counting as
    // allocated stock.
    std::set<int32_t> open;
    for (const auto& o : liveRecords(kOrderFile))
        if (o.record.completed == 0 && o.record.purged == 0) open.insert(o.record.number);
    return open;
}

std::set<int32_t> openServiceOrders() {
    // Status 0 means open; the checks below treat other values as completed.
    std::set<int32_t> open;
    for (const auto& s : liveRecords(kServiceOrders))
        if (s.record.status == 0) open.insert(s.record.soNumber);
    return open;
}

std::set<int32_t> outstandingPOs() {
    // A PO is left out when completed is non-zero or voided is exactly 1.
    std::set<int32_t> open;
    for (const auto& p : liveRecords(POFunc::kHeaderFile))
        if (p.record.completed == 0 && p.record.voided != 1) open.insert(p.record.poNumber);
    return open;
}

// On hand as the day's table has it; allocated and on order as the open documents hold them.
std::string checkStock(const LedgerTable& table) {
    // Both maps are read with operator[], which gives 0 for a code not yet entered. A stock code
    // without open lines must therefore store 0.
    std::map<std::string, float> allocated;
    std::map<std::string, float> onOrder;
    const std::set<int32_t> orders = openOrders();
    // What is still to be shipped counts as allocated: a line with 10 ordered and 4 shipped adds
    // 6.
    for (const auto& i : liveRecords(kOrderItemFile))
        if (i.record.removed == 0 && orders.count(i.record.number))
            allocated[std::string(fieldText(i.record.stockCode))] +=
                i.record.ordered - i.record.shipped;
    const std::set<int32_t> serviceOrders = openServiceOrders();
    // Parts of an open SO count with their full quantity, on top of what orders hold for the same
    // code.
    for (const auto& p : liveRecords(kParts))
        if (serviceOrders.count(p.record.soNumber))
            allocated[std::string(fieldText(p.record.stockCode))] += p.record.quantity;
    const std::set<int32_t> pos = outstandingPOs();
    for (const auto& i : liveRecords(POFunc::kItemFile))
        if (i.record.removed == 0 && pos.count(i.record.poNumber))
            onOrder[std::string(fieldText(i.record.stockCode))] +=
                POFunc::outstanding(i.record.quantityOrdered, i.record.quantityReceived);

    std::set<std::string> codes;
    for (const auto& c : liveRecords(kCodes)) {
        const std::string code(fieldText(c.record.code));
        // Remembered for the reverse pass over the day's table at the end.
        codes.insert(code);
        if (!same(c.record.allocated, allocated[code]))
            return "stock: " + code + " allocated " + shown(c.record.allocated) +
                   ", open orders and SOs hold " + shown(allocated[code]);
        if (!same(c.record.onOrder, onOrder[code]))
            return "stock: " + code + " on order " + shown(c.record.onOrder) +
                   ", outstanding POs hold " + shown(onOrder[code]);
        // The table may cover just some codes; one it doesn't mention has its on hand left
        // unchecked here.
        const auto expected = table.onHand.find(code);
        if (expected != table.onHand.end() && !same(c.record.onHand, expected->second))
            return "stock: " + code + " on hand " + shown(c.record.onHand) + ", the day's " +
                   shown(expected->second);
    }
    // Catches a table entry whose code has no live record, which the loop over the records can't
    // notice.
    for (const auto& [code, quantity] : table.onHand)
        if (!codes.count(code)) return "stock: " + code + " of the day's table is no stock code";
    return {};
}

// Each unit in stock, or on one invoice or SO job holding its code; a serialized code's on hand
// is its units in stock and on open SOs; stock numbers unique.
std::string checkSerialUnits() {
    // Codes by invoice number, so that a unit can be matched to a line of its invoice. Live
    // headers are collected separately, since lines alone don't show that the invoice itself is
    // live.
    std::map<int32_t, std::set<std::string>> invoiceCodes;
    std::set<int32_t> invoices;
    for (const auto& h : liveRecords(kInvoiceFile)) invoices.insert(h.record.number);
    for (const auto& i : liveRecords(kInvoiceItemFile))
        invoiceCodes[i.record.number].insert(std::string(fieldText(i.record.stockCode)));
    std::set<std::pair<int32_t, int16_t>> jobs;
    for (const auto& j : liveRecords(kJobs)) jobs.insert({j.record.soNumber, j.record.jobNumber});
    // Keyed by SO and job together, because a unit belongs to one job and a part on another job of
    // the same SO doesn't account for it.
    std::map<std::pair<int32_t, int16_t>, std::set<std::string>> jobCodes;
    for (const auto& p : liveRecords(kParts))
        jobCodes[{p.record.soNumber, p.record.jobNumber}].insert(
            std::string(fieldText(p.record.stockCode)));
    const std::set<int32_t> openSOs = openServiceOrders();

    std::set<int32_t> stockNumbers;
    std::map<std::string, float> held;
    for (const auto& u : liveRecords(kSerials)) {
        const TSerialStruct& unit = u.record;
        const std::string code(fieldText(unit.stockCode));
        const std::string named =
            "serial units: " + code + " " + std::string(fieldText(unit.serialNumber));
        // insert reports false for a number already met. Zero has no exemption, so two units with
        // stock number 0 break the rule.
        if (!stockNumbers.insert(unit.stockNumber).second)
            return "serial units: stock number " + std::to_string(unit.stockNumber) + " twice";
        if (unit.invoiceNumber != 0 && unit.soNumber != 0)
            return named + " is on an invoice and an SO";
        // The invoice must be live and must have a line with the unit's code; either one missing
        // is a breach.
        if (unit.invoiceNumber != 0 &&
            (!invoices.count(unit.invoiceNumber) || !invoiceCodes[unit.invoiceNumber].count(code)))
            return named + " is on invoice " + std::to_string(unit.invoiceNumber) +
                   ", which holds no " + code;
        if (unit.soNumber != 0 && (!jobs.count({unit.soNumber, unit.soJob}) ||
                                   !jobCodes[{unit.soNumber, unit.soJob}].count(code)))
            return named + " is on SO " + std::to_string(unit.soNumber) + " job " +
                   std::to_string(unit.soJob) + ", which holds no " + code;
        // A unit on an open SO still counts as on hand and stops counting once the SO is
        // completed. With 3 units free, 1 on an open SO, 1 on a completed SO and 2 invoiced, held
        // is 4.
        if (unit.invoiceNumber == 0 && (unit.soNumber == 0 || openSOs.count(unit.soNumber)))
            held[code] += 1;
    }
    for (const auto& c : liveRecords(kCodes)) {
        if (c.record.serialized == 0) continue;
        const std::string code(fieldText(c.record.code));
        // A serialized code with no unit counted reads 0 from held, so its on hand must be 0 too.
        if (!same(c.record.onHand, held[code]))
            return "serial units: " + code + " on hand " + shown(c.record.onHand) + ", units " +
                   shown(held[code]);
    }
    return {};
}

// roundMoney changes its argument in place; working on a by-value copy lets the rounding stand
// inside an expression.
float rounded(float value) {
    FileServices::roundMoney(value);
    return value;
}

// Each keyed invoice's subtotal, tax, GST and balance as its keyed lines make them.
std::string checkInvoiceTotals() {
    // Without the headers or their number index there is no keyed invoice to compare.
    if (!exists(kInvoiceFile.fileName) || !exists(kInvoiceIndexes[0].fileName)) return {};
    struct Sums {
        float subtotal = 0, tax = 0, gst = 0;
    };
    std::map<int32_t, std::vector<TInvoiceItem>> lines;
    // Without line data the map stays empty, and an invoice is then expected to store zero for its
    // subtotal, tax and GST.
    if (exists(kInvoiceItemFile.fileName) && exists(kInvoiceItemIndex.fileName)) {
        RecordFile<TInvoiceItem> items(kInvoiceItemFile);
        if (items.openOnce(FileServices::kRead) <= 0)
            return "documents: INVITEMS.DAT cannot be read";
        KeyIndex keys(kInvoiceItemIndex);
        KeyEntry e;
        // Goes through the line index, not the file, so lines that have lost their entry don't
        // enter the sums.
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
            if (items.readEntry(kInvoiceItemIndex, e) == 1)
                lines[items.record().number].push_back(items.record());
    }
    RecordFile<TInvoiceHeader> headers(kInvoiceFile);
    if (headers.openOnce(FileServices::kRead) <= 0) return "documents: INVOICE.DAT cannot be read";
    KeyIndex keys(kInvoiceIndexes[0]);
    KeyEntry e;
    for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e)) {
        // The offset is tested first, so a placeholder isn't read as an invoice. An entry that
        // names no matching live record is passed over here; checkKeys is the one to report it.
        if (e.offset == 0 || headers.readEntry(kInvoiceIndexes[0], e) != 1) continue;
        const TInvoiceHeader& h = headers.record();
        Sums sums;
        for (const TInvoiceItem& line : lines[h.number]) {
            // Rounded line by line before adding, since rounding just the final sum can give a
            // different cent.
            const float extension = rounded(line.quantity * line.unitPrice);
            sums.subtotal += extension;
            float gst = 0;
            // Bit 1 of the line's flags asks for GST and noGst on the header overrides it. At a
            // rate of 7 an extension of 100 gives 7.
            if (h.noGst == 0 && (line.taxFlags & 0x02) != 0) {
                gst = rounded(h.gstRate / 100.0f * extension);
                sums.gst += gst;
            }
            // Needs the GST of the line worked out first, because taxOnGst adds it to the base.
            // With an extension of 100, GST of 7 and a tax rate of 8, the tax is 8.56 with
            // taxOnGst and 8 without.
            if (h.taxExempt == 0 && (line.taxFlags & 0x01) != 0)
                sums.tax += rounded(h.taxRate / 100.0f * (extension + (h.taxOnGst ? gst : 0)));
        }
        // Uses the sums made from the lines, not the stored totals. Subtotal 100, GST 7, tax 8.56
        // and shipping 5 less 50 in cash leave 70.56.
        const float balance = rounded(sums.tax + sums.gst + h.shipping + sums.subtotal - h.cash -
                                      h.check - h.charge - h.depositApplied);
        const std::string named = "documents: invoice " + std::to_string(h.number);
        // Stored value first, computed value second. Balance stands last because it depends on the
        // three others, so a wrong subtotal is named as such.
        const std::pair<const char*, std::pair<float, float>> totals[] = {
            {"subtotal", {h.subtotal, sums.subtotal}},
            {"tax", {h.tax, sums.tax}},
            {"GST", {h.gst, sums.gst}},
            {"balance", {h.balance, balance}},
        };
        for (const auto& [name, values] : totals)
            if (!same(values.first, values.second))
                return named + " stores " + name + " " + shown(values.first) + ", its lines make " +
                       shown(values.second);
    }
    return {};
}

// Each order's subtotal as its live lines make it (quantities ordered) and its balance as its
// stored totals and tenders make it. The tax of an order line follows its stock code as it was
// when the order was saved, which no file keeps.
std::string checkOrderTotals() {
    std::map<int32_t, float> subtotals;
    // The whole ordered quantity counts, shipped or not: 10 ordered at 2.50 adds 25 even when 4
    // have gone out.
    for (const auto& i : liveRecords(kOrderItemFile))
        if (i.record.removed == 0)
            subtotals[i.record.number] += rounded(i.record.ordered * i.record.unitPrice);
    for (const auto& o : liveRecords(kOrderFile)) {
        const TOrderHeader& h = o.record;
        if (h.purged != 0) continue;
        const std::string named = "documents: order " + std::to_string(h.number);
        // An order with no live line has no entry in the map and so must store a subtotal of 0.
        if (!same(h.subtotal, subtotals[h.number]))
            return named + " stores subtotal " + shown(h.subtotal) + ", its lines make " +
                   shown(subtotals[h.number]);
        // Taken from the header's own fields: 200 subtotal, 16 tax and 10 shipping less 50 in cash
        // give 176.
        const float balance =
            rounded(h.subtotal + h.tax + h.gst + h.shipping - h.cash - h.check - h.charge);
        if (!same(h.balance, balance))
            return named + " stores balance " + shown(h.balance) + ", its totals make " +
                   shown(balance);
    }
    return {};
}

// Each serialized part of an SO costs what the units on its job cost, and a completed SO's
// balance is its total less what was paid on it (its deposit has a transaction of its own).
std::string checkServiceOrders() {
    // The cost of the units is summed by SO, job and code. Two units of one code on a job at 40
    // and 45 make 85, which a serialized part line of that code must store as serialCost.
    std::map<std::tuple<int32_t, int16_t, std::string>, float> unitCosts;
    for (const auto& u : liveRecords(kSerials))
        if (u.record.soNumber != 0)
            unitCosts[{u.record.soNumber, u.record.soJob,
                       std::string(fieldText(u.record.stockCode))}] += u.record.cost;
    for (const auto& p : liveRecords(kParts)) {
        if (p.record.serialized == 0) continue;
        const std::string code(fieldText(p.record.stockCode));
        // Gives 0 when no unit is on the job under this code, so such a part must store no serial
        // cost.
        const float units = unitCosts[{p.record.soNumber, p.record.jobNumber, code}];
        if (!same(p.record.serialCost, units))
            return "documents: SO " + std::to_string(p.record.soNumber) + " job " +
                   std::to_string(p.record.jobNumber) + " part " + code + " costs " +
                   shown(p.record.serialCost) + ", its units " + shown(units);
    }
    for (const auto& so : liveRecords(kServiceOrders)) {
        const TSOHeader& h = so.record;
        // An open SO is passed over; its balance is compared once its status is non-zero.
        if (h.status == 0) continue;
        // Cash, check and card are subtracted, the deposit isn't: subtotal 300 and tax 24 with 100
        // by card must store 224, whatever was prepaid.
        const float balance = rounded(h.subtotal + h.tax + h.gst + h.shipping - h.cashTendered -
                                      h.checkTendered - h.cardTendered);
        if (!same(h.balance, balance))
            return "documents: SO " + std::to_string(h.soNumber) + " stores balance " +
                   shown(h.balance) + ", its totals and tenders make " + shown(balance);
    }
    return {};
}

// Whether a document's transactions carry the amounts expected, in the order posted.
std::string postedAs(const std::vector<float>& amounts, const std::vector<float>& expected,
                     const char* kind, int32_t number) {
    const std::string named = std::string("accounts: ") + kind + " " + std::to_string(number);
    // Equal sizes are settled first, since the loop uses one index for both lists.
    if (amounts.size() != expected.size())
        return named + " has " + std::to_string(amounts.size()) + " transactions, not " +
               std::to_string(expected.size());
    // Compared position by position, so the right amounts in the wrong order fail too.
    for (std::size_t i = 0; i < amounts.size(); ++i)
        if (!same(amounts[i], expected[i]))
            return named + " is posted at " + shown(amounts[i]) + ", not " + shown(expected[i]);
    return {};
}

// Each customer's chain in CUSTACCT.IDX order; one transaction per invoice and order at the
// document's balance; the closing balances of the day's table.
std::string checkAccounts(const LedgerTable& table) {
    using namespace arledger;
    // Filled while the chains are walked and compared with the day's table at the end.
    std::map<int32_t, float> closing;
    if (exists(kAccountFile.fileName) && exists(kAccountIndexes[0].fileName)) {
        RecordFile<TARTransaction> file(kAccountFile);
        if (file.openOnce(FileServices::kRead) <= 0) return "accounts: ACCOUNT.DAT cannot be read";
        KeyIndex keys(kAccountIndexes[0]);
        KeyEntry e;
        // True until the current customer's first transaction has been handled, and set again
        // whenever the customer changes.
        bool first = true;
        int32_t customer = 0;
        float before = 0;
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e)) {
            if (file.readEntry(kAccountIndexes[0], e) != 1) continue;
            const TARTransaction& t = file.record();
            // Relies on the index keeping a customer's transactions together; if they were
            // scattered, a chain would restart in the middle.
            if (first || t.customerNumber != customer) {
                customer = t.customerNumber;
                first = true;
            }
            const std::string named = "accounts: customer " + std::to_string(customer) + ", type " +
                                      std::to_string(t.type) + " number " +
                                      std::to_string(t.number) + " at " + std::to_string(e.offset);
            // The first transaction has no predecessor in the walk, so its previous balance is
            // taken as given.
            if (!first && !same(t.previousBalance, before))
                return named + ": previous balance " + shown(t.previousBalance) +
                       ", the balance before " + shown(before);
            // A balance-forward entry may repeat the previous balance without adding its amount,
            // or, as the first of a chain, state its amount as the balance. Previous balance 300,
            // amount 300 and balance 300 pass here, where another type would need 600.
            const bool forward =
                t.type == kBalanceForward &&
                (same(t.balance, t.previousBalance) || (first && same(t.balance, t.amount)));
            // The usual step: previous balance 100 and amount -40 must give 60. A balance-forward
            // entry that adds up this way passes as well.
            if (!forward && !same(t.balance, t.previousBalance + t.amount))
                return named + ": balance " + shown(t.balance) + ", previous balance " +
                       shown(t.previousBalance) + " + amount " + shown(t.amount);
            // The next link is measured against the stored balance, not a recomputed one.
            before = t.balance;
            first = false;
            closing[customer] = t.balance;
        }
    }

    // Grouped by type and number together, since an invoice and an order may share a number.
    // Amounts stay in file order, which postedAs depends on.
    std::map<std::pair<uint8_t, int32_t>, std::vector<float>> posted;
    for (const auto& t : liveRecords(kAccountFile))
        posted[{t.record.type, t.record.number}].push_back(t.record.amount);
    for (const auto& h : liveRecords(kInvoiceFile)) {
        if (h.record.purged != 0) continue;
        // Exactly one transaction is expected, carrying the balance stored in the header; none or
        // two is a breach.
        if (std::string broken = postedAs(posted[{arledger::kInvoice, h.record.number}],
                                          {h.record.balance}, "invoice", h.record.number);
            !broken.empty())
            return broken;
    }
    for (const auto& o : liveRecords(kOrderFile)) {
        if (o.record.purged != 0) continue;
        // The list holds one element of value 0: an order needs a single transaction with amount
        // 0, whatever balance its header stores.
        if (std::string broken = postedAs(posted[{arledger::kOrder, o.record.number}], {0}, "order",
                                          o.record.number);
            !broken.empty())
            return broken;
    }
    // A service order posts its deposit as a credit when it is made and its balance when it
    // is completed.
    for (const auto& so : liveRecords(kServiceOrders)) {
        // A completed SO with 50 prepaid and a balance of 120 expects -50, then 120. An open SO
        // without a deposit expects no transaction at all.
        std::vector<float> expected;
        if (so.record.prepaid != 0) expected.push_back(-so.record.prepaid);
        if (so.record.status != 0) expected.push_back(so.record.balance);
        if (std::string broken = postedAs(posted[{arledger::kServiceOrder, so.record.soNumber}],
                                          expected, "SO", so.record.soNumber);
            !broken.empty())
            return broken;
    }
    // A customer of the table without transactions closes at 0, so the table may list such a
    // customer with 0.
    for (const auto& [customer, balance] : table.balances)
        if (!same(closing[customer], balance))
            return "accounts: customer " + std::to_string(customer) + " closes at " +
                   shown(closing[customer]) + ", the day's " + shown(balance);
    return {};
}

// Each customer's balance as its last transaction in CUSTACCT.IDX order has it.
std::map<int32_t, float> closingBalances() {
    // Shares the walk of checkAccounts but tests no chain, and gives an empty map when the files
    // are missing or can't be opened.
    std::map<int32_t, float> closing;
    if (!exists(kAccountFile.fileName) || !exists(kAccountIndexes[0].fileName)) return closing;
    RecordFile<TARTransaction> file(kAccountFile);
    if (file.openOnce(FileServices::kRead) <= 0) return closing;
    KeyIndex keys(kAccountIndexes[0]);
    KeyEntry e;
    // Later entries overwrite earlier ones, so what remains for a customer is the balance of the
    // last readable transaction.
    for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
        if (file.readEntry(kAccountIndexes[0], e) == 1)
            closing[file.record().customerNumber] = file.record().balance;
    return closing;
}

}  // namespace

bool readLedgerTable(const std::string& path, LedgerTable& table, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        // Blank lines and lines whose first word starts with # are passed over.
        if (!(fields >> kind) || kind[0] == '#') continue;
        std::string name;
        float value = 0;
        std::string rest;
        // A line has three words, as in "onhand AB-1 12"; a fourth word, or a value that is no
        // number, makes it unreadable.
        const bool read = bool(fields >> name >> value) && !(fields >> rest);
        if (read && kind == "onhand") {
            // A name listed twice keeps the later value.
            table.onHand[name] = value;
        } else if (read && kind == "balance" &&
                   name.find_first_not_of("0123456789") == std::string::npos) {
            // The digits-only test before this rejects signs and letters, so "balance 1042 250.50"
            // is accepted and "balance -5 10" is an error.
            table.balances[std::stoi(name)] = value;
        } else {
            // Entries read before the bad line stay in the table, so a caller must go by the
            // result, not by what the table holds.
            error = path + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

std::string checkLedger(const std::string& dataDirectory, const LedgerTable& table) {
    // Must come before the rules run, since they find their files through the path record.
    pointAt(dataDirectory);
    // Run in this order, and the first breach ends the check. A later rule may therefore be broken
    // as well without being mentioned.
    const std::vector<std::function<std::string()>> rules = {
        [&] { return checkStock(table); },   [] { return checkSerialUnits(); },
        [] { return checkInvoiceTotals(); }, [] { return checkOrderTotals(); },
        [] { return checkServiceOrders(); }, [&] { return checkAccounts(table); },
        [] { return checkAllKeys(); },
    };
    for (const auto& rule : rules)
        if (std::string broken = rule(); !broken.empty()) return broken;
    return {};
}

std::string ledgerSummary(const std::string& dataDirectory) {
    pointAt(dataDirectory);
    std::ostringstream out;
    // Sorted by code, so the text doesn't depend on where the records lie in the file.
    std::map<std::string, std::string> codes;
    for (const auto& c : liveRecords(kCodes))
        codes[std::string(fieldText(c.record.code))] = shown(c.record.onHand) + " " +
                                                       shown(c.record.allocated) + " " +
                                                       shown(c.record.onOrder);
    for (const auto& [code, quantities] : codes)
        out << "stock " << code << " " << quantities << "\n";
    // These numbers come from ordered sets, so they too are listed in ascending order, not in file
    // order.
    for (int32_t n : openOrders()) out << "open order " << n << "\n";
    for (int32_t n : outstandingPOs()) out << "open po " << n << "\n";
    for (int32_t n : openServiceOrders()) out << "open so " << n << "\n";
    for (const auto& [customer, balance] : closingBalances())
        out << "balance " << customer << " " << shown(balance) << "\n";
    return out.str();
}

std::string serviceSales(const std::string& dataDirectory, const std::string& begin,
                         const std::string& end) {
    pointAt(dataDirectory);
    std::set<int32_t> completed;
    for (const auto& so : liveRecords(kServiceOrders)) {
        // Compared as text, which follows the calendar for year-first dates such as YYYYMMDD. Both
        // ends count: 20240131 falls within 20240101 to 20240131.
        const std::string date(fieldText(so.record.completionDate));
        if (so.record.status != 0 && date >= begin && date <= end)
            completed.insert(so.record.soNumber);
    }
    float gross = 0, quantity = 0, cost = 0;
    for (const auto& p : liveRecords(kParts)) {
        const TSOItem& part = p.record;
        // A part record has its SO number but the date is on the header, which is why the
        // completed SOs are gathered first.
        if (!completed.count(part.soNumber)) continue;
        quantity += part.quantity;
        gross += rounded(part.unitPrice * part.quantity);
        // serialCost already covers all units of the part and isn't multiplied: a part with 2
        // units and serialCost 85 adds 85. Other parts multiply, so 3 at a unit cost of 4 add 12.
        cost += part.serialized != 0 ? part.serialCost : rounded(part.unitCost * part.quantity);
    }
    char line[128];
    std::snprintf(line, sizeof line, "Gross: %.2f  Quantity: %.2f  Cost: %.2f  Net: %.2f",
                  double(gross), double(quantity), double(cost), double(gross - cost));
    return line;
}

std::string indexEntries(const std::string& dataDirectory) {
    pointAt(dataDirectory);
    std::ostringstream out;
    // The key goes last because it may contain blanks; checkVerifiedChanges splits a line at its
    // first blank. A PO at record 2 under number 12 gives offset 636 and key 00000012.
    for (const IndexCheck& index : indexChecks())
        for (const auto& [key, offset] : index.entries())
            out << index.name << " " << offset << " " << key << "\n";
    return out.str();
}

std::string checkVerifiedChanges(const std::string& before, const std::string& dataDirectory) {
    const std::string after = indexEntries(dataDirectory);
    // A multiset keeps repeated lines, so losing one of two equal entries still shows up as a
    // change.
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.insert(line);
        return all;
    };
    const std::multiset<std::string> was = lines(before), now = lines(after);
    std::map<std::string, KeyRules> rules;
    for (const IndexCheck& index : indexChecks()) rules[index.name] = index.rules;
    const auto ruleOf = [&rules](const std::string& line) {
        // The text up to the first blank is the index name. A name not in the map gets default
        // rules, which permit neither a drop nor an addition.
        return rules[line.substr(0, line.find(' '))];
    };
    for (const std::string& line : was) {
        // Counts are compared, not mere presence: a line found twice before and once now was
        // dropped once.
        if (now.count(line) >= was.count(line)) continue;
        const std::string offset = line.substr(line.find(' ') + 1);
        // The blank after the 0 belongs to the test: it confines the match to offset 0, where
        // placeholders stand.
        if (!(ruleOf(line).placeholders && offset.rfind("0 ", 0) == 0))
            return "verification dropped " + line + ", which is no placeholder";
    }
    for (const std::string& line : now) {
        if (was.count(line) >= now.count(line)) continue;
        // An added entry is accepted just for indexes whose rules let a record lack one, since
        // there the entry may have been absent before.
        if (!ruleOf(line).mayLack)
            return "verification added " + line +
                   ", which is no key of a voided document or a removed line";
    }
    return {};
}
