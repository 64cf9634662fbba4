// The purchase order document: the user's PO.DEF through the layout, or the built-in one.
#include <cstdio>
#include <string>

#include "inventory/POFunc.h"
#include "services/ReportText.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Prints two documents to a zAbstractPrinterDisplay: the purchase order and the receiving list.
// Both take the header from header() and the items from lines_, and the order also takes its
// vendor from record(), so the caller loads these first. printPOPageHeader starts the pages of
// both and returns the first free row, from which the item loops count on. layout_ is shared
// state: its layoutState decides between the user's layout and the built-in text, and its
// variables are filled before the lines that use them are printed.
constexpr int kPODocument = 9;
constexpr int16_t kPageLength = 72;
constexpr int16_t kWidth = 132;
// Notes 60 wide from column 36 end at column 95, well inside the 132 columns.
constexpr int16_t kNotesWidth = 60;
constexpr int16_t kNotesColumn = 36;
// The first row the receiving list does not use: row 72 still takes a line, and a step to 73
// starts a new page.
constexpr int16_t kListPageEnd = 73;

// Layout variable numbers of the purchase order.
enum Variable {
    // Values reach the layout by these numbers alone, so each is written out and the gaps are
    // kept.
    kVendorName = 9,
    kShipStreet1 = 13,
    kShipStreet2 = 14,
    kShipCity = 15,
    kShipState = 16,
    kShipZip = 17,
    kShipCityLine = 18,
    kPhone = 19,
    kServicePhone = 20,
    kTechPhone = 21,
    kFax = 22,
    kMailStreet1 = 23,
    kMailStreet2 = 24,
    kMailCity = 25,
    kMailState = 26,
    kMailZip = 27,
    kMailCityLine = 28,
    kCreated = 29,
    kReference = 31,
    kPage = 37,
    kPONumber = 39,
    kQuantity = 41,
    kStockCode = 42,
    kDescription = 43,
    kManufacturer = 52,
    kModel = 53,
    kUnitCost = 54,
    kExtended = 55,
    kTotal = 62,
    kLineCount = 68,
    kTotalQuantity = 69,
    kToday = 74,
    kVendorCode = 78,
};

// Takes the array itself, not a pointer, so the field's size is known. The returned string is a
// temporary that lives to the end of the statement, which is long enough for c_str() in a print
// call.
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(fieldText(field));
}

// The pattern needs three %s, in the order city, state, zip. Callers pass it because the layout
// variables put two spaces before the zip and the built-in heading puts one.
std::string cityLine(const char* pattern, const std::string& city, const std::string& state,
                     const std::string& zip) {
    return reportText(pattern, city.c_str(), state.c_str(), zip.c_str());
}

std::string displayDate(const char* key) {
    // Room for ten characters and the terminator.
    char date[11];
    FileServices::formatDate(date, key);
    return date;
}

std::string today() {
    char date[16];
    FileServices::todayText(date);
    return date;
}

}  // namespace

// Fills the values that stay the same through the whole document. Page values are set in
// printPOPageHeader, and item values and totals in printPO.
void POFunc::setPOVariables() {
    const TVendor& v = record();
    layout_.setString(kVendorName, text(v.name).c_str());
    layout_.setString(kVendorCode, text(v.code).c_str());
    layout_.setString(kShipStreet1, text(v.shipStreet1).c_str());
    layout_.setString(kShipStreet2, text(v.shipStreet2).c_str());
    layout_.setString(kShipCity, text(v.shipCity).c_str());
    layout_.setString(kShipState, text(v.shipState).c_str());
    layout_.setString(kShipZip, text(v.shipZip).c_str());
    layout_.setString(kMailStreet1, text(v.mailStreet1).c_str());
    layout_.setString(kMailStreet2, text(v.mailStreet2).c_str());
    layout_.setString(kMailCity, text(v.mailCity).c_str());
    layout_.setString(kMailState, text(v.mailState).c_str());
    layout_.setString(kMailZip, text(v.mailZip).c_str());
    layout_.setString(kPhone, text(v.phone).c_str());
    layout_.setString(kServicePhone, text(v.customerServicePhone).c_str());
    layout_.setString(kTechPhone, text(v.techSupportPhone).c_str());
    layout_.setString(kFax, text(v.fax).c_str());
    layout_.setString(kReference, text(header().reference).c_str());
    layout_.setLong(kPONumber, header().poNumber);
}

