/*
 * Tests the ledger's arithmetic and key formats on records in memory, with no files or locks
 * involved. A transaction's balance follows from the one before it; re-posting yields a difference
 * that is then shifted through the later ones, and merging two customers interleaves their chains
 * into one. The remaining tests cover which transactions may be purged and which fields are
 * blanked in the image written to disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sales/ARLedger.h"
#include "storage/TextField.h"

namespace {

using namespace arledger;

TARTransaction transaction(uint8_t type, float amount, int32_t customer = 42) {
    TARTransaction t{};
    t.customerNumber = customer;
    t.type = type;
    t.amount = amount;
    return t;
}

TEST(ARLedger, Keys) {
    TARTransaction t = transaction(kInvoice, 0);
    t.number = 42;
    setFieldText(t.date, "19950301");
    EXPECT_EQ(accountKey(42, 317), "00000042 00000317");
    // This form takes the record's byte offset and divides it by the record size of 182, so it
    // must give the same key as record number 317 above.
    EXPECT_EQ(accountKey(t, 317 * 182), "00000042 00000317");
    // Customer 43 with record 0 sorts after every key of customer 42 and before the first real one
    // of 43, since transactions start at record 1. One step back from there is 42's last
    // transaction, if it has one.
    EXPECT_EQ(accountProbe(42), "00000043 00000000");
    EXPECT_EQ(accountCustomerPart("00000042 00000317"), "00000042");
    EXPECT_EQ(transactionKey(t), "0100000042");
    EXPECT_EQ(dateKey(t), "19950301");
}

TEST(ARLedger, RunningBalanceOfAnAppendedTransaction) {
    struct Case {
        const char* what;
        bool hasLast;
        float lastBalance;
        uint8_t type;
        float amount;
        float previous;
        float balance;
    };
    const Case cases[] = {
        {"first posting", false, 0, kInvoice, 120.0f, 0.0f, 120.0f},
        {"payment of 50.00 on 120.00", true, 120.0f, kPayment, -50.0f, 120.0f, 70.0f},
        {"order of 0", true, 70.0f, kOrder, 0.0f, 70.0f, 70.0f},
        {"balance forward of 80.00 on 100.00", true, 100.0f, kBalanceForward, 80.0f, 100.0f,
         100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TARTransaction last = transaction(kInvoice, 0);
        last.balance = c.lastBalance;
        TARTransaction t = transaction(c.type, c.amount);
        // A null pointer stands for a customer without transactions, whose chain starts at 0. A
        // balance forward takes over the last balance whatever its own amount: 80.00 on 100.00
        // leaves 100.00.
        chainAfter(t, c.hasLast ? &last : nullptr);
        EXPECT_FLOAT_EQ(t.previousBalance, c.previous);
        EXPECT_FLOAT_EQ(t.balance, c.balance);
    }
}

TEST(ARLedger, NextBalanceForwardNumber) {
    EXPECT_EQ(nextNumberAfter("0800000057"), 58);
    // The number in this key is 0, so simply adding 1 would give 1. The result of 2 is the
    // starting value used when the key is not a balance forward's, and also when there is no key.
    EXPECT_EQ(nextNumberAfter("0100000000"), 2);
    EXPECT_EQ(nextNumberAfter(""), 2);
}

TEST(ARLedger, RepostKeepsWhatPaymentsApplied) {
    TARTransaction stored = transaction(kInvoice, 100.0f);
    setFieldText(stored.date, "19950301");
    setFieldText(stored.secondDate, "19950301");
    stored.previousBalance = 20.0f;
    stored.balance = 120.0f;
    stored.paid = 5.0f;
    stored.adjustments = 2.0f;
    stored.creditTotal = 1.0f;
    stored.writeoffTotal = 1.5f;
    TARTransaction filled = transaction(kInvoice, 60.0f);
    setFieldText(filled.date, "19960101");
    setFieldText(filled.text, "NET 30");
    filled.subtotal = 55.0f;
    filled.cash = 10.0f;

    // The result is the change in amount, 60.00 - 100.00 = -40.00, which the caller needs for the
    // later transactions. The new balance is the untouched previous balance plus the new amount:
    // 20.00 + 60.00 = 80.00.
    EXPECT_FLOAT_EQ(repostInto(stored, filled), -40.0f);
    EXPECT_FLOAT_EQ(stored.amount, 60.0f);
    EXPECT_FLOAT_EQ(stored.balance, 80.0f);
    EXPECT_FLOAT_EQ(stored.previousBalance, 20.0f);
    EXPECT_FLOAT_EQ(stored.subtotal, 55.0f);
    EXPECT_FLOAT_EQ(stored.cash, 10.0f);
    EXPECT_EQ(fieldText(stored.text), "NET 30");
    EXPECT_EQ(fieldText(stored.date), "19950301");
    EXPECT_FLOAT_EQ(stored.paid, 5.0f);
    EXPECT_FLOAT_EQ(stored.adjustments, 2.0f);
    EXPECT_FLOAT_EQ(stored.creditTotal, 1.0f);
    EXPECT_FLOAT_EQ(stored.writeoffTotal, 1.5f);

    // Both balances move by the difference while the amount stays, so the record still adds up:
    // 80.00 - 10.00 = 70.00.
    TARTransaction later = transaction(kPayment, -10.0f);
    later.previousBalance = 120.0f;
    later.balance = 110.0f;
    shift(later, -40.0f);
    EXPECT_FLOAT_EQ(later.previousBalance, 80.0f);
    EXPECT_FLOAT_EQ(later.balance, 70.0f);
}

// Builds a transaction as it stood in its own account before a merge, with a balance that agrees
// with its previous one.
TARTransaction posted(uint8_t type, float amount, float previous) {
    TARTransaction t = transaction(type, amount);
    t.previousBalance = previous;
    t.balance = type == kBalanceForward ? previous : previous + amount;
    return t;
}

TEST(ARLedger, MergedChainsCarryOneRunningBalance) {
    // Target: invoice 100.00, later a payment of 30.00. Source: invoice 50.00 between them.
    std::vector<MergedEntry> merged = {{posted(kInvoice, 100.0f, 0.0f), false},
                                       {posted(kInvoice, 50.0f, 0.0f), true},
                                       {posted(kPayment, -30.0f, 100.0f), false}};
    mergeBalances(merged);
    EXPECT_FLOAT_EQ(merged[0].t.balance, 100.0f);
    EXPECT_FLOAT_EQ(merged[1].t.previousBalance, 100.0f);
    EXPECT_FLOAT_EQ(merged[1].t.balance, 150.0f);
    EXPECT_FLOAT_EQ(merged[2].t.previousBalance, 150.0f);
    EXPECT_FLOAT_EQ(merged[2].t.balance, 120.0f);
}

TEST(ARLedger, MergeKeepsWhatPurgedHistoryCarried) {
    // The target's payment of 100.00 after its invoice of 100.00 was purged: its next invoice
    // of 50.00 starts from 0, and so must the merged balance.
    std::vector<MergedEntry> merged = {{posted(kInvoice, 100.0f, 0.0f), false},
                                       {posted(kBalanceForward, 0.0f, 20.0f), true},
                                       {posted(kInvoice, 50.0f, 0.0f), false}};
    // The merged figures are the sums of what both accounts stood at. The source opens at 20.00,
    // carried from its own purged history, giving 100.00 + 20.00 = 120.00; the last invoice then
    // starts from the target's 0 plus the source's 20.00. Adding up amounts alone would lose both
    // carried figures.
    mergeBalances(merged);
    EXPECT_FLOAT_EQ(merged[1].t.balance, 120.0f);
    EXPECT_FLOAT_EQ(merged[2].t.previousBalance, 20.0f);
    EXPECT_FLOAT_EQ(merged[2].t.balance, 70.0f);
}

TEST(ARLedger, PurgeCutOff) {
    struct Case {
        const char* date;
        float amount;
        uint8_t purged;
        bool expected;
    };
    // The cut-off day itself is kept, an amount above 0 is still owed, and a record already marked
    // is not taken a second time. An amount of exactly 0 counts as settled.
    const Case cases[] = {
        {"19941231", -20.0f, 0, true}, {"19950101", -20.0f, 0, false},
        {"19940101", 25.0f, 0, false}, {"19940101", 0.0f, 0, true},
        {"19940101", -5.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        TARTransaction t = transaction(kPayment, c.amount);
        setFieldText(t.date, c.date);
        t.purged = c.purged;
        EXPECT_EQ(purgeable(t, "19950101"), c.expected);
    }
}

TEST(ARLedger, InMemoryFieldsAreWrittenAsZero) {
    TARTransaction t = transaction(kPayment, -5.0f);
    t.applyNow = 5.0f;
    t.discountNow = 1.0f;
    t.recordOffset = 364;
    // The image is a separate copy, so the last check can still find 5.00 in the original after
    // the copy's field has been cleared.
    const TARTransaction image = fileImage(t);
    EXPECT_EQ(image.applyNow, 0.0f);
    EXPECT_EQ(image.discountNow, 0.0f);
    EXPECT_EQ(image.recordOffset, 0);
    EXPECT_EQ(t.applyNow, 5.0f);
}

}  // namespace
