// The questions inventory and the customer maintenance ask of service orders, each asked
// through the menus of the whole program and read back from the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "storage/FileServices.h"
#include "storage/TextField.h"
#include "tests/service/ServiceFixture.h"

using namespace sotest;

namespace {

const char* const kInUse =
    "The item you wish to delete exists on an Invoice, Order, or a PO, and cannot be deleted.";

// Seeding returns byte offsets into the data files. They stay valid after the program has run,
// since the purges checked here mark records as deleted in place.
class ServiceOrderUsageTest : public ServiceTest {
  protected:
    // The program started, the commands run, and the program left.
    int menus(std::vector<std::string> commands) {
        // Dialog 1124 comes up at the start and must be closed before any menu command, and Alt+X
        // leaves the program; a test passes only the steps in between.
        std::vector<std::string> script = {"expect dialog 1124", "click 1"};
        script.insert(script.end(), commands.begin(), commands.end());
        script.push_back("key Alt+X");
        return play(std::move(script));
    }
    // Dead Data Removal with only the given box checked, and no verification.
    static std::vector<std::string> deadDataRemoval(const char* box) {
        // From dialog 1077, button 101 opens the verification boxes in 1078 and button 102 the
        // removal boxes in 1079. Both return to 1077 on button 1, and button 1 there starts the
        // run.
        std::vector<std::string> s = {"menu 194", "expect dialog 1077", "click 101",
                                      "expect dialog 1078"};
        // All ten are switched off, because a verification question would be a dialog that the
        // script does not answer.
        for (const char* verify :
             {"155", "156", "157", "158", "159", "160", "161", "162", "205", "233"})
            s.push_back(std::string("check ") + verify + " off");
        s.insert(s.end(),
                 {"click 1", "expect dialog 1077", "click 102", "expect dialog 1079",
                  std::string("check ") + box + " on", "click 1", "expect dialog 1077", "click 1"});
        return s;
    }
    // A code with no quantity, which only a document can keep from a purge.
    void clearQuantities(int32_t offset) const {
        // The record is changed in the file itself, without the program, so the quantities can be
        // zero while an order still names the code.
        TStockCode r = recordAt<TStockCode>("COUNT.DAT", offset);
        r.onHand = r.allocated = r.onOrder = 0;
        std::string bytes = dir.read("COUNT.DAT");
        // Old and new bytes have the same length, so later records keep their offsets.
        bytes.replace(std::size_t(offset), sizeof r, reinterpret_cast<const char*>(&r), sizeof r);
        dir.write("COUNT.DAT", bytes);
    }
    TStockCode code(int32_t offset) const { return recordAt<TStockCode>("COUNT.DAT", offset); }
};

// Also when the part lines cannot be read: that is no "not on a service order".
TEST_F(ServiceOrderUsageTest, DeleteOfACodeOnAServiceOrderPartIsRefused) {
    // The second pass expects the same refusal, with one extra message before it.
    for (const bool readable : {true, false}) {
        seedCodes({stockCode("P", 0)});
        newSO(42, parts({{"P", 1}}));
        std::vector<std::string> commands = {"menu 111",
                                             "expect dialog 1000",
                                             "set 103 P",
                                             "click 1",
                                             "expect message Confirm deletion of "
                                             "Stock Code: P",
                                             "answer OK"};
        if (!readable) {
            std::filesystem::remove(dir.file("SOITEMS.DAT"));
            // A link into a directory that does not exist makes every open fail, even one that
            // would create the file.
            std::filesystem::create_symlink(dir.file("missing/file"), dir.file("SOITEMS.DAT"));
            commands.insert(commands.end(),
                            {"expect message Unable to open required file.", "answer Cancel"});
        }
        commands.insert(commands.end(), {std::string("expect message ") + kInUse, "answer OK"});
        const std::string before = dir.read("COUNT.DAT");
        ASSERT_EQ(0, menus(commands)) << transcript();
        EXPECT_EQ(before, dir.read("COUNT.DAT")) << readable;
        // Clears the files of this pass so that seeding starts from nothing again; remove takes
        // the link itself, not its target.
        for (const char* file : {"COUNT.DAT", "COUNT.IDX", "SOINFO.DAT", "SOJOB.DAT", "SOITEMS.DAT",
                                 "SOINFO.IDX", "SO_OUT.IDX", "SOJOB.IDX", "SOITEM.IDX"})
            std::filesystem::remove(dir.file(file));
    }
}

TEST_F(ServiceOrderUsageTest, CodePurgeKeepsACodeOnlyAServiceOrderHolds) {
    const auto at = seedCodes({stockCode("P", 0), stockCode("Q", 0)});
    newSO(42, parts({{"P", 1}}));
    // Done after the order is entered, so that no quantity it may have allocated protects P. Only
    // the order line is left to tell P from Q.
    clearQuantities(at[0]);
    clearQuantities(at[1]);
    ASSERT_EQ(0, menus(deadDataRemoval("101"))) << transcript();
    EXPECT_EQ(0, code(at[0]).deleted);
    EXPECT_EQ(1, code(at[1]).deleted);
}

TEST_F(ServiceOrderUsageTest, RenamedCodeKeepsTheUnitsOfAnOpenServiceOrder) {
    TStockCode serialized = stockCode("A", 1);
    serialized.serialized = 1;
    seedCodes({serialized});
    // The lines are built in a lambda because a unique_ptr cannot be moved out of an initializer
    // list.
    const int32_t so = newSO(42, [] {
        std::vector<std::unique_ptr<TLineItem>> lines;
        lines.push_back(part("A", 1, 1));
        return lines;
    }());
    seedUnits({unit("A", "S1", 42, 0)});
    ASSERT_EQ(0, menus({"menu 106", "expect dialog 1000", "set 103 A", "click 1",
                        "expect dialog 1000", "set 103 B", "click 1",
                        "expect message Confirm rename/merge of Stock Code A to B.", "answer OK"}))
        << transcript();
    // Loads the order afresh from the files, so the line must have been stored under the new code
    // and must still find unit S1.
    Session s;
    s.load(so);
    ASSERT_EQ(1u, s.so.jobs().count());
    TLineItem* line = s.lineOf(0, "B");
    ASSERT_NE(nullptr, line);
    ASSERT_TRUE(line->serials);
    ASSERT_EQ(1u, line->serials->count());
    EXPECT_EQ("S1", fieldText((*line->serials->at(0))->serialNumber));
}

TEST_F(ServiceOrderUsageTest, CustomerMergeMovesTheServiceOrderToTheTarget) {
    const int32_t source = addCustomer("Smith", "Ann");
    const int32_t target = addCustomer("Jones", "Bo");
    // The last argument is the customer the order belongs to; the merge must replace it by target
    // in the order's header.
    const int32_t so = newSO(42, {}, 0, 0, source);
    ASSERT_EQ(0, menus({"menu 114", "expect text 102 Source Customer:", "set 101 #1", "click 1",
                        "expect text 102 Target Customer:", "set 101 #2", "click 1",
                        "expect message Confirm rename/merge of Customer Smith, Ann #1 to "
                        "Jones, Bo #2.",
                        "answer OK"}))
        << transcript();
    EXPECT_EQ(target, recordAt<TSOHeader>("SOINFO.DAT", so).customerNumber);
}

TEST_F(ServiceOrderUsageTest, DeleteOfACustomerOnlyAServiceOrderNamesIsRefused) {
    const int32_t number = addCustomer("Smith", "Ann");
    newSO(42, {}, 0, 0, number);
    // The whole file is compared, so even a deletion mark on the record would show.
    const std::string before = dir.read("CUST.DAT");
    ASSERT_EQ(0, menus({"menu 113", "expect dialog 1010", "set 101 #1", "click 1",
                        "expect message Confirm deletion of Customer: Smith", "answer OK",
                        std::string("expect message ") + kInUse, "answer OK"}))
        << transcript();
    EXPECT_EQ(before, dir.read("CUST.DAT"));
}

TEST_F(ServiceOrderUsageTest, SerialPurgeKeepsTheUnitsOfServiceOrdersOnFile) {
    newSO(42, {});
    // Both units have the same code and differ in the order they name; this one names 42, which is
    // on file.
    TSerialStruct kept = unit("TV", "S1", 42, 0);
    kept.stockNumber = 1;
    TSerialStruct purged = unit("TV", "S2", 77, 0);  // SO 77 is no longer on file
    purged.stockNumber = 2;
    const auto at = seedUnits({kept, purged});
    ASSERT_EQ(0, menus(deadDataRemoval("104"))) << transcript();
    EXPECT_EQ(0, recordAt<TSerialStruct>("SERIAL.DAT", at[0]).deleted);
    EXPECT_EQ(1, recordAt<TSerialStruct>("SERIAL.DAT", at[1]).deleted);
}

}  // namespace
