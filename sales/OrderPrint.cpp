// Printing a customer order (ORDER.DEF or the built-in layout), Reprint Order and the pick list.
#include <memory>
#include <string>

#include "sales/OrderFunc.h"
#include "sales/PrintText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

using namespace printtext;

namespace {
// Row at which an order page ends. With the built-in layout, items and the blank fill after them
// both stop here.
constexpr int16_t kOrderPageLength = 54;
constexpr int16_t kOrderLayout = 2;
// A pick row that brings the count to 72 starts a new page. The heading's last row is 8, so lines
// fill rows 9 to 71, 63 to a page.
constexpr int16_t kPickListEnd = 72;
}  // namespace

// Prints the order in the header and line buffers: page heading, item rows, blank fill down to the
// closing block, then the totals. The caller must have computed subtotal, tax and gst, and starts
// and ends the document itself. Returns 1 even when there is no device to print on.
int16_t OrderFunc::printOrder(zAbstractPrinterDisplay* display) {
    // A null argument keeps the device already set in layout, so layout.display must not outlive
    // its object.
    if (display != nullptr) layout.display = display;
    zAbstractPrinterDisplay* device = layout.display;
    if (device == nullptr) return 1;
    const TOrderHeader& h = header();
    const TCustomer& c = customers().record();

    // Items paginate at this length; a layout's footer lines come off it only for the closing
    // block.
    layout.pageLength = kOrderPageLength;
    // These are set before the first heading because a layout may use them there;
    // setTotalVariables() runs only after the items.
    layout.setFloat(62, subtotal + tax + gst);
    layout.setFloat(61, tax);
    layout.setFloat(81, gst);
    layout.setString(9, format("%-s, %-s", text(fieldText(c.lastName)).c_str(),
                               text(fieldText(c.firstName)).c_str())
                            .c_str());
    // Must come before the first printPageHeader(), which picks the layout's heading or the
    // built-in one by this flag.
    orderLayoutFound_ = layout.loadLayout(kOrderLayout) == 1;

    device->setNormalFont();
    layout.currentWidth = layout.normalWidth;
    int16_t page = 1;
    int16_t row = printPageHeader(device, page);
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        // Skipped before setOrderItemVariables(), so a removed line uses up no line number.
        if (line.removed != 0) continue;
        setOrderItemVariables(line);
        if (!orderLayoutFound_) {
            // The description is cut so that the extended amount stays within 80 columns.
            const std::string built = format(
                "%-15s  %-20.20s    %c   %9.2f %9.2f %15.2f", text(fieldText(line.code)).c_str(),
                text(fieldText(line.description)).c_str(),
                (line.taxFlags & kTaxable) != 0 && h.taxExempt == 0 ? 'Y' : 'N',
                double(line.ordered), double(line.price), double(money(line.ordered * line.price)));
            // The built row replaces the item lines with a single one, so both kinds of order
            // print through printItemLines() below.
            layout.itemLines.assign(1, quoted(built));
            layout.itemCount = 1;
        }
        // An item may take several rows, so row advances by what was printed. From row 53 a
        // one-row item gives 54, which starts the next page.
        row = int16_t(row + layout.printItemLines(row));
        if (row >= layout.pageLength) row = printPageHeader(device, ++page);
    }

    device->printLine(row, "", 0);
    ++row;
    // Leaves room for the footer: with 6 footer lines the fill stops at 48 instead of 54. The next
    // call sets the length afresh.
    if (orderLayoutFound_) layout.pageLength = int16_t(layout.pageLength - layout.footerCount);
    const std::string notes(fieldText(h.notes));
    // With no display this only measures the notes. Their row count goes into row, so the fill
    // below prints that many fewer blank lines.
    row = int16_t(row + printWrapped(notes.c_str(), kNotesWidth, nullptr, 0, 0));
    // Runs at least once, so one blank line is printed even when row has already reached the page
    // length.
    do {
        device->printNextLine("", 0);
        ++row;
    } while (row < layout.pageLength);
    // Footer lines draw on these values, so they are set before printFooterLines().
    setTotalVariables();
    if (orderLayoutFound_) {
        layout.printFooterLines(row);
        device->newPage();
        return 1;
    }
    printOrderCloser(*device, row);
    return 1;
}

