/*
 * Runs the configuration dialogs and the change of the data directory. On OK a settings dialog
 * hands its edited TConfig and a list of byte ranges to saveConfig, and Cancel simply drops the
 * edit. The data location command works on pathRecord instead: the path must pass validatePath
 * before it is stored there, written to disk and followed by a fresh reading of the configuration.
 * The start-up functions pass straight through to configfiles.
 */
#include "shell/KvInfoFunc.h"

#include <cstddef>
#include <cstring>

#include "platform/MessageBox.h"
#include "services/kzFormDialog.h"
#include "shell/ConfigFiles.h"
#include "shell/ShellResources.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

// The dialog classes here differ only in the two identifiers they give to kzFormDialog. The
// command that opens a dialog binds its fields, and the bound variables must outlive exec.
class CoInfoDlg : public kzFormDialog {
  public:
    explicit CoInfoDlg(Window* parent)
        : kzFormDialog(parent, DLG_COMPANY_INFO, HELP_COMPANY_INFO) {}
};
class DisclaimerDlg : public kzFormDialog {
  public:
    explicit DisclaimerDlg(Window* parent)
        : kzFormDialog(parent, DLG_DISCLAIMER, HELP_DISCLAIMER) {}
};
class DefaultInfoDlg : public kzFormDialog {
  public:
    explicit DefaultInfoDlg(Window* parent)
        : kzFormDialog(parent, DLG_DEFAULT_VALUES, HELP_DEFAULT_VALUES) {}
};
class SODefaultDlg : public kzFormDialog {
  public:
    explicit SODefaultDlg(Window* parent)
        : kzFormDialog(parent, DLG_SO_DEFAULTS, HELP_SO_DEFAULTS) {}
};
class SecurityDlg : public kzFormDialog {
  public:
    explicit SecurityDlg(Window* parent) : kzFormDialog(parent, DLG_SECURITY, HELP_SECURITY) {}
};
class DataPathDlg : public kzFormDialog {
  public:
    explicit DataPathDlg(Window* parent) : kzFormDialog(parent, DLG_DATA_PATH, HELP_DATA_PATH) {}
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

namespace {

using configfiles::ConfigField;

// Each entry is the byte offset and size of one TConfig member. The list must match what
// companyInformation binds: a member bound there but absent here would be edited in the dialog and
// then not saved.
constexpr ConfigField kCompanyFields[] = {
    {offsetof(TConfig, companyName), sizeof TConfig::companyName},
    {offsetof(TConfig, companyStreet), sizeof TConfig::companyStreet},
    {offsetof(TConfig, companyAddress2), sizeof TConfig::companyAddress2},
    {offsetof(TConfig, companyCity), sizeof TConfig::companyCity},
    {offsetof(TConfig, companyState), sizeof TConfig::companyState},
    {offsetof(TConfig, companyZip), sizeof TConfig::companyZip},
    {offsetof(TConfig, companyPhone), sizeof TConfig::companyPhone},
    {offsetof(TConfig, companyFax), sizeof TConfig::companyFax},
};
constexpr ConfigField kDisclaimerFields[] = {
    {offsetof(TConfig, disclaimer1), sizeof TConfig::disclaimer1},
    {offsetof(TConfig, disclaimer2), sizeof TConfig::disclaimer2},
};
// Includes the members that defaultValues edits through local copies, namely the two rates, the
// late charge and the precision, as well as those bound in place.
constexpr ConfigField kDefaultFields[] = {
    {offsetof(TConfig, localTaxRate), sizeof TConfig::localTaxRate},
    {offsetof(TConfig, gstRate), sizeof TConfig::gstRate},
    {offsetof(TConfig, shipVia), sizeof TConfig::shipVia},
    {offsetof(TConfig, costMethod), sizeof TConfig::costMethod},
    {offsetof(TConfig, gstApplies), sizeof TConfig::gstApplies},
    {offsetof(TConfig, localTaxTaxesGst), sizeof TConfig::localTaxTaxesGst},
    {offsetof(TConfig, printCompanyInfo), sizeof TConfig::printCompanyInfo},
    {offsetof(TConfig, pricePrecision), sizeof TConfig::pricePrecision},
    {offsetof(TConfig, printAllPaymentTypes), sizeof TConfig::printAllPaymentTypes},
    {offsetof(TConfig, priceAdjustWhileReceiving), sizeof TConfig::priceAdjustWhileReceiving},
    {offsetof(TConfig, lateChargePercent), sizeof TConfig::lateChargePercent},
};
constexpr ConfigField kServiceOrderFields[] = {
    {offsetof(TConfig, soLaborRate), sizeof TConfig::soLaborRate},
    {offsetof(TConfig, soLaborFlags), sizeof TConfig::soLaborFlags},
    {offsetof(TConfig, soDisclaimer), sizeof TConfig::soDisclaimer},
};
constexpr ConfigField kSecurityFields[] = {
    {offsetof(TConfig, securityEnabled), sizeof TConfig::securityEnabled},
};

}  // namespace

void KvInfoFunc::saveConfig(const TConfig& edited,
                            std::span<const configfiles::ConfigField> fields) {
    // The caller gets no result: after a failed save the user sees the box and the command carries
    // on to its end.
    if (configfiles::saveConfigFields(edited, fields)) return;
    MessageBox::show(owner_, "Unable to write the configuration file.", "Error", MsgIcon::Stop,
                     MsgButtons::Ok);
}

// Each dialog works on a copy of the configuration and stores only its own fields, into the
// record as the file holds it then.
void KvInfoFunc::companyInformation() {
    TConfig c = *configRecord;
    constexpr zFormDialog::TextOptions trim{.trim = true};
    CoInfoDlg dlg(owner_);
    dlg.bindText(ID_COMPANY_NAME, c.companyName, "[! ]X(35)", trim);
    dlg.bindText(ID_COMPANY_STREET, c.companyStreet, "[! ]X(35)", trim);
    dlg.bindText(ID_COMPANY_ADDRESS2, c.companyAddress2, "[! ]X(35)", trim);
    dlg.bindText(ID_COMPANY_CITY, c.companyCity, {}, trim);
    dlg.bindText(ID_COMPANY_STATE, c.companyState, {}, trim);
    dlg.bindText(ID_COMPANY_ZIP, c.companyZip, {}, trim);
    dlg.bindText(ID_COMPANY_PHONE, c.companyPhone, phonePicture);
    dlg.bindText(ID_COMPANY_FAX, c.companyFax, phonePicture);
    if (dlg.exec() == IdOk) saveConfig(c, kCompanyFields);
}

void KvInfoFunc::disclaimerLines() {
    TConfig c = *configRecord;
    DisclaimerDlg dlg(owner_);
    dlg.bindText(ID_DISCLAIMER_LINE1, c.disclaimer1, {}, {.trim = true});
    dlg.bindText(ID_DISCLAIMER_LINE2, c.disclaimer2, {}, {.trim = true});
    if (dlg.exec() == IdOk) saveConfig(c, kDisclaimerFields);
}

// The numbers of the packed record may lie off their alignment (the late charge at 678): they
// are bound through aligned copies.
void KvInfoFunc::defaultValues() {
    TConfig c = *configRecord;
    // These copies are separate from c, so what the user types reaches the record only through the
    // assignments after OK.
    float taxRate = c.localTaxRate, gstRate = c.gstRate, lateCharge = c.lateChargePercent;
    // A precision other than 3 or 4 shows, and is stored, as 2.
    uint8_t precision = c.pricePrecision == 3 || c.pricePrecision == 4 ? c.pricePrecision : 2;
    DefaultInfoDlg dlg(owner_);
    dlg.bindNumber(ID_DEFAULT_TAX_RATE, taxRate, price3Picture);
    dlg.bindNumber(ID_DEFAULT_GST_RATE, gstRate, price3Picture);
    dlg.bindText(ID_DEFAULT_SHIP_VIA, c.shipVia, {}, {.trim = true});
    dlg.bindCheck(ID_DEFAULT_GST_APPLIES, c.gstApplies);
    dlg.bindCheck(ID_DEFAULT_TAX_TAXES_GST, c.localTaxTaxesGst);
    dlg.bindCheck(ID_DEFAULT_PRINT_COMPANY, c.printCompanyInfo);
    dlg.bindCheck(ID_DEFAULT_ALL_PAYMENTS, c.printAllPaymentTypes);
    dlg.bindCheck(ID_DEFAULT_PRICE_ADJUST, c.priceAdjustWhileReceiving);
    // costMethod is a single byte with no alignment to keep, so it is bound in place, unlike the
    // floats.
    dlg.bindRadio<uint8_t>({{ID_DEFAULT_LAST_COST, 0}, {ID_DEFAULT_AVERAGE_COST, 1}}, c.costMethod);
    dlg.bindRadio<uint8_t>(
        {{ID_DEFAULT_2_PLACES, 2}, {ID_DEFAULT_3_PLACES, 3}, {ID_DEFAULT_4_PLACES, 4}}, precision);
    dlg.bindNumber(ID_DEFAULT_LATE_CHARGE, lateCharge, price3Picture);
    if (dlg.exec() != IdOk) return;
    c.localTaxRate = taxRate;
    c.gstRate = gstRate;
    c.lateChargePercent = lateCharge;
    c.pricePrecision = precision;
    saveConfig(c, kDefaultFields);
    // setPricePicture gets nothing from the local copy c, so it is called after saveConfig and not
    // before.
    configfiles::setPricePicture();
}

void KvInfoFunc::serviceOrderDefaults() {
    TConfig c = *configRecord;
    float rate = c.soLaborRate;
    // The record holds the flags as a signed word; the check boxes work on the bits of an unsigned
    // copy.
    uint16_t flags = uint16_t(c.soLaborFlags);
    std::string disclaimer(fieldText(c.soDisclaimer));
    SODefaultDlg dlg(owner_);
    dlg.bindNumber(ID_SO_LABOR_RATE, rate, price2Picture);
    dlg.bindCheckBit(ID_SO_TAX_LABOR, flags, uint16_t{1});
    dlg.bindCheckBit(ID_SO_GST_LABOR, flags, uint16_t{2});
    // The limit is one byte less than the field, which leaves room for an ending zero.
    dlg.bindMultiLine(ID_SO_DISCLAIMER, disclaimer, sizeof c.soDisclaimer - 1);
    if (dlg.exec() != IdOk) return;
    c.soLaborRate = rate;
    // With both boxes ticked the stored word is 1 + 2 = 3. A word read as 5 and left alone is
    // stored as 1, because the bit of value 4 is masked out.
    c.soLaborFlags = int16_t(flags & 3);  // the two boxes are all the word holds
    setFieldText(c.soDisclaimer, disclaimer);
    saveConfig(c, kServiceOrderFields);
}

// Stores the switch and nothing more: the current user and the menu stay as they are until other
// code acts on the new value.
void KvInfoFunc::security() {
    TConfig c = *configRecord;
    SecurityDlg dlg(owner_);
    dlg.bindRadio<uint8_t>({{ID_SECURITY_DISABLED, 0}, {ID_SECURITY_ENABLED, 1}},
                           c.securityEnabled);
    if (dlg.exec() == IdOk) saveConfig(c, kSecurityFields);
}

// Shows the dialog again until a path is accepted or the user cancels. Each round starts from
// pathRecord, which is still unchanged then, so a refused entry is not offered again.
void KvInfoFunc::dataLocation() {
    for (;;) {
        std::string path(fieldText(pathRecord->dataDirectory));
        DataPathDlg dlg(owner_);
        dlg.bindText(ID_DATA_PATH, path, {}, {.maxLength = configfiles::kMaxPathLength});
        if (dlg.exec() != IdOk) return;
        if (validatePath(path) != 1) continue;
        // Stored only after validatePath, which may change the text of path as well as judge it.
        setFieldText(pathRecord->dataDirectory, path);
        // The new directory serves this run even when DATA.DAT could not keep it: its locking
        // and its settings apply from now on.
        if (writeDataPath() != 1) configfiles::probeSharedMode();
        configfiles::readConfig();
        return;
    }
}

// An existing path passes at once and an invalid one is refused with a message; only a missing one
// leaves the switch and reaches the question below. Declining gives -1 without a further message,
// while a failed creation shows one. In dataLocation a -1 brings the dialog back.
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
    // There is no limit on the attempts: each failed write asks again, and only success or a
    // refusal to retry ends the loop. The refusal returns before the probe.
    while (configfiles::writeDataPathFile() != 1)
        if (!recordFileUi().retryOpen()) return -1;
    configfiles::probeSharedMode();
    return 1;
}
