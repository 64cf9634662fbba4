/*
 * Connects the vendor dialogs' controls to the data their callers read back. VendorEntryDlg writes
 * into the caller's string, while VendorDlg binds its controls to a private copy of the record, so
 * that OK changes nothing in the record until the caller stores the copy. Notes are the exception
 * and go straight into the record. SelectVendorDlg holds plain text lines and hands back the
 * selected one whole.
 */
#include "inventory/VendorDialogs.h"

#include "inventory/InventoryResources.h"
#include "inventory/VendorFunc.h"
#include "services/NotesDlg.h"
#include "services/ServicesResources.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// Indexed directly by the mode, so the order must match VendorFunc::Mode: kEdit is 1 and gives
// "Vendor to Edit:". A mode outside 0 to 5 would read past the array.
const char* const kPrompts[] = {"New Vendor:",    "Vendor to Edit:", "Vendor to Delete:",
                                "Source Vendor:", "Target Vendor:",  "Vendor to Select:"};

}  // namespace

VendorEntryDlg::VendorEntryDlg(Window* parent, int mode, std::string& code)
    : kzFormDialog(parent, DLG_VENDOR_ENTRY, HELP_VENDOR_ENTRY) {
    setStatic(ID_VENDOR_ENTRY_PROMPT, kPrompts[mode]);
    // The limit is one less than the field size, which leaves room for the terminating null when
    // the code is stored in TVendor::code.
    bindText(ID_VENDOR_ENTRY_TEXT, code, codePicture,
             {.required = true, .trim = true, .maxLength = sizeof(TVendor::code) - 1});
}

VendorDlg::VendorDlg(Window* parent, TVendor& record)
    : kzFormDialog(parent, DLG_VENDOR, HELP_VENDOR),
      record_(record),
      entered_(record),
      mailingIsShipping_(mailingStartsAsShipping(record) ? 1 : 0) {
    TVendor& v = entered_;
    setStatic(ID_VENDOR_CODE, fieldText(v.code));
    bindText(ID_VENDOR_NAME, v.name, textPictures[5], {.required = true});
    bindText(ID_VENDOR_SHIP_STREET1, v.shipStreet1, textPictures[6]);
    bindText(ID_VENDOR_SHIP_STREET2, v.shipStreet2, textPictures[6]);
    bindText(ID_VENDOR_SHIP_CITY, v.shipCity, textPictures[7]);
    bindText(ID_VENDOR_SHIP_STATE, v.shipState, textPictures[7]);
    bindText(ID_VENDOR_SHIP_ZIP, v.shipZip, textPictures[9]);
    bindText(ID_VENDOR_MAIL_STREET1, v.mailStreet1, textPictures[6]);
    bindText(ID_VENDOR_MAIL_STREET2, v.mailStreet2, textPictures[6]);
    bindText(ID_VENDOR_MAIL_CITY, v.mailCity, textPictures[7]);
    bindText(ID_VENDOR_MAIL_STATE, v.mailState, textPictures[7]);
    bindText(ID_VENDOR_MAIL_ZIP, v.mailZip, textPictures[9]);
    bindCheck(ID_VENDOR_MAIL_SAME, mailingIsShipping_);
    bindText(ID_VENDOR_CONTACT, v.contact);
    bindText(ID_VENDOR_PHONE, v.phone, phonePicture);
    bindText(ID_VENDOR_EXTENSION, v.extension);
    bindText(ID_VENDOR_FAX, v.fax, phonePicture);
    bindText(ID_VENDOR_SERVICE_PHONE, v.customerServicePhone, phonePicture);
    bindText(ID_VENDOR_TECH_PHONE, v.techSupportPhone, phonePicture);
    bindText(ID_VENDOR_CUSTOMER_NUMBER, v.customerNumber);
    bindText(ID_VENDOR_TERMS, v.terms, textPictures[0]);
    onClick(ID_VENDOR_NOTES, [this] { onNotes(); });
}

// Works on record_ rather than entered_, so notes accepted here survive a Cancel of the vendor
// dialog. The text is cut to NotesDlg::maxNotesLength, then copied to entered_ to keep both in
// step.
void VendorDlg::onNotes() {
    const std::string notes(fieldText(record_.notes));
    NotesDlg dlg(this, DLG_NOTES, "Vendor Notes:", notes.c_str());  // runs at once
    if (dlg.result() != IdOk) return;
    setFieldText(record_.notes, dlg.notes.substr(0, NotesDlg::maxNotesLength));
    setFieldText(entered_.notes, fieldText(record_.notes));
}

SelectVendorDlg::SelectVendorDlg(Window* parent, const std::vector<std::string>& lines)
    : kzFormDialog(parent, DLG_SELECT_VENDOR, HELP_SELECT_VENDOR) {
    Control& list = control(ID_SELECT_VENDOR_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
    setFocus(ID_SELECT_VENDOR_LIST);
    onDoubleClick(ID_SELECT_VENDOR_LIST, [this] { okPressed(); });
}

std::string SelectVendorDlg::chosen() {
    // Gives the full pick line, code and name together; pickVendor cuts the code out of it.
    return control(ID_SELECT_VENDOR_LIST).text();
}
