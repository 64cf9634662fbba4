// Printing an invoice or a shipper, through its layout file or the built-in layout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "sales/InvoiceFunc.h"
#include "sales/PrintBlocks.h"
#include "sales/PrintText.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

using namespace printtext;

namespace {
// The row at which printInvoice starts a new page, before any footer rows are taken off.
constexpr int16_t kPageLength = 54;

}  // namespace

// Only Yes gives 1. Every other answer gives -1.
int16_t InvoiceFunc::askPrintShipper(Window* owner) {
    return MessageBox::show(owner, "Do you wish to print a Shipper?", "Confirmation",
                            MsgIcon::Question, MsgButtons::YesNo) == IdYes
               ? 1
               : -1;
}

// Prints header, items with their serial numbers, filler rows and footer, either through the
// layout file or in the built-in form. A null display falls back on the one left in layout, and
// with neither nothing is printed and the result is still 1.
int16_t InvoiceFunc::printInvoice(zAbstractPrinterDisplay* display, int16_t type) {
    if (display != nullptr) layout.display = display;
    zAbstractPrinterDisplay* device = layout.display;
    if (device == nullptr) return 1;
    const TInvoiceHeader& h = header();
    const TCustomer& c = customers().record();
    // Each document counts its own lines, also the shipper printed after an invoice.
    linesPrinted_ = 0;

    // Set again for each document, because the footer step below shortens it and a second document
    // would otherwise start with the shorter page.
    layout.pageLength = kPageLength;
    layout.setFloat(62, h.subtotal + h.tax + h.gst + h.shipping);
    layout.setFloat(61, h.tax);
    layout.setFloat(81, h.gst);
    layout.setString(9, format("%-s, %-s", text(fieldText(c.lastName)).c_str(),
                               text(fieldText(c.firstName)).c_str())
                            .c_str());
    // Must be settled before the first printHeader, which chooses between layout and built-in
    // header by it.
    layoutFound_ = layout.loadLayout(type) == 1;

    device->setNormalFont();
    layout.currentWidth = layout.normalWidth;
    int16_t page = 1;
    int16_t row = printHeader(device, page, type);
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        // Skipped before setItemVariables counts the line, so the printed line numbers have no
        // gaps.
        if (line.removed != 0) continue;
        setItemVariables(line, type);
        if (!layoutFound_) {
            const std::string code(fieldText(line.code));
            const std::string description(fieldText(line.description));
            // The last shipper column is what remains to be sent: 10 ordered, 4 shipped before and
            // 3 now leave 3. On an invoice the flag is Y only if the line is taxable and the
            // customer is not exempt.
            const std::string built =
                type == kPrintShipper
                    ? format("%-15s  %-22.22s     %9.2f  %9.2f %15.2f", code.c_str(),
                             description.c_str(), double(line.ordered), double(line.now),
                             double(line.ordered - line.before - line.now))
                    : format("%-15s  %-22.22s  %c   %9.2f %9.2f %15.2f", code.c_str(),
                             description.c_str(),
                             (line.taxFlags & kTaxable) != 0 && h.taxExempt == 0 ? 'Y' : 'N',
                             double(line.now), double(line.price),
                             double(money(line.now * line.price)));
            // The built-in row is handed over as a layout of one item line, so both forms print
            // through printItemLines below.
            layout.itemLines.assign(1, quoted(built));
            layout.itemCount = 1;
        }
        row += layout.printItemLines(row);
        // Rows count from 0, so row 54 is already past a page of 54. printHeader returns the row
        // where the items go on.
        if (row >= layout.pageLength) row = printHeader(device, ++page, type);
        if (line.serialized == 0 || !line.serials) continue;
        for (uint16_t u = 0; u < line.serials->count(); ++u) {
            const TSerialStruct& unit = **line.serials->at(u);
            // Tested for each unit as well, since one line with many serial numbers can run over
            // several pages.
            if (row >= layout.pageLength) row = printHeader(device, ++page, type);
            const std::string serial(fieldText(unit.serialNumber));
            layout.setString(56, serial.c_str());
            layout.setLong(57, unit.stockNumber);
            if (!layoutFound_) {
                layout.serialLine = quoted(format("%10cStock Number: %-10.0ld   Serial #: %-10s",
                                                  ' ', long(unit.stockNumber), serial.c_str()));
            }
            layout.printSerialLine(row);
            ++row;
        }
    }
    ++row;
    device->printLine(row, "", 0);
    // Keeps the layout's footer rows free: with 54 rows and a footer of 6, the filler stops at row
    // 48 and the footer starts there.
    if (layoutFound_) layout.pageLength = int16_t(layout.pageLength - layout.footerCount);
    const std::string notes(fieldText(h.notes));
    // Called without a display, only for the number of rows the notes take. The built-in footer
    // prints them with a real one.
    row = int16_t(row + printWrapped(notes.c_str(), kNotesWidth, nullptr, 0, 0));
    // Fills the page with blank rows: from row 50 of 54 it prints 50 to 53. The test comes last,
    // so one blank row is printed even when the page is already full.
    do {
        device->printLine(row, "", 0);
        ++row;
    } while (row < layout.pageLength);
    setFooterVariables();
    if (layoutFound_) {
        layout.printFooterLines(row);
        device->newPage();
        return 1;
    }
    printBuiltInFooter(*device, row, type);
    return 1;
}

