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

using namespace salesids;

namespace {

// One text edit of the form and the record field behind it.
struct TextField {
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

// In control order, 101 to 119.
constexpr TextField kTextFields[CustDlg::kTextCount] = {
    field<&TCustomer::lastName>(101),    field<&TCustomer::firstName>(102),
    field<&TCustomer::shipStreet1>(103), field<&TCustomer::shipStreet2>(104),
    field<&TCustomer::shipCity>(105),    field<&TCustomer::shipState>(106),
    field<&TCustomer::shipZip>(107),     field<&TCustomer::mailStreet1>(108),
    field<&TCustomer::mailStreet2>(109), field<&TCustomer::mailCity>(110),
    field<&TCustomer::mailState>(111),   field<&TCustomer::mailZip>(112),
    field<&TCustomer::contact>(113),     field<&TCustomer::phone>(114),
    field<&TCustomer::extension>(115),   field<&TCustomer::fax>(116),
    field<&TCustomer::terms>(117),       field<&TCustomer::resaleNumber>(118),
    field<&TCustomer::salesperson>(119),
};

// The shipping edits and the mailing edits they are copied into.
constexpr int kShipping[] = {103, 104, 105, 106, 107};
constexpr int kMailingOffset = 5;

constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

constexpr const char* kPrompts[] = {"New Customer:",    "Customer to Edit:", "Customer to Delete:",
                                    "Source Customer:", "Target Customer:",  "Customer to Select:"};

bool isPhone(int id) {
    return id == kPhone || id == kFax;
}

std::string picture(int id, std::size_t width) {
    if (isPhone(id)) return phonePicture;
    if (id == kExtension) return {};
    return "X(" + std::to_string(width) + ")";
}

void fillList(Control& list, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) list.select(0);
}

}  // namespace

CustDlg::CustDlg(Window* parent, int resourceId, TCustomer& customer)
    : kzFormDialog(parent, resourceId, kHelpCustDlg), customer_(customer) {
    for (int i = 0; i < kTextCount; ++i) {
        const TextField& f = kTextFields[i];
        texts_[i] = std::string(f.get(customer));
        bindText(f.id, texts_[i], picture(f.id, f.width), {.required = f.id == kLastName});
    }
    discountPercent_ = customer.discountPercent;
    bindNumber(kDiscount, discountPercent_, price3Picture);
    Control& pricing = control(kPricing);
    for (const char* level : kPricingLevels) pricing.addLine(level);
    pricingLevel_ =
        customer.pricingLevel >= 0 && customer.pricingLevel <= 4 ? customer.pricingLevel : 0;
    bindSelection(kPricing, pricingLevel_);
    badCheck_ = customer.badCheck;
    noDelete_ = customer.noDelete;
    taxExempt_ = customer.taxExempt;
    mailingIsShipping_ = customer.number == 0 ? 1 : 0;
    bindCheck(kBadCheck, badCheck_);
    bindCheck(kNoDelete, noDelete_);
    bindCheck(kTaxExempt, taxExempt_);
    bindCheck(kMailingIsShipping, mailingIsShipping_);
    char number[32];
    std::snprintf(number, sizeof number, "Cust #: %ld", long(customer.number));
    setStatic(kCustNumber, number);
    onClick(kNotesButton, [this] { onNotes(); });
    setFocus(kLastName);
    globalFunc->showDialog(this, 1);
}

bool CustDlg::okCheck() {
    if (!trimmed(control(kLastName).text()).empty()) return true;
    setFocus(kLastName);
    return false;
}

void CustDlg::onNotes() {
    const std::string notes(fieldText(customer_.notes));
    NotesDlg dialog(this, kCustomerNotesDlg, "Customer Notes:", notes.c_str());
    if (dialog.result() == IdOk) setFieldText(customer_.notes, dialog.notes);
}

void CustDlg::storeFields(TCustomer& customer) const {
    for (int i = 0; i < kTextCount; ++i) {
        const TextField& f = kTextFields[i];
        f.set(customer, isPhone(f.id) ? texts_[i] : trimmed(texts_[i]));
    }
    if (mailingIsShipping_) {
        for (int id : kShipping) {
            const std::string_view shipping = kTextFields[id - 101].get(customer);
            kTextFields[id - 101 + kMailingOffset].set(customer, std::string(shipping));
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
    : kzFormDialog(parent, resourceId, kHelpCustNameEntry) {
    if (promptMode >= 0 && promptMode < int16_t(std::size(kPrompts)))
        setStatic(kPromptText, kPrompts[promptMode]);
    bindText(kPromptEdit, text, textPictures[5], {.required = true});
    setFocus(kPromptEdit);
    globalFunc->showDialog(this, 1);
}

SelectCustDlg::SelectCustDlg(Window* parent, int resourceId, const std::vector<std::string>& lines,
                             uint8_t allowNew, const std::string& proposedName, CustFunc& cust)
    : kzFormDialog(parent, resourceId, kHelpSelectCust),
      allowNew_(allowNew),
      proposedName_(proposedName),
      cust_(cust) {
    fillList(control(kList), lines);
    setFocus(kList);
    onDoubleClick(kList, [this] { okPressed(); });
    if (allowNew_) {
        onClick(kNewButton, [this] { onNew(); });
        onKey(kList, Key::Insert, KeyPhase::Up, [this] { return onNew(); });
    } else {
        control(kNewButton).disable();
    }
    globalFunc->showDialog(this, 1);
    if (result() == IdOk && chosen_.empty()) chosen_ = control(kList).text();
}

bool SelectCustDlg::onNew() {
    if (cust_.newCustomer(proposedName_) != 1) return true;
    chosen_ = "|" + std::to_string(cust_.record().number);
    Control& list = control(kList);
    list.select(list.addLine(chosen_));
    done(IdOk);
    return true;
}

int32_t SelectCustDlg::selectedNumber() const {
    if (result() != IdOk) return -1;
    return custkeys::numberOfLine(chosen_);
}

SelectDeletedCustDlg::SelectDeletedCustDlg(Window* parent, int resourceId,
                                           const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, kHelpSelectDeletedCust) {
    fillList(control(kList), lines);
    setFocus(kList);
    onDoubleClick(kList, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    if (result() == IdOk) chosen = control(kList).text();
}

PurchaseHistoryDlg::PurchaseHistoryDlg(Window* parent, int resourceId,
                                       const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, kHelpPurchaseHistory) {
    fillList(control(kList), lines);
    setFocus(kList);
    globalFunc->showDialog(this, 1);
}
