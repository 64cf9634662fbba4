// An invoice's lines: the items written and read with their serial units, the stock postings
// and the totals.
#include <string>
#include <vector>

#include "inventory/SerialKeys.h"
#include "sales/DocumentFiles.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {
// Carries an invoice's lines between memory and its item records, posts their effect on stock and
// works out the totals. Records pass through one shared current item: reading goes from the index
// to the record to a new line, and writing goes from the line through a cleared item to the file.
// Reading also sets the saved quantity and record offset that later tell a changed line from a new
// one, so lines must be read before they are rewritten or posted. While the line files are held,
// the reading methods leave them open for the next invoice.
constexpr uint8_t kTaxable = 0x01;
constexpr uint8_t kGstApplies = 0x02;

// Works on its own copy, so the caller keeps the unrounded value.
float round2(float value) {
    FileServices::roundMoney(value);
    return value;
}

}  // namespace

// Sets only the fields a line carries. The caller clears the item first and adds the purged mark
// afterwards.
void InvoiceFunc::fillItem(const TLineItem& line) {
    TInvoiceItem& i = item();
    i.number = header().number;
    setFieldFull(i.stockCode, fieldText(line.code));
    setFieldFull(i.text, fieldText(line.text));
    i.quantity = line.now;
    i.unitPrice = line.price;
    i.cost = line.cost;
    i.actualCost = line.actualCost;
    i.taxFlags = line.taxFlags;
    i.serialized = line.serialized;
}

void InvoiceFunc::loadItem(TLineItem& line) {
    const TInvoiceItem& i = item();
    setFieldFull(line.code, fieldText(i.stockCode));
    setFieldFull(line.text, fieldText(i.text));
    line.now = i.quantity;
    // Keeps the stored quantity apart from the editable one, because postInventory posts the
    // difference between them.
    line.savedQuantity = i.quantity;
    line.price = i.unitPrice;
    line.cost = i.cost;
    line.actualCost = i.actualCost;
    line.taxFlags = i.taxFlags;
    line.serialized = i.serialized;
}

// Stored lines are rewritten in place; the new ones go as one run at the end, their keys
// added together under one hold of the index.
int16_t InvoiceFunc::writeItems(int handle, int16_t shippedOrder) {
    const int32_t number = header().number;
    bool allWritten = true;
    std::vector<const TLineItem*> added;
    std::vector<TInvoiceItem> appended;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        if (shippedOrder != 0 && line.now == 0) continue;
        // One item buffer serves every line, so fields that fillItem leaves alone would otherwise
        // carry over from the line before.
        clearItem();
        fillItem(line);
        if (shippedOrder == 0 && header().purged == 1) item().purged = 1;
        // An offset of zero marks a line not yet stored. With a shipped order the offset is not
        // used as a place to rewrite, so all its lines are appended.
        if (shippedOrder != 0 || line.itemOffset == 0) {
            added.push_back(&line);
            // The item is copied because the next pass clears it. Both vectors grow together, so
            // each appended record keeps the position of its line.
            appended.push_back(item());
            continue;
        }
        const int32_t at = writeItem(handle, line.itemOffset);
        // A failure here lowers the result to 0 but does not stop the remaining lines from being
        // written.
        if (!settleItemEntry(*this, line, number, at)) allWritten = false;
    }
    const std::vector<int32_t> offsets = appendItems(handle, appended);
    // A shipped order's lines are new to the invoice whatever the order's items were.
    const auto settle = [&](const TLineItem& line, int32_t at) {
        return shippedOrder != 0 ? at > 0 && addItemKey(number, at) == 1
                                 : settleItemEntry(*this, line, number, at);
    };
    if (!settleAppendedEntries<TLineItem>(itemIndex_, added, offsets, settle)) allWritten = false;
    return allWritten ? 1 : 0;
}