// Starts with the notes, and on a shipper ends there, so that no totals or payments appear on it.
void InvoiceFunc::printBuiltInFooter(zAbstractPrinterDisplay& display, int16_t row, int16_t type) {
    TInvoiceHeader& h = header();
    const std::string notes(fieldText(h.notes));
    row = int16_t(row + printWrapped(notes.c_str(), kNotesWidth, &display, kNotesColumn, row));
    if (type == kPrintShipper) {
        display.newPage();
        return;
    }
    const double all = double(h.subtotal + h.tax + h.gst + h.shipping);
    // Without GST only its column is dropped. The total is the same sum in both forms.
    const std::string totals =
        h.noGst == 0
            ? format("Sub: %-9.2f Tax: %-8.2f  GST: %-8.2f  Shipping: %-6.2f  Total: %10.2f",
                     double(h.subtotal), double(h.tax), double(h.gst), double(h.shipping), all)
            : format("Sub: %-9.2f  Tax: %-8.2f  Shipping: %-6.2f  Total: %10.2f",
                     double(h.subtotal), double(h.tax), double(h.shipping), all);
    display.printLine(row++, totals.c_str(), kRight);
    // With the single Paid figure, the amount put on account is left out of the sum.
    const std::string tenders =
        configRecord->printAllPaymentTypes != 0
            ? format("Cash: %9.2f   Check: %9.2f   Charge: %9.2f  Account: %10.2f", double(h.cash),
                     double(h.check), double(h.charge), double(h.account))
            : format("Paid: %10.2f", double(h.cash + h.check + h.charge));
    display.printLine(row++, tenders.c_str(), kRight);
    // The rounded balance is written back to the header, so printing in this form changes
    // header().balance for whatever uses it afterwards.
    float balanceDue = h.balance;
    FileServices::roundMoney(balanceDue);
    h.balance = balanceDue;

    const std::string terms(fieldText(h.terms));
    std::string balance;
    // A percent sign in second or third place marks discount terms. With "2%10" and a subtotal of
    // 200.00, atof stops at the sign and gives 2, the discount is 4.00 and the digits after the
    // sign give 10 days.
    if ((terms.size() > 1 && terms[1] == '%') || (terms.size() > 2 && terms[2] == '%')) {
        const float rate = float(std::atof(terms.c_str())) / 100.0f;
        const int days = std::atoi(terms.c_str() + terms.find('%') + 1);
        const float discount = money(h.subtotal * rate);
        const std::string deduct =
            format("Deduct %1.2f if paid within %d days", double(discount), days);
        // 20 blanks and 41 characters of text make 61, the same width as the blank field in the
        // other branch, so Balance stands in the same column either way.
        balance = format("%20c%-41.41sBalance: %10.2f", ' ', deduct.c_str(), double(h.balance));
    } else {
        balance = format("%61cBalance: %10.2f", ' ', double(h.balance));
    }
    // The deposit a shipped order took was paid towards this invoice: without it the balance
    // would not follow from the total and the tenders. It goes at the start of the balance row,
    // where nothing else stands, so the footer keeps its rows.
    if (h.depositApplied != 0) {
        // This text is 19 characters for amounts that fit the field, so it replaces only blanks
        // and ends before the discount text at column 20.
        const std::string deposit = format("Deposit: %10.2f", double(h.depositApplied));
        balance.replace(0, deposit.size(), deposit);
    }
    display.printLine(row++, balance.c_str(), 0);
    // The blank row above the disclaimers goes when the page has no room for it: with notes of
    // three lines the footer would otherwise run off the bottom of the page.
    if (row + 3 <= display.rowsOnPage()) display.printLine(row++, "", 0);
    display.setCompressedFont();
    display.printLine(row++, text(fieldText(configRecord->disclaimer1)).c_str(), kCentred);
    display.printLine(row++, text(fieldText(configRecord->disclaimer2)).c_str(), kCentred);
    display.newPage();
    // Undoes the compressed font, so that a document printed next on this display does not start
    // in it.
    display.setNormalFont();
}

