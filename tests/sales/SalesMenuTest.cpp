/*
 * Drives the customer and ledger commands through the whole program with scripted input, then
 * checks what they leave on disk. Each test plays a script that must end with result 0, and
 * afterwards reads the data file and the index entries directly. The entries are compared as
 * "key@offset", so a wrong key and a key pointing at the wrong record both show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

// The customer and ledger commands chosen from menu 75 of the whole program.
class SalesMenuTest : public SalesTest {};

TEST_F(SalesMenuTest, NewThenEditCustomer) {
    EXPECT_EQ(
        playCommand({"menu 115", "expect dialog 1008", "set 101 Smith", "set 102 Ann",
                     "set 103 1 Oak St", "set 114 5551234567", "click 1", "menu 112",
                     "expect dialog 1010", "expect text 102 Customer to Edit:", "set 101 smith",
                     "click 1", "expect dialog 1009", "dblclick 101", "expect dialog 1008",
                     "expect text 125 Cust #: 1", "set 103 2 Elm St", "click 1"}),
        0)
        << transcript();
    // storedRecord skips one record size for record 1, which is the offset 664 that the three
    // index entries below carry.
    const TCustomer c = storedRecord<TCustomer>("CUST.DAT", 1);
    EXPECT_EQ(fieldText(c.lastName), "Smith");
    EXPECT_EQ(fieldText(c.shipStreet1), "2 Elm St");
    // The script sets no mailing street. It holds the street first entered, and the later edit of
    // the shipping street leaves it alone.
    EXPECT_EQ(fieldText(c.mailStreet1), "1 Oak St");
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(c.beingEdited, 0);
    EXPECT_EQ(keys("CUSTNAME.IDX"),
              std::vector<std::string>{"SMITH" + std::string(25, ' ') + "ANN@664"});
    EXPECT_EQ(keys("CUSTNUM.IDX"), std::vector<std::string>{"00000001@664"});
    // Of the ten digits entered, the key keeps the last seven, with a dash after the third.
    EXPECT_EQ(keys("CUSTPHON.IDX"), std::vector<std::string>{"123-4567@664"});
}

TEST_F(SalesMenuTest, VerifyRebuildsTheLedgerIndexes) {
    post(42, arledger::kInvoice, 1, "19950301", 10.0f);
    post(43, arledger::kPayment, 0, "19950302", -5.0f);
    const std::vector<std::string> account = keys("CUSTACCT.IDX"), dates = keys("ACCTDATE.IDX"),
                                   transactions = keys("TRNSACT.IDX");
    // Two kinds of damage are tried: indexes that are gone, and below an index that is there but
    // has an entry too many. Both must come back to the entries saved above.
    std::filesystem::remove(dir.file("CUSTACCT.IDX"));
    std::filesystem::remove(dir.file("ACCTDATE.IDX"));
    {
        IndexDescriptor index{};
        indexOpen(dir.file("TRNSACT.IDX"), index, 1);
        IndexEntry wrong{};
        setIndexKey(wrong, "0600000001");
        wrong.recordOffset = 182;
        indexAdd(wrong, index);
        indexClose(index);
    }
    EXPECT_EQ(playCommand({"menu 162"}), 0) << transcript();
    EXPECT_TRUE(transcriptHas("Verifying AR Indexes")) << transcript();
    EXPECT_EQ(keys("CUSTACCT.IDX"), account);
    EXPECT_EQ(keys("ACCTDATE.IDX"), dates);
    EXPECT_EQ(keys("TRNSACT.IDX"), transactions);
}

TEST_F(SalesMenuTest, PurgeCancelledChangesNothing) {
    post(42, arledger::kPayment, 0, "19941231", -5.0f);
    post(42, arledger::kInvoice, 1, "19950601", 10.0f);
    const std::string before = dir.read("ACCOUNT.DAT");
    EXPECT_EQ(playCommand({"menu 225", "expect dialog 1048", "click 2"}), 0) << transcript();
    EXPECT_EQ(dir.read("ACCOUNT.DAT"), before);
    EXPECT_EQ(playCommand({"menu 225", "expect dialog 1048", "set 101 01/01/1995", "click 1"}), 0)
        << transcript();
    // The payment of 1994-12-31 lies before the date entered, so its record stays in the file
    // marked as purged and loses its account key. The June invoice, the second record at 2 x 182 =
    // 364, keeps its key.
    EXPECT_EQ(storedRecord<TARTransaction>("ACCOUNT.DAT", 1).purged, 1);
    EXPECT_EQ(keys("CUSTACCT.IDX"), std::vector<std::string>{"00000042 00000002@364"});
}

}  // namespace
