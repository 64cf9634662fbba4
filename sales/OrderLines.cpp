// An order's lines: the items written and read, and what they hold back of their codes' stock.
#include <memory>
#include <string>
#include <vector>

#include "sales/DocumentFiles.h"
#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Copies an order's lines between memory and the stored item records, passing each through the one
// shared item() buffer, so a record is used before the next read or clear. A line's itemOffset
// ties the steps together: loadItems sets it, writeItems rewrites in place where it is nonzero and
// appends where it is zero, and postInventory takes zero to mean nothing was held before. Shipped
// quantities are stored as before plus now, and loading puts that sum back into before.
void OrderFunc::fillItem(const TLineItem& line) {
    TOrderItem& i = item();
    i.number = header().number;
    setFieldText(i.stockCode, fieldText(line.code));
    i.ordered = line.ordered;
    i.shipped = line.before + line.now;
    i.unitPrice = line.price;
    i.removed = line.removed;
    setFieldText(i.text, fieldText(line.text));
}

// With ordered 10, before 4 and now 3, the stored shipped is 7; reloading gives before 7 and now
// 0, so writing an untouched line does not count the shipment twice. savedQuantity keeps the
// ordered figure on file for postInventory to compare with later edits.
void OrderFunc::loadItem(TLineItem& line) {
    const TOrderItem& i = item();
    setFieldFull(line.code, fieldText(i.stockCode));
    line.ordered = i.ordered;
    line.savedQuantity = i.ordered;
    line.before = i.shipped;
    line.now = 0;
    line.price = i.unitPrice;
    setFieldFull(line.text, fieldText(i.text));
}

// Adds to lines() without emptying it, so a caller that reuses the object frees the old lines
// first. An order without items still answers 1.
int16_t OrderFunc::loadItems(int handle, int32_t number) {
    const int codeHandle = openDataFile(FileServices::kRead);
    if (codeHandle <= 0) return -1;
    openIndex();
    // An index the caller already had open stays open at the end, since the caller may be in the
    // middle of a walk through it.
    const bool indexWasOpen = itemIndex_.has_value();
    if (!indexWasOpen) itemIndex_.emplace(kOrderItemIndex);
    const std::string key = numberKey(number);
    KeyEntry at;
    for (int16_t found = itemIndex_->locate(key, at); found == KeyIndex::kFound && at.key == key;
         found = itemIndex_->next(at)) {
        if (handle != itemFile_.handle() || itemFile_.readEntry(kOrderItemIndex, at) != 1) continue;
        TLineItem* line = new TLineItem;
        if (line == nullptr) break;
        // The code is the item's own: a code no longer on file keeps it, not the one before.
        if (readByCode(codeHandle, fieldText(item().stockCode)) == 1) fillLineItem(*line);
        // Runs after fillLineItem so that the order's own price and text replace anything the code
        // lookup put there.
        loadItem(*line);
        if (line->serialized != 0) line->serials = std::make_unique<SortedSerialItems>(50, 50);
        line->itemOffset = at.offset;
        lines().insert(line);
    }
    if (!indexWasOpen) itemIndex_.reset();
    closeIndex();
    closeDataFile();
    return 1;
}

// Stored lines are rewritten in place; the new ones go as one run at the end, their keys
// added together under one hold of the index.
int16_t OrderFunc::writeItems(int handle) {
    const int32_t number = header().number;
    bool allWritten = true;
    bool complete = true;
    std::vector<const TLineItem*> added;
    std::vector<TOrderItem> appended;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        clearItem();
        fillItem(line);
        // Ordered 10 with 7 shipped keeps the order open. Removed lines don't count, so an order
        // with no other lines comes out completed.
        if (line.removed == 0 && item().shipped < item().ordered) complete = false;
        if (header().purged == 1) item().removed = 1;
        if (line.itemOffset == 0) {
            added.push_back(&line);
            // The record is copied because item() is cleared for the next line; added and appended
            // grow together, so their positions match.
            appended.push_back(item());
            continue;
        }
        const int32_t at = writeItem(handle, line.itemOffset);
        if (!settleItemEntry(*this, line, number, at)) allWritten = false;
    }
    const std::vector<int32_t> offsets = appendItems(handle, appended);
    const auto settle = [&](const TLineItem& line, int32_t at) {
        return settleItemEntry(*this, line, number, at);
    };
    if (!settleAppendedEntries<TLineItem>(itemIndex_, added, offsets, settle)) allWritten = false;
    header().completed = complete ? 1 : 0;
    return allWritten ? 1 : 0;
}

// A loaded line held ordered - shipped as it was saved; the shipments released the rest.
int16_t OrderFunc::postInventory(int16_t voiding) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    lookUpCodes(lines());
    bool allPosted = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        const float held =
            line.itemOffset != 0 ? orderCommitment(line.savedQuantity, line.before) : 0;
        // Only the difference is posted: saved 10, before 4 and ordered now 12 held 6 and holds 8,
        // so 2 is posted; voiding it posts -6.
        const float holds =
            voiding != 0 || line.removed != 0 ? 0 : orderCommitment(line.ordered, line.before);
        if (holds != held && postQuantities(fieldText(line.code), 0, holds - held, handle) != 1)
            allPosted = false;
    }
    closeIndex();
    closeDataFile();
    return allPosted ? 1 : 0;
}

// Needs the item index open, and answers false without it. Only a definite kNotFound counts as
// having no items, so a failed lookup does not make an order voided.
bool OrderFunc::isVoided() {
    const TOrderHeader& h = header();
    if (h.completed != 1 || h.cash != 0 || h.check != 0 || h.charge != 0 || h.account != 0 ||
        h.subtotal != 0 || h.tax != 0 || h.gst != 0 || h.balance != 0 || !itemIndex_)
        return false;
    KeyEntry item;
    return itemIndex_->find(numberKey(h.number), item) == KeyIndex::kNotFound;
}

int16_t OrderFunc::hasAlternateAddress() const {
    const TOrderHeader& h = headerFile_.record();
    return !fieldText(h.altName).empty() && !fieldText(h.altStreet1).empty() &&
                   !fieldText(h.altCity).empty() && !fieldText(h.altState).empty() &&
                   !fieldText(h.altZip).empty()
               ? 1
               : 0;
}
