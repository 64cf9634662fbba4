// Printing one service order, through SO.DEF or the built-in layout.
#include <cstdio>
#include <string>
#include <vector>

#include "sales/PrintBlocks.h"
#include "service/SOFunc.h"
#include "services/DocumentText.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// printSO puts this value back into layout_.pageLength on each run, because the layout branch
// lowers that field by the footer lines before it ends. The first row that no longer fits is 54,
// so 53 is the last one that passes nextPageIfFull.
constexpr int16_t kPageLength = 54;
constexpr int16_t kDocumentType = 6;
constexpr std::size_t kWrapWidth = 60;
constexpr int16_t kTextColumn = 10;
constexpr int16_t kDisclaimerColumn = 1;
constexpr int16_t kRight = 2;
// Tested against line.taxFlags as a bit mask, so other bits in the flags do not disturb the
// result.
constexpr uint8_t kTaxable = 0x01;

using doctext::format;
using doctext::quoted;
using doctext::round2;
using doctext::text;
using printblocks::cityLine;

// The empty test comes first so that value[0] is read only when there is a character. A phone that
// opens with a bracket, a blank or a plus sign gives false, and the built-in header then leaves
// the phone row out.
bool beginsWithDigit(const std::string& value) {
    return !value.empty() && value[0] >= '0' && value[0] <= '9';
}

}  // namespace

