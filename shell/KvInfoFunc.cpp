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
    constexpr zFormDialog::TextOptions trim{.trim = true};
    CoInfoDlg dlg(owner_);
    dlg.bindText(101, c.companyName, "[! ]X(35)", trim);
    dlg.bindText(102, c.companyStreet, "[! ]X(35)", trim);
    dlg.bindText(103, c.companyAddress2, "[! ]X(35)", trim);
    dlg.bindText(104, c.companyCity, {}, trim);
    dlg.bindText(105, c.companyState, {}, trim);
    dlg.bindText(106, c.companyZip, {}, trim);
    dlg.bindText(107, c.companyPhone, phonePicture);
    dlg.bindText(108, c.companyFax, phonePicture);
    if (dlg.exec() == IdOk) saveConfig();
}

void KvInfoFunc::disclaimerLines() {
    TConfig& c = *configRecord;
    DisclaimerDlg dlg(owner_);
    dlg.bindText(102, c.disclaimer1, {}, {.trim = true});
    dlg.bindText(104, c.disclaimer2, {}, {.trim = true});
    if (dlg.exec() == IdOk) saveConfig();
}

// The numbers of the packed record may lie off their alignment (the late charge at 678): they
// are bound through aligned copies.
void KvInfoFunc::defaultValues() {
    TConfig& c = *configRecord;
    float taxRate = c.localTaxRate, gstRate = c.gstRate, lateCharge = c.lateChargePercent;
    // A precision other than 3 or 4 shows, and is stored, as 2.
    uint8_t precision = c.pricePrecision == 3 || c.pricePrecision == 4 ? c.pricePrecision : 2;
    DefaultInfoDlg dlg(owner_);
    dlg.bindNumber(107, taxRate, price3Picture);
    dlg.bindNumber(108, gstRate, price3Picture);
    dlg.bindText(119, c.shipVia, {}, {.trim = true});
    dlg.bindCheck(109, c.gstApplies);
    dlg.bindCheck(121, c.localTaxTaxesGst);
    dlg.bindCheck(110, c.printCompanyInfo);
    dlg.bindCheck(111, c.printAllPaymentTypes);
    dlg.bindCheck(113, c.priceAdjustWhileReceiving);
    dlg.bindRadio<uint8_t>({{114, 0}, {115, 1}}, c.costMethod);
    dlg.bindRadio<uint8_t>({{116, 2}, {117, 3}, {118, 4}}, precision);
    dlg.bindNumber(120, lateCharge, price3Picture);
    if (dlg.exec() != IdOk) return;
    c.localTaxRate = taxRate;
    c.gstRate = gstRate;
    c.lateChargePercent = lateCharge;
    c.pricePrecision = precision;
    configfiles::setPricePicture();
    saveConfig();
}

void KvInfoFunc::serviceOrderDefaults() {
    TConfig& c = *configRecord;
    float rate = c.soLaborRate;
    uint16_t flags = uint16_t(c.soLaborFlags);
    std::string disclaimer(fieldText(c.soDisclaimer));
    SODefaultDlg dlg(owner_);
    dlg.bindNumber(101, rate, price2Picture);
    dlg.bindCheckBit(102, flags, uint16_t{1});
    dlg.bindCheckBit(103, flags, uint16_t{2});
    dlg.bindMultiLine(104, disclaimer, sizeof c.soDisclaimer - 1);
    if (dlg.exec() != IdOk) return;
    c.soLaborRate = rate;
    c.soLaborFlags = int16_t(flags & 3);  // the two boxes are all the word holds
    setFieldText(c.soDisclaimer, disclaimer);
    saveConfig();
}

void KvInfoFunc::security() {
    SecurityDlg dlg(owner_);
    dlg.bindRadio<uint8_t>({{101, 0}, {102, 1}}, configRecord->securityEnabled);
    if (dlg.exec() == IdOk) saveConfig();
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
