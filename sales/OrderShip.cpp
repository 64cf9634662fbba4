// Ship Order: the open orders rated against the stock, the shipping dialog's line operations
// and the invoice of what ships now.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "sales/InvoiceDialogs.h"
#include "sales/LineList.h"
#include "sales/OrderFunc.h"
#include "sales/OrderShipDialogs.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
// Serves as both width and precision of the code column, so a longer code is cut and the columns
// stay aligned.
constexpr int kCodeColumns = 16;
}  // namespace

// Stock goes to the open orders in number order: each order is rated against what the orders
// numbered below it left of each code's on-hand quantity. The summary keeps the on-hand
// quantity of a code as its first line brought it, and in ordered what is counted so far.
int16_t OrderFunc::shipStatus(SortedLineItems& summary) {
    // Two separate answers: whether at least one line can get something, and whether every line
    // can be met in full. The result is 1 for all, 0 for part and -1 when nothing is left for the
    // order.
    bool stock = false;
    bool covered = true;
    // A code the summary has no room for is rated against its own stock alone.
    TLineItem unlisted;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        TLineItem* const* slot = summary.find(&line);
        TLineItem* entry = slot != nullptr ? *slot : nullptr;
        if (entry == nullptr) {
            auto* added = new TLineItem;
            if (added != nullptr) {
                setFieldFull(added->code, fieldText(line.code));
                added->onHand = line.onHand;
                // A failed insert leaves the new entry with this method, so it is deleted here.
                if (summary.insert(added) >= 0)
                    entry = added;
                else
                    delete added;
            }
        }
        if (entry == nullptr) {
            // Reset for each unlisted line, so nothing counted for another code weighs on it.
            unlisted.onHand = line.onHand;
            unlisted.ordered = 0;
            entry = &unlisted;
        }
        const float outstanding = line.ordered - line.before;
        const float remaining = entry->onHand - entry->ordered;
        if (remaining < outstanding) covered = false;
        if (remaining > 0) stock = true;
        // The whole outstanding quantity is counted even if stock falls short. With 10 on hand and
        // three orders of 6, the first finds 10 and is covered, the second finds 4 and is partly
        // covered, and the third finds -2 and gets nothing.
        entry->ordered += outstanding;
    }
    if (!stock) return -1;
    return covered ? 1 : 0;
}

// Fills orders with a copy of each open header, rated for shipping. Returns 1, 0 when no order is
// open, or -1 on failure; the caller treats 0 as an empty list.
int16_t OrderFunc::collectOpenOrders(int handle, OrderInfoCollection& orders) {
    // One summary serves all the orders, which is how earlier orders reduce what later ones find.
    SortedLineItems summary(20, 20, kOrderByCode);
    openOutstandingIndex();
    const int itemHandle = openItemFile(FileServices::kRead);
    if (itemHandle <= 0) {
        closeOutstandingIndex();
        return -1;
    }
    KeyEntry at;
    if (outstandingIndex_->first(at) != KeyIndex::kFound) {
        closeItemFile();
        closeOutstandingIndex();
        return 0;
    }
    openIndexes();
    int16_t result = 1;
    do {
        lines().freeAll();
        // In a do-while, continue goes to the condition, so an unreadable header is skipped and
        // the index still moves on.
        if (handle != headerFile_.handle() || headerFile_.readEntry(kOutstandingIndex, at) != 1)
            continue;
        TOrderHeader& h = header();
        // Cancel of COUNT.DAT's open ends the selection rather than ask again for every order.
        if (loadItems(itemHandle, h.number) != 1) {
            result = -1;
            break;
        }
        const int16_t status = shipStatus(summary);
        // S also marks a partly covered order whose shipPartial is 1. With nothing in stock, the
        // status read from the file is kept.
        if (status == 1)
            h.shipStatus = 'S';
        else if (status == 0)
            h.shipStatus = h.shipPartial == 1 ? 'S' : 'P';
        // The collection needs its own copy, as the header buffer is overwritten by the next
        // order. If the insert fails, the copy is deleted here.
        auto* copy = new TOrderHeader(h);
        if (orders.insert(copy) < 0) delete copy;
    } while (outstandingIndex_->next(at) == KeyIndex::kFound);
    lines().freeAll();
    closeItemFile();
    closeIndexes();
    closeOutstandingIndex();
    return result;
}