namespace {

// Rows 0 and 1 of both headings: the company and today, the title and the PO number.
void printTitleRows(zAbstractPrinterDisplay& output, const char* title, const std::string& po) {
    output.printLine(0, text(configRecord->companyName).c_str(), 4);
    output.printLine(0, today().c_str(), 2);
    output.printLine(1, title, 4);
    output.printLine(1, po.c_str(), 2);
}

// The column heading between two rules from row; the first free row below it.
int16_t printColumnHeading(zAbstractPrinterDisplay& output, int16_t row, const char* heading) {
    const std::string rule(kWidth, '-');
    output.printAt(0, row, rule.c_str());
    output.printAt(0, int16_t(row + 1), heading);
    output.printAt(0, int16_t(row + 2), rule.c_str());
    // From row 11 the rules are on 11 and 13 and the heading on 12, so items begin on row 14; the
    // receiving list starts at row 4 and its items on row 7.
    return int16_t(row + 3);
}

}  // namespace

// Kind 1 is the receiving list, any other value the purchase order. Callers raise the page number
// before the call for a following page, and the row returned replaces their own.
int16_t POFunc::printPOPageHeader(zAbstractPrinterDisplay& output, int16_t page, int kind) {
    // Page 1 begins without a page feed; the last page is ended by the calling method.
    if (page > 1) output.newPage();
    if (kind == 1) {
        printTitleRows(output, "Receiving Report",
                       reportText("P.O. #: %ld", long(header().poNumber)));
        output.printAt(0, 3, reportText("Page: %d", page).c_str());
        return printColumnHeading(output, 4,
                                  "Stock code      Description                    Manufacturer    "
                                  "              Location          Ordered     Prior     Rec'd  "
                                  "    Cost");
    }
    const TVendor& v = record();
    const TPOHeader& h = header();
    const std::string created = displayDate(text(h.dateCreated).c_str());
    // These variables are set before the branch below, so that the layout's header lines can use
    // them.
    layout_.setString(
        kShipCityLine,
        cityLine("%s, %s  %s", text(v.shipCity), text(v.shipState), text(v.shipZip)).c_str());
    layout_.setString(
        kMailCityLine,
        cityLine("%s, %s  %s", text(v.mailCity), text(v.mailState), text(v.mailZip)).c_str());
    layout_.setString(kCreated, created.c_str());
    layout_.setString(kToday, today().c_str());
    layout_.setInt(kPage, page);
    // With a user layout its header lines replace the whole built-in heading, and the layout
    // supplies the row for the items.
    if (layout_.layoutState == 1) return layout_.printHeaderLines(0);

    printTitleRows(output, "Purchase Order", reportText("P.O. #: %10ld", long(h.poNumber)));
    output.printAt(0, 2, reportText("Vendor Code: %s", text(v.code).c_str()).c_str());
    output.printLine(2, reportText("Creation Date: %s", created.c_str()).c_str(), 2);
    output.printAt(0, 3, reportText("Vendor Name: %s", text(v.name).c_str()).c_str());
    output.printAt(0, 4,
                   reportText("Phone: %-12s   Ext: %-5s   Contact: %s", text(v.phone).c_str(),
                              text(v.extension).c_str(), text(v.contact).c_str())
                       .c_str());
    output.printAt(0, 5, reportText("Mailing Address: %67c Shipping Address:", ' ').c_str());
    // The empty %58s is padding: 3 + 25 + 1 + 58 + 1 puts the shipping street at column 88. A
    // mailing street longer than 25 characters would push it further right.
    output.printAt(
        0, 6,
        reportText("   %-25s %58s %s", text(v.mailStreet1).c_str(), "", text(v.shipStreet1).c_str())
            .c_str());
    output.printAt(
        0, 7,
        reportText("   %-25s %58s %s", text(v.mailStreet2).c_str(), "", text(v.shipStreet2).c_str())
            .c_str());
    output.printAt(
        3, 8, cityLine("%s, %s %s", text(v.mailCity), text(v.mailState), text(v.mailZip)).c_str());
    output.printAt(
        89, 8, cityLine("%s, %s %s", text(v.shipCity), text(v.shipState), text(v.shipZip)).c_str());
    output.printAt(0, 10, reportText("Page: %d", page).c_str());
    output.printAt(105, 10, reportText("Reference: %s", text(h.reference).c_str()).c_str());
    return printColumnHeading(output, 11,
                              "Stock Code        Description            Manufacturer           "
                              "Model                        Quantity          Cost         "
                              "Extended");
}

