/*
 * Runs the customer dialogs: the full form, the one-line prompt, the lookup's pick list and two
 * plain lists. Each constructor fills and binds its controls first and calls showDialog last, so
 * the dialog is over by the time the caller has the object and reads the outcome from it. The form
 * edits copies held in its members, and storeFields carries them into a record when the caller
 * asks. The pick list may run a whole new-customer command on the caller's CustFunc while it is
 * open.
 */
#include "sales/CustDialogs.h"

#include <cstdio>
#include <string_view>

#include "platform/Keys.h"
#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "services/NotesDlg.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// One text edit of the form and the record field behind it.
struct TextField {
    // Id and table position go together: storeFields finds an entry as its id minus
    // ID_CUST_LAST_NAME, so the ids must run without gaps in the order of the table.
    int id;
    std::string_view (*get)(const TCustomer&);
    void (*set)(TCustomer&, std::string_view);
    std::size_t width;
};

template <auto Member>
constexpr TextField field(int id) {
    return {id, [](const TCustomer& c) { return fieldText(c.*Member); },
            [](TCustomer& c, std::string_view text) { setFieldFull(c.*Member, text); },
            sizeof(TCustomer{}.*Member)};
}

// In control order, the edits ID_CUST_LAST_NAME to ID_CUST_SALESPERSON.
constexpr TextField kTextFields[CustDlg::kTextCount] = {
    field<&TCustomer::lastName>(ID_CUST_LAST_NAME),
    field<&TCustomer::firstName>(ID_CUST_FIRST_NAME),
    field<&TCustomer::shipStreet1>(ID_CUST_SHIP_STREET1),
    field<&TCustomer::shipStreet2>(ID_CUST_SHIP_STREET2),
    field<&TCustomer::shipCity>(ID_CUST_SHIP_CITY),
    field<&TCustomer::shipState>(ID_CUST_SHIP_STATE),
    field<&TCustomer::shipZip>(ID_CUST_SHIP_ZIP),
    field<&TCustomer::mailStreet1>(ID_CUST_MAIL_STREET1),
    field<&TCustomer::mailStreet2>(ID_CUST_MAIL_STREET2),
    field<&TCustomer::mailCity>(ID_CUST_MAIL_CITY),
    field<&TCustomer::mailState>(ID_CUST_MAIL_STATE),
    field<&TCustomer::mailZip>(ID_CUST_MAIL_ZIP),
    field<&TCustomer::contact>(ID_CUST_CONTACT),
    field<&TCustomer::phone>(ID_CUST_PHONE),
    field<&TCustomer::extension>(ID_CUST_EXTENSION),
    field<&TCustomer::fax>(ID_CUST_FAX),
    field<&TCustomer::terms>(ID_CUST_TERMS),
    field<&TCustomer::resaleNumber>(ID_CUST_RESALE),
    field<&TCustomer::salesperson>(ID_CUST_SALESPERSON),
};

// The shipping edits, each copied into the mailing edit that many places after it.
constexpr int kShipping[] = {ID_CUST_SHIP_STREET1, ID_CUST_SHIP_STREET2, ID_CUST_SHIP_CITY,
                             ID_CUST_SHIP_STATE, ID_CUST_SHIP_ZIP};
// With the edits numbered 101 to 119, the shipping street is 103 and the mailing street 108, so
// the offset is 5, for ids and table positions alike.
constexpr int kMailingOffset = ID_CUST_MAIL_STREET1 - ID_CUST_SHIP_STREET1;

constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

constexpr const char* kPrompts[] = {"New Customer:",    "Customer to Edit:", "Customer to Delete:",
                                    "Source Customer:", "Target Customer:",  "Customer to Select:"};

bool isPhone(int id) {
    return id == ID_CUST_PHONE || id == ID_CUST_FAX;
}

std::string picture(int id, std::size_t width) {
    if (isPhone(id)) return phonePicture;
    if (id == ID_CUST_EXTENSION) return {};
    return "X(" + std::to_string(width) + ")";
}

void fillList(Control& list, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
}

}  // namespace

// The record must outlive the form, since customer_ refers to it for the notes. The other entries
// are copied into members, which are bound before showDialog runs, so Cancel leaves those record
// fields as they were.
CustDlg::CustDlg(Window* parent, int resourceId, TCustomer& customer)
    : kzFormDialog(parent, resourceId, HELP_CUSTOMER), customer_(customer) {
    for (int i = 0; i < kTextCount; ++i) {
        const TextField& f = kTextFields[i];
        texts_[i] = std::string(f.get(customer));
        bindText(f.id, texts_[i], picture(f.id, f.width), {.required = f.id == ID_CUST_LAST_NAME});
    }
    discountPercent_ = customer.discountPercent;
    bindNumber(ID_CUST_DISCOUNT, discountPercent_, price3Picture);
    Control& pricing = control(ID_CUST_PRICING);
    for (const char* level : kPricingLevels) pricing.addLine(level);
    pricingLevel_ =
        customer.pricingLevel >= 0 && customer.pricingLevel <= 4 ? customer.pricingLevel : 0;
    bindSelection(ID_CUST_PRICING, pricingLevel_);
    badCheck_ = customer.badCheck;
    noDelete_ = customer.noDelete;
    taxExempt_ = customer.taxExempt;
    // Number 0 stands for a customer not yet added, whose box starts ticked. For an existing
    // customer it starts clear, so that OK does not replace a separate mailing address unasked.
    mailingIsShipping_ = customer.number == 0 ? 1 : 0;
    bindCheck(ID_CUST_BAD_CHECK, badCheck_);
    bindCheck(ID_CUST_NO_DELETE, noDelete_);
    bindCheck(ID_CUST_TAX_EXEMPT, taxExempt_);
    bindCheck(ID_CUST_MAILING_IS_SHIPPING, mailingIsShipping_);
    char number[32];
    std::snprintf(number, sizeof number, "Cust #: %ld", long(customer.number));
    setStatic(ID_CUST_NUMBER, number);
    onClick(ID_CUST_NOTES, [this] { onNotes(); });
    setFocus(ID_CUST_LAST_NAME);
    globalFunc->showDialog(this, 1);
}

