/*
 * Runs ARFunc against real data and index files in the test's directory, then reads the bytes and
 * keys back to see what reached the disk. A posting appends a record to ACCOUNT.DAT, takes its
 * opening balance from the customer's last transaction as found through CUSTACCT.IDX, and adds
 * keys to three indexes. Re-posts, purges, customer-number changes and packing then rewrite those
 * records, and the tests check that each customer's chain of balances still adds up. The last
 * tests add a second workstation that holds locks or writes at the same time, where an operation
 * without its lock must leave the data as it was.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/RegionLock.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/CountedIndexLocks.h"
#include "tests/support/SharedModeOn.h"

namespace {

using namespace arledger;
// Bytes in one record of ACCOUNT.DAT. Record n starts at n * 182, and record 0 holds no
// transaction, so the first posting lies at offset 182 and the second at 364.
constexpr int32_t kSize = 182;

// The balance given here becomes the amount of the transaction. The date is later than those the
// tests post with.
ARDocument invoiceOf(int32_t customer, int32_t number, float balance) {
    ARDocument invoice;
    invoice.customerNumber = customer;
    invoice.number = number;
    invoice.date = "19960101";
    invoice.balance = balance;
    return invoice;
}

class ARFuncTest : public SalesTest {
  protected:
    TARTransaction stored(int32_t recordNumber) const {
        return storedRecord<TARTransaction>("ACCOUNT.DAT", recordNumber);
    }
    // Counts record 0 as well, so a file with one transaction gives 2.
    int32_t records() const { return int32_t(dir.read("ACCOUNT.DAT").size() / kSize); }
    // Writes straight into the data file and leaves the indexes alone. A test that changes whether
    // a record should have keys must adjust the indexes itself.
    void overwrite(int32_t recordNumber, const TARTransaction& t) const {
        const int fd = ::open(dir.file("ACCOUNT.DAT").c_str(), O_RDWR);
        ASSERT_EQ(::pwrite(fd, &t, kSize, recordNumber * kSize), kSize);
        ::close(fd);
    }
    // Each transaction of the customer in CUSTACCT order follows on the one before it.
    void expectConsistentChain(int32_t customer) const {
        // Starting from 0 assumes that the customer's first transaction is still in the index.
        // After a purge of early history the first previousBalance need not be 0, and this check
        // would not fit.
        float running = 0.0f;
        int count = 0;
        for (const std::string& entry : keys("CUSTACCT.IDX")) {
            // An entry reads like "00000042 00000001@182": eight digits of customer, a space,
            // eight digits of record number, then the record's offset. Position 9 is therefore
            // where the record number starts.
            if (entry.substr(0, 8) != numberKey(customer)) continue;
            const TARTransaction t = stored(std::stoi(entry.substr(9, 8)));
            SCOPED_TRACE(entry);
            EXPECT_FLOAT_EQ(t.previousBalance, running);
            EXPECT_FLOAT_EQ(t.balance, t.type == kBalanceForward ? running : running + t.amount);
            running = t.balance;
            ++count;
        }
        // Without this, a customer with no entries would pass, since the loop would have compared
        // nothing.
        EXPECT_GT(count, 0);
    }
};

TEST_F(ARFuncTest, PostingsCarryTheRunningBalance) {
    ASSERT_EQ(post(42, kInvoice, 7, "19950301", 120.0f), 182);
    EXPECT_EQ(dir.read("ACCOUNT.DAT").substr(0, kSize), std::string(kSize, '\0'));
    EXPECT_FLOAT_EQ(stored(1).previousBalance, 0.0f);
    EXPECT_FLOAT_EQ(stored(1).balance, 120.0f);

    struct Case {
        const char* what;
        uint8_t type;
        float amount;
        float previous;
        float balance;
    };
    // The rows build on each other: the previous balance of a row is the balance of the one above,
    // starting from the 120.00 posted first. The balance forward leaves 100.00 standing although
    // its amount is 80.00.
    const Case cases[] = {
        {"payment of 50.00 on 120.00", kPayment, -50.0f, 120.0f, 70.0f},
        {"order of 0", kOrder, 0.0f, 70.0f, 70.0f},
        {"invoice of 30.00", kInvoice, 30.0f, 70.0f, 100.0f},
        {"balance forward of 80.00 on 100.00", kBalanceForward, 80.0f, 100.0f, 100.0f},
    };
    int32_t number = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts a foreign record directly before each posting. Taking the last record of the file
        // instead of the customer's last would show at once, as customer 43's balance is 1000.00
        // or more.
        post(43, kInvoice, 900 + number, "19950301", 1000.0f);  // another customer between
        const int32_t offset = post(42, c.type, number++, "19950302", c.amount);
        // A failed posting gives -1, and -1 / 182 is 0 in integer division, so going on would
        // compare against the empty record 0.
        ASSERT_GT(offset, 0);
        EXPECT_FLOAT_EQ(stored(offset / kSize).previousBalance, c.previous);
        EXPECT_FLOAT_EQ(stored(offset / kSize).balance, c.balance);
    }
    const std::vector<std::string> account = keys("CUSTACCT.IDX");
    EXPECT_EQ(account.front(), "00000042 00000001@182");
    // The key is two digits of type and eight of number, so 0100000007 is invoice 7.
    EXPECT_EQ(keys("TRNSACT.IDX").front(), "0100000007@182");
    EXPECT_EQ(keys("ACCTDATE.IDX").size(), std::size_t(records() - 1));
}

// Between workstations, the customer's last transaction is looked up and stepped back to under
// one lock of CUSTACCT.IDX.
TEST_F(ARFuncTest, TheLastTransactionIsFoundUnderOneIndexLock) {
    SharedModeOn shared;
    ASSERT_EQ(post(42, kInvoice, 7, "19950301", 120.0f), 182);
    ASSERT_EQ(post(43, kInvoice, 8, "19950301", 10.0f), 364);
    ARFunc f(nullptr);
    // Set up after the postings, so that only the lookup of customer 42 is counted and not the
    // index locks the postings took.
    const CountedIndexLocks counted;
    EXPECT_EQ(f.findLastOfCustomer(42), 182);
    EXPECT_EQ(counted.taken(), 1);
    // Customer 44 has no transactions. Stepping back from where its entries would end lands on
    // customer 43's at 364, which must be recognised as someone else's and not returned.
    EXPECT_EQ(f.findLastOfCustomer(44), -1);
}

TEST_F(ARFuncTest, InMemoryFieldsAreWrittenAsZeroAndKept) {
    ARFunc ar(nullptr);
    TARTransaction adjustment{};
    adjustment.customerNumber = 42;
    setFieldText(adjustment.date, "19950301");
    adjustment.amount = -5.0f;
    adjustment.applyNow = 5.0f;
    adjustment.discountNow = 2.0f;
    EXPECT_EQ(ar.postAdjustment(adjustment), 1);
    EXPECT_EQ(ar.record().applyNow, 5.0f);
    EXPECT_EQ(ar.record().type, kAdjustment);
    // The last 64 bytes of record 1 must be zero on disk, although ar.record() above still holds
    // the 5.00 in applyNow. Clearing has to happen on what is written, not on the record the
    // caller goes on using.
    EXPECT_EQ(dir.read("ACCOUNT.DAT").substr(kSize + 118, 64), std::string(64, '\0'));
    EXPECT_EQ(keys("TRNSACT.IDX"), std::vector<std::string>{"0500000000@182"});
}

// Lowering invoice 7 from 100.00 to 60.00 moves customer 42's later balances by -40.00: the
// payment goes from 80.00 to 40.00 and invoice 8 from 90.00 to 50.00. Record 2 lies between them
// in the file but belongs to customer 43, and keeps 30.00.
TEST_F(ARFuncTest, RepostMovesLaterBalancesOfTheCustomerOnly) {
    post(42, kInvoice, 7, "19950301", 100.0f);
    post(43, kInvoice, 9, "19950301", 30.0f);
    post(42, kPayment, 0, "19950302", -20.0f);
    post(42, kInvoice, 8, "19950303", 10.0f);
    // Gives the stored invoice a paid amount that the re-posted document knows nothing of, to show
    // that the re-post keeps it.
    TARTransaction paid = stored(1);
    paid.paid = 5.0f;
    overwrite(1, paid);
    const std::vector<std::string> dates = keys("ACCTDATE.IDX");

    ARDocument invoice;
    invoice.customerNumber = 42;
    invoice.number = 7;
    // Differs from the stored date on purpose. The stored date wins, which is also why the date
    // index can stay as it is.
    invoice.date = "19960101";
    invoice.balance = 60.0f;
    invoice.terms = "NET 30";
    EXPECT_EQ(ARFunc(nullptr).updateInvoice(invoice), 1);

    EXPECT_FLOAT_EQ(stored(1).amount, 60.0f);
    EXPECT_FLOAT_EQ(stored(1).balance, 60.0f);
    EXPECT_FLOAT_EQ(stored(1).paid, 5.0f);
    EXPECT_EQ(fieldText(stored(1).date), "19950301");
    EXPECT_EQ(fieldText(stored(1).text), "NET 30");
    EXPECT_FLOAT_EQ(stored(2).balance, 30.0f);
    EXPECT_FLOAT_EQ(stored(3).previousBalance, 60.0f);
    EXPECT_FLOAT_EQ(stored(3).balance, 40.0f);
    EXPECT_FLOAT_EQ(stored(4).balance, 50.0f);
    EXPECT_EQ(keys("ACCTDATE.IDX"), dates);
    expectConsistentChain(42);
}

TEST_F(ARFuncTest, RepostOfAMissingTransactionWritesNothing) {
    post(42, kInvoice, 7, "19950301", 100.0f);
    const std::string before = dir.read("ACCOUNT.DAT");
    EXPECT_EQ(ARFunc(nullptr).updateInvoice(invoiceOf(42, 99, 0.0f)), -1);
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);
}

// The state is 1 while a transaction is open and -1 when it is missing or closed, so callers
// cannot tell those two apart. A balance forward closes only its own customer's earlier
// transactions: invoice 8 of customer 43 stays open.
TEST_F(ARFuncTest, TransactionsCloseBehindABalanceForward) {
    post(42, kInvoice, 7, "19950301", 100.0f);
    post(43, kInvoice, 8, "19950301", 10.0f);
    ARFunc ar(nullptr);
    EXPECT_EQ(ar.transactionState(kInvoice, 7), 1);
    EXPECT_EQ(ar.transactionState(kInvoice, 99), -1);
    post(42, kBalanceForward, 57, "19950331", 100.0f);
    EXPECT_EQ(ar.transactionState(kInvoice, 7), -1);
    EXPECT_EQ(ar.transactionState(kInvoice, 8), 1);
    EXPECT_EQ(ar.transactionState(kBalanceForward, 57), -1);
}

TEST_F(ARFuncTest, NextBalanceForwardNumber) {
    ARFunc ar(nullptr);
    EXPECT_EQ(ar.nextNumber(), 2);
    post(42, kInvoice, 0, "19950301", 0.0f);
    EXPECT_EQ(ar.nextNumber(), 2);
    post(42, kBalanceForward, 57, "19950301", 0.0f);
    // A higher number of another type must not count: the answer is 58, after balance forward 57,
    // and not 301.
    post(42, kInvoice, 300, "19950301", 0.0f);
    EXPECT_EQ(ar.nextNumber(), 58);
}

// A transaction goes when it is dated before the cut-off and its amount is not above 0, unless it
// is the customer's last transaction or last balance forward. Of the eight here that leaves
// records 1 and 4, and with their keys gone each index keeps six.
TEST_F(ARFuncTest, PurgeTakesOldSettledHistoryOnly) {
    post(42, kPayment, 0, "19941231", -20.0f);       // 1 purged
    post(42, kPayment, 0, "19950101", -20.0f);       // 2 not before the cut-off
    post(42, kInvoice, 5, "19940101", 25.0f);        // 3 still owed
    post(43, kBalanceForward, 1, "19940201", 0.0f);  // 4 not the last balance forward: purged
    post(43, kBalanceForward, 2, "19940301", 0.0f);  // 5 the last balance forward of 43
    post(43, kInvoice, 6, "19950601", 10.0f);        // 6
    post(44, kInvoice, 7, "19940101", 50.0f);        // 7
    post(44, kPayment, 0, "19940102", -50.0f);       // 8 44's last: its final payment
    EXPECT_EQ(ARFunc(nullptr).purge("19950101"), 1);
    const uint8_t expected[] = {1, 0, 0, 1, 0, 0, 0, 0};
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(stored(r).purged, expected[r - 1]);
    }
    for (const char* file : {"CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(keys(file).size(), 6u);
    }
    // The next posting of 44 still goes on from its payment.
    const int32_t offset = post(44, kInvoice, 9, "19950201", 5.0f);
    // Had the payment lost its keys, the posting would have found the invoice in record 7 as the
    // last one and started from 50.00.
    EXPECT_FLOAT_EQ(stored(offset / kSize).previousBalance, 0.0f);
    EXPECT_FLOAT_EQ(stored(offset / kSize).balance, 5.0f);
}

TEST_F(ARFuncTest, PurgeDateIsAskedAndCancelChangesNothing) {
    post(42, kPayment, 0, "19941231", -20.0f);
    // This later posting makes the payment no longer the customer's last transaction; as the last
    // one it would be kept even with a date before the cut-off.
    post(42, kInvoice, 1, "19950601", 20.0f);
    const std::string before = dir.read("ACCOUNT.DAT");
    start({"expect dialog 1048", "click 2"});
    ARFunc(nullptr).purgeHistory();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);

    // The date typed as month, day and year has to arrive as 19950101 for the payment of 31
    // December 1994 to fall before it. Control 1 confirms and control 2, used above, cancels.
    start({"expect dialog 1048", "set 101 01/01/1995", "click 1"});
    ARFunc(nullptr).purgeHistory();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(stored(1).purged, 1);
}

// The first number is the one given up, the second the one that remains. Record 2 keeps its place
// in the file but joins customer 1's chain, which then runs 100.00, 150.00, 140.00, where the
// payment had left 90.00 before.
TEST_F(ARFuncTest, MergedCustomerCarriesBothBalances) {
    post(1, kInvoice, 1, "19950301", 100.0f);
    post(2, kInvoice, 2, "19950302", 50.0f);
    post(1, kPayment, 0, "19950303", -10.0f);
    EXPECT_EQ(ARFunc(nullptr).changeCustomerNumber(2, 1), 1);
    EXPECT_EQ(stored(2).customerNumber, 1);
    EXPECT_FLOAT_EQ(stored(3).balance, 140.0f);
    EXPECT_EQ(keys("CUSTACCT.IDX"),
              (std::vector<std::string>{"00000001 00000001@182", "00000001 00000002@364",
                                        "00000001 00000003@546"}));
    expectConsistentChain(1);
    const int32_t offset = post(1, kInvoice, 3, "19950304", 10.0f);
    EXPECT_FLOAT_EQ(stored(offset / kSize).balance, 150.0f);
}

// Customers 41 and 43 are the neighbours of 42 on either side, so a search that stops at the
// nearest key without comparing the customer would wrongly report history for one of them.
TEST_F(ARFuncTest, HistoryScan) {
    post(42, kInvoice, 1, "19950301", 100.0f);
    ARFunc ar(nullptr);
    EXPECT_EQ(ar.scanHistory(42), 1);
    EXPECT_EQ(ar.scanHistory(41), 0);
    EXPECT_EQ(ar.scanHistory(43), 0);
}

TEST_F(ARFuncTest, PackDropsPurgedRecordsAndRenumbersTheirKeys) {
    // Odd numbers go to customer 41 and even ones to 40, so the purged records 2 and 5 belong to
    // different customers.
    for (int i = 1; i <= 7; ++i) post(40 + i % 2, kInvoice, i, "19950301", float(i));
    for (int r : {2, 5}) {
        TARTransaction t = stored(r);
        t.purged = 1;
        overwrite(r, t);
    }
    {
        // Marking the records above did not touch the indexes, so their keys are taken out here.
        // The record has to be loaded before removeKeys, which is given only the index list and
        // the offset and needs its fields to form the keys.
        RecordFile<TARTransaction> file(kAccountFile);
        file.open(FileServices::kReadWrite);
        for (int r : {2, 5}) {
            file.record() = stored(r);
            file.removeKeys(kAccountIndexes, r * kSize);
        }
        file.close();
    }
    EXPECT_EQ(ARFunc(nullptr).pack(), 1);
    // Record 0 and the five remaining transactions: 6 * 182 = 1092.
    EXPECT_EQ(dir.read("ACCOUNT.DAT").size(), 1092u);
    EXPECT_EQ(dir.read("ACCOUNT.DAT").substr(0, kSize), std::string(kSize, '\0'));
    const int numbers[] = {1, 3, 4, 6, 7};
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(stored(r).number, numbers[r - 1]);
        EXPECT_EQ(stored(r).purged, 0);
    }
    // The keys carry the new record numbers and offsets: invoice 4 has moved from record 4 to
    // record 3, at 546, and invoice 7 from record 7 to record 5, at 910.
    EXPECT_EQ(keys("CUSTACCT.IDX"),
              (std::vector<std::string>{"00000040 00000003@546", "00000040 00000004@728",
                                        "00000041 00000001@182", "00000041 00000002@364",
                                        "00000041 00000005@910"}));
    EXPECT_EQ(keys("TRNSACT.IDX").back(), "0100000007@910");
}

// Nothing may be written when the file cannot be had, the end cannot be locked, or the
// customer's balance so far cannot be read.
TEST_F(ARFuncTest, PostingsThatWriteNothingSaySo) {
    {
        SCOPED_TRACE("open cancelled");
        // A directory under the file's name keeps the data file from being opened. It has to be
        // removed again before the next block can post.
        ASSERT_TRUE(std::filesystem::create_directory(dir.file("ACCOUNT.DAT")));
        EXPECT_EQ(post(42, kInvoice, 1, "19950301", 10.0f), -1);
        ARDocument order;
        order.customerNumber = 42;
        EXPECT_EQ(ARFunc(nullptr).postOrder(order), -1);
        std::filesystem::remove(dir.file("ACCOUNT.DAT"));
    }
    post(42, kInvoice, 1, "19950301", 10.0f);
    {
        SCOPED_TRACE("last transaction unreadable");
        ::truncate(dir.file("ACCOUNT.DAT").c_str(), kSize);
        // Only record 0 is left in the file while CUSTACCT.IDX still points at 182. The customer
        // is known to have a last transaction but its balance cannot be read, and starting from 0
        // instead would break the chain.
        EXPECT_EQ(post(42, kInvoice, 3, "19950302", 5.0f), -1);
        EXPECT_EQ(dir.read("ACCOUNT.DAT").size(), std::size_t(kSize));
        EXPECT_EQ(keys("CUSTACCT.IDX").size(), 1u);
    }
}

// While another workstation holds the end of the file (an append under way) no posting is
// appended, and re-posts, the purge and the customer-number change, which rewrite balances in
// place, change nothing.
TEST_F(ARFuncTest, NothingIsWrittenWhileAnotherWorkstationAppends) {
    post(42, kInvoice, 1, "19940301", 100.0f);
    post(42, kPayment, 0, "19940302", -10.0f);
    post(43, kInvoice, 2, "19940303", 5.0f);
    post(42, kInvoice, 3, "19940304", 7.0f);  // the payment is not 42's last: purgeable
    shareDataDirectory();
    // Record 0 and four transactions fill 5 * 182 bytes, so the range held is exactly where the
    // next record would go.
    OtherWorkstation other(dir.file("ACCOUNT.DAT"), 5 * kSize, kSize);
    ASSERT_TRUE(other.holds());
    const std::string before = dir.read("ACCOUNT.DAT");
    EXPECT_EQ(ARFunc(nullptr).postInvoice(invoiceOf(42, 4, 5.0f)), -1);
    EXPECT_EQ(ARFunc(nullptr).updateInvoice(invoiceOf(42, 1, 60.0f)), -1);
    EXPECT_EQ(ARFunc(nullptr).changeCustomerNumber(43, 42), -1);
    // The payment in record 2 would be purged by this cut-off if the lock could be had, so an
    // unchanged file shows that the purge held back.
    ARFunc(nullptr).purge("19950101");
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);
}

// One workstation re-posts an invoice while another appends payments for the same customer.
TEST_F(ARFuncTest, RepostsAndAppendsOfTwoWorkstationsKeepOneChain) {
    post(42, kInvoice, 1, "19950301", 100.0f);
    // Each re-post shifts these, which keeps it busy long enough for the other to meet it.
    for (int i = 0; i < 100; ++i) post(42, kOrder, 100 + i, "19950301", 0.0f);
    shareDataDirectory();
    // A lock not had within its attempts writes nothing; the other tells how often.
    int reposted = 0;
    // The first function's result, its count of failed postings, comes back as the return value;
    // the second runs here and can count in a local variable.
    const int failures = alongsideOtherWorkstation(
        [] {
            int failed = 0;
            for (int i = 0; i < 200; ++i)
                if (post(42, kPayment, 0, "19950302", -1.0f) < 0) ++failed;
            return failed;
        },
        [&reposted] {
            for (int i = 0; i < 200; ++i) {
                // Alternating between 60.00 and 100.00 gives a re-post a difference of 40.00 to
                // carry through the later balances. With one fixed amount there would be nothing
                // to shift after the first.
                if (ARFunc(nullptr).updateInvoice(invoiceOf(42, 1, i % 2 ? 100.0f : 60.0f)) == 1)
                    ++reposted;
            }
        });
    ASSERT_GE(failures, 0);
    const int appended = 200 - failures;
    // Failures are allowed, but more than half on each side must succeed, or the two would hardly
    // have met and the chain check would prove little.
    EXPECT_GT(appended, 100);
    EXPECT_GT(reposted, 100);
    // 102 is record 0, the invoice and the 100 orders. A smaller count would mean that an append
    // had overwritten another record.
    EXPECT_EQ(records(), 102 + appended);
    expectConsistentChain(42);
}

}  // namespace