int16_t InvoiceFunc::readItems(int handle, int32_t number) {
    const int codeHandle = lineFilesHeld_ ? codeFileHandle() : openDataFile(FileServices::kRead);
    if (codeHandle <= 0) return -1;
    openIndex();
    // Only an index opened here is closed below; a caller already walking with it keeps it open.
    const bool indexesWereOpen = itemIndex_.has_value();
    if (!indexesWereOpen) itemIndex_.emplace(kInvoiceItemIndex);
    const std::string key = numberKey(number);
    itemsRead_.clear();
    KeyEntry at;
    // Entries sharing the invoice number follow one another, so the loop ends at the first
    // different key.
    for (int16_t found = itemIndex_->locate(key, at); found == KeyIndex::kFound && at.key == key;
         found = itemIndex_->next(at)) {
        if (handle != itemFile_.handle() || itemFile_.readEntry(kInvoiceItemIndex, at) != 1)
            continue;
        // Keeps the record as stored, so that writeChangedItems can compare bytes and skip lines
        // that come out the same.
        if (lineFilesHeld_) itemsRead_.emplace_back(at.offset, item());
        TLineItem* line = new TLineItem;
        if (line == nullptr) break;
        // The code is the item's own: a code no longer on file keeps it, not the one before.
        const std::string_view code = fieldText(item().stockCode);
        if ((lineFilesHeld_ ? readByCodeOnce(codeHandle, code, codesRead_)
                            : readByCode(codeHandle, code)) == 1)
            fillLineItem(*line);
        // Must follow fillLineItem: the text, price and costs stored on the invoice then replace
        // anything filled in from the code.
        loadItem(*line);
        if (line->serialized != 0) line->serials = std::make_unique<SortedSerialItems>(50, 50);
        line->itemOffset = at.offset;
        lines().insert(line);
    }
    if (!indexesWereOpen) itemIndex_.reset();
    if (!lineFilesHeld_) {
        closeIndex();
        closeDataFile();
    }
    loadSerials(number);
    return 1;
}

int16_t InvoiceFunc::loadSerials(int32_t number) {
    const int handle =
        lineFilesHeld_ ? unitFileHandle() : SerialFunc::openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openInvoiceIndex();
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        if (line.serialized == 0 || !line.serials) continue;
        const std::string key = serialkeys::codeDocument(fieldText(line.code), number);
        KeyEntry at;
        for (int16_t found = invoiceIndex_.keys->locate(key, at);
             found == KeyIndex::kFound && at.key == key; found = invoiceIndex_.keys->next(at)) {
            if (SerialFunc::readRecord(handle, at.offset) != 1) continue;
            const TSerialStruct& record = currentUnit();
            // Checks the record against the key it was found under, and passes over an entry whose
            // unit now belongs to another code or invoice.
            if (serialkeys::invoice(record) != key) continue;
            // The current unit is reused by the next read, so the line needs a copy of its own.
            auto* unit = new TSerialStruct(record);
            if (unit == nullptr) break;
            unit->setLoadedSerial(std::string(fieldText(record.serialNumber)).c_str());
            unit->loadedOffset = at.offset;
            line.serials->insert(unit);
        }
    }
    if (lineFilesHeld_) return 1;
    closeInvoiceIndex();
    SerialFunc::closeDataFile();
    return 1;
}

// A return keeps each unit on the invoice it came from, so that the serial posting releases it
// back into stock. Units taken off a line count in neither its quantity nor its cost.
int16_t InvoiceFunc::updateSerialCosts() {
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        if (line.serialized == 0 || !line.serials) continue;
        float cost = 0;
        for (uint16_t u = 0; u < line.serials->count(); ++u) {
            TSerialStruct& unit = **line.serials->at(u);
            // With units costing 100 and 120 and a deleted one costing 80, the line's cost becomes
            // 220.
            if (unit.deleted == 0) cost += unit.cost;
            if (returnMode == 0) unit.invoiceNumber = header().number;
        }
        line.actualCost = cost;
    }
    return 1;
}

// Chooses between return and invoice by the same test as postInventory, so units are locked for
// the kind of posting that follows.
int16_t InvoiceFunc::lockLineUnits() {
    return lockPostedUnits(lines(), returnMode != 0 ? kReturn : kInvoice);
}

