#include "services/DocumentText.h"

#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace doctext {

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
