#pragma once

// Workstations for the crash tests: one that ends itself at a point of the journal, and the
// start of the next one.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TInvoice.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/support/ShortWaits.h"

namespace crashpoints {

// The exit status of a workstation that reached its fault point.
inline constexpr int kEnded = 99;

// Runs the save in a workstation of its own that ends itself at the journal's point n: true
// when it ended there, false when the save finished first.
inline bool endedAt(long n, const std::function<int()>& save) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("KV_FAULT_POINT", std::to_string(n).c_str(), 1);
        ShortWaits waits;
        ScopedEnv env(waits);
        if (!journal::open(false)) ::_exit(2);
        ::_exit(save() == 1 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kEnded) << status;
    return WEXITSTATUS(status) == kEnded;
}

// The next workstation's start: whatever a save left is finished.
inline void start() {
    ASSERT_TRUE(journal::open(false));
    EXPECT_EQ(1, journal::recoverOrphans());
    journal::close();
}

// Ends the save at each of its points in turn until it finishes without reaching one. before
// readies each round (1: ready; it is never ended), after judges it once the next workstation
// has started.
inline void everyPoint(const std::function<int()>& save, const std::function<int()>& before,
                       const std::function<void()>& after) {
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE("ended at point " + std::to_string(n));
        if (before && before() != 1) {
            ADD_FAILURE() << "the round could not be readied";
            break;
        }
        const bool ended = endedAt(n, save);
        start();
        after();
        if (!ended || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 10) << "the save passed too few points";
}

// everyPoint for a save that adds (change 1), keeps (0) or takes away (-1) one of the documents
// count counts: after each round there are as many as before or as many moved by change, and
// check judges the rest.
inline void everyPointCounted(const std::function<int()>& save, int change,
                              const std::function<int()>& count,
                              const std::function<int()>& prepare,
                              const std::function<void()>& check) {
    int before = 0;
    everyPoint(
        save,
        [&] {
            if (prepare && prepare() != 1) return -1;
            before = count();
            return 1;
        },
        [&] {
            const int after = count();
            EXPECT_TRUE(after == before || after == before + change) << before << " -> " << after;
            check();
        });
}

// The invoices keyed by number.
inline int invoiceCount() {
    KeyIndex numbers(kInvoiceIndexes[0]);
    KeyEntry e;
    int count = 0;
    for (int16_t rc = numbers.first(e); rc == KeyIndex::kFound; rc = numbers.next(e))
        count += e.offset != 0 ? 1 : 0;
    return count;
}

// The stock as made, less what every keyed invoice item took: each posted once.
inline LedgerTable invoicedStock(LedgerTable table) {
    RecordFile<TInvoiceItem> items(kInvoiceItemFile);
    items.openOnce(FileServices::kRead);
    KeyIndex keys(kInvoiceItemIndex);
    KeyEntry e;
    for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
        if (items.readEntry(kInvoiceItemIndex, e) == 1)
            table.onHand[std::string(fieldText(items.record().stockCode))] -=
                items.record().quantity;
    return table;
}

struct StockCode {
    const char* code;
    float onHand;
    uint8_t serialized = 0;
};

// COUNT.DAT with the codes, keyed.
inline void makeStockCodes(std::initializer_list<StockCode> all) {
    CodeFunc codes(nullptr);
    const int handle = codes.openDataFile(FileServices::kReadWrite);
    codes.openIndex();
    for (const StockCode& c : all) {
        codes.clearRecord();
        setFieldText(codes.record().code, c.code);
        codes.record().onHand = c.onHand;
        codes.record().serialized = c.serialized;
        codes.addKey(c.code, codes.writeRecord(handle, 0));
    }
    codes.closeIndex();
    codes.closeDataFile();
}

}  // namespace crashpoints
