// The order commands (New, Edit and Void Order), the order number question and the line
// editing of the order dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceDialogs.h"
#include "sales/LineList.h"
#include "sales/OrderDialogs.h"
#include "sales/OrderFunc.h"
#include "sales/SalesResources.h"
#include "services/CriteriaFunc.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Text that gives no positive number returns 0, which is not a cancel: findAskedOrder looks it up
// in vain and asks again. "120" gives 120, "abc" gives 0.
int32_t OrderFunc::askOrderNumber(int16_t mode) {
    std::string typedText;
    {
        OrderEntryDlg dialog(owner(), DLG_ORDER_ENTRY, typedText, mode);
        if (dialog.result() != IdOk) return -1;
    }
    const std::string text = trimmed(typedText);
    if (!text.empty() && text[0] == '?') return selectOrder();
    const long number = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 32 bits, strtol answers an overflow with INT32_MAX, so that value is refused
    // too.
    return number > 0 && number < INT32_MAX ? int32_t(number) : 0;
}

// Asks for the range, then shows its orders. A range without orders still opens the list, empty,
// since listOrders returns 1 for it.
int32_t OrderFunc::selectOrder() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateRange(1) != 1) return -1;
    // The range comes back as YYYYMMDD keys.
    const std::string begin(criteria.dateBegin, strnlen(criteria.dateBegin, 8));
    const std::string end(criteria.dateEnd, strnlen(criteria.dateEnd, 8));
    std::vector<std::string> texts;
    if (listOrders(begin, end, texts) != 1) return -1;
    SelectInvoiceDlg dialog(owner(), DLG_SELECT_INVOICE, texts);
    if (dialog.result() != IdOk || dialog.chosen.empty()) return -1;
    return int32_t(std::strtol(dialog.chosen.c_str(), nullptr, 10));
}

int16_t OrderFunc::listOrders(const std::string& begin, const std::string& end,
                              std::vector<std::string>& texts) {
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    // findAskedOrder already has the index open when "?" leads here and needs it afterwards for
    // findOrder. Only an index opened here is closed at the end.
    const bool indexWasOpen = orderIndex_.has_value();
    if (!indexWasOpen) orderIndex_.emplace(kOrderIndex);
    KeyEntry at;
    for (int16_t found = orderIndex_->first(at); found == KeyIndex::kFound;
         found = orderIndex_->next(at)) {
        // An entry at offset 0 is the number-sequence placeholder, not an order. A header that
        // cannot be read is passed over and the walk goes on.
        if (at.offset <= 0 || headerFile_.readEntry(kOrderIndex, at) != 1) continue;
        const std::string date(fieldText(header().date));
        // Year, month and day stand in that order at fixed width, so comparing the texts compares
        // the dates.
        if (date < begin) continue;
        // Orders are numbered as they are taken: the first one after the range ends the walk.
        if (date > end) break;
        // Stays empty when the customer cannot be read; the order is listed all the same.
        std::string name;
        if (customers().readByNumber(header().customerNumber) == 1) {
            const TCustomer& c = customers().record();
            name = std::string(fieldText(c.lastName)) + ", " + std::string(fieldText(c.firstName));
        }
        char shown[11];
        FileServices::formatDate(shown, date.c_str());
        char line[96];
        std::snprintf(line, sizeof line, "%-8ld    %-40.40s    %s", long(header().number),
                      name.c_str(), shown);
        texts.push_back(line);
    }
    if (!indexWasOpen) orderIndex_.reset();
    closeHeaderFile();
    return 1;
}

// Asks until a number is found or the user cancels. The indexes stay open throughout, because both
// the order list and findOrder use them. After a cancel the offset is still -1, from the start or
// from the last failed search.
int32_t OrderFunc::findAskedOrder(int16_t mode) {
    openIndexes();
    int32_t at = -1;
    for (;;) {
        const int32_t number = askOrderNumber(mode);
        if (number < 0) break;
        at = findOrder(number);
        if (at > 0) break;
    }
    closeIndexes();
    return at;
}

int16_t OrderFunc::enterOrderInfo() {
    return enterDocumentInfo<OrderInfoDlg, OrderInfoGSTDlg>(owner(), header(), DLG_ORDER_INFO,
                                                            DLG_ORDER_INFO_GST);
}

// Figures from the header's tax settings and the lines, and leaves the sums in subtotal, tax and
// gst. The header takes them only when newOrder or editOrder copies them over.
void OrderFunc::computeOrderTotals() {
    const TOrderHeader& h = header();
    computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 2, &lines());
}

