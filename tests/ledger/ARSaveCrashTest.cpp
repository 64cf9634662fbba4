// Payments and adjustments ended at each point of the journal, then finished by the next
// workstation: what is marked on the invoices and the posting that pays for it stay together.
#include <memory>

#include <gtest/gtest.h>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/ARPayments.h"
#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kCustomer = 7;
constexpr float kInvoiceTotal = 100;

class ARSaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        ARFunc::registerJournalKinds();
        for (int32_t number = 1; number <= 2; ++number) {
            ARDocument invoice;
            invoice.customerNumber = kCustomer;
            invoice.date = "20261217";
            invoice.number = number;
            invoice.subtotal = invoice.balance = kInvoiceTotal;
            ASSERT_EQ(1, std::make_unique<ARFunc>(nullptr)->postInvoice(invoice));
        }
    }

    // Applies 2.00 and a discount of 0.50 to each of the customer's open invoices, as the
    // selection dialog's OK leaves them, and records the payment or adjustment.
    static int settle(uint8_t type) {
        auto ar = std::make_unique<ARFunc>(nullptr);
        arpayments::ARWorkList list(10, 10);
        if (ar->loadOpenTransactions(kCustomer, list) != 1) return -1;
        TARTransaction t{};
        t.customerNumber = kCustomer;
        FileServices::dateToKeyCopy(t.date, "12/17/2026");
        t.type = type;
        for (uint16_t i = 0; i < list.count(); ++i) {
            list.at(i).applyNow = 2;
            list.at(i).discountNow = 0.5F;
        }
        if (type == arledger::kPayment) {
            t.cash = list.appliedTotal();
            t.creditTotal = list.discountTotal();
            t.amount = -(t.cash + t.creditTotal);
        } else {
            t.creditTotal = list.appliedTotal();
            t.writeoffTotal = list.discountTotal();
            t.amount = -(t.creditTotal + t.writeoffTotal);
        }
        return ar->recordSettlement(t, list);
    }

    // What the invoices carry as paid or adjusted, and what the payments and adjustments post.
    static void totals(float& applied, float& posted) {
        applied = posted = 0;
        RecordFile<TARTransaction> file(kAccountFile);
        ASSERT_GT(file.openOnce(FileServices::kRead), 0);
        for (int32_t i = 1; i < file.recordCount(); ++i) {
            ASSERT_EQ(1, file.read(file.offsetOf(i)));
            const TARTransaction& t = file.record();
            if (t.type == arledger::kInvoice) applied += t.paid + t.adjustments;
            if (t.type == arledger::kPayment || t.type == arledger::kAdjustment) posted -= t.amount;
        }
    }

    void endAtEveryPoint(uint8_t type) {
        crashpoints::everyPoint([type] { return settle(type); }, {},
                                [this] {
                                    float applied = 0;
                                    float posted = 0;
                                    totals(applied, posted);
                                    EXPECT_FLOAT_EQ(applied, posted);
                                    LedgerTable table;
                                    table.balances[kCustomer] = 2 * kInvoiceTotal - applied;
                                    EXPECT_EQ("", checkLedger(dir.path(), table));
                                });
    }

    ProgramState state;
    TempDir dir;
};

TEST_F(ARSaveCrashTest, APaymentEndedAnywhereIsFinishedWithItsApplications) {
    endAtEveryPoint(arledger::kPayment);
}

TEST_F(ARSaveCrashTest, AnAdjustmentEndedAnywhereIsFinishedWithItsApplications) {
    endAtEveryPoint(arledger::kAdjustment);
}

}  // namespace
