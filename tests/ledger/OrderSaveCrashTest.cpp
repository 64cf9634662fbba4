// Order saves ended at each point of the journal, then finished by the next workstation: the
// order whole or absent, its commitments and its account transaction made once.
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/TInvoice.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kCustomer = 7;
constexpr float kStart = 100;

class OrderSaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        InvoiceFunc::registerJournalKinds();
        OrderFunc::registerJournalKinds();
        crashpoints::makeStockCodes({{"A", kStart}, {"B", kStart}});
        ASSERT_EQ(1, newOrder());  // every file there before the first crash
    }

    static void figureTotals(OrderFunc& order) {
        order.computeOrderTotals();
        TOrderHeader& h = order.header();
        h.subtotal = order.subtotal;
        h.tax = order.tax;
        h.gst = order.gst;
        h.balance = h.subtotal + h.tax + h.gst + h.shipping - h.cash - h.check - h.charge;
    }

    // An order of 2 A and 1 B with 3.00 paid in cash.
    static int newOrder() {
        OrderFunc order(nullptr);
        order.clearHeader();
        TOrderHeader& h = order.header();
        h.customerNumber = kCustomer;
        h.noGst = 1;
        h.cash = 3;
        for (const auto& [code, quantity] : {std::pair{"A", 2.0F}, std::pair{"B", 1.0F}}) {
            auto* line = new TLineItem;
            setFieldText(line->code, code);
            line->ordered = quantity;
            line->price = 5;
            order.lines().insert(line);
        }
        figureTotals(order);
        return order.saveNewOrder();
    }

    // Edit Order on the last order once its dialogs are done: its first line ordered as given.
    static int edit(float ordered) {
        OrderFunc order(nullptr);
        order.openIndexes();
        KeyIndex numbers(kOrderIndex);
        KeyEntry last;
        const int32_t at = numbers.last(last) == KeyIndex::kFound ? last.offset : -1;
        const int headers = order.openHeaderFile(FileServices::kRead);
        const bool read = at > 0 && headers > 0 && order.readHeader(headers, at) == 1;
        order.closeHeaderFile();
        const int items = order.openItemFile(FileServices::kReadWrite);
        if (!read || items <= 0 || order.loadItems(items, order.header().number) != 1 ||
            order.lines().count() != 2) {
            order.closeIndexes();
            order.closeItemFile();
            return -1;
        }
        order.closeIndexes();
        (**order.lines().at(0)).ordered = ordered;
        figureTotals(order);
        order.saveEditedOrder(items, at, order.header().completed != 0);
        order.closeItemFile();
        return 1;
    }

    // Ship Order on the last order once its dialogs are done: one of its first line ships on
    // an invoice paid on account; the round before gives it a new order when it has shipped.
    static int ship() {
        // The clerk goes on with an order that a workstation which ended before its save
        // left marked as being edited.
        struct Quiet : ProgressUi {
            int16_t checkCancel() override { return 0; }
            int16_t showMessage(const char*) override { return 0; }
        };
        struct GoOn : RecordFileUi {
            bool retryOpen() override { return false; }
            bool continueEditInUse() override { return true; }
            std::unique_ptr<ProgressUi> openProgress(const std::string&) override {
                return std::make_unique<Quiet>();
            }
            std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string&) override {
                return std::make_unique<Quiet>();
            }
        } ui;
        ScopedRecordFileUi scoped(ui);
        OrderFunc order(nullptr);
        order.openIndexes();
        KeyIndex numbers(kOrderIndex);
        KeyEntry last;
        const bool found = numbers.last(last) == KeyIndex::kFound;
        order.closeIndexes();
        if (!found) return -1;
        order.InvoiceFunc::clearHeader();
        const int32_t at = order.beginShipment(std::atoi(last.key.c_str()));
        if (at <= 0 || order.lines().count() == 0) return -1;
        (**order.lines().at(0)).now = 1;
        order.fillShipInvoice();
        return order.saveShipment(at);
    }

    static int orderCount() {
        KeyIndex numbers(kOrderIndex);
        KeyEntry e;
        int count = 0;
        for (int16_t rc = numbers.first(e); rc == KeyIndex::kFound; rc = numbers.next(e))
            count += e.offset > 0 ? 1 : 0;
        return count;
    }

    // Nothing ships: on hand stays as made.
    void endAtEveryPoint(const std::function<int()>& save, int change,
                         const std::function<int()>& prepare = {}) {
        crashpoints::everyPointCounted(save, change, orderCount, prepare, [this] {
            LedgerTable table;
            table.onHand = {{"A", kStart}, {"B", kStart}};
            EXPECT_EQ("", checkLedger(dir.path(), table));
        });
    }

    ProgramState state;
    TempDir dir;
};

TEST_F(OrderSaveCrashTest, ANewOrderEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint(newOrder, 1);
}

TEST_F(OrderSaveCrashTest, AnEditEndedAnywhereIsFinishedOnce) {
    // Each round changes what the order holds, so that every round writes.
    int round = 0;
    endAtEveryPoint([&round] { return edit(float(3 + round % 2)); }, 0,
                    [&round] {
                        ++round;
                        return 1;
                    });
}

TEST_F(OrderSaveCrashTest, AShipmentEndedAnywhereIsFinishedWithTheOrdersSide) {
    // The first line holds 2: every other round ships it out, and the next order is made.
    int round = 0;
    crashpoints::everyPointCounted(
        ship, 1, crashpoints::invoiceCount, [&round] { return round++ % 2 == 0 ? 1 : newOrder(); },
        [this] {
            EXPECT_EQ("", checkLedger(dir.path(), crashpoints::invoicedStock(
                                                      {{{"A", kStart}, {"B", kStart}}, {}})));
        });
}

}  // namespace