// Closes an order printed without a layout: the notes, then the totals, tenders and balance, then
// the page is ended. It also rounds the balance held in the header buffer.
void OrderFunc::printOrderCloser(zAbstractPrinterDisplay& display, int16_t row) {
    TOrderHeader& h = header();
    const std::string notes(fieldText(h.notes));
    printWrapped(notes.c_str(), kNotesWidth, &display, kNotesColumn, row);
    const double all = double(h.subtotal + h.tax + h.gst);
    // A blank printed with %11c or %26c is padding. Both forms come to 80 columns, so the total
    // stays at the right edge with or without GST.
    const std::string totals =
        h.noGst == 0 ? format("%11cSub-Total: %-9.2f  Tax: %-8.2f  GST: %-8.2f  Total: %10.2f", ' ',
                              double(h.subtotal), double(h.tax), double(h.gst), all)
                     : format("%26cSub-Total: %-9.2f  Tax: %-8.2f  Total: %10.2f", ' ',
                              double(h.subtotal), double(h.tax), all);
    display.printNextLine(totals.c_str(), 0);
    // The single Paid figure adds cash, check and charge and leaves out the amount on account.
    // Both forms are 80 columns wide, like the totals above.
    const std::string tenders =
        configRecord->printAllPaymentTypes != 0
            ? format("     Cash: %9.2f   Check: %9.2f   Charge: %9.2f  Account: %10.2f",
                     double(h.cash), double(h.check), double(h.charge), double(h.account))
            : format("%64cPaid: %10.2f", ' ', double(h.cash + h.check + h.charge));
    display.printNextLine(tenders.c_str(), 0);
    h.balance = money(h.balance);
    display.printNextLine(format("%61cBalance: %10.2f", ' ', double(h.balance)).c_str(), 0);
    display.newPage();
}

// Starts a page and returns the row where the items begin, or 0 without a display. The caller
// counts the pages.
int16_t OrderFunc::printPageHeader(zAbstractPrinterDisplay* display, int16_t page) {
    if (display == nullptr) return 0;
    // Page 1 starts on fresh paper; ejecting there would put out an empty sheet.
    if (page > 1) display->newPage();
    // Reset for each page, as the built-in heading's return value is taken from the highest row
    // printed since.
    display->maxRowPrinted = 0;
    const std::string date = printblocks::dateText(header().date);
    // Set before the layout's heading lines are printed, since they may show the page and date.
    printtext::setPageVariables(layout, customers().record(), page, date.c_str());
    if (orderLayoutFound_) {
        setHeaderVariables();
        return layout.printHeaderLines(0);
    }
    printOrderHeaderBlock(*display, page, date.c_str());
    return int16_t(display->maxRowPrinted + 1);
}

void OrderFunc::printOrderHeaderBlock(zAbstractPrinterDisplay& display, int16_t page,
                                      const char* date) {
    const TOrderHeader& h = header();
    // The number fields on rows 3 and 4 are both eight wide, so order and page numbers line up at
    // the right margin.
    display.printLine(2, date, kRight);
    display.printLine(3, format("Order: %8ld", long(h.number)).c_str(), kRight);
    display.printLine(4, format("Page: %8d", int(page)).c_str(), kRight);
    printblocks::printCompanyBlock(display);
    printtext::printParties(
        display, h, customers().record(), hasAlternateAddress() == 1,
        "Stock Code       Description          Taxable Quantity     Price        Extended");
}

void OrderFunc::setHeaderVariables() {
    printtext::setHeaderVariables(layout, header(), customers().record());
}

// Loads the layout variables for one item row. Each call counts a line, so call it once per
// printed line.
void OrderFunc::setOrderItemVariables(const TLineItem& line) {
    layout.setInt(68, ++orderLinesPrinted_);
    layout.setFloat(41, line.ordered);
    layout.setString(42, text(fieldText(line.code)).c_str());
    layout.setString(43, text(fieldText(line.description)).c_str());
    printtext::setPriceVariables(layout, line, line.ordered);
    // The star needs both a taxable line and an order that is not exempt, the same test that gives
    // Y in the built-in row.
    layout.setChar(44, (line.taxFlags & kTaxable) != 0 && header().taxExempt == 0 ? '*' : ' ');
}