// Builds the texts of the selection list, one per open order and starting with the order number,
// which selectOpenOrder() reads back.
int16_t OrderFunc::listOpenOrders(std::vector<std::string>& texts) {
    OrderInfoCollection orders;
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    const int16_t collected = collectOpenOrders(handle, orders);
    closeHeaderFile();
    if (collected < 0) return -1;

    CustFunc& cust = customers();
    if (cust.file().open(FileServices::kRead) <= 0) return -1;
    for (uint16_t n = 0; n < orders.count(); ++n) {
        const TOrderHeader& h = **orders.at(n);
        // A missing customer gives a blank name instead of the one from the row before.
        if (cust.findByNumber(h.customerNumber) <= 0) cust.file().clear();
        char date[11];
        FileServices::formatDate(date, std::string(fieldText(h.date)).c_str());
        const std::string name(fieldText(cust.record().lastName));
        char text[96];
        // No letter ends the text after the date's blank.
        std::snprintf(text, sizeof text, "%-8ld %-30.30s %-10.10s %c", long(h.number), name.c_str(),
                      date, h.shipStatus);
        texts.emplace_back(text);
    }
    cust.file().close();
    return 1;
}

// Returns the chosen order number, 0 when the text holds no usable one, or -1 on cancel or
// failure.
int32_t OrderFunc::selectOpenOrder() {
    std::vector<std::string> texts;
    if (listOpenOrders(texts) != 1) return -1;
    SelectOrderDlg dialog(owner(), DLG_OPEN_ORDER_SELECTION, texts);
    if (dialog.result() != IdOk) return -1;
    // Conversion stops at the first blank: a row starting with "12" and blanks gives 12, and an
    // empty choice gives 0.
    const long number = std::strtol(dialog.chosen.c_str(), nullptr, 10);
    return number > 0 && number < INT32_MAX ? int32_t(number) : 0;
}

// Shows the quantity ordered and the quantity shipping now. A star marks a line with something
// available.
void OrderFunc::formatShipLine(const TLineItem& line, std::string& text) {
    const std::string code(fieldText(line.code));
    const std::string description(fieldText(line.description));
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%-*.*s %-30.30s  %8.2f  %8.2f %c", kCodeColumns,
                  kCodeColumns, code.c_str(), description.c_str(), double(line.ordered),
                  double(line.now), line.available > 0 ? '*' : ' ');
    text = buffer;
}

void OrderFunc::insertShipLine(Control& list, int index, const TLineItem& line) {
    std::string text;
    formatShipLine(line, text);
    putListLine(list, index, text, true);
}

// Edits the selected line, whose list index is also its index in lines(). Returns 1 when changed,
// or -1 with no valid selection or on cancel. The list text is left to the caller.
int16_t OrderFunc::editShipLine(Window* owner, Control& list) {
    const int index = list.selectedIndex();
    if (index < 0 || index >= lines().count()) return -1;
    TLineItem& line = **lines().at(uint16_t(index));
    auto* units = dynamic_cast<SortedSerialItems*>(line.serials.get());
    // A serialized line without a unit collection is edited by quantity, like an ordinary one.
    if (line.serialized != 0 && units != nullptr) {
        OrderShippingSerialDlg dialog(owner, DLG_SHIP_SERIAL_ITEM, line);
        if (dialog.result() != IdOk) return -1;
        line.price = dialog.price;
        serialProcessing(owner, fieldText(line.code), *units, 2);
        // Units taken back off the line do not ship, as an invoice line counts them.
        line.now = countOpenSerials(*units);
        return 1;
    }
    OrderShippingNSerialDlg dialog(owner, DLG_SHIP_ITEM, line);
    if (dialog.result() != IdOk) return -1;
    line.now = dialog.quantity;
    line.price = dialog.price;
    return 1;
}

int16_t OrderFunc::shipLineAt(Window* owner, int index, Control& list) {
    if (index < 0 || index >= lines().count()) return -1;
    // editShipLine() works on the list's selection, so the line is selected first.
    list.select(index);
    if (editShipLine(owner, list) != 1) return -1;
    // The row is replaced by one showing the new quantity, at the same index so that list and
    // lines stay in step.
    list.deleteLine(index);
    insertShipLine(list, index, **lines().at(uint16_t(index)));
    list.select(index);
    return 1;
}

// Sets every open, non-serialized line to ship all that is still due: 10 ordered and 4 shipped
// before gives 6 now. Stock on hand is not consulted.
int16_t OrderFunc::shipAll(Control& list) {
    const int selected = list.selectedIndex();
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        // Serialized lines ship chosen units, so a quantity alone cannot be set for them.
        if (line.serialized != 0 || line.before >= line.ordered) continue;
        line.now = line.ordered - line.before;
        std::string text;
        formatShipLine(line, text);
        putListLine(list, n, text, false);
    }
    // Puts the user's selection back after the rows have been rewritten.
    if (selected >= 0) list.select(selected);
    return 1;
}

