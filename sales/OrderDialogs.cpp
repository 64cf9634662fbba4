#include "sales/OrderDialogs.h"

#include <cstdio>
#include <iterator>

#include "inventory/CodeDialogs.h"
#include "platform/Picture.h"
#include "sales/OrderFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

constexpr const char* kEntryPrompts[] = {"Order to Edit:", "Order to VOID:", "Order to Select:"};

constexpr const char* kPricingLevels[] = {"Sale", "Discount 1", "Discount 2", "Discount 3", "List"};

std::string textPicture(std::size_t width) {
    return "X(" + std::to_string(width) + ")";
}

std::string money(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// The value an edit shows now, as OK would store it.
float typed(Window& dialog, int id) {
    return float(Picture::parseNumber(dialog.control(id).text()));
}

}  // namespace

// ---- OrderEntryDlg

OrderEntryDlg::OrderEntryDlg(Window* parent, int resourceId, std::string& text, int16_t mode)
    : kzFormDialog(parent, resourceId, HELP_ORDER_ENTRY) {
    if (mode >= 1 && mode <= int16_t(std::size(kEntryPrompts)))
        setStatic(ID_ORDER_ENTRY_PROMPT, kEntryPrompts[mode - 1]);
    bindText(ID_ORDER_ENTRY_TEXT, text, textPicture(15));
    setFocus(ID_ORDER_ENTRY_TEXT);
    globalFunc->showDialog(this, 1);
}

// ---- OrderInfoDlg, OrderInfoGSTDlg

OrderInfoDlg::OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header)
    : OrderInfoDlg(parent, resourceId, header, false) {}

OrderInfoDlg::OrderInfoDlg(Window* parent, int resourceId, TOrderHeader& header, bool gstForm)
    : kzFormDialog(parent, resourceId, HELP_ORDER_INFO),
      header_(header),
      gstForm_(gstForm),
      salesperson_(fieldText(header.salesperson)),
      customerPo_(fieldText(header.customerPo)),
      reference_(fieldText(header.reference)),
      shipVia_(fieldText(header.shipVia)),
      taxExempt_(header.taxExempt),
      noGst_(header.noGst),
      shipPartial_(header.shipPartial),
      taxRate_(header.taxRate),
      gstRate_(header.gstRate) {
    const std::string text16 = textPicture(16);
    bindText(ID_ORDER_INFO_SALESPERSON, salesperson_, text16);
    bindText(ID_ORDER_INFO_CUSTOMER_PO, customerPo_, text16);
    bindText(ID_ORDER_INFO_REFERENCE, reference_, text16);
    bindCheck(ID_ORDER_INFO_TAX_EXEMPT, taxExempt_);
    bindNumber(ID_ORDER_INFO_TAX_RATE, taxRate_, price3Picture);
    if (gstForm_) {
        bindCheck(ID_ORDER_INFO_GST_EXEMPT, noGst_);
        bindNumber(ID_ORDER_INFO_GST_RATE, gstRate_, price3Picture);
    }
    bindText(ID_ORDER_INFO_SHIP_VIA, shipVia_, text16);
    bindCheck(ID_ORDER_INFO_SHIP_PARTIAL, shipPartial_);
    onClick(ID_ORDER_INFO_SHIP_TO, [this] { shipTo(); });
    setFocus(ID_ORDER_INFO_SALESPERSON);
    globalFunc->showDialog(this, 1);
}

void OrderInfoDlg::shipTo() {
    AlternateOrderAddressDlg address(this, DLG_ALTERNATE_ADDRESS, header_);
    if (address.result() == IdOk) address.storeFields(header_);
}

// The texts are terminated inside their fields: the order file keeps them so.
void OrderInfoDlg::storeFields(TOrderHeader& header) const {
    setFieldText(header.salesperson, salesperson_);
    setFieldText(header.customerPo, customerPo_);
    setFieldText(header.reference, reference_);
    header.taxExempt = taxExempt_;
    header.taxRate = taxRate_;
    if (gstForm_) {
        header.noGst = noGst_;
        header.gstRate = gstRate_;
    }
    setFieldText(header.shipVia, shipVia_);
    header.shipPartial = shipPartial_;
}

OrderInfoGSTDlg::OrderInfoGSTDlg(Window* parent, int resourceId, TOrderHeader& header)
    : OrderInfoDlg(parent, resourceId, header, true) {}

// ---- AlternateOrderAddressDlg

