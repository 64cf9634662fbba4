#include "shell/KvInfoFunc.h"

#include <cstring>

#include "platform/MessageBox.h"
#include "services/kzFormDialog.h"
#include "shell/ConfigFiles.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

template <std::size_t N>
void storeTrimmed(char (&field)[N], const std::string& text) {
    setFieldText(field, trimmed(text));
}

class CoInfoDlg : public kzFormDialog {
  public:
    explicit CoInfoDlg(Window* parent) : kzFormDialog(parent, 1002, 5092) {}
};
class DisclaimerDlg : public kzFormDialog {
  public:
    explicit DisclaimerDlg(Window* parent) : kzFormDialog(parent, 1004, 5093) {}
};
class DefaultInfoDlg : public kzFormDialog {
  public:
    explicit DefaultInfoDlg(Window* parent) : kzFormDialog(parent, 1006, 5094) {}
};
class SODefaultDlg : public kzFormDialog {
  public:
    explicit SODefaultDlg(Window* parent) : kzFormDialog(parent, 1093, 5095) {}
};
class SecurityDlg : public kzFormDialog {
  public:
    explicit SecurityDlg(Window* parent) : kzFormDialog(parent, 1096, 5096) {}
};
class DataPathDlg : public kzFormDialog {
  public:
    explicit DataPathDlg(Window* parent) : kzFormDialog(parent, 1057, 5097) {}
};

}  // namespace

int16_t KvInfoFunc::readDataPath() {
    return configfiles::readDataPath();
}
int16_t KvInfoFunc::readConfig() {
    return configfiles::readConfig();
}
void KvInfoFunc::setDefaults() {
    configfiles::setDefaults();
}

void KvInfoFunc::saveConfig() {
    if (configfiles::writeConfig()) return;
    MessageBox::show(owner_, "Unable to write the configuration file.", "Error", MsgIcon::Stop,
                     MsgButtons::Ok);
}

void KvInfoFunc::companyInformation() {
    TConfig& c = *configRecord;
    std::string name(fieldText(c.companyName)), street(fieldText(c.companyStreet)),
        address2(fieldText(c.companyAddress2)), city(fieldText(c.companyCity)),
        state(fieldText(c.companyState)), zip(fieldText(c.companyZip)),
        phone(fieldText(c.companyPhone)), fax(fieldText(c.companyFax));
    CoInfoDlg dlg(owner_);
    dlg.bindText(101, name, "[! ]X(35)");
    dlg.bindText(102, street, "[! ]X(35)");
    dlg.bindText(103, address2, "[! ]X(35)");
    dlg.bindText(104, city);
    dlg.control(104).limitText(20);
    dlg.bindText(105, state);
    dlg.control(105).limitText(20);
    dlg.bindText(106, zip);
    dlg.control(106).limitText(10);
    dlg.bindText(107, phone, phonePicture);
    dlg.bindText(108, fax, phonePicture);
    if (dlg.exec() != IdOk) return;
    storeTrimmed(c.companyName, name);
    storeTrimmed(c.companyStreet, street);
    storeTrimmed(c.companyAddress2, address2);
    storeTrimmed(c.companyCity, city);
    storeTrimmed(c.companyState, state);
    storeTrimmed(c.companyZip, zip);
    setFieldText(c.companyPhone, phone);
    setFieldText(c.companyFax, fax);
    saveConfig();
}

void KvInfoFunc::disclaimerLines() {
    TConfig& c = *configRecord;
    std::string line1(fieldText(c.disclaimer1)), line2(fieldText(c.disclaimer2));
    DisclaimerDlg dlg(owner_);
    dlg.bindText(102, line1);
    dlg.control(102).limitText(132);
    dlg.bindText(104, line2);
    dlg.control(104).limitText(132);
    if (dlg.exec() != IdOk) return;
    storeTrimmed(c.disclaimer1, line1);
    storeTrimmed(c.disclaimer2, line2);
    saveConfig();
}