void OrderFunc::shippingCommand(int16_t id, Control& list, Window& dialog) {
    if (id == ID_SHIPPING_PICK_LIST)
        printPickList();
    else
        shipLineAt(&dialog, list.selectedIndex(), list);
    dialog.setFocus(list.id());
}

// Tells whether this shipment leaves nothing due. Removed lines do not count, so an order with no
// other lines is complete.
int16_t OrderFunc::completesOrder() {
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        if (line.removed == 0 && line.before + line.now < line.ordered) return 0;
    }
    return 1;
}

// Applies what is left of the order's tenders, up to the invoice total. With 100 paid and 60
// already applied, 40 is left: an invoice of 55 takes 40, one of 25 takes 25. The result is not
// below 0.
float OrderFunc::orderDeposit(const TOrderHeader& order, float invoiceTotal) {
    const float left = order.cash + order.check + order.charge - order.tendersApplied;
    return std::max(0.0f, std::min(left, invoiceTotal));
}

// The order's shipping charge is billed once, with the shipment that completes the order.
void OrderFunc::fillShipInvoice() {
    const TOrderHeader& o = header();
    TInvoiceHeader& i = InvoiceFunc::header();
    i.customerNumber = o.customerNumber;
    setFieldFull(i.terms, fieldText(o.terms));
    setFieldFull(i.customerPo, fieldText(o.customerPo));
    setFieldFull(i.salesperson, fieldText(o.salesperson));
    i.taxExempt = o.taxExempt;
    i.taxRate = o.taxRate;
    i.noGst = o.noGst;
    i.gstRate = o.gstRate;
    i.gstInUse = o.gstInUse;
    i.taxOnGst = o.taxOnGst;
    setFieldFull(i.reference, fieldText(o.reference));
    setFieldFull(i.shipVia, fieldText(o.shipVia));
    i.orderNumber = o.number;
    setFieldFull(i.altName, trimmed(std::string(fieldText(o.altName))));
    setFieldFull(i.altStreet1, trimmed(std::string(fieldText(o.altStreet1))));
    setFieldFull(i.altStreet2, trimmed(std::string(fieldText(o.altStreet2))));
    setFieldFull(i.altCity, trimmed(std::string(fieldText(o.altCity))));
    setFieldFull(i.altState, trimmed(std::string(fieldText(o.altState))));
    setFieldFull(i.altZip, trimmed(std::string(fieldText(o.altZip))));

    // Sets the members subtotal, tax and gst, which the next lines copy into the invoice.
    computeTotals(i.taxExempt, i.taxRate, i.noGst, i.gstRate, i.taxOnGst, 0, &lines());
    i.subtotal = subtotal;
    i.tax = tax;
    i.gst = gst;
    i.shipping = completesOrder() == 1 ? o.shipping : 0.0f;
    // Comes last because the deposit is limited by the full total, shipping included. The order's
    // tendersApplied is raised later, in saveShipment().
    i.depositApplied = orderDeposit(o, i.subtotal + i.tax + i.gst + i.shipping);
}

// Both header buffers are cleared first, so nothing from an earlier invoice or order carries over.
void OrderFunc::shipOrder() {
    InvoiceFunc::clearHeader();
    clearHeader();
    const int32_t number = selectOpenOrder();
    // No order has number 0: OK on an empty list chose none.
    if (number <= 0) return;
    shipChosenOrder(number);
}

// Loads the order, its lines and its customer for shipping and marks it as being edited. Returns
// the header's offset, which cancelShipment() and saveShipment() need, or -1 with no mark left by
// this call.
int32_t OrderFunc::beginShipment(int32_t number) {
    openIndexes();
    const int32_t at = findOrder(number);
    closeIndexes();
    if (at <= 0) return -1;
    // Marks the order as being edited, after asking when another workstation has it. From here
    // on every way out clears the mark again.
    if (headerFile_.beginEdit(at) != 1) return -1;

    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        headerFile_.cancelEdit(at);
        return -1;
    }
    openIndexes();
    const int16_t loaded = loadItems(itemHandle, number);
    closeIndexes();
    closeItemFile();
    // A line load that failed leaves nothing whose shipment could be saved.
    if (loaded != 1 || customers().file().open(FileServices::kRead) <= 0) {
        headerFile_.cancelEdit(at);
        return -1;
    }
    // The open only showed that the file can be had; the customer is read after it is closed.
    customers().file().close();
    customers().readByNumber(header().customerNumber);
    return at;
}

void OrderFunc::cancelShipment(int32_t at) {
    headerFile_.cancelEdit(at);
}