// Items, totals and notes follow one another down the page, with row as the next free row
// throughout. The user's layout and the built-in form share the item loop and part ways again at
// the footer.
int16_t POFunc::printPO(zAbstractPrinterDisplay& output) {
    layout_.display = &output;
    layout_.pageLength = kPageLength;
    layout_.currentWidth = kWidth;
    setPOVariables();
    layout_.beginDocument();
    // Has to precede the first page heading, which chooses its form by layoutState.
    layout_.layoutState = layout_.loadLayout(kPODocument);
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printPOPageHeader(output, page, 0);
    layout_.setInt(kLineCount, int16_t(lines_.count()));
    float total = 0, quantity = 0;
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        const TLineItem& line = **lines_.at(n);
        // Rounded before it is added, so the total equals the sum of the printed amounts. Two
        // lines of 0.25 at 1.05 come to 0.26 each and 0.52 together, where unrounded amounts would
        // make 0.525.
        float extended = line.ordered * line.cost;
        FileServices::roundMoney(extended);
        layout_.setFloat(kQuantity, line.ordered);
        layout_.setString(kStockCode, text(line.code).c_str());
        layout_.setString(kDescription, text(line.description).c_str());
        layout_.setString(kManufacturer, text(line.manufacturer).c_str());
        layout_.setString(kModel, text(line.model).c_str());
        layout_.setFloat(kUnitCost, line.cost);
        layout_.setFloat(kExtended, extended);
        // Without a user layout the item is put into itemLines as a single quoted line, so both
        // forms print through printItemLines and count rows the same way. It is rebuilt for each
        // item because the values are already in the text.
        if (layout_.layoutState != 1) {
            layout_.itemLines = {
                "\"" +
                reportText(
                    "%-15s   %-22.22s %-22.22s %-10.10s                  %9.2f     %9.2f %16.2f",
                    text(line.code).c_str(), text(line.description).c_str(),
                    text(line.manufacturer).c_str(), text(line.model).c_str(), double(line.ordered),
                    double(line.cost), double(extended)) +
                "\""};
        }
        row = int16_t(row + layout_.printItemLines(row));
        total += extended;
        quantity += line.ordered;
        // Tested after the item is printed: when the last item fills the page, the totals go under
        // a fresh heading.
        if (row >= layout_.pageLength) row = printPOPageHeader(output, ++page, 0);
    }
    // The totals are known only after the loop, so they are set just before the footer that can
    // show them.
    layout_.setFloat(kTotalQuantity, quantity);
    layout_.setFloat(kTotal, total);
    if (layout_.layoutState == 1) {
        layout_.printFooterLines(row);
    } else {
        output.printAt(0, int16_t(row + 1),
                       reportText("Line Items: %d %59c Total Items: %14.2f  P.O. Total: %17.2f",
                                  int(lines_.count()), ' ', double(quantity), double(total))
                           .c_str());
        // The notes begin on the row after the totals, on a new page when they do not fit.
        const std::string notes = text(header().notes);
        int16_t notesRow = int16_t(row + 2);
        // The first call has no output and just measures the rows; the second one prints. With
        // notes starting on row 70, two rows reach 72 and stay, while three move to a new page.
        if (notesRow + printWrapped(notes.c_str(), kNotesWidth, nullptr, kNotesColumn, notesRow) >
            layout_.pageLength)
            notesRow = printPOPageHeader(output, ++page, 0);
        printWrapped(notes.c_str(), kNotesWidth, &output, kNotesColumn, notesRow);
    }
    output.newPage();
    return 1;
}

// Lists what is being received now, with the serial numbers of serialized items below their line.
// Returns 1 even when it was cancelled.
int16_t POFunc::printReceivingList(zAbstractPrinterDisplay& output) {
    // The receiving list never uses the user's PO layout.
    layout_.layoutState = 0;
    const auto progress = recordFileUi().openProgress("Printing Report");
    output.setCompressedFont();
    int16_t page = 1;
    int16_t row = printPOPageHeader(output, page, 1);
    // Called after each printed row, for items and serial units alike, so a long list of units
    // also breaks across pages with the heading repeated.
    const auto advance = [&] {
        if (++row >= kListPageEnd) row = printPOPageHeader(output, ++page, 1);
    };
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        // Cancel ends the list after the line being printed.
        if (progress->checkCancel() == 1) break;
        const TLineItem& line = **lines_.at(n);
        // Lines with nothing received this time are left out and take no row.
        if (line.now <= 0) continue;
        // The text columns are cut as well as padded. With the four amounts at nine characters
        // each, the row fills exactly 132 columns.
        output.printAt(0, row,
                       reportText("%-15.15s %-30.30s %-29.29s %-15.15s %9.2f %9.2f %9.2f %9.2f",
                                  text(line.code).c_str(), text(line.description).c_str(),
                                  text(line.manufacturer).c_str(), text(line.location).c_str(),
                                  double(line.ordered), double(line.before), double(line.now),
                                  double(line.cost))
                           .c_str());
        advance();
        // A serialized line can be without a list of units; its item row then stands alone.
        if (line.serialized != 1 || !line.serials) continue;
        for (uint16_t u = 0; u < line.serials->count(); ++u) {
            const TSerialStruct& unit = **line.serials->at(u);
            output.printAt(0, row,
                           reportText("%12c%10s        %10ld", ' ', text(unit.serialNumber).c_str(),
                                      long(unit.stockNumber))
                               .c_str());
            advance();
        }
    }
    // Also reached after a cancel, so the page begun is still ended.
    output.newPage();
    return 1;
}