// Starts page number page and returns the first row free for items. Only later pages eject the one
// before, as the first page has nothing to eject.
int16_t InvoiceFunc::printHeader(zAbstractPrinterDisplay* display, int16_t page, int16_t type) {
    if (display == nullptr) return 0;
    if (page > 1) display->newPage();
    // Cleared for each page, because the built-in header's end is found from the lowest row
    // printed since.
    display->maxRowPrinted = 0;
    const TInvoiceHeader& h = header();
    char date[11];
    FileServices::formatDate(date, dateKey(h.date).c_str());
    // The layout copies these and forgets them after the header lines.
    printtext::setPageVariables(layout, customers().record(), page, date);
    if (layoutFound_) {
        setHeaderVariables();
        return layout.printHeaderLines(0);
    }
    printBuiltInHeader(*display, page, type, date);
    return int16_t(display->maxRowPrinted + 1);
}

void InvoiceFunc::printBuiltInHeader(zAbstractPrinterDisplay& display, int16_t page, int16_t type,
                                     const char* date) {
    const TInvoiceHeader& h = header();
    const TCustomer& c = customers().record();
    printblocks::printCompanyBlock(display);
    display.printLine(2, date, kRight);
    display.printLine(3, format("Invoice: %8ld", long(h.number)).c_str(), kRight);
    display.printLine(4, format("Page: %8d", int(page)).c_str(), kRight);
    if (type == kPrintShipper) display.printLine(7, "*** SHIPPER ***", kCentred);
    // These headings stand over the columns of the item formats in printInvoice, so widths must be
    // changed in both places together.
    printtext::printParties(
        display, h, c, hasAlternateAddress() == 1,
        type == kPrintShipper
            ? "Stock Code       Description                  Ordered    Shipped     Backordered"
            : "Stock Code       Description          Taxable Quantity     Price        Extended");
}

void InvoiceFunc::setHeaderVariables() {
    // The qualifier is needed: inside this method the plain name would find the member itself and
    // hide the printtext function.
    printtext::setHeaderVariables(layout, header(), customers().record());
    layout.setLong(36, header().orderNumber);
}

// Fills the numbered layout variables for one line, so it must run before that line is printed,
// once only, as it also advances the line count.
void InvoiceFunc::setItemVariables(const TLineItem& line, int16_t type) {
    const TInvoiceHeader& h = header();
    layout.setInt(68, ++linesPrinted_);
    layout.setFloat(41, line.now);
    layout.setString(42, text(fieldText(line.code)).c_str());
    layout.setString(43, text(fieldText(line.description)).c_str());
    layout.setChar(44, (line.taxFlags & kTaxable) != 0 && h.taxExempt == 0 ? '*' : ' ');
    printtext::setPriceVariables(layout, line, line.now);
    // Set to 0 on an invoice too, so that no backorder amount from an earlier shipper stays in the
    // layout.
    layout.setFloat(73, type == kPrintShipper ? line.ordered - line.before - line.now : 0.0f);
}

// Takes subtotal and taxableAmount from this object, not the header, so totals must have been
// computed first, as reprintInvoice does with computeTotals. Number 59 is the untaxed part: a
// subtotal of 100 with 80 taxable gives 20.
void InvoiceFunc::setFooterVariables() {
    const TInvoiceHeader& h = header();
    layout.setFloat(58, subtotal);
    layout.setFloat(59, h.subtotal - taxableAmount);
    layout.setFloat(60, taxableAmount);
    layout.setFloat(61, h.tax + h.gst);
    layout.setFloat(62, h.subtotal + h.tax + h.gst + h.shipping);
    layout.setFloat(63, h.cash);
    layout.setFloat(64, h.check);
    layout.setFloat(65, h.charge);
    layout.setFloat(66, h.account);
    layout.setFloat(67, h.balance);
    layout.setFloat(70, h.cash + h.check + h.charge);
    layout.setString(71, text(fieldText(configRecord->disclaimer1)).c_str());
    layout.setString(72, text(fieldText(configRecord->disclaimer2)).c_str());
    layout.setFloat(82, h.shipping);
}

// A result of -1 means that printer setup was not completed and nothing was printed. It says
// nothing about the invoice itself.
int16_t InvoiceFunc::printOnPrinter() {
    auto display = std::make_unique<zAbstractPrinterDisplay>();
    if (!display->printerSetup(owner())) return -1;
    printDocument(*display, kPrintInvoice);
    return 1;
}

// No display from chooseOutput means no output, and the result is -1. Otherwise the display lives
// until this method returns.
int16_t InvoiceFunc::printToChosenOutput(int16_t type) {
    std::unique_ptr<zAbstractPrinterDisplay> display = chooseOutput(owner());
    if (!display) return -1;
    printDocument(*display, type);
    return 1;
}

void InvoiceFunc::printDocument(zAbstractPrinterDisplay& display, int16_t type) {
    layout.display = &display;
    display.startDoc("Invoice Printing");
    printInvoice(&display, type);
    display.endDoc();
    // The display belongs to the caller and ends with it. Without this, a later printInvoice with
    // a null display would use a dangling pointer.
    layout.display = nullptr;
}