// A piece ends before the last blank at 1 to 60, so the next row starts with that blank; a
// piece without such a blank is cut at 60, so every pass shortens the text.
std::vector<std::string> SOFunc::wrapRows(std::string_view text) {
    std::vector<std::string> rows;
    // A text of exactly 60 characters stays whole. Because the loop needs more than 60, text[60]
    // exists when the search below reads it.
    while (text.size() > kWrapWidth) {
        std::size_t cut = kWrapWidth;
        // The search runs backwards and stops at 1, since a cut at 0 would remove nothing and the
        // loop would not end. With 130 characters and the last usable blank at 58, the first row
        // takes characters 0 to 57 and the next pass works on the remaining 72.
        for (std::size_t at = kWrapWidth; at >= 1; --at) {
            if (text[at] == ' ') {
                cut = at;
                break;
            }
        }
        rows.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    // The rest is added even when it is empty, so an empty text gives one empty row and
    // printWrappedRows still uses up a row for it.
    rows.emplace_back(text);
    return rows;
}

// Returns the row after the last piece. The page number is passed by reference, so a page turned
// in the middle of a long text is counted in the caller too. With pageChecks false the pieces run
// on without a new page, whatever the row.
int16_t SOFunc::printWrappedRows(zAbstractPrinterDisplay& display, std::string_view value,
                                 int16_t column, int16_t row, int16_t& page, bool pageChecks) {
    for (const std::string& piece : wrapRows(value)) {
        // The check stands before the print, so a text that ends on the last row does not start a
        // new page by itself.
        if (pageChecks) row = nextPageIfFull(display, row, page);
        display.printAt(column, row++, piece.c_str());
    }
    return row;
}

// Returns the row unchanged while it is below the page length, otherwise the first free row under
// the new header. Callers must take over the returned row. The page number is raised before the
// header prints it: row 54 on page 1 starts page 2.
int16_t SOFunc::nextPageIfFull(zAbstractPrinterDisplay& display, int16_t row, int16_t& page) {
    if (row < layout_.pageLength) return row;
    return printPageHeader(display, ++page);
}

// A display passed in replaces the one in layout_ and stays there, while null keeps the earlier
// one. The result is 1 on every path, also when there is no display and nothing was printed, so it
// does not tell the caller whether paper came out.
int16_t SOFunc::printSO(zAbstractPrinterDisplay* display) {
    if (display != nullptr) layout_.display = display;
    if (layout_.display == nullptr) return 1;
    zAbstractPrinterDisplay& device = *layout_.display;
    // A writable reference, because the built-in totals store the rounded balance back through it.
    TSOHeader& h = header();
    const TCustomer& c = customer_.record();

    int16_t page = 1;
    layout_.pageLength = kPageLength;
    layout_.setString(9, format("%-s, %-s", text(fieldText(c.lastName)).c_str(),
                                text(fieldText(c.firstName)).c_str())
                             .c_str());
    // This must be settled before the first header, since the flag picks the header, the item and
    // serial formats, the page length for the fill and the totals.
    layoutFound_ = layout_.loadLayout(kDocumentType) == 1;
    device.setNormalFont();
    layout_.currentWidth = layout_.normalWidth;
    int16_t row = printPageHeader(device, page);

    // These four sums appear only in the built-in totals. A loaded layout gets its totals from the
    // header record through setTotalVariables.
    float partsSum = 0, labourSum = 0, subletSum = 0, disposalSum = 0;
    for (uint16_t n = 0; n < jobs_->count(); ++n) {
        const SOJobStructure& job = **jobs_->at(n);
        const LIDCollection* parts = job.parts();
        labourSum += job.labourHours * h.labourRate;
        partsSum += job.partsPrice;
        subletSum += job.subletCharge;
        disposalSum += job.disposalCharge;
        // A part taken off the job is neither billed nor printed.
        int16_t printedParts = 0;
        // The parts pointer may be null, which counts as no parts. The count goes into variable 68
        // ahead of the job's item lines: three parts with one removed give 2.
        for (uint16_t i = 0; parts && i < parts->count(); ++i)
            if ((*parts->at(i))->removed == 0) ++printedParts;
        layout_.setInt(68, printedParts);

        row = nextPageIfFull(device, row, page);
        // Job number, technician and the warranty mark share one row, so the row moves on only
        // after all three. The number is the position in the list plus one.
        device.printAt(0, row, format("Job #%d", int(n) + 1).c_str());
        device.printAt(10, row,
                       format("Technician: %s", text(fieldText(job.technician)).c_str()).c_str());
        if (job.warranty != 0) device.printLine(row, "WARRANTY", kRight);
        ++row;
        row = printWrappedRows(device, fieldText(job.indications), kTextColumn, row, page, true);
        row = printWrappedRows(device, fieldText(job.workPerformed), kTextColumn, row, page, true);
        // A warranty job ends after its texts: it gets neither part lines nor a labour line.
        if (job.warranty != 0) continue;

        for (uint16_t i = 0; parts && i < parts->count(); ++i) {
            const TLineItem& line = **parts->at(i);
            if (line.removed != 0) continue;
            setPartVariables(line);
            // Without a layout the finished line becomes the only item line, so both cases print
            // through printItemLines. Quantity 2 at 12.50 shows 25.00 in the last column. The
            // description is cut at 28 characters, while the code is padded to 15 but not cut.
            if (!layoutFound_) {
                const std::string built = format(
                    "     %-15s  %-28.28s  %7.2f  %8.2f  %9.2f", text(fieldText(line.code)).c_str(),
                    text(fieldText(line.description)).c_str(), double(line.now), double(line.price),
                    double(round2(line.now * line.price)));
                layout_.itemLines.assign(1, quoted(built));
                layout_.itemCount = 1;
            }
            // The result is added to the row, as a layout may use several rows for one item. The
            // page check follows at once, so the next part or the labour line does not start below
            // the limit.
            row = int16_t(row + layout_.printItemLines(row));
            row = nextPageIfFull(device, row, page);
            if (line.serialized == 0 || !line.serials) continue;
            for (uint16_t u = 0; u < line.serials->count(); ++u) {
                const TSerialStruct& unit = **line.serials->at(u);
                if (unit.deleted != 0) continue;  // taken off the line, as its quantity is
                row = nextPageIfFull(device, row, page);
                const std::string serial(fieldText(unit.serialNumber));
                layout_.setString(56, serial.c_str());
                layout_.setLong(57, unit.stockNumber);
                // The text holds this unit's own numbers, so it has to be built again for each
                // unit before printSerialLine.
                if (!layoutFound_) {
                    layout_.serialLine =
                        quoted(format("%10cStock Number: %-10ld   Serial #: %s", ' ',
                                      long(unit.stockNumber), serial.c_str()));
                }
                layout_.printSerialLine(row);
                ++row;
            }
        }
        // Labour reuses the variables and the item line of the parts, so it can be set only after
        // the last part has been printed.
        setLabourVariables(job);
        if (!layoutFound_) {
            const float hours = job.labourHours;
            const std::string built =
                format("%22cLabor                         %7.2f  %8.2f  %9.2f", ' ', double(hours),
                       double(h.labourRate), double(hours * h.labourRate));
            layout_.itemLines.assign(1, quoted(built));
            layout_.itemCount = 1;
        }
        row = nextPageIfFull(device, row, page);
        row = int16_t(row + layout_.printItemLines(row));
    }

    device.printLine(row++, "", 0);
    // No page checks here: the disclaimer stays on the page where the jobs ended.
    row = printWrappedRows(device, fieldText(configRecord->soDisclaimer), kDisclaimerColumn, row,
                           page, false);
    device.printLine(row++, "", 0);
    // Keeps the footer lines free at the bottom, so the fill below stops earlier when a layout is
    // loaded.
    if (layoutFound_) layout_.pageLength = int16_t(layout_.pageLength - layout_.footerCount);
    // Fills with blank rows so that the totals of a short order start at a fixed place: row 48
    // without a layout, or 38 with ten footer lines (54 - 10 - 6). An order already past that row
    // still gets one blank row.
    do {
        device.printLine(row++, "", 0);
    } while (row < layout_.pageLength - 6);
    setTotalVariables();
    if (layoutFound_) {
        layout_.printFooterLines(row);
        device.newPage();
        return 1;
    }

    const double total = double(h.subtotal + h.tax + h.gst + h.shipping);
    device.printLine(row++, format("Total Parts: %8.2f", double(partsSum)).c_str(), kRight);
    device.printLine(row++, format("Total Labor: %8.2f", double(labourSum)).c_str(), kRight);
    device.printLine(row++, format("Total Sublet: %8.2f", double(subletSum)).c_str(), kRight);
    device.printLine(row++, format("Total Disposal: %8.2f", double(disposalSum)).c_str(), kRight);
    device.printLine(
        row++, format("Pickup/Delivery: %8.2f", double(h.pickupCharge + h.deliveryCharge)).c_str(),
        kRight);
    const std::string taxes = h.noGst != 0
                                  ? format("Tax: %-8.2f  Total: %10.2f", double(h.tax), total)
                                  : format("Tax: %-8.2f  GST: %-8.2f  Total: %10.2f", double(h.tax),
                                           double(h.gst), total);
    device.printLine(row++, taxes.c_str(), kRight);
    device.printLine(row++, format("Prepaid: %10.2f", double(h.prepaid)).c_str(), kRight);
    // With the setting on, each kind of payment has its own amount and the account is shown.
    // Otherwise cash, check and charge are added up: 20, 30 and 50 print as 100.00 paid.
    const std::string tenders =
        configRecord->printAllPaymentTypes != 0
            ? format("     Cash: %9.2f   Check: %9.2f   Charge: %9.2f  Account: %10.2f",
                     double(h.cashTendered), double(h.checkTendered), double(h.cardTendered),
                     double(h.onAccount))
            : format("%64cPaid: %10.2f", ' ',
                     double(h.cashTendered + h.checkTendered + h.cardTendered));
    device.printLine(row++, tenders.c_str(), 0);
    // This changes the header record itself, not just the printed figure.
    h.balance = round2(h.balance);
    device.printLine(row++, format("%61cBalance: %10.2f", ' ', double(h.balance)).c_str(), 0);
    device.newPage();
    return 1;
}

// Writes the same variable numbers as setLabourVariables. A number added to one of them belongs in
// the other too, or the value of the previous line would show on the next.
void SOFunc::setPartVariables(const TLineItem& line) {
    layout_.setFloat(41, line.now);
    layout_.setString(42, text(fieldText(line.code)).c_str());
    layout_.setString(43, text(fieldText(line.description)).c_str());
    layout_.setChar(44, (line.taxFlags & kTaxable) != 0 && header().taxExempt == 0 ? '*' : ' ');
    const float list = line.prices[0];
    const float sale = line.prices[1];
    layout_.setFloat(46, list);
    layout_.setFloat(47, sale);
    const float listExtended = round2(list * line.now);
    const float saleExtended = round2(sale * line.now);
    layout_.setFloat(48, listExtended);
    layout_.setFloat(49, saleExtended);
    layout_.setFloat(50, round2(listExtended - saleExtended));
    // The discount in percent of the list price: list 80 and sale 60 give 25. A list price of 0
    // gives 0 instead of a division by zero.
    layout_.setFloat(51, list != 0 ? round2((list - sale) / list * 100.0f) : 0.0f);
    layout_.setString(52, text(fieldText(line.manufacturer)).c_str());
    layout_.setString(53, text(fieldText(line.model)).c_str());
    layout_.setFloat(73, 0);
}

// A layout shows a job's labour on its item section as a line of its own.
void SOFunc::setLabourVariables(const SOJobStructure& job) {
    const float rate = header().labourRate;
    const float amount = round2(job.labourHours * rate);
    layout_.setFloat(41, job.labourHours);
    layout_.setString(42, "Labor");
    layout_.setString(43, "Labor");
    layout_.setChar(44, ' ');
    // List and sale both get the hourly rate, so the discount variables 50 and 51 are 0. For 1.5
    // hours at 60, both extended amounts are 90.
    layout_.setFloat(46, rate);
    layout_.setFloat(47, rate);
    layout_.setFloat(48, amount);
    layout_.setFloat(49, amount);
    layout_.setFloat(50, 0);
    layout_.setFloat(51, 0);
    layout_.setString(52, "");
    layout_.setString(53, "");
    layout_.setFloat(73, 0);
}

void SOFunc::setHeaderVariables() {
    doctext::setCustomerVariables(layout_, customer_.record());
}

// The amounts come from the stored header and are not added up again from the jobs. Variable 70
// joins cash, check and card, and leaves out the part on account, which has variable 66.
void SOFunc::setTotalVariables() {
    const TSOHeader& h = header();
    layout_.setFloat(61, h.tax + h.gst);
    layout_.setFloat(62, h.subtotal + h.tax + h.gst + h.shipping);
    layout_.setFloat(63, h.cashTendered);
    layout_.setFloat(64, h.checkTendered);
    layout_.setFloat(65, h.cardTendered);
    layout_.setFloat(66, h.onAccount);
    layout_.setFloat(67, h.balance);
    layout_.setFloat(70, h.cashTendered + h.checkTendered + h.cardTendered);
}

int16_t SOFunc::printPageHeader(zAbstractPrinterDisplay& display, int16_t page) {
    if (page > 1) display.newPage();
    // Reset for each page, because the built-in branch returns the lowest printed row plus one.
    // With the rule on row 19 as the lowest print, the body starts at row 20.
    display.maxRowPrinted = 0;
    const TSOHeader& h = header();
    char date[11];
    FileServices::formatDate(date, dateKey(h.soDate).c_str());
    layout_.setString(29, date);
    layout_.setInt(37, page);
    if (layoutFound_) {
        setHeaderVariables();
        return layout_.printHeaderLines(0);
    }
    printBuiltInHeader(display, page, date);
    return int16_t(display.maxRowPrinted + 1);
}

void SOFunc::printBuiltInHeader(zAbstractPrinterDisplay& display, int16_t page, const char* date) {
    const TSOHeader& h = header();
    const TCustomer& c = customer_.record();
    printblocks::printCompanyBlock(display);
    display.printLine(2, date, kRight);
    display.printLine(3, format("Service Order #: %8ld", long(h.soNumber)).c_str(), kRight);
    display.printLine(4, format("Page: %8d", int(page)).c_str(), kRight);

    display.printAt(0, 8, "Customer:");
    const std::string last(fieldText(c.lastName));
    const std::string first(fieldText(c.firstName));
    // Without a first name the last name stands alone, so no comma trails behind it.
    const std::string name = first.empty() ? last : format("%s, %s", last.c_str(), first.c_str());
    int16_t row = 9;
    display.printAt(0, row++, name.c_str());
    display.printAt(0, row++, text(fieldText(c.shipStreet1)).c_str());
    // An empty second street closes the gap and the city moves up from row 12 to row 11. The phone
    // has its fixed row 13, below either case.
    if (!fieldText(c.shipStreet2).empty())
        display.printAt(0, row++, text(fieldText(c.shipStreet2)).c_str());
    display.printAt(
        0, row,
        cityLine(fieldText(c.shipCity), fieldText(c.shipState), fieldText(c.shipZip)).c_str());
    const std::string phone(fieldText(c.phone));
    if (beginsWithDigit(phone)) display.printAt(0, 13, phone.c_str());

    display.printAt(45, 9,
                    format("Manufacturer: %s", text(fieldText(h.manufacturer)).c_str()).c_str());
    display.printAt(45, 10, format("Model: %s", text(fieldText(h.model)).c_str()).c_str());
    display.printAt(45, 11,
                    format("Serial Number: %s", text(fieldText(h.serialNumber)).c_str()).c_str());
    display.printAt(45, 12,
                    format("Alternate ID: %s", text(fieldText(h.alternateId)).c_str()).c_str());

    display.printAt(0, 16,
                    format("Service Rep: %-15.15s", text(fieldText(h.serviceRep)).c_str()).c_str());
    display.printAt(37, 16, format("Status: %s", h.status == 1 ? "COMPLETE" : "OPEN").c_str());
    char due[11];
    FileServices::formatDate(due, dateKey(h.dateDue).c_str());
    display.printLine(16, format("Date Due: %-10.10s", due).c_str(), kRight);
    const std::string rule(80, '-');
    display.printLine(17, rule.c_str(), 0);
    display.printLine(
        18, "Job #     Indications/Work performed               Quantity     Price   Extended", 0);
    display.printLine(19, rule.c_str(), 0);
}
