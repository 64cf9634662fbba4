/*
 * These dialogs let the user pick an open order, work on its lines and enter what to ship of one
 * line. Each one fills its controls, wires its handlers and then shows itself from inside its
 * constructor, so creating the object runs the dialog and the caller reads the public members
 * afterwards. The order dialog keeps a reference to the caller's OrderFunc and hands its button
 * commands to it, so that object must outlive the dialog. The two line dialogs share one protected
 * constructor, whose flag decides whether the quantity can be edited.
 */
#include "sales/OrderShipDialogs.h"

#include <cstdio>

#include "platform/Control.h"
#include "platform/MessageBox.h"
#include "platform/Picture.h"
#include "sales/OrderFunc.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// The buffer fits the longest float: a sign, 39 digits, a point and 4 decimals make 45 characters
// plus the terminator. More decimals than priceDecimals() allows would need a new count.
std::string fixed(float value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

// Falls back to 2 when there is no configuration or its precision lies outside 2 to 4: 3 stays 3,
// while 0 and 5 both give 2.
int priceDecimals() {
    const int precision = configRecord != nullptr ? configRecord->pricePrecision : 2;
    return precision >= 2 && precision <= 4 ? precision : 2;
}

}  // namespace

int16_t OrderInfoCollection::compare(const TOrderHeader* key, const TOrderHeader* element) const {
    if (key->number < element->number) return -1;
    return key->number > element->number ? 1 : 0;
}

SelectOrderDlg::SelectOrderDlg(Window* parent, int resourceId,
                               const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_OPEN_ORDER_SELECTION) {
    Control& list = control(ID_OPEN_ORDER_LIST);
    for (const std::string& line : lines) list.addLine(line);
    // With the first line selected, pressing OK straight away takes that line.
    if (list.count() > 0) list.select(0);
    setFocus(ID_OPEN_ORDER_LIST);
    onDoubleClick(ID_OPEN_ORDER_LIST, [this] { okPressed(); });
    globalFunc->showDialog(this, 1);
    // chosen stays empty unless the dialog ended with OK.
    if (result() == IdOk) chosen = control(ID_OPEN_ORDER_LIST).text();
}

OrderShippingDlg::OrderShippingDlg(Window* parent, int resourceId, OrderFunc& order,
                                   const std::vector<std::string>& lines)
    : kzFormDialog(parent, resourceId, HELP_ORDER_SHIPPING), order_(order) {
    setStatic(ID_SHIPPING_CUSTOMER, fieldText(order.customers().record().lastName));
    Control& list = control(ID_SHIPPING_LIST);
    for (const std::string& line : lines) list.addLine(line);
    // With no lines the Ship button is off, but a double click still reaches command(), which
    // tests the count itself.
    if (list.count() > 0)
        list.select(0);
    else
        control(ID_SHIPPING_SHIP).disable();
    for (int id : {ID_SHIPPING_PICK_LIST, ID_SHIPPING_SHIP_ALL, ID_SHIPPING_SHIP})
        onClick(id, [this, id] { command(id); });
    onDoubleClick(ID_SHIPPING_LIST, [this] { command(ID_SHIPPING_SHIP); });
    onClick(ID_SHIPPING_OK, [this] { okPressed(); });
    setFocus(ID_SHIPPING_LIST);
    globalFunc->showDialog(this, 1);
}

void OrderShippingDlg::command(int id) {
    Control& list = control(ID_SHIPPING_LIST);
    if (id == ID_SHIPPING_SHIP_ALL) {
        order_.shipAll(list);
        setFocus(ID_SHIPPING_LIST);
        return;
    }
    // Only Ship needs a line; the pick list command goes on even when the list is empty.
    if (id == ID_SHIPPING_SHIP && list.count() == 0) return;
    order_.shippingCommand(int16_t(id), list, *this);
}

OrderShippingNSerialDlg::OrderShippingNSerialDlg(Window* parent, int resourceId,
                                                 const TLineItem& line)
    : OrderShippingNSerialDlg(parent, resourceId, line, false) {}

// A serialized line skips showDialog here, because the derived constructor shows the dialog once
// this part is built; showing it in both places would run it twice.
OrderShippingNSerialDlg::OrderShippingNSerialDlg(Window* parent, int resourceId,
                                                 const TLineItem& line, bool serialized)
    : kzFormDialog(parent, resourceId, serialized ? HELP_SHIP_SERIAL_ITEM : HELP_SHIP_ITEM),
      quantity(line.now),
      price(line.price),
      text(fieldText(line.text)),
      shippedBefore_(line.before),
      serialized_(serialized) {
    const int decimals = priceDecimals();
    setStatic(ID_SHIP_CODE, fieldText(line.code));
    setStatic(ID_SHIP_MANUFACTURER, fieldText(line.manufacturer));
    setStatic(ID_SHIP_MODEL, fieldText(line.model));
    setStatic(ID_SHIP_DESCRIPTION, fieldText(line.description));
    // The five prices go to consecutive control ids starting at ID_SHIP_LIST, so those ids must
    // stay in one unbroken run.
    for (int i = 0; i < 5; ++i) setStatic(ID_SHIP_LIST + i, fixed(line.prices[i], decimals));
    // Ordered 10 with 4 shipped before and 2 now leaves 4.00 remaining.
    setStatic(ID_SHIP_REMAINING, fixed(line.ordered - line.now - line.before, 2));
    setStatic(ID_SHIP_AVAILABLE, fixed(line.ordered - line.now + line.available, 2));
    if (serialized) {
        // Static text only: quantity keeps the line's own value for a serialized line.
        setStatic(ID_SHIP_QUANTITY, fixed(line.now, decimals));
        setFocus(ID_SHIP_PRICE);
    } else {
        bindNumber(ID_SHIP_QUANTITY, quantity, price2Picture);
        setFocus(ID_SHIP_QUANTITY);
    }
    bindNumber(ID_SHIP_PRICE, price, pricePicture);
    if (!serialized) globalFunc->showDialog(this, 1);
}

// Shipping back more than went out before would leave the item owing more than was ordered.
bool OrderShippingNSerialDlg::okCheck() {
    if (serialized_) return true;
    // The check parses the text in the control, not the quantity member.
    const float typed = float(Picture::parseNumber(control(ID_SHIP_QUANTITY).text()));
    // With 5 shipped before, typing -5 gives 0 and passes, while -6 gives -1 and is refused.
    if (shippedBefore_ + typed >= 0) return true;
    MessageBox::show(this, "The quantity shipped cannot be negative.", "Error", MsgIcon::Stop,
                     MsgButtons::Ok);
    setFocus(ID_SHIP_QUANTITY);
    return false;
}

OrderShippingSerialDlg::OrderShippingSerialDlg(Window* parent, int resourceId,
                                               const TLineItem& line)
    : OrderShippingNSerialDlg(parent, resourceId, line, true) {
    globalFunc->showDialog(this, 1);
}
