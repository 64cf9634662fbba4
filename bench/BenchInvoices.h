/*
 * Builds matching invoice and item records in memory, writes them out whole as two data files,
 * then makes three indexes from keys gathered in the same pass. Record 0 of both files carries the
 * data version, so real records start at index 1, and a key's offset is its record index times the
 * record size. A failed record write ends the process with status 2.
 */
#pragma once

// Invoice files of a given size written straight to disk, for the invoice benchmarks.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sales/InvoiceFunc.h"
#include "storage/IndexEngine.h"
#include "storage/TextField.h"

namespace benchinvoices {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invoice benchmark: %s\n", what);
    std::exit(2);
}

// Sorts the caller's list in place, by key and then by offset, so entries with equal keys are
// added in file order.
inline void writeIndex(const std::string& path, int16_t equalKeys,
                       std::vector<std::pair<std::string, int32_t>>& keys) {
    std::sort(keys.begin(), keys.end());
    IndexDescriptor index{};
    indexCreate(path, index, equalKeys);
    IndexEntry entry{};
    for (const auto& [key, offset] : keys) {
        setIndexKey(entry, key);
        entry.recordOffset = offset;
        indexAdd(entry, index);
    }
    indexClose(index);
}

template <class T>
void writeRecords(const std::string& path, const std::vector<T>& records) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(records.data(), sizeof(T), records.size(), file) != records.size())
        fail("cannot write a record file");
    std::fclose(file);
}

// The date of the day that many days after 1995-01-01, YYYYMMDD.
inline std::string dayKey(int days) {
    using namespace std::chrono;
    const year_month_day d{sys_days{year{1995} / January / 1} + std::chrono::days{days}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", int(d.year()), unsigned(d.month()),
                  unsigned(d.day()));
    return text;
}

// invoices invoices numbered from 2, for customer 1, of lines items each (one of code(l) per
// line l), every key present; perDay invoices a day from 1995-01-01 on, or all on that day
// when perDay is 0.
inline void buildInvoices(const std::string& dir, int32_t invoices, int lines,
                          const std::function<std::string(int)>& code, int32_t perDay = 0) {
    std::vector<TInvoiceHeader> headers(std::size_t(invoices) + 1);
    std::vector<TInvoiceItem> items(std::size_t(invoices) * std::size_t(lines) + 1);
    RecordFile<TInvoiceHeader>::putDataVersion(headers[0]);
    RecordFile<TInvoiceItem>::putDataVersion(items[0]);
    std::vector<std::pair<std::string, int32_t>> numbers, dates, itemKeys;
    for (int32_t i = 1; i <= invoices; ++i) {
        TInvoiceHeader& h = headers[std::size_t(i)];
        h.number = i + 1;
        // With perDay 100, invoices 1 to 100 fall on day 0 and invoice 101 on day 1, 19950102.
        const std::string date = dayKey(perDay > 0 ? int((i - 1) / perDay) : 0);
        setFieldText(h.date, date);
        h.customerNumber = 1;
        // 645 here and 113 below must equal the sizes of the header and item records that
        // writeRecords puts down, or the keys point into the middle of records.
        numbers.emplace_back(numberKey(h.number), i * 645);
        dates.emplace_back(date, i * 645);
        for (int l = 0; l < lines; ++l) {
            const std::size_t at = std::size_t(i - 1) * std::size_t(lines) + std::size_t(l) + 1;
            TInvoiceItem& item = items[at];
            item.number = h.number;
            setFieldText(item.stockCode, code(l));
            item.quantity = 1;
            itemKeys.emplace_back(numberKey(h.number), int32_t(at * 113));
        }
    }
    writeRecords(dir + "/INVOICE.DAT", headers);
    writeRecords(dir + "/INVITEMS.DAT", items);
    // Invoice numbers are unique, while a date or an item's invoice number can repeat, hence the 1
    // for the other two indexes.
    writeIndex(dir + "/INVOICE.IDX", 0, numbers);
    writeIndex(dir + "/INVDATE.IDX", 1, dates);
    writeIndex(dir + "/INVITEMS.IDX", 1, itemKeys);
}

}  // namespace benchinvoices
