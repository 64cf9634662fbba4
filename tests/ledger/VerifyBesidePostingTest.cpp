// Two workstations on one data directory: one runs every index verification over and over (the
// batch's ten) while the other saves invoices and posts to the customer's account. Afterwards the
// store keeps every rule of the ledger check: no posting dropped out of the running balance, no
// index holds an entry twice.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "inventory/CodeFunc.h"
#include "sales/ARFunc.h"
#include "sales/InvoiceFunc.h"
#include "shell/BatchFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ProgramWaits.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kCustomer = 7;
constexpr int kInvoices = 200;

// An invoice of one line on account, and a payment of part of it.
int postOnce() {
    InvoiceFunc invoice(nullptr);
    invoice.clearHeader();
    TInvoiceHeader& h = invoice.header();
    h.customerNumber = kCustomer;
    h.noGst = 1;
    for (const char* code : {"A", "B", "C", "D", "E"}) {
        auto* line = new TLineItem;
        setFieldText(line->code, code);
        line->now = 2;
        line->price = 1;
        invoice.lines().insert(line);
    }
    invoice.computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, nullptr);
    h.subtotal = invoice.subtotal;
    h.balance = invoice.subtotal;
    if (invoice.saveNewInvoice(kInvoiceMode) != 1) return 1;

    TARTransaction payment{};
    payment.customerNumber = kCustomer;
    FileServices::todayKey(payment.date);
    payment.amount = -4;
    return ARFunc(nullptr).postAdjustment(payment) == 1 ? 0 : 1;
}

TEST(VerifyBesidePostingTest, EveryRuleHoldsAfterVerifyingWhileAnotherPosts) {
    ProgramState state;
    TempDir dir;
    usePaths(dir.path(), dir.path());
    sharedMode = true;
    {
        CodeFunc codes(nullptr);
        const int handle = codes.openDataFile(FileServices::kReadWrite);
        codes.openIndex();
        for (const char* code : {"A", "B", "C", "D", "E"}) {
            codes.clearRecord();
            setFieldText(codes.record().code, code);
            codes.record().onHand = 10000;
            codes.addKey(code, codes.writeRecord(handle, 0));
        }
        codes.closeIndex();
        codes.closeDataFile();
    }
    ASSERT_EQ(0, postOnce());  // every file there before the two start

    int done[2];
    ASSERT_EQ(0, ::pipe(done));
    const pid_t poster = ::fork();
    if (poster == 0) {
        ::close(done[0]);
        ProgramWaits waits;
        ScopedEnv env(waits);
        int failed = 0;
        for (int i = 0; i < kInvoices; ++i) failed += postOnce();
        ::_exit(failed == 0 ? 0 : 1);
    }
    const pid_t verifier = ::fork();
    if (verifier == 0) {
        ::close(done[1]);
        ProgramWaits waits;
        ScopedEnv env(waits);
        // Until the poster is gone and its end of the pipe with it.
        for (;;) {
            BatchFunc(nullptr).run(1);
            pollfd ended{done[0], POLLIN, 0};
            if (::poll(&ended, 1, 0) > 0) break;
        }
        ::_exit(0);
    }
    ::close(done[0]);
    ::close(done[1]);
    int status = 0;
    ASSERT_EQ(poster, ::waitpid(poster, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(verifier, ::waitpid(verifier, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ("", checkLedger(dir.path(), LedgerTable{}));
    LedgerTable closing;
    closing.balances[kCustomer] = (kInvoices + 1) * 6.0f;
    EXPECT_EQ("", checkLedger(dir.path(), closing));
}

}  // namespace
