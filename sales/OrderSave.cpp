// The saves of an order: a new one under the append lock, an edited one, and their postings.
#include <cstdio>
#include <memory>

#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/OrderFunc.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Writes the order in the buffers as a new one and posts it to the customer's account. Returns 1
// once the order is on file, even if the account posting failed, and -1 when it was not saved.
int16_t OrderFunc::saveNewOrder() {
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return -1;
    }
    // Begun once the number is had, it lasts through the account posting.
    std::optional<journal::Save> save;
    int16_t result = -1;  // 0: the header could not be written
    {
        // Held until the items and commitments are written: no two workstations share a number.
        RecordLock slot = lockHeader(headerHandle, 0);
        // Any answer but Retry leaves the slot unlocked and result at -1, so the method ends
        // without the error message below.
        while (!slot && globalFunc->reportLockFailure(owner()) == IdRetry)
            slot = lockHeader(headerHandle, 0);
        if (slot) {
            openIndexes();
            openOutstandingIndex();
            TOrderHeader& h = header();
            FileServices::todayKey(h.date);
            h.number = nextNumber();
            h.completed = 0;
            h.beingEdited = 0;
            h.tendersApplied = 0;
            result = 0;
            // A number of 0 or less writes nothing and leaves result at 0, which brings up the
            // message.
            if (h.number > 0) {
                // The journal entry is begun before the first write of the order.
                save.emplace(journal::kOrder, plan(kNewOrder, slot.offset(), false));
                result = postNewOrder(headerHandle, itemHandle, slot.offset());
            }
            closeOutstandingIndex();
            closeIndexes();
        }
    }
    // Both files are closed before any message box, which may stay open for long.
    closeItemFile();
    closeHeaderFile();
    if (result == 0)
        MessageBox::show(owner(), "The order could not be saved.", "Error", MsgIcon::Exclamation,
                         MsgButtons::Ok);
    if (result != 1) return -1;

    const int16_t posted = postOrderTransaction();
    // Ended before the message, so the journal entry does not wait for the user.
    save.reset();
    if (posted != 1) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Order %ld was saved, but it could not be posted to the customer's account.",
                      long(header().number));
        MessageBox::show(owner(), text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
    }
    return 1;
}

// The header goes first: if it does not land at the given offset, 0 is returned before any key or
// item refers to it.
int16_t OrderFunc::postNewOrder(int headerHandle, int itemHandle, int32_t at) {
    TOrderHeader& h = header();
    if (writeHeader(headerHandle, at) != at) return 0;
    addHeaderKey(h.number, at);
    addOutstandingKey(h.number, at);
    writeItems(itemHandle);
    // A new order stays open whatever its lines: nothing has shipped yet.
    h.completed = 0;
    postInventory(0);
    return 1;
}

// Passes the order's tenders to the account posting and returns its result; saveNewOrder() takes 1
// as success.
int16_t OrderFunc::postOrderTransaction() {
    const TOrderHeader& h = header();
    ARDocument order;
    order.customerNumber = h.customerNumber;
    order.date = dateKey(h.date);
    order.number = h.number;
    order.terms = fieldText(h.terms);
    order.cash = h.cash;
    order.check = h.check;
    order.charge = h.charge;
    return std::make_unique<ARFunc>(owner())->postOrder(order);
}

void OrderFunc::postEditedOrder(int itemHandle, int32_t at, bool wasCompleted) {
    const int32_t number = header().number;
    openIndexes();
    writeItems(itemHandle);
    closeIndexes();
    // Copied after writeItems(), so changes made to the header there are stored too.
    const TOrderHeader edited = header();
    headerFile_.saveEdit(at, [&edited](TOrderHeader& stored) {
        stored = edited;
        return true;
    });
    postInventory(0);
    openOutstandingIndex();
    // A completed order loses its outstanding key and a reopened one gets it back. An order open
    // before and after keeps the key it has.
    if (edited.completed != 0)
        removeOutstandingKey(number);
    else if (wasCompleted)
        addOutstandingKey(number, at);
    closeOutstandingIndex();
}