// Saves the invoice together with the order's new state. Returns 1, or -1 after clearing the edit
// mark.
int16_t OrderFunc::saveShipment(int32_t at) {
    TInvoiceHeader& invoice = InvoiceFunc::header();
    TOrderHeader& order = header();
    // Changes the buffer only; the file gets it when postShipment() stores the header.
    order.tendersApplied += invoice.depositApplied;
    // What is put on account stays in the balance.
    invoice.balance = invoice.subtotal + invoice.tax + invoice.gst + invoice.shipping -
                      invoice.cash - invoice.check - invoice.charge - invoice.depositApplied;

    // Opened before the invoice is saved, so a failure here ends the shipment with nothing
    // written.
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        cancelShipment(at);
        return -1;
    }
    // The invoice's save writes the order's side too (postShipment).
    shipmentAt_ = at;
    const int16_t saved = saveNewInvoice(kShippedMode);
    shipmentAt_ = 0;
    closeItemFile();
    if (saved != 1) {
        cancelShipment(at);
        MessageBox::show(owner(), "The invoice could not be saved; the order was not changed.",
                         "Error", MsgIcon::Exclamation, MsgButtons::Ok);
        return -1;
    }
    return 1;
}

// Writes the header's position and then the header. loadShipment() must read them in the same
// order.
void OrderFunc::putShipment(journal::PlanWriter& out) const {
    if (shipmentAt_ <= 0) return;
    out.put(shipmentAt_);
    out.put(headerFile_.record());
}

bool OrderFunc::loadShipment(journal::PlanReader& in) {
    return in.get(shipmentAt_) && in.get(header());
}

// Writes the order's side of a shipment: items, header, and the outstanding key if completed.
// Returns true at once when no order is being shipped, and false when the item file cannot be
// opened.
bool OrderFunc::postShipment() {
    if (shipmentAt_ <= 0) return true;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) return false;
    openIndexes();
    writeItems(itemHandle);
    closeIndexes();
    closeItemFile();
    // Taken after writeItems(), so the stored header includes what that call changed.
    const TOrderHeader shipped = header();
    headerFile_.saveEdit(shipmentAt_, [&shipped](TOrderHeader& stored) {
        stored = shipped;
        return true;
    });
    // An order with something still due keeps its key and is offered for shipping again.
    if (shipped.completed == 1) {
        openOutstandingIndex();
        removeOutstandingKey(shipped.number);
        closeOutstandingIndex();
    }
    return true;
}

// Takes one order from the edit mark to the printed invoice. Once beginShipment() succeeds, each
// cancelled dialog must go through cancelShipment() or the order stays marked.
void OrderFunc::shipChosenOrder(int32_t number) {
    const int32_t at = beginShipment(number);
    if (at <= 0) return;
    std::vector<std::string> texts;
    // Texts are made in line order, so a row's index in the dialog is its index in lines().
    for (uint16_t n = 0; n < lines().count(); ++n) {
        std::string text;
        formatShipLine(**lines().at(n), text);
        texts.push_back(text);
    }
    {
        OrderShippingDlg dialog(owner(), DLG_ORDER_SHIPPING, *this, texts);
        if (dialog.result() != IdOk) return cancelShipment(at);
    }
    // Runs after the shipping dialog, because the invoice depends on the quantities chosen there,
    // and before the payment dialog, which works on the filled invoice.
    fillShipInvoice();
    TInvoiceHeader& invoice = InvoiceFunc::header();
    {
        InvoicePaidDlg payment(owner(), DLG_INVOICE_PAID, invoice);
        if (payment.result() != IdOk) return cancelShipment(at);
        payment.storeFields(invoice);
    }
    // Printing follows a successful save, so no paper goes out for a shipment that was not stored.
    if (saveShipment(at) == 1) printShipment();
}

// Runs print as one document on a printer the user sets up. Cancelling the setup prints nothing
// and reports nothing to the caller.
void OrderFunc::printOnPrinter(const char* title,
                               const std::function<void(zAbstractPrinterDisplay*)>& print) {
    auto display = std::make_unique<zAbstractPrinterDisplay>();
    layout.display = display.get();
    if (display->printerSetup(owner())) {
        display->startDoc(title, "Invoice " + std::to_string(InvoiceFunc::header().number));
        print(display.get());
        display->endDoc();
    }
    // Cleared on both paths, as the display is destroyed on return.
    layout.display = nullptr;
}

// Invoice and shipper are separate documents, each with its own printer setup, so cancelling the
// first still leads to the question about the second.
void OrderFunc::printShipment() {
    printOnPrinter("Invoice Printing", [this](zAbstractPrinterDisplay* display) {
        printInvoice(display, kPrintInvoice);
    });
    if (askPrintShipper(owner()) != 1) return;
    printOnPrinter("Shipper Printing", [this](zAbstractPrinterDisplay* display) {
        printInvoice(display, kPrintShipper);
    });
}