bool CustDlg::okCheck() {
    if (!trimmed(control(ID_CUST_LAST_NAME).text()).empty()) return true;
    setFocus(ID_CUST_LAST_NAME);
    return false;
}

// Edits a copy of the notes and on OK writes the record directly, past storeFields. Notes accepted
// here therefore survive a cancelled edit, after which editCustomer still writes the buffer back.
void CustDlg::onNotes() {
    const std::string notes(fieldText(customer_.notes));
    NotesDlg dialog(this, DLG_NOTES, "Customer Notes:", notes.c_str());
    if (dialog.result() == IdOk) setFieldText(customer_.notes, dialog.notes);
}

void CustDlg::storeFields(TCustomer& customer) const {
    for (int i = 0; i < kTextCount; ++i) {
        const TextField& f = kTextFields[i];
        // Phone and fax keep their blanks; phoneKey counts the characters from the first dash on.
        f.set(customer, isPhone(f.id) ? texts_[i] : trimmed(texts_[i]));
    }
    if (mailingIsShipping_) {
        // Runs after the loop above, so it copies the shipping address just entered, over anything
        // typed as the mailing address. Id 103 is table position 2 and goes to position 7. The
        // text is copied out first because get returns a view into the record being changed.
        for (int id : kShipping) {
            const std::string_view shipping = kTextFields[id - ID_CUST_LAST_NAME].get(customer);
            kTextFields[id - ID_CUST_LAST_NAME + kMailingOffset].set(customer,
                                                                     std::string(shipping));
        }
    }
    customer.discountPercent = discountPercent_;
    customer.pricingLevel = int16_t(pricingLevel_ < 0 ? 0 : pricingLevel_);
    customer.badCheck = uint8_t(badCheck_);
    customer.noDelete = uint8_t(noDelete_);
    customer.taxExempt = uint8_t(taxExempt_);
}

CustNameEntryDlg::CustNameEntryDlg(Window* parent, int resourceId, std::string& text,
                                   int16_t promptMode)
    : kzFormDialog(parent, resourceId, HELP_CUSTOMER_ENTRY) {
    if (promptMode >= 0 && promptMode < int16_t(std::size(kPrompts)))
        setStatic(ID_CUST_ENTRY_PROMPT, kPrompts[promptMode]);
    bindText(ID_CUST_ENTRY_TEXT, text, textPictures[5], {.required = true});
    setFocus(ID_CUST_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

SelectCustDlg::SelectCustDlg(Window* parent, int resourceId, const std::vector<std::string>& lines,
                             uint8_t allowNew, const std::string& proposedName, CustFunc& cust)
    : kzFormDialog(parent, resourceId, HELP_SELECT_CUSTOMER),
      allowNew_(allowNew),
      proposedName_(proposedName),
      cust_(cust) {
    fillList(control(ID_SELECT_CUST_LIST), lines);
    setFocus(ID_SELECT_CUST_LIST);
    onDoubleClick(ID_SELECT_CUST_LIST, [this] { okPressed(); });
    if (allowNew_) {
        onClick(ID_SELECT_CUST_NEW, [this] { onNew(); });
        onKey(ID_SELECT_CUST_LIST, Key::Insert, KeyPhase::Up, [this] { return onNew(); });
    } else {
        control(ID_SELECT_CUST_NEW).disable();
    }
    globalFunc->showDialog(this, 1);
    // onNew has already set chosen_ when it closed the dialog; only a line picked from the list is
    // read here.
    if (result() == IdOk && chosen_.empty()) chosen_ = control(ID_SELECT_CUST_LIST).text();
}

// The list stays open when the new-customer command saved nothing. Otherwise the added line is
// just the bar and the number, such as |1043, which is all that selectedNumber parses, and the
// dialog ends as with OK.
bool SelectCustDlg::onNew() {
    if (cust_.newCustomer(proposedName_) != 1) return true;
    chosen_ = "|" + std::to_string(cust_.record().number);
    Control& list = control(ID_SELECT_CUST_LIST);
    list.select(list.addLine(chosen_));
    done(IdOk);
    return true;
}

int32_t SelectCustDlg::selectedNumber() const {
    if (result() != IdOk) return -1;
    return custkeys::numberOfLine(chosen_);
}

// On any result but OK, chosen stays empty.
SelectDeletedCustDlg::SelectDeletedCustDlg(Window* parent, int resourceId,
                                           const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_SELECT_DELETED_CUSTOMER) {
    fillList(control(ID_DELETED_CUST_LIST), lines);
    setFocus(ID_DELETED_CUST_LIST);
    onDoubleClick(ID_DELETED_CUST_LIST, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    if (result() == IdOk) chosen = control(ID_DELETED_CUST_LIST).text();
}

PurchaseHistoryDlg::PurchaseHistoryDlg(Window* parent, int resourceId,
                                       const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_PURCHASE_HISTORY) {
    fillList(control(ID_PURCHASE_LIST), lines);
    setFocus(ID_PURCHASE_LIST);
    globalFunc->showDialog(this, 1);
}
