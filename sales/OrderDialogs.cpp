#include "sales/OrderDialogs.h"

#include <iterator>

#include "sales/OrderFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"

namespace {

constexpr const char* kEntryPrompts[] = {"Order to Edit:", "Order to VOID:", "Order to Select:"};

}  // namespace

OrderEntryDlg::OrderEntryDlg(Window* parent, int resourceId, std::string& text, int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_ORDER_ENTRY) {
    if (mode >= 1 && mode <= int16_t(std::size(kEntryPrompts)))
        setStatic(ID_ORDER_ENTRY_PROMPT, kEntryPrompts[mode - 1]);
    bindText(ID_ORDER_ENTRY_TEXT, text, docdialogs::textPicture(15));
    setFocus(ID_ORDER_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

OrderInfoDlg::OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header)
    : OrderInfoDlg(parent, resourceId, header, false) {}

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

OrderPaidDlg::OrderPaidDlg(Window* parent, int resourceId, const TOrderHeader& header)
    : InvoicePaidDlg(
          parent, resourceId, HELP_ORDER_PAID,
          amountsOf(header, 0.0f, header.cash, header.check, header.charge, header.account)) {
    globalFunc->showDialog(this, 1);
}
