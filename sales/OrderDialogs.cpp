/*
 * Runs the order dialogs and carries values between their controls and the order header. Each
 * constructor binds its fields first and shows the dialog last, so the entries are ready once
 * construction ends. The information and line dialogs leave most of this to the shared document
 * dialogs. The payment dialog edits copies, and the header takes them only through storeFields.
 */
#include "sales/OrderDialogs.h"

#include <iterator>

#include "sales/OrderFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/TextField.h"

namespace {

constexpr const char* kEntryPrompts[] = {"Order to Edit:", "Order to VOID:", "Order to Select:"};

}  // namespace

using docdialogs::money;
using docdialogs::textPicture;
using docdialogs::typed;

OrderEntryDlg::OrderEntryDlg(Window* parent, int resourceId, std::string& text, int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_ORDER_ENTRY) {
    // Modes count from 1 and the array from 0: mode 2 takes entry 1, "Order to VOID:". Another
    // mode sets no prompt.
    if (mode >= 1 && mode <= int16_t(std::size(kEntryPrompts)))
        setStatic(ID_ORDER_ENTRY_PROMPT, kEntryPrompts[mode - 1]);
    bindText(ID_ORDER_ENTRY_TEXT, text, textPicture(15));
    setFocus(ID_ORDER_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

OrderInfoDlg::OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header)
    : OrderInfoDlg(parent, resourceId, header, false) {}

// Both public forms end here: the plain one passes false for gstForm, the GST one true.
OrderInfoDlg::OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header, bool gstForm)
    : DocumentInfoDlg(parent, resourceId, HELP_ORDER_INFO, header, gstForm) {}

OrderInfoGSTDlg::OrderInfoGSTDlg(Window* parent, int resourceId, TOrderHeader& header)
    : OrderInfoDlg(parent, resourceId, header, true) {}

OrderDlg::OrderDlg(Window* parent, int resourceId, OrderFunc& order,
                   const std::vector<std::string>& lines)
    : DocumentLinesDlg(parent, resourceId, HELP_ORDER, order, order.header().shipping,
                       order.header().noGst, lines) {
    globalFunc->showDialog(this, 1);
}

// Expects subtotal, taxes and shipping to be in the header already, as the total is added up once,
// here: 100 + 7 + 5 + 8 gives 120.
OrderPaidDlg::OrderPaidDlg(Window* parent, int resourceId, const TOrderHeader& header)
    : kzFormDialog(parent, resourceId, HELP_ORDER_PAID),
      total_(header.subtotal + header.tax + header.gst + header.shipping),
      cash_(header.cash),
      check_(header.check),
      charge_(header.charge),
      account_(header.account),
      terms_(fieldText(header.terms)) {
    setStatic(ID_ORDER_PAID_SUBTOTAL, money(header.subtotal));
    setStatic(ID_ORDER_PAID_TAXES, money(header.tax + header.gst));
    setStatic(ID_ORDER_PAID_SHIPPING, money(header.shipping));
    setStatic(ID_ORDER_PAID_TOTAL, money(total_));
    bindNumber(ID_ORDER_PAID_CASH, cash_, price2Picture);
    bindNumber(ID_ORDER_PAID_CHECK, check_, price2Picture);
    bindNumber(ID_ORDER_PAID_CHARGE, charge_, price2Picture);
    bindNumber(ID_ORDER_PAID_ACCOUNT, account_, price2Picture);
    bindText(ID_ORDER_PAID_TERMS, terms_, textPicture(16));
    for (int id :
         {ID_ORDER_PAID_CASH, ID_ORDER_PAID_CHECK, ID_ORDER_PAID_CHARGE, ID_ORDER_PAID_ACCOUNT})
        onEditChange(id, [this] { showBalance(); });
    // Shows the opening balance, before any tender has been edited.
    showBalance();
    setFocus(ID_ORDER_PAID_CASH);
    globalFunc->showDialog(this, 1);
}

// Reads the tenders from the controls, so the balance follows the typing. Account counts as a
// tender here: 120 less 50 cash and 30 on account shows 40, while newOrder stores a balance of 70.
void OrderPaidDlg::showBalance() {
    const float tendered = typed(*this, ID_ORDER_PAID_CASH) + typed(*this, ID_ORDER_PAID_CHECK) +
                           typed(*this, ID_ORDER_PAID_CHARGE) + typed(*this, ID_ORDER_PAID_ACCOUNT);
    setStatic(ID_ORDER_PAID_BALANCE, money(total_ - tendered));
}

// Leaves the header's balance alone; newOrder figures it after this call.
void OrderPaidDlg::storeFields(TOrderHeader& header) const {
    header.cash = cash_;
    header.check = check_;
    header.charge = charge_;
    header.account = account_;
    setFieldText(header.terms, terms_);
}