// Returns -1 when the data file cannot be opened and nothing was posted, 0 when some posting
// failed, and 1 otherwise. Lines after a failed one are still posted.
int16_t InvoiceFunc::postInventory(int16_t mode) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    lookUpCodes(lines());
    bool allPosted = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        float onHand = 0;
        float allocated = 0;
        if (mode == kShippedMode) {
            // A shipment releases what the line still held, and no more: shipping beyond the
            // order must not drive the code's allocated quantity below what other orders hold.
            onHand = -line.now;
            // The commitment after this shipment less the one before it, so a negative result
            // lowers the allocated quantity.
            allocated = orderCommitment(line.ordered, line.before + line.now) -
                        orderCommitment(line.savedQuantity, line.before);
        } else {
            // A line saved with 5 and now at 3 puts 2 back on hand; one saved with 0 and now at 3
            // takes 3 off.
            onHand = line.savedQuantity - line.now;
        }
        if ((onHand != 0 || allocated != 0) &&
            postQuantities(fieldText(line.code), onHand, allocated, handle) != 1) {
            allPosted = false;
        }
        // Stands apart from the quantity test because units can be exchanged while the quantity
        // stays the same.
        if (line.serialized != 0 && line.serials && line.serials->count() > 0 &&
            updateSerials(*line.serials, returnMode != 0 ? kReturn : kInvoice, 0) != 1) {
            allPosted = false;
        }
    }
    closeIndex();
    closeDataFile();
    return allPosted ? 1 : 0;
}

// Every product and sum is held as a 4-byte float, as the stored totals always were.
void InvoiceFunc::computeTotals(uint8_t taxExempt, float taxRate, uint8_t noGst, float gstRate,
                                uint8_t taxOnGst, int16_t quantityBasis, LIDCollection* lineSet) {
    // Without a set of its own, the call totals the invoice's lines.
    LIDCollection& set = lineSet != nullptr ? *lineSet : lines();
    subtotal = tax = taxableAmount = gstBase = gst = weight = 0;
    const float taxShare = taxRate / 100.0f;
    const float gstShare = gstRate / 100.0f;
    for (uint16_t n = 0; n < set.count(); ++n) {
        const TLineItem& line = **set.at(n);
        if (line.removed != 0) continue;
        // Basis 2 charges the ordered quantity; any other value charges the current one.
        const float q = quantityBasis == 2 ? line.ordered : line.now;
        const float p = line.price;
        const float ext = round2(p * q);
        subtotal += ext;
        // Starts at zero for each line, so a line without GST adds none to its tax base.
        float g = 0;
        if (noGst == 0 && (line.taxFlags & kGstApplies) != 0) {
            const float e = round2(p * q);
            gstBase += e;
            g = round2(gstShare * e);
            gst += g;
        }
        if (taxExempt == 0 && (line.taxFlags & kTaxable) != 0) {
            float e = round2(p * q);
            taxableAmount += e;
            // Two at 10.00 with 5% GST and 8% tax give GST of 1.00 and tax of 1.68 on 21.00, or
            // 1.60 without tax on GST. The taxable amount stays 20.00 either way, as it was added
            // before this step.
            if (taxOnGst != 0) e += g;
            const float t = round2(taxShare * e);
            tax += t;
        }
        const float w = line.weight * q;
        weight += w;
    }
    // Shipping, payments and deposits are left out; recalculate brings them into the balance
    // itself.
    total = subtotal + tax;
    total += gst;
}

// All five fields must be filled; a single empty one makes the answer 0.
int16_t InvoiceFunc::hasAlternateAddress() const {
    const TInvoiceHeader& h = headerFile_.record();
    return !fieldText(h.altName).empty() && !fieldText(h.altStreet1).empty() &&
                   !fieldText(h.altCity).empty() && !fieldText(h.altState).empty() &&
                   !fieldText(h.altZip).empty()
               ? 1
               : 0;
}
