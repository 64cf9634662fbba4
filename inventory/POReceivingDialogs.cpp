#include "inventory/POReceivingDialogs.h"

#include <cstdio>

#include "inventory/InventoryResources.h"
#include "inventory/POFunc.h"
#include "platform/Keys.h"
#include "services/GlobalFunc.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

std::string twoDecimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

void showCode(kzFormDialog& dlg, const TLineItem& line) {
    dlg.setStatic(ID_RECEIVE_ITEM_CODE, fieldText(line.code));
    dlg.setStatic(ID_RECEIVE_ITEM_MANUFACTURER, fieldText(line.manufacturer));
    dlg.setStatic(ID_RECEIVE_ITEM_MODEL, fieldText(line.model));
    dlg.setStatic(ID_RECEIVE_ITEM_BEFORE, twoDecimals(line.before));
}

}  // namespace

POReceiveNSerialDlg::POReceiveNSerialDlg(Window* parent, const TLineItem& line, float& quantity,
                                         float& cost)
    : kzFormDialog(parent, DLG_PO_RECEIVE_ITEM, HELP_PO_RECEIVE_ITEM) {
    showCode(*this, line);
    bindNumber(ID_RECEIVE_ITEM_QUANTITY, quantity, "-######0.00");
    bindNumber(ID_RECEIVE_ITEM_COST, cost, pricePicture);
    setFocus(ID_RECEIVE_ITEM_QUANTITY);
}

POReceiveSerialDlg::POReceiveSerialDlg(Window* parent, const TLineItem& line, float& cost)
    : kzFormDialog(parent, DLG_PO_RECEIVE_SERIAL, HELP_PO_RECEIVE_SERIAL) {
    showCode(*this, line);
    setStatic(ID_RECEIVE_ITEM_QUANTITY, "");
    bindNumber(ID_RECEIVE_ITEM_COST, cost, pricePicture);
    setFocus(ID_RECEIVE_ITEM_COST);
}

POReceivingDlg::POReceivingDlg(Window* parent, POFunc& po, bool direct)
    : kzFormDialog(parent, direct ? DLG_PO_DIRECT_RECEIVING : DLG_PO_RECEIVING,
                   direct ? HELP_PO_DIRECT_RECEIVING : HELP_PO_RECEIVING),
      po_(po),
      direct_(direct) {
    setStatic(ID_RECEIVING_VENDOR, fieldText(po_.header().vendorCode));
    refresh(0);
    const auto receive = [this] {
        if (po_.lines().count() == 0) return;
        const int index = selected();
        po_.receiveItem(this, index);
        afterAction(index);
    };
    onClick(ID_RECEIVING_RECEIVE, receive);
    onDoubleClick(ID_RECEIVING_LIST, receive);
    if (direct_) {
        const auto insert = [this] { afterAction(po_.addReceivedLine(this)); };
        onClick(ID_RECEIVING_INSERT, insert);
        onKey(ID_RECEIVING_LIST, Key::Insert, KeyPhase::Up, [insert] {
            insert();
            return true;
        });
        const auto remove = [this] {
            if (po_.lines().count() > 0) afterAction(po_.toggleRemoved(selected()));
        };
        onClick(ID_RECEIVING_DELETE, remove);
        onKey(ID_RECEIVING_LIST, Key::Delete, KeyPhase::Up, [remove] {
            remove();
            return true;
        });
    } else {
        onClick(ID_RECEIVING_ALL, [this] {
            const int index = selected();
            po_.receiveAll();
            afterAction(index);
        });
    }
    onClick(ID_RECEIVING_OK, [this] { okPressed(); });
    onClick(IdCancel, [this] {
        if (po_.lines().count() > 0 && globalFunc->confirmCancel(this) != 1) return;
        done(IdCancel);
    });
    setFocus(ID_RECEIVING_LIST);
}

int POReceivingDlg::selected() {
    const int index = control(ID_RECEIVING_LIST).selectedIndex();
    return index < 0 ? 0 : index;
}

void POReceivingDlg::refresh(int select) {
    Control& list = control(ID_RECEIVING_LIST);
    list.clear();
    for (uint16_t n = 0; n < po_.lines().count(); ++n)
        list.addLine(po_.formatReceivingLine(**po_.lines().at(n)));
    const bool any = list.count() > 0;
    if (any) list.select(select >= 0 && select < list.count() ? select : 0);
    if (direct_) {
        control(ID_RECEIVING_RECEIVE).enable(any);
        control(ID_RECEIVING_DELETE).enable(any);
    }
}

void POReceivingDlg::afterAction(int select) {
    refresh(select >= 0 ? select : selected());
    setFocus(ID_RECEIVING_LIST);
}
