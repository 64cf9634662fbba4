#include "services/DocumentText.h"

#include "services/RuntimeFormat.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TextField.h"

namespace doctext {

void setCustomerVariables(RuntimeFormat& layout, const TCustomer& c) {
    const auto put = [&layout](int number, std::string_view value) {
        layout.setString(number, text(value).c_str());
    };
    put(10, fieldText(c.firstName));
    put(11, fieldText(c.lastName));
    layout.setLong(12, c.number);
    put(19, fieldText(c.phone));
    put(23, fieldText(c.mailStreet1));
    put(24, fieldText(c.mailStreet2));
    put(25, fieldText(c.mailCity));
    put(26, fieldText(c.mailState));
    put(27, fieldText(c.mailZip));
}

void printCompanyBlock(zAbstractPrinterDisplay& display) {
    const TConfig& config = *configRecord;
    if (config.printCompanyInfo != 1) return;
    constexpr int16_t kCentred = 4;
    int16_t row = 2;
    display.printLine(row++, text(fieldText(config.companyName)).c_str(), kCentred);
    display.printLine(row++, text(fieldText(config.companyStreet)).c_str(), kCentred);
    if (!fieldText(config.companyAddress2).empty())
        display.printLine(row++, text(fieldText(config.companyAddress2)).c_str(), kCentred);
    display.printLine(row++,
                      trimmed(format("%s, %s  %s", text(fieldText(config.companyCity)).c_str(),
                                     text(fieldText(config.companyState)).c_str(),
                                     text(fieldText(config.companyZip)).c_str()))
                          .c_str(),
                      kCentred);
    const std::string phone(fieldText(config.companyPhone));
    const std::string fax(fieldText(config.companyFax));
    const std::string phoneLine = !fax.empty() && fax[0] >= '0' && fax[0] <= '9'
                                      ? format("%s  %s FAX", phone.c_str(), fax.c_str())
                                      : phone;
    display.printLine(row, trimmed(phoneLine).c_str(), kCentred);
}

}  // namespace doctext
