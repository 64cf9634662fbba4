// Batch validation through the real owners on a small data directory, read back from the files.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/OrderFunc.h"
#include "service/ServiceReferences.h"
#include "shell/BatchFunc.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/service/ServiceFixture.h"

using namespace sotest;

namespace {

// Seeds data files, runs the batch menu with chosen validations and compares the stock records
// afterwards. Offsets are byte positions in COUNT.DAT as returned by seedCodes().
class BatchFilesTest : public ServiceTest {
  protected:
    // The scans are not members of the fixture, so they are cleared here to keep one test's
    // registrations out of the next.
    ~BatchFilesTest() override { usage::clearScans(); }

    TStockCode code(int32_t offset) const { return recordAt<TStockCode>("COUNT.DAT", offset); }
    std::string codeBytes(int32_t offset) const {
        return dir.read("COUNT.DAT").substr(std::size_t(offset), sizeof(TStockCode));
    }
    // Overwrites one record in place with the same number of bytes, so the offsets of the other
    // records stay valid.
    void setAllocated(int32_t offset, float allocated) const {
        TStockCode r = code(offset);
        r.allocated = allocated;
        std::string bytes = dir.read("COUNT.DAT");
        bytes.replace(std::size_t(offset), sizeof r, reinterpret_cast<const char*>(&r), sizeof r);
        dir.write("COUNT.DAT", bytes);
    }

    // A menu run with only the validation boxes given checked.
    int runValidation(std::initializer_list<const char*> boxes) {
        // The verifications are on by default, so their ten boxes are cleared first; then dialog
        // 1092 gets only the boxes asked for.
        std::vector<std::string> script = {"expect dialog 1077", "click 101", "expect dialog 1078"};
        for (const char* box :
             {"155", "156", "157", "158", "159", "160", "161", "162", "205", "233"})
            script.push_back(std::string("check ") + box + " off");
        script.insert(script.end(),
                      {"click 1", "expect dialog 1077", "click 105", "expect dialog 1092"});
        for (const char* box : boxes) script.push_back(std::string("check ") + box + " on");
        script.insert(script.end(), {"click 1", "expect dialog 1077", "click 1"});
        start(std::move(script));
        BatchFunc(nullptr).run(0);
        return finish();
    }
};

TEST_F(BatchFilesTest, AllocatedIsTheOpenOrderLinesAndServiceOrderParts) {
    const auto at = seedCodes({stockCode("X", 20), stockCode("Y", 20)});
    {
        OrderFunc f(nullptr);
        f.clearHeader();
        auto* line = new TLineItem;
        setFieldText(line->code, "X");
        line->ordered = 5;
        line->before = 2;  // shipped
        f.lines().insert(line);
        ASSERT_EQ(1, f.saveNewOrder());
    }
    newSO(42, parts({{"X", 1}}));
    // Both records start wrong, after the orders are saved: X is too low and Y too high, so the
    // run must raise one and clear the other.
    setAllocated(at[0], 0);
    setAllocated(at[1], 7);

    ASSERT_EQ(0, runValidation({"101"})) << transcript();
    // X has 5 ordered less 2 shipped, which is 3, plus 1 on the service order. The unary plus
    // passes a copy, so EXPECT_EQ binds no reference to a field inside the file record.
    EXPECT_EQ(4.0f, +code(at[0]).allocated);
    EXPECT_EQ(0.0f, +code(at[1]).allocated);  // held by no open order or SO
}

// One unit in stock, one sold, one on an open and one on a completed service order.
TEST_F(BatchFilesTest, SerializedOnHandLeavesOutSoldAndCompletedUnits) {
    TStockCode serialized = stockCode("S", 9);
    serialized.serialized = 1;
    TStockCode right = stockCode("R", 1);
    right.serialized = 1;
    const auto at = seedCodes({serialized, right});
    newSO(42, {});
    newSO(43, {}, 0, 1, 0, "19950228");
    TSerialStruct sold("S", "2");
    sold.invoiceNumber = 10;
    // Of the four S units, number 2 is sold and number 4 is on the completed order 43. Numbers 1
    // and 3 remain, so 9 on hand becomes 2.
    seedUnits({TSerialStruct("S", "1"), sold, unit("S", "3", 42, 0), unit("S", "4", 43, 0),
               TSerialStruct("R", "1")});
    const std::string rightBefore = codeBytes(at[1]);
    registerServiceAnswers();

    ASSERT_EQ(0, runValidation({"105"})) << transcript();
    EXPECT_EQ(2.0f, +code(at[0]).onHand);
    // R already had the right count of 1, so its record must stay the same byte for byte.
    EXPECT_EQ(rightBefore, codeBytes(at[1]));
}

}  // namespace
