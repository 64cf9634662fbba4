/*
 * Builds the small pieces of text that printouts put together and prints the centred company
 * heading. The text helpers return new strings and print nothing, while printCompanyBlock writes
 * straight to the display and tells the caller the last row it used. Its settings come from the
 * shared configRecord, which must be set before the call.
 */
#include "sales/PrintBlocks.h"

#include "services/ReportText.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace printblocks {

namespace {
constexpr int16_t kCentred = 4;

std::string text(std::string_view field) {
    return std::string(field);
}
}  // namespace

std::string customerName(const TCustomer& c) {
    if (fieldText(c.firstName).empty()) return text(fieldText(c.lastName));
    return text(fieldText(c.lastName)) + ", " + text(fieldText(c.firstName));
}

std::string cityLine(std::string_view city, std::string_view state, std::string_view zip) {
    std::string line =
        reportText("%s, %s  %s", text(city).c_str(), text(state).c_str(), text(zip).c_str());
    // An empty city leaves the comma in front: ", TX  75001" becomes "TX  75001". When all three
    // parts are empty only blanks follow the comma, and the result is an empty string.
    if (!line.empty() && line.front() == ',') {
        const std::size_t first = line.find_first_not_of(' ', 1);
        line = first == std::string::npos ? std::string() : line.substr(first);
    }
    return line;
}

std::string dateText(const char (&date)[9]) {
    char stored[9];
    setFieldText(stored, fieldText(date));
    // Ten characters of MM/DD/YYYY plus the terminator.
    char shown[11];
    FileServices::formatDate(shown, stored);
    return shown;
}

int16_t printCompanyBlock(zAbstractPrinterDisplay& display) {
    const TConfig& config = *configRecord;
    if (config.printCompanyInfo != 1) return 0;
    int16_t row = 2;
    display.printLine(row++, text(fieldText(config.companyName)).c_str(), kCentred);
    display.printLine(row++, text(fieldText(config.companyStreet)).c_str(), kCentred);
    if (!fieldText(config.companyAddress2).empty())
        display.printLine(row++, text(fieldText(config.companyAddress2)).c_str(), kCentred);
    display.printLine(row++,
                      trimmed(reportText("%s, %s  %s", text(fieldText(config.companyCity)).c_str(),
                                         text(fieldText(config.companyState)).c_str(),
                                         text(fieldText(config.companyZip)).c_str()))
                          .c_str(),
                      kCentred);
    const std::string phone(fieldText(config.companyPhone));
    const std::string fax(fieldText(config.companyFax));
    // A fax that doesn't start with a digit, such as "(555", is left out and the phone stands
    // alone.
    const std::string phoneLine = !fax.empty() && fax[0] >= '0' && fax[0] <= '9'
                                      ? reportText("%s  %s FAX", phone.c_str(), fax.c_str())
                                      : phone;
    // row is not advanced here, so it is the last row printed: 5 without a second address line, 6
    // with one.
    display.printLine(row, trimmed(phoneLine).c_str(), kCentred);
    return row;
}

}  // namespace printblocks