namespace {

struct AddressField {
    int id;
    std::string_view (*get)(const TOrderHeader&);
    void (*set)(TOrderHeader&, std::string_view);
    std::size_t width;
};

template <auto Member>
constexpr AddressField addressField(int id) {
    return {id, [](const TOrderHeader& h) { return fieldText(h.*Member); },
            [](TOrderHeader& h, std::string_view text) { setFieldText(h.*Member, text); },
            sizeof(TOrderHeader{}.*Member) - 1};
}

constexpr AddressField kAddress[AlternateOrderAddressDlg::kTextCount] = {
    addressField<&TOrderHeader::altName>(ID_ALT_NAME),
    addressField<&TOrderHeader::altStreet1>(ID_ALT_STREET1),
    addressField<&TOrderHeader::altStreet2>(ID_ALT_STREET2),
    addressField<&TOrderHeader::altCity>(ID_ALT_CITY),
    addressField<&TOrderHeader::altState>(ID_ALT_STATE),
    addressField<&TOrderHeader::altZip>(ID_ALT_ZIP),
};

}  // namespace

AlternateOrderAddressDlg::AlternateOrderAddressDlg(Window* parent, int resourceId,
                                                   const TOrderHeader& header)
    : kzFormDialog(parent, resourceId, HELP_ALTERNATE_ADDRESS) {
    for (int i = 0; i < kTextCount; ++i) {
        texts_[i] = std::string(kAddress[i].get(header));
        bindText(kAddress[i].id, texts_[i], textPicture(kAddress[i].width + 1));
    }
    setFocus(ID_ALT_NAME);
    globalFunc->showDialog(this, 1);
}

void AlternateOrderAddressDlg::storeFields(TOrderHeader& header) const {
    for (int i = 0; i < kTextCount; ++i) kAddress[i].set(header, trimmed(texts_[i]));
}

// ---- OrderDlg

OrderDlg::OrderDlg(Window* parent, int resourceId, OrderFunc& order,
                   const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_ORDER),
      order_(order),
      shipping_(order.header().shipping) {
    const TCustomer& customer = order.customers().record();
    setStatic(ID_ORDER_CUSTOMER, fieldText(customer.lastName));
    const int level = customer.pricingLevel;
    setStatic(ID_ORDER_LEVEL, level >= 0 && level <= 4 ? kPricingLevels[level] : "");
    Control& list = control(ID_ORDER_LIST);
    for (const std::string& line : lines) list.addLine(line);
    if (list.count() > 0) {
        list.select(0);
    } else {
        control(ID_ORDER_EDIT).disable();
        control(ID_ORDER_DELETE).disable();
    }
    bindNumber(ID_ORDER_SHIPPING, shipping_, price2Picture);
    onEditChange(ID_ORDER_SHIPPING, [this] {
        shipping_ = typed(*this, ID_ORDER_SHIPPING);
        showTotals();
    });
    bindLineListCommands(*this, ID_ORDER_LIST, ID_ORDER_INSERT, ID_ORDER_EDIT, ID_ORDER_DELETE,
                         [this](int id) { lineCommand(id); });
    onClick(ID_ORDER_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] { cancelPressed(); });
    showTotals();
    setFocus(ID_ORDER_LIST);
    globalFunc->showDialog(this, 1);
}

void OrderDlg::showTotals() {
    const float total = order_.total + shipping_;
    char text[160];
    if (order_.header().noGst != 0) {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  Total: %.2f",
                      double(order_.subtotal), double(order_.tax), double(total));
    } else {
        std::snprintf(text, sizeof text, "Sub Total: %.2f  Tax: %.2f  GST: %.2f  Total: %.2f",
                      double(order_.subtotal), double(order_.tax), double(order_.gst),
                      double(total));
    }
    setStatic(ID_ORDER_TOTALS, text);
    std::snprintf(text, sizeof text, "Weight: %.2f", double(order_.weight));
    setStatic(ID_ORDER_WEIGHT, text);
}

void OrderDlg::lineCommand(int id) {
    Control& list = control(ID_ORDER_LIST);
    if (id != ID_ORDER_INSERT && list.count() == 0) return;
    order_.lineButton(int16_t(id), list, control(ID_ORDER_EDIT), control(ID_ORDER_DELETE), *this);
    showTotals();
    setFocus(ID_ORDER_LIST);
}

void OrderDlg::cancelPressed() {
    if (control(ID_ORDER_LIST).count() > 0 && globalFunc->confirmCancel(this) != 1) return;
    done(IdCancel);
}

// ---- OrderPaidDlg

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
    showBalance();
    setFocus(ID_ORDER_PAID_CASH);
    globalFunc->showDialog(this, 1);
}

void OrderPaidDlg::showBalance() {
    const float tendered = typed(*this, ID_ORDER_PAID_CASH) + typed(*this, ID_ORDER_PAID_CHECK) +
                           typed(*this, ID_ORDER_PAID_CHARGE) + typed(*this, ID_ORDER_PAID_ACCOUNT);
    setStatic(ID_ORDER_PAID_BALANCE, money(total_ - tendered));
}

void OrderPaidDlg::storeFields(TOrderHeader& header) const {
    header.cash = cash_;
    header.check = check_;
    header.charge = charge_;
    header.account = account_;
    setFieldText(header.terms, terms_);
}