// Loads the closing figures from the header, except the taxable part, which is the member
// taxableAmount left by the last totals computation. With a subtotal of 100 and 80 taxable,
// variable 59 gets 20.
void OrderFunc::setTotalVariables() {
    const TOrderHeader& h = header();
    layout.setFloat(58, h.subtotal);
    layout.setFloat(59, h.subtotal - taxableAmount);
    layout.setFloat(60, taxableAmount);
    layout.setFloat(61, h.tax);
    layout.setFloat(62, h.subtotal + h.tax + h.gst);
    layout.setFloat(63, h.cash);
    layout.setFloat(64, h.check);
    layout.setFloat(65, h.charge);
    layout.setFloat(66, h.account);
    layout.setFloat(67, h.balance);
    layout.setFloat(70, h.cash + h.check + h.charge);
    layout.setFloat(82, h.shipping);
}

// Loads an order from file into the shared buffers and prints it on the output the user chooses.
// Any failed step or cancelled choice ends it without printing.
void OrderFunc::reprintOrder() {
    const int32_t at = findAskedOrder(3);
    if (at <= 0) return;
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return;
    }
    const bool read = readHeader(headerHandle, at) == 1;
    if (read) {
        // loadItems() finds the order's lines through the indexes, so they are open around it.
        openIndexes();
        loadItems(itemHandle, header().number);
        closeIndexes();
    }
    // Both files are closed before the output is chosen, so they are not held open while the user
    // decides.
    closeItemFile();
    closeHeaderFile();
    if (!read) return;
    // printOrder() reads the subtotal, tax and gst members, which loading alone does not set here.
    computeOrderTotals();

    // Opened only to learn whether the file can be had; readByNumber() runs after it is closed
    // again.
    if (customers().file().open(FileServices::kRead) <= 0) return;
    customers().file().close();
    customers().readByNumber(header().customerNumber);

    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return;
    layout.display = output.get();
    output->startDoc("Order Printing", "Order " + std::to_string(header().number));
    printOrder(output.get());
    output->endDoc();
    // output is destroyed on return, and printOrder() falls back on this pointer when given null.
    layout.display = nullptr;
}

// Prints the pick list of the order now in the buffers. Returns -1 when the printer setup is
// cancelled, otherwise 1.
int16_t OrderFunc::printPickList() {
    auto display = std::make_unique<zAbstractPrinterDisplay>();
    layout.display = display.get();
    if (!display->printerSetup(owner())) {
        layout.display = nullptr;
        return -1;
    }
    display->startDoc("Pick List Printing", "Order " + std::to_string(header().number));
    printPickLines(display.get());
    display->endDoc();
    layout.display = nullptr;
    return 1;
}

void OrderFunc::printPickLines(zAbstractPrinterDisplay* display) {
    // Rows and rules are 132 columns wide, hence the compressed font.
    display->setCompressedFont();
    int16_t page = 1;
    int16_t row = printPickListHeader(display, page);
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        // With 10 ordered, 4 shipped before and 5 on hand, 6 are outstanding and 5 are to be
        // picked.
        const float outstanding = line.ordered - line.before;
        const float pick = line.onHand < outstanding ? line.onHand : outstanding;
        display->printNextLine(
            format("%-15.15s %-28.28s %-28.28s %-15.15s %-15.15s %8.2f %8.2f %8.2f",
                   text(fieldText(line.code)).c_str(), text(fieldText(line.manufacturer)).c_str(),
                   text(fieldText(line.description)).c_str(), text(fieldText(line.model)).c_str(),
                   text(fieldText(line.location)).c_str(), double(outstanding), double(line.onHand),
                   double(pick))
                .c_str(),
            0);
        if (++row >= kPickListEnd) row = printPickListHeader(display, ++page);
    }
    display->newPage();
}

// Returns the first row for pick lines. With the closing rule on row 8, that is row 9.
int16_t OrderFunc::printPickListHeader(zAbstractPrinterDisplay* display, int16_t page) {
    if (page > 1) display->newPage();
    display->maxRowPrinted = 0;
    display->printLine(2, "*** Picking List ***", kCentred);
    display->printLine(2, printblocks::dateText(header().date).c_str(), kRight);
    display->printLine(3, format("Order: %ld", long(header().number)).c_str(), kRight);
    display->printLine(5, format("Page: %8d", int(page)).c_str(), 0);
    const std::string rule(132, '-');
    display->printLine(6, rule.c_str(), 0);
    display->printLine(7,
                       "Stock Code      Manufacturer                 Description                  "
                       "Model            Location         Ordered   Avail     Pick",
                       0);
    display->printLine(8, rule.c_str(), 0);
    return int16_t(display->maxRowPrinted + 1);
}
