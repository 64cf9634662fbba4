/*
 * Exercises shipping an order into an invoice, both by driving the whole command through scripted
 * dialogs and by calling its calculations directly. The scripted tests write stock codes, orders
 * and their index keys to data files, run the command on them, then read single records back or
 * compare whole files byte for byte. State passes between the seeding, the command and the checks
 * through those files, so the helpers close what they open before the command starts. In each data
 * file a leading record comes before the first real one, which is why record 1 is the first and a
 * file with one item is two records long.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "sales/OrderFunc.h"
#include "sales/OrderShipDialogs.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

// Offset, within an order header, of the byte that marks the order as being edited.
constexpr std::size_t kBeingEdited = 165;

// One line of a seeded order. The defaults let a test give just a code and a quantity; {"A", 6, 2}
// is 6 ordered of which earlier shipments already took 2.
struct Item {
    const char* code;
    float ordered;
    float shipped = 0;
    float price = 10;
};

// Filled by position, so the member order matters to every test: {1, 0, {{"A", 6}}, 100, 7.5f} is
// order 1, no partial shipping, one line, 100 cash and 7.50 shipping.
struct Order {
    int32_t number;
    uint8_t shipPartial = 0;
    std::vector<Item> items;
    float cash = 0;
    float shipping = 0;
};

class OrderShipTest : public SalesTest {
  protected:
    OrderShipTest() : env_(day_) {}

    // Stores a code and its key. The allocated quantity is taken as given: addOrder does not raise
    // it, so a test that checks allocation must pass the sum its orders hold.
    void addCode(const char* code, float onHand, float allocated = 0) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.clearRecord();
        setFieldText(f.record().code, code);
        setFieldText(f.record().description, std::string("About ") + code);
        f.record().onHand = onHand;
        f.record().allocated = allocated;
        // Position 0 adds a new record, and the position returned by the write is what the key
        // must point to.
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }

    // An open order of customer 1 as a saved order leaves it: header, items and their keys.
    static void addOrder(const Order& o) {
        OrderFunc f(nullptr);
        const int headers = f.openHeaderFile(FileServices::kReadWrite);
        const int items = f.openItemFile(FileServices::kReadWrite);
        f.openIndexes();
        f.openOutstandingIndex();
        f.clearHeader();
        TOrderHeader& h = f.header();
        h.number = o.number;
        h.customerNumber = 1;
        setFieldText(h.date, "19950215");
        setFieldText(h.terms, "Net 30");
        h.shipPartial = o.shipPartial;
        // With GST off and no tax rate set, an invoice comes to quantity times price plus
        // shipping, which keeps the expected amounts simple.
        h.noGst = 1;
        h.cash = o.cash;
        h.shipping = o.shipping;
        // Both indexes get the position of this one write. The outstanding key is what makes the
        // order open; completing the order removes it.
        const int32_t at = f.writeHeader(headers, 0);
        f.addHeaderKey(o.number, at);
        f.addOutstandingKey(o.number, at);
        for (const Item& i : o.items) {
            // Cleared for each line so that no value of the line before it carries over.
            f.clearItem();
            f.item().number = o.number;
            setFieldText(f.item().stockCode, i.code);
            f.item().ordered = i.ordered;
            f.item().shipped = i.shipped;
            f.item().unitPrice = i.price;
            f.addItemKey(o.number, f.writeItem(items, 0));
        }
        f.closeOutstandingIndex();
        f.closeIndexes();
        f.closeItemFile();
        f.closeHeaderFile();
    }

    // Loads the script, lets the command consume it, then requires that every step was met; on
    // failure the transcript shows where it stopped. A fresh OrderFunc for each run means a second
    // shipment knows of the first only through the files.
    void runShip(std::vector<std::string> script) {
        start(std::move(script));
        OrderFunc f(nullptr);
        f.shipOrder();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    // These readers take a record's place in the file, not its number: the first invoice saved is
    // record 1 but carries number 2.
    TOrderHeader order(int32_t n = 1) const { return storedRecord<TOrderHeader>("ORDER.DAT", n); }
    TOrderItem orderItem(int32_t n) const { return storedRecord<TOrderItem>("OE_ITEMS.DAT", n); }
    TInvoiceHeader invoice(int32_t n) const {
        return storedRecord<TInvoiceHeader>("INVOICE.DAT", n);
    }
    TInvoiceItem invoiceItem(int32_t n) const {
        return storedRecord<TInvoiceItem>("INVITEMS.DAT", n);
    }
    TStockCode code(int32_t n) const { return storedRecord<TStockCode>("COUNT.DAT", n); }

    // A customer, codes A (10 on hand) and B (6), and order 1: 6 A and 4 B at 10.00, paid 100
    // in cash, 7.50 shipping.
    void seedOneOrder() {
        addCustomer("Smith", "Pat");
        // Allocated equals what order 1 holds of each code, so shipping a line in full must bring
        // it to 0.
        addCode("A", 10, 6);
        addCode("B", 6, 4);
        addOrder({1, 0, {{"A", 6}, {"B", 4}}, 100, 7.5f});
    }

    // Declared before env_ so that it exists when env_ is built from it and is destroyed after it.
    FixedDay day_;
    ScopedEnv env_;
};

// Each row rates one order against a summary where the orders before it counted some of the
// code's stock.
TEST_F(OrderShipTest, ShipStatus) {
    // The open quantity of a line is ordered less before: 9 ordered with 5 shipped before asks for
    // 4.
    struct Line {
        const char* code;
        float onHand, ordered, before;
    };
    struct Case {
        const char* what;
        float counted;  // of code W (5 on hand) by lower orders
        std::vector<Line> lines;
        // 1 when stock covers every line, -1 when nothing can ship, 0 for anything between.
        int16_t status;
        // The order's open quantity is added to the count even when stock falls short, so later
        // orders see it as taken.
        float countedAfter;
    };
    // In "one left of three" 4 of the 5 W are counted, so 1 is left for 3 wanted: status 0, and
    // the count becomes 4 + 3 = 7. In the fully shipped case W wants nothing, but with 7 counted
    // of 5 it still rates as unavailable and pulls the covered X down to 0. Y is not in the
    // summary, so its own 2 on hand are set against the 3 wanted, and the count of W stays put.
    const Case cases[] = {
        {"covered", 0, {{"W", 5, 4, 0}}, 1, 4},
        {"exactly what is left", 2, {{"W", 5, 3, 0}}, 1, 5},
        {"one left of three", 4, {{"W", 5, 3, 0}}, 0, 7},
        {"nothing left", 7, {{"W", 5, 1, 0}}, -1, 8},
        {"shipped before counts out", 0, {{"W", 5, 9, 5}}, 1, 4},
        {"a fully shipped line still tested", 7, {{"W", 5, 2, 2}, {"X", 3, 1, 0}}, 0, 7},
        {"a code first met takes the line's on hand", 0, {{"Y", 2, 3, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortedLineItems summary(20, 20, kOrderByCode);
        auto* w = new TLineItem;
        setFieldText(w->code, "W");
        w->onHand = 5;
        w->ordered = c.counted;
        summary.insert(w);
        // A new object for each row, so its lines hold this case alone.
        OrderFunc f(nullptr);
        for (const Line& spec : c.lines) {
            auto* line = new TLineItem;
            setFieldText(line->code, spec.code);
            line->onHand = spec.onHand;
            line->ordered = spec.ordered;
            line->before = spec.before;
            f.lines().insert(line);
        }
        EXPECT_EQ(f.shipStatus(summary), c.status);
        // Here w serves as the search key, and the count is read from the entry the summary holds.
        EXPECT_EQ((**summary.find(w)).ordered, c.countedAfter);
    }
}

// Stock is handed out in order number. Of 5 W, order 9 takes 4; order 10 wants 3 with 1 left and
// rates S only because it allows partial shipping; order 100 finds none. Of 5 V, order 101 takes 4
// and order 102 gets 1 of 3 without that permission, hence P. Order 103 is P because its V line,
// though fully shipped, is still tested against the used up stock while X is covered.
TEST_F(OrderShipTest, OpenOrdersRatedInNumberOrderAndListedAsText) {
    addCustomer("Smith", "Pat");
    addCode("W", 5);
    addCode("V", 5);
    addCode("X", 10);
    addOrder({9, 0, {{"W", 4}}});
    addOrder({10, 1, {{"W", 3}}});
    addOrder({100, 0, {{"W", 1}}});
    addOrder({101, 0, {{"V", 4}}});
    addOrder({102, 0, {{"V", 3}}});
    addOrder({103, 0, {{"V", 2, 2}, {"X", 1}}});

    OrderFunc f(nullptr);
    OrderInfoCollection orders;
    const int handle = f.openHeaderFile(FileServices::kRead);
    // The caller opens the header file and passes its handle; the orders come back sorted by
    // number, unlike in the dialog's list.
    ASSERT_EQ(1, f.collectOpenOrders(handle, orders));
    f.closeHeaderFile();
    ASSERT_EQ(orders.count(), 6);
    const std::vector<std::pair<int32_t, char>> rated = {{9, 'S'},   {10, 'S'},  {100, '\0'},
                                                         {101, 'S'}, {102, 'P'}, {103, 'P'}};
    for (uint16_t n = 0; n < orders.count(); ++n) {
        EXPECT_EQ((**orders.at(n)).number, rated[n].first);
        EXPECT_EQ(char((**orders.at(n)).shipStatus), rated[n].second) << rated[n].first;
    }

    runShip({"expect dialog 1035", "expect text 101 10       Smith", "dump", "click 2"});
    const std::string text = transcript();
    const std::size_t ten = text.find("10       Smith                          02/15/1995 S");
    const std::size_t hundred = text.find("100      Smith                          02/15/1995");
    const std::size_t nine = text.find("9        Smith                          02/15/1995 S");
    ASSERT_NE(ten, std::string::npos) << text;
    ASSERT_NE(hundred, std::string::npos) << text;
    ASSERT_NE(nine, std::string::npos) << text;
    // As text a space sorts before "0" and "1" before "9", so the list runs 10, 100, 9.
    EXPECT_LT(ten, hundred);
    EXPECT_LT(hundred, nine);
    // Cuts out the row of order 100 to show that it has no status letter. The search starts at 10
    // because position 9 is the S of Smith.
    const std::string line = text.substr(hundred, text.find('\n', hundred) - hundred);
    EXPECT_EQ(line.find_first_of("SP", 10), std::string::npos) << line;
}

TEST_F(OrderShipTest, OkOnAnEmptyListEndsWithoutTouchingTheOrders) {
    addCustomer("Smith", "Pat");
    // The files have to exist for the comparison below, but hold no order.
    OrderFunc(nullptr).createFiles();
    const std::string before = dir.read("ORDER.DAT");
    runShip({"expect dialog 1035", "click 1"});
    EXPECT_EQ(dir.read("ORDER.DAT"), before);
    EXPECT_FALSE(dir.exists("INVOICE.DAT"));
}

// The deposit of the order goes to its invoices: 60 of 100 to the first, the 40 left to the
// second, which completes the order and carries its shipping charge.
TEST_F(OrderShipTest, PartialThenCompletingShipment) {
    seedOneOrder();
    // Ships line A alone, by hand. Dialog 9200 comes up twice, first for the invoice, which the
    // script declines, then for the shipper, which it accepts; the two transcript checks below
    // depend on that.
    runShip({"expect dialog 1035",
             "expect text 101 1        Smith",
             "click 1",
             "expect dialog 1037",
             "expect text 101 Smith",
             "expect text 102 A                About A",
             "click 90",
             "expect dialog 1038",
             "expect text 114 6.00",
             "expect text 110 10.00",
             "set 111 6",
             "click 1",
             "expect text 102 6.00      6.00 *",
             "click 94",
             "expect dialog 1031",
             "expect text 101 60.00",
             "click 1",
             "expect dialog 9200",
             "click 2",
             "expect message Do you wish to print a Shipper?",
             "answer Yes",
             "expect dialog 9200",
             "click 1"});
    EXPECT_FALSE(transcriptHas("print \"Invoice Printing\"")) << transcript();
    EXPECT_TRUE(transcriptHas("print \"Shipper Printing\"")) << transcript();

    TInvoiceHeader i = invoice(1);
    EXPECT_EQ(i.number, 2);
    EXPECT_EQ(i.orderNumber, 1);
    EXPECT_EQ(i.subtotal, 60.0f);
    // The smaller of the 100 still unapplied and the total of 60, which leaves a balance of 0.
    EXPECT_EQ(i.depositApplied, 60.0f);
    // B is still open, so the shipping charge waits for the invoice that completes the order.
    EXPECT_EQ(i.shipping, 0.0f);
    EXPECT_EQ(i.balance, 0.0f);
    EXPECT_EQ(invoiceItem(1).quantity, 6.0f);
    EXPECT_EQ(fieldText(invoiceItem(1).stockCode), "A");
    // The leading record and one item: B, with nothing shipped, writes none.
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 2 * sizeof(TInvoiceItem));
    TOrderHeader o = order();
    EXPECT_EQ(o.tendersApplied, 60.0f);
    EXPECT_EQ(o.beingEdited, 0);
    EXPECT_EQ(o.completed, 0);
    EXPECT_EQ(orderItem(1).shipped, 6.0f);
    EXPECT_EQ(orderItem(2).shipped, 0.0f);
    EXPECT_EQ(code(1).onHand, 4.0f);
    EXPECT_EQ(code(1).allocated, 0.0f);
    // The order keeps its outstanding key while a line is open, so the second run can find it in
    // the list.
    EXPECT_EQ(keys("ORDEROUT.IDX"), std::vector<std::string>{"00000001@635"});

    // Ship All takes only what is still open: nothing of A, 4 of B.
    runShip({"expect dialog 1035", "click 1", "expect dialog 1037", "click 10", "expect text 102 A",
             "select 102 About B", "expect text 102 4.00      4.00 *", "click 94",
             "expect dialog 1031", "expect text 111 7.50", "click 1", "expect dialog 9200",
             "click 2", "expect message Do you wish to print a Shipper?", "answer No"});
    i = invoice(2);
    EXPECT_EQ(i.number, 3);
    EXPECT_EQ(i.subtotal, 40.0f);
    EXPECT_EQ(i.shipping, 7.5f);
    // Of the deposit 100 - 60 = 40 is left, less than the total of 47.50, so 7.50 remains to be
    // paid.
    EXPECT_EQ(i.depositApplied, 40.0f);
    EXPECT_EQ(i.balance, 7.5f);
    // Three records, not four: A was complete already and gets no second item.
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), 3 * sizeof(TInvoiceItem));
    EXPECT_EQ(fieldText(invoiceItem(2).stockCode), "B");
    EXPECT_EQ(invoiceItem(2).quantity, 4.0f);
    o = order();
    EXPECT_EQ(o.tendersApplied, 100.0f);
    EXPECT_EQ(o.completed, 1);
    EXPECT_EQ(o.beingEdited, 0);
    EXPECT_EQ(orderItem(1).shipped, 6.0f);
    EXPECT_EQ(orderItem(2).shipped, 4.0f);
    EXPECT_EQ(code(2).onHand, 2.0f);
    EXPECT_EQ(code(2).allocated, 0.0f);
    EXPECT_TRUE(keys("ORDEROUT.IDX").empty());
}

// Every way out before the save leaves the order files as they were, the mark cleared.
TEST_F(OrderShipTest, CancelLeavesTheOrderAsItWas) {
    // One script leaves from the shipping dialog, the other from the invoice dialog after an
    // amount was entered.
    const std::vector<std::vector<std::string>> scripts = {
        {"expect dialog 1035", "click 1", "expect dialog 1037", "click 10", "click 2"},
        {"expect dialog 1035", "click 1", "expect dialog 1037", "click 10", "click 94",
         "expect dialog 1031", "set 104 5", "click 2"},
    };
    seedOneOrder();
    const std::string headers = dir.read("ORDER.DAT");
    const std::string items = dir.read("OE_ITEMS.DAT");
    const std::string codes = dir.read("COUNT.DAT");
    // Both scripts use the same order without seeding it again. If the first left the mark set,
    // the second would meet the in-use message and fail.
    for (const std::vector<std::string>& script : scripts) {
        runShip(script);
        EXPECT_EQ(dir.read("ORDER.DAT"), headers);
        EXPECT_EQ(dir.read("OE_ITEMS.DAT"), items);
        EXPECT_EQ(dir.read("COUNT.DAT"), codes);
        // Not even an empty file may appear, so nothing can be opened for writing before the save.
        EXPECT_FALSE(dir.exists("INVOICE.DAT"));
        EXPECT_FALSE(dir.exists("ACCOUNT.DAT"));
        EXPECT_FALSE(transcriptHas("print ")) << transcript();
    }
}

TEST_F(OrderShipTest, AnOrderInUseEndsOnNo) {
    seedOneOrder();
    std::string headers = dir.read("ORDER.DAT");
    // Skips the leading record to reach order 1, then sets its mark as if someone else had the
    // order open.
    headers[sizeof(TOrderHeader) + kBeingEdited] = 1;
    dir.write("ORDER.DAT", headers);
    runShip(
        {"expect dialog 1035", "click 1", "expect message currently being edited", "answer No"});
    // Unlike a cancel, declining here must leave the mark set, since it belongs to the other user.
    EXPECT_EQ(dir.read("ORDER.DAT"), headers);
    EXPECT_FALSE(dir.exists("INVOICE.DAT"));
}

// The invoice cannot be saved: the order is not changed, only its mark is cleared.
TEST_F(OrderShipTest, AFailedInvoiceSaveLeavesTheOrder) {
    seedOneOrder();
    // A directory under the file's name makes every attempt to open it fail.
    std::filesystem::create_directory(dir.file("INVOICE.DAT"));
    const std::string headers = dir.read("ORDER.DAT");
    const std::string items = dir.read("OE_ITEMS.DAT");
    runShip({"expect dialog 1035", "click 1", "expect dialog 1037", "click 10", "click 94",
             "expect dialog 1031", "click 1", "expect message Unable to open required file.",
             "answer Cancel",
             "expect message The invoice could not be saved; the order was not changed.",
             "answer OK"});
    EXPECT_EQ(dir.read("ORDER.DAT"), headers);
    EXPECT_EQ(dir.read("OE_ITEMS.DAT"), items);
    // The account is posted after the invoice is saved, so a failed save must not create this
    // file.
    EXPECT_FALSE(dir.exists("ACCOUNT.DAT"));
    EXPECT_FALSE(transcriptHas("open dialog 9200")) << transcript();
}

// A file that cannot be opened once the order is chosen ends the command after its box, the
// order's mark cleared again: the stock codes (its lines not loaded) and the customers.
TEST_F(OrderShipTest, AFileNotOpenedAfterTheChoiceClearsTheMark) {
    for (const char* file : {"COUNT.DAT", "CUST.DAT"}) {
        SCOPED_TRACE(file);
        // Each pass starts from nothing, or the records of the first would pile up in the second.
        // Calling remove_all on an absent file is no error, and on the link left by the first pass
        // it removes the link itself.
        std::filesystem::remove_all(dir.file("COUNT.DAT"));
        std::filesystem::remove_all(dir.file("COUNT.IDX"));
        std::filesystem::remove_all(dir.file("CUST.DAT"));
        std::filesystem::remove_all(dir.file("CUST.IDX"));
        for (const char* order :
             {"ORDER.DAT", "ORDER.IDX", "ORDEROUT.IDX", "OE_ITEMS.DAT", "OE_ITEMS.IDX"})
            std::filesystem::remove_all(dir.file(order));
        seedOneOrder();
        const std::string headers = dir.read("ORDER.DAT");
        // Steps are used in place of a text script because a file has to vanish between two
        // dialogs, which needs code run while the list is on screen.
        TestDisplay& steps = startSteps();
        std::vector<std::string> seen;
        steps.then([&, file](const ScreenState& screen) {
            seen.push_back(screen.windows.back().caption);
            // Another workstation's file went away while the list was shown.
            std::filesystem::remove(dir.file(file));
            // The link points into a directory that does not exist, so even an open that would
            // create a missing file fails.
            std::filesystem::create_symlink("/nonexistent/gone", dir.file(file));
            return clickEvent(1);
        });
        steps.then([&](const ScreenState& screen) {
            seen.push_back(screen.windows.back().caption);
            return clickEvent(2);
        });
        OrderFunc(nullptr).shipOrder();
        // Both steps were used: the selection list, then the error box.
        EXPECT_TRUE(steps.done());
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "Open Order Selection");
        EXPECT_EQ(seen[1], "Error");
        // The copy was taken before the order was marked, so equal bytes prove that the mark was
        // cleared.
        EXPECT_EQ(dir.read("ORDER.DAT"), headers);
        EXPECT_FALSE(dir.exists("INVOICE.DAT"));
    }
}

// Shipping more than a line has left releases only what the line still held: 3 shipped of an
// order of 2 leaves allocated at what the other order holds, not below it.
TEST_F(OrderShipTest, ShippingBeyondTheOrderReleasesOnlyWhatTheLineHeld) {
    addCustomer("Smith", "Pat");
    addCode("A", 5, 2 + 1);
    addOrder({1, 0, {{"A", 2}}});
    addOrder({2, 0, {{"A", 1}}});
    // Order 1 is selected explicitly, as both orders are in the list.
    runShip({"expect dialog 1035", "select 101 1        Smith", "click 1", "expect dialog 1037",
             "click 90", "expect dialog 1038", "set 111 3", "click 1", "click 94",
             "expect dialog 1031", "click 1", "expect dialog 9200", "click 2", "answer No"});
    EXPECT_EQ(orderItem(1).shipped, 3.0f);
    // Shipping more than was ordered also completes the order.
    EXPECT_EQ(order(1).completed, 1);
    // On hand drops by the full 3, from 5 to 2, even though only 2 are released from allocated.
    EXPECT_EQ(code(1).onHand, 2.0f);
    EXPECT_EQ(code(1).allocated, 1.0f);
}

TEST_F(OrderShipTest, AShippedTotalBelowZeroIsRefused) {
    addCustomer("Smith", "Pat");
    addCode("A", 10);
    addOrder({1, 0, {{"A", 6, 2}}});
    // A negative quantity takes back earlier shipments. With 2 shipped before, -3 would make the
    // total -1 and is refused, after which the line's dialog returns; -2 makes it exactly 0 and is
    // accepted.
    runShip({"expect dialog 1035", "click 1", "expect dialog 1037", "click 90",
             "expect dialog 1038", "set 111 -3", "click 1",
             "expect message The quantity shipped cannot be negative.", "answer OK",
             "expect dialog 1038", "set 111 -2", "click 1", "expect dialog 1037",
             "expect text 102 6.00     -2.00 *", "click 2"});
}

// A serialized line: Ship All passes it by; Ship asks its price, then its units, and ships as
// many as were chosen.
TEST_F(OrderShipTest, SerializedLineShipsTheUnitsChosen) {
    addCustomer("Smith", "Pat");
    addCode("TV", 5, 2);
    {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        // The first code's record lies one record length into the file. It is written back to the
        // same position below, so its key stays valid.
        ASSERT_EQ(f.readRecord(h, sizeof(TStockCode)), 1);
        f.record().serialized = 1;
        f.writeRecord(h, sizeof(TStockCode));
        f.closeDataFile();
        // Two units in stock for a line of 2, so that choosing one leaves both the line and the
        // stock partly used.
        SortedSerialItems units(10, 10);
        units.insert(new TSerialStruct("TV", "S1"));
        units.insert(new TSerialStruct("TV", "S2"));
        ASSERT_EQ(1, SerialFunc(nullptr).updateSerials(units, kReceiving, 0));
    }
    addOrder({1, 0, {{"TV", 2, 0, 300}}});
    runShip({"expect dialog 1035",
             "click 1",
             "expect dialog 1037",
             "click 10",
             "expect text 102 2.00      0.00 *",
             "click 90",
             "expect dialog 1039",
             "expect text 111 0.00",
             "set 112 280",
             "click 1",
             "expect dialog 1023",
             "click 91",
             "expect dialog 1021",
             "set 101 S1",
             "click 1",
             "expect dialog 1023",
             "click 94",
             "expect dialog 1037",
             "expect text 102 2.00      1.00 *",
             "click 94",
             "expect dialog 1031",
             "expect text 101 280.00",
             "click 1",
             "expect dialog 9200",
             "click 2",
             "answer No"});
    EXPECT_EQ(invoiceItem(1).quantity, 1.0f);
    // The price entered while shipping, not the 300 of the order.
    EXPECT_EQ(invoiceItem(1).unitPrice, 280.0f);
    EXPECT_EQ(invoiceItem(1).serialized, 1);
    // The invoice number each unit carries on file.
    const std::string units = dir.read("SERIAL.DAT");
    // Copies the number out of a 98 byte record with memcpy, because at byte 73 it is not aligned
    // for an int32_t.
    const auto invoiceOf = [&units](std::size_t record) {
        int32_t number = -1;
        std::memcpy(&number, units.data() + record * 98 + 73, sizeof number);
        return number;
    };
    // Checked first because the lambda reads by offset without a bounds check: the leading record,
    // S1 and S2.
    ASSERT_EQ(units.size(), 3u * 98);
    // S1 carries the number of the first invoice, 2, while S2 was not chosen and stays at 0.
    EXPECT_EQ(invoiceOf(1), 2);
    EXPECT_EQ(invoiceOf(2), 0);
    EXPECT_EQ(orderItem(1).shipped, 1.0f);
    EXPECT_EQ(order().completed, 0);
}

// With nothing to ship the invoice still is saved, without items: its deposit is capped at its
// total of 0 and the order stays open.
TEST_F(OrderShipTest, OkWithNothingToShip) {
    seedOneOrder();
    // No line is shipped, yet 3 is entered as paid, so the balance is 0 - 3 = -3.
    runShip({"expect dialog 1035", "click 1", "expect dialog 1037", "click 94",
             "expect dialog 1031", "set 104 3", "click 1", "expect dialog 9200", "click 2",
             "answer No"});
    const TInvoiceHeader i = invoice(1);
    EXPECT_EQ(i.subtotal, 0.0f);
    EXPECT_EQ(i.depositApplied, 0.0f);
    EXPECT_EQ(i.balance, -3.0f);
    EXPECT_EQ(dir.read("INVITEMS.DAT").size(), sizeof(TInvoiceItem));
    EXPECT_EQ(order().completed, 0);
    EXPECT_EQ(order().tendersApplied, 0.0f);
}

// The deposit is cash, check and charge less what was already applied, held between 0 and the
// invoice total. With 100 paid and 60 applied, a total of 60 gets 40; with 120 applied the rest
// would be -20 and gives 0, as does a total of -10.
TEST_F(OrderShipTest, DepositClamp) {
    struct Case {
        float cash, check, charge, applied, total, deposit;
    };
    const Case cases[] = {
        {100, 0, 0, 0, 60, 60},  {100, 0, 0, 60, 60, 40}, {20, 30, 50, 0, 500, 100},
        {100, 0, 0, 120, 50, 0}, {100, 0, 0, 0, 0, 0},    {100, 0, 0, 0, -10, 0},
    };
    for (const Case& c : cases) {
        TOrderHeader o{};
        o.cash = c.cash;
        o.check = c.check;
        o.charge = c.charge;
        o.tendersApplied = c.applied;
        EXPECT_EQ(OrderFunc::orderDeposit(o, c.total), c.deposit)
            << c.cash << " " << c.applied << " " << c.total;
    }
}

// Every field the order gives the invoice, and nothing else.
TEST_F(OrderShipTest, InvoiceHeaderFromTheOrder) {
    OrderFunc f(nullptr);
    TOrderHeader& o = f.header();
    // Fills the header with a nonzero pattern before the fields are set, so that an order field
    // copied by mistake shows up in the invoice.
    std::memset(&o, 0x5a, sizeof o);
    o.number = 77;
    o.customerNumber = 12;
    setFieldText(o.terms, "Net 10");
    setFieldText(o.customerPo, "PO-9");
    setFieldText(o.salesperson, "ANN");
    o.taxExempt = 0;
    o.taxRate = 5;
    o.noGst = 0;
    o.gstRate = 7;
    o.gstInUse = 1;
    o.taxOnGst = 1;
    setFieldText(o.reference, "Ref");
    setFieldText(o.shipVia, "UPS");
    // The spaces around the alternate address have to be trimmed on the way to the invoice.
    setFieldText(o.altName, "  Dock 4  ");
    setFieldText(o.altStreet1, " 1 Quay ");
    setFieldText(o.altStreet2, "");
    setFieldText(o.altCity, "Portland ");
    setFieldText(o.altState, " OR");
    setFieldText(o.altZip, "97201");
    o.cash = 30;
    o.check = 0;
    o.charge = 0;
    o.tendersApplied = 0;
    o.shipping = 4;
    auto* line = new TLineItem;
    setFieldText(line->code, "A");
    line->ordered = 2;
    // All that was ordered ships now, which completes the order and so brings in its shipping
    // charge.
    line->now = 2;
    line->price = 10;
    line->taxFlags = 3;
    f.lines().insert(line);
    // OrderFunc has its own header functions for the order; the qualified name reaches the invoice
    // header, which must be empty before it is filled.
    f.InvoiceFunc::clearHeader();
    f.fillShipInvoice();

    // Starts at zero, so each field not set below, such as altStreet2, must be zero in the result
    // too.
    TInvoiceHeader expected{};
    expected.customerNumber = 12;
    setFieldFull(expected.terms, "Net 10");
    setFieldFull(expected.customerPo, "PO-9");
    setFieldFull(expected.salesperson, "ANN");
    expected.taxRate = 5;
    expected.gstRate = 7;
    expected.gstInUse = 1;
    expected.taxOnGst = 1;
    setFieldFull(expected.reference, "Ref");
    setFieldFull(expected.shipVia, "UPS");
    expected.orderNumber = 77;
    setFieldFull(expected.altName, "Dock 4");
    setFieldFull(expected.altStreet1, "1 Quay");
    setFieldFull(expected.altCity, "Portland");
    setFieldFull(expected.altState, "OR");
    setFieldFull(expected.altZip, "97201");
    expected.subtotal = 20;
    expected.gst = 1.4f;
    expected.tax = 1.07f;   // 5% of 20 + 1.40 GST, rounded
    expected.shipping = 4;  // the shipment completes the order
    // Of the 30 paid, only the total of 26.47 is applied. It is summed from the same float fields
    // because the comparison is exact.
    expected.depositApplied = expected.subtotal + expected.tax + expected.gst + expected.shipping;
    const TInvoiceHeader& got = f.InvoiceFunc::header();
    // The two calculated fields are checked by themselves first, since the byte comparison below
    // says only that something differs.
    EXPECT_EQ(got.tax, expected.tax);
    EXPECT_EQ(got.depositApplied, expected.depositApplied);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0);
}

}  // namespace