void KvInfoFunc::defaultValues() {
    TConfig& c = *configRecord;
    float taxRate = c.localTaxRate, gstRate = c.gstRate, lateCharge = c.lateChargePercent;
    std::string shipVia(fieldText(c.shipVia));
    int16_t gstApplies = c.gstApplies, taxesGst = c.localTaxTaxesGst,
            printCompany = c.printCompanyInfo, allPayments = c.printAllPaymentTypes,
            priceAdjust = c.priceAdjustWhileReceiving;
    int16_t cost = c.costMethod == 1 ? 115 : 114;
    int16_t precision = c.pricePrecision == 3 ? 117 : c.pricePrecision == 4 ? 118 : 116;
    DefaultInfoDlg dlg(owner_);
    dlg.bindNumber(107, taxRate, price3Picture);
    dlg.bindNumber(108, gstRate, price3Picture);
    dlg.bindText(119, shipVia);
    dlg.control(119).limitText(16);
    dlg.bindCheck(109, gstApplies);
    dlg.bindCheck(121, taxesGst);
    dlg.bindCheck(110, printCompany);
    dlg.bindCheck(111, allPayments);
    dlg.bindCheck(113, priceAdjust);
    dlg.bindRadio({114, 115}, cost);
    dlg.bindRadio({116, 117, 118}, precision);
    dlg.bindNumber(120, lateCharge, price3Picture);
    if (dlg.exec() != IdOk) return;
    c.localTaxRate = taxRate;
    c.gstRate = gstRate;
    storeTrimmed(c.shipVia, shipVia);
    c.gstApplies = static_cast<uint8_t>(gstApplies);
    c.localTaxTaxesGst = static_cast<uint8_t>(taxesGst);
    c.printCompanyInfo = static_cast<uint8_t>(printCompany);
    c.printAllPaymentTypes = static_cast<uint8_t>(allPayments);
    c.priceAdjustWhileReceiving = static_cast<uint8_t>(priceAdjust);
    c.costMethod = cost == 115 ? 1 : 0;
    c.pricePrecision = precision == 117 ? 3 : precision == 118 ? 4 : 2;
    c.lateChargePercent = lateCharge;
    configfiles::setPricePicture();
    saveConfig();
}

void KvInfoFunc::serviceOrderDefaults() {
    TConfig& c = *configRecord;
    float rate = c.soLaborRate;
    int16_t tax = (c.soLaborFlags & 1) ? 1 : 0, gst = (c.soLaborFlags & 2) ? 1 : 0;
    std::string disclaimer(fieldText(c.soDisclaimer));
    SODefaultDlg dlg(owner_);
    dlg.bindNumber(101, rate, price2Picture);
    dlg.bindCheck(102, tax);
    dlg.bindCheck(103, gst);
    dlg.bindMultiLine(104, disclaimer, 180);
    if (dlg.exec() != IdOk) return;
    c.soLaborRate = rate;
    c.soLaborFlags = static_cast<int16_t>(tax | (gst ? 2 : 0));
    setFieldText(c.soDisclaimer, disclaimer);
    saveConfig();
}

void KvInfoFunc::security() {
    int16_t selected = configRecord->securityEnabled ? 102 : 101;
    SecurityDlg dlg(owner_);
    dlg.bindRadio({101, 102}, selected);
    if (dlg.exec() != IdOk) return;
    configRecord->securityEnabled = selected == 102 ? 1 : 0;
    saveConfig();
}

void KvInfoFunc::dataLocation() {
    for (;;) {
        std::string path(fieldText(pathRecord->dataDirectory));
        DataPathDlg dlg(owner_);
        dlg.bindText(101, path);
        dlg.control(101).limitText(configfiles::kMaxPathLength);
        if (dlg.exec() != IdOk) return;
        if (validatePath(path) != 1) continue;
        setFieldText(pathRecord->dataDirectory, path);
        writeDataPath();
        return;
    }
}

int16_t KvInfoFunc::validatePath(std::string& path) {
    switch (configfiles::checkPath(path)) {
        case configfiles::PathState::Exists:
            return 1;
        case configfiles::PathState::Invalid:
            MessageBox::show(owner_, "The path entered is invalid.", "Error", MsgIcon::Stop,
                             MsgButtons::Ok);
            return -1;
        case configfiles::PathState::Missing:
            break;
    }
    if (MessageBox::show(owner_, "The path entered does not exist.  Do you wish to create it?",
                         "Confirmation", MsgIcon::Stop, MsgButtons::YesNo) != IdYes)
        return -1;
    if (configfiles::createDirectory(path)) return 1;
    MessageBox::show(owner_, "Unable to create directory", "Error", MsgIcon::Stop, MsgButtons::Ok);
    return -1;
}

int16_t KvInfoFunc::writeDataPath() {
    while (configfiles::writeDataPathFile() != 1)
        if (!recordFileUi().retryOpen()) return -1;
    configfiles::probeSharedMode();
    return 1;
}