// Static, so that it can be passed as a LineFormat. The amount shown is that of the ordered
// quantity, not of what has shipped.
void OrderFunc::formatLine(const TLineItem& line, std::string& text) {
    formatDocumentLine(line, line.ordered, text);
}

void OrderFunc::insertListLine(Control& list, int index, const TLineItem& line) {
    ::insertListLine(list, index, line, formatLine);
}

// Builds the line from the chosen code with nothing ordered yet, and gives it a serial collection
// only when the item is serialized. addListLine then owns it and runs editLine, whose failure
// takes it out again.
int16_t OrderFunc::insertLine(Control& list) {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || selectCode(*line) != 1) return -1;
    line->now = 0;
    line->ordered = 0;
    line->price = startingUnitPrice(*line);
    if (line->serialized != 0) line->serials = std::make_unique<SortedSerialItems>(50, 50);
    return addListLine(owner(), lines(), std::move(line), list, formatLine,
                       [this, &list](TLineItem& added) { return editLine(owner(), added, list); });
}

int16_t OrderFunc::editLine(Window* owner, TLineItem& line, Control& list) {
    InvoiceNSerialDlg dialog(owner, DLG_INVOICE_ITEM, line, 2);
    if (dialog.result() != IdOk) return -1;
    // What has already shipped cannot be ordered away: with 4 shipped before, 3 is refused and the
    // line keeps its old price and quantity.
    if (dialog.quantity < line.before) {
        const std::string text =
            zApp::exists() ? zApp::instance().loadString(STR_BELOW_SHIPPED) : std::string();
        MessageBox::show(owner, text, "Error", MsgIcon::Stop, MsgButtons::Ok);
        return -1;
    }
    line.price = dialog.price;
    line.ordered = dialog.quantity;
    const int selected = list.selectedIndex();
    if (selected >= 0) redrawListLine(list, selected, line, formatLine);
    // Only a warning: a price of 9 against a cost of 10 is kept and the edit still returns 1.
    if (line.price < line.cost) warnBelowCost(owner);
    return 1;
}

// The lines stay in the collection, marked, because writeItems and postInventory still have to go
// through them after this.
void OrderFunc::voidLines() {
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        line.ordered = 0;
        line.removed = 1;
    }
}

namespace {
// Keeps the order of the collection, so that a list index finds the same line in lines().
std::vector<std::string> listTexts(SortedLineItems& lines) {
    std::vector<std::string> texts;
    for (uint16_t n = 0; n < lines.count(); ++n) {
        std::string text;
        OrderFunc::formatLine(**lines.at(n), text);
        texts.push_back(text);
    }
    return texts;
}
}  // namespace

// Works in the header buffer and the lines alone until saveNewOrder, so leaving any dialog with
// Cancel writes no order.
void OrderFunc::newOrder() {
    if (customers().selectCustomer(1) != 1) return;
    const TCustomer& customer = customers().record();
    if (customer.badCheck != 0) CustFunc::badCheckWarning(owner());

    clearHeader();
    TOrderHeader& h = header();
    startHeader(h, customer);
    if (enterOrderInfo() != 1) return;

    computeOrderTotals();
    {
        OrderDlg dialog(owner(), DLG_ORDER, *this, {});
        if (dialog.result() != IdOk) return;
        h.shipping = dialog.shipping();
    }
    // Shipping, subtotal and taxes must be in the header before the payment dialog, which takes
    // its total from them.
    h.subtotal = subtotal;
    h.tax = tax;
    h.gst = gst;
    {
        OrderPaidDlg payment(owner(), DLG_ORDER_PAID, h);
        if (payment.result() != IdOk) return;
        payment.storeFields(h);
    }
    // The amount put on account stays in the balance: it is owed until the order ships.
    h.balance = h.subtotal + h.tax + h.gst + h.shipping - h.cash - h.check - h.charge;
    if (saveNewOrder() != 1) return;
    printOnPrinter("Order Printing",
                   [this](zAbstractPrinterDisplay* display) { printOrder(display); });
}

// Once beginEdit has set the mark, each way out either saves the order or calls cancelEdit; a
// return without one would leave the order marked as being edited.
void OrderFunc::editOrder() {
    const int32_t at = findAskedOrder(3);
    if (at <= 0) return;
    if (voidedAt(at)) {
        globalFunc->reportCannotModify(owner());
        return;
    }
    // Marks the order as being edited, after asking when another workstation has it.
    if (headerFile_.beginEdit(at) != 1) return;
    // Kept from before the edit, because the save needs to know whether the order was complete
    // then.
    const uint8_t wasCompleted = header().completed;
    const int32_t number = header().number;

    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        headerFile_.cancelEdit(at);
        return;
    }
    openIndexes();
    const int16_t loaded = loadItems(itemHandle, number);
    closeIndexes();
    customers().readByNumber(header().customerNumber);

    bool saving = enterOrderInfo() == 1;
    computeOrderTotals();
    // Held apart from the header until the lines dialog ends with OK.
    float shipping = header().shipping;
    if (saving && loaded == 1) {
        OrderDlg dialog(owner(), DLG_ORDER, *this, listTexts(lines()));
        saving = dialog.result() == IdOk;
        shipping = dialog.shipping();
    }
    // Lines that failed to load end the edit here, even after OK in the information dialog, so
    // that no partial set is saved.
    if (!saving || loaded != 1) {
        closeItemFile();
        headerFile_.cancelEdit(at);
        return;
    }

    TOrderHeader& h = header();
    h.shipping = shipping;
    h.subtotal = subtotal;
    h.tax = tax;
    h.gst = gst;
    h.balance = h.subtotal + h.tax + h.gst + h.shipping - h.cash - h.check - h.charge;
    saveEditedOrder(itemHandle, at, wasCompleted != 0);
    closeItemFile();
}

// The plan is made before the first write, and the named Save object lives until postEditedOrder
// has returned.
void OrderFunc::saveEditedOrder(int itemHandle, int32_t at, bool wasCompleted) {
    const journal::Save save(journal::kOrder, plan(kEditedOrder, at, wasCompleted));
    postEditedOrder(itemHandle, at, wasCompleted);
}

bool OrderFunc::voidedAt(int32_t at) {
    if (openHeaderFile(FileServices::kRead) <= 0) return false;
    openIndexes();
    // The read comes first because isVoided judges the header buffer; it also needs both indexes
    // open.
    const bool voided = readHeader(headerFile_.handle(), at) == 1 && isVoided();
    closeIndexes();
    closeHeaderFile();
    return voided;
}

// Takes the name from the customer record in the buffer, so the order's customer must have been
// read just before.
int16_t OrderFunc::confirmVoidOf(const TOrderHeader& h) {
    const std::string date(fieldText(h.date));
    const std::string name(fieldText(customers().record().lastName));
    return confirmDocument(h.number, date.c_str(), name.c_str());
}

// All questions come before the first write. Then items, header and stock are written, the order's
// keys are taken out, and the order's transaction is updated last.
void OrderFunc::voidOrder() {
    const int32_t at = findAskedOrder(2);
    if (at <= 0) return;
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    const auto closeFiles = [this] {
        closeItemFile();
        closeHeaderFile();
    };
    if (itemHandle <= 0 || readHeader(headerHandle, at) != 1) {
        closeFiles();
        return;
    }
    TOrderHeader& h = header();
    const int32_t number = h.number;
    // Any state but 1 refuses the void, before anything has been changed.
    if (std::make_unique<ARFunc>(owner())->transactionState(arledger::kOrder, number) != 1) {
        globalFunc->reportCannotModify(owner());
        closeFiles();
        return;
    }
    if (h.beingEdited != 0 && globalFunc->confirmEditInUse(owner()) != 1) {
        closeFiles();
        return;
    }
    openIndexes();
    const int16_t loaded = loadItems(itemHandle, number);
    closeIndexes();
    customers().readByNumber(h.customerNumber);
    if (loaded != 1 || confirmVoidOf(h) != 1) {
        closeFiles();
        return;
    }
    // Changes the buffer only; refusing the next question leaves the order on file as it was.
    // Shipping keeps its amount, which isVoided allows for.
    h.cash = h.check = h.charge = h.account = 0;
    h.subtotal = h.tax = h.gst = h.balance = 0;
    if (globalFunc->confirmVoid(owner(), "Order") != 1) {
        closeFiles();
        return;
    }
    // Must precede writeItems and postInventory, which work from the lines as marked here.
    voidLines();
    openIndexes();
    writeItems(itemHandle);
    closeIndexes();
    h.beingEdited = 0;
    // Completed is what keeps the order out of the outstanding index, whose condition is completed
    // == 0.
    h.completed = 1;
    writeHeader(headerHandle, at);
    postInventory(1);
    closeFiles();

    openOutstandingIndex();
    removeOutstandingKey(number);
    closeOutstandingIndex();
    openIndexes();
    removeHeaderKey(number, at);
    closeIndexes();

    // Names the order and its customer, date and terms; no amount is set here. The header buffer
    // is still good after the files are closed.
    ARDocument order;
    order.customerNumber = h.customerNumber;
    order.date = dateKey(h.date);
    order.number = number;
    order.terms = fieldText(h.terms);
    std::make_unique<ARFunc>(owner())->updateOrder(order);
}
