#include "sales/InvoiceFunc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inventory/SerialKeys.h"
#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/DocumentFiles.h"
#include "sales/SortedScan.h"
#include "services/GlobalFunc.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

const RecordFileSpec<TInvoiceHeader> kInvoiceFile{
    "INVOICE.DAT", offsetof(TInvoiceHeader, beingEdited), kNoMark, [](TInvoiceHeader& h) {
        RecordFile<TInvoiceHeader>::putDataVersion(h);
        h.number = 0;  // the recalculation request
        FileServices::todayKey(h.date);
    }};

const IndexSpec<TInvoiceHeader> kInvoiceIndexes[2] = {
    {"INVOICE.IDX", KeyIndex::kUniqueKeys,
     [](const TInvoiceHeader& h, int32_t) { return numberKey(h.number); }},
    {"INVDATE.IDX", KeyIndex::kEqualKeys,
     [](const TInvoiceHeader& h, int32_t) { return dateKey(h.date); }},
};

const RecordFileSpec<TInvoiceItem> kInvoiceItemFile{"INVITEMS.DAT"};

const IndexSpec<TInvoiceItem> kInvoiceItemIndex{
    "INVITEMS.IDX", KeyIndex::kEqualKeys,
    [](const TInvoiceItem& i, int32_t) { return numberKey(i.number); }};

namespace {
constexpr uint8_t kTaxable = 0x01;
constexpr uint8_t kGstApplies = 0x02;

float round2(float value) {
    FileServices::roundMoney(value);
    return value;
}

}  // namespace

InvoiceFunc::InvoiceFunc(Window* owner)
    : CodeFunc(owner),
      customers_(owner),
      headerFile_(kInvoiceFile),
      itemFile_(kInvoiceItemFile),
      lines_(std::make_unique<SortedLineItems>(50, 50, 150)) {}

InvoiceFunc::~InvoiceFunc() = default;

// ---- file layer

void InvoiceFunc::clearHeader() {
    headerFile_.clear();
}

void InvoiceFunc::clearItem() {
    itemFile_.clear();
}

int InvoiceFunc::openHeaderFile(int16_t mode) {
    return headerFile_.open(mode);
}

int InvoiceFunc::openItemFile(int16_t mode) {
    return itemFile_.open(mode);
}

void InvoiceFunc::closeHeaderFile() {
    headerFile_.close();
}

void InvoiceFunc::closeItemFile() {
    itemFile_.close();
}

int16_t InvoiceFunc::createFiles() {
    return docfiles::create(headerFile_, itemFile_);
}

int16_t InvoiceFunc::readHeader(int handle, int32_t offset) {
    return docfiles::read(headerFile_, handle, offset);
}

int16_t InvoiceFunc::readItem(int handle, int32_t offset) {
    return docfiles::read(itemFile_, handle, offset);
}

int32_t InvoiceFunc::writeHeader(int handle, int32_t offset) {
    return docfiles::write(headerFile_, handle, offset);
}

int32_t InvoiceFunc::writeItem(int handle, int32_t offset) {
    return docfiles::writeItem(itemFile_, handle, offset);
}

RecordLock InvoiceFunc::lockHeader(int handle, int32_t offset) {
    return docfiles::lock(headerFile_, handle, offset);
}

// ---- keys

int16_t InvoiceFunc::openIndexes() {
    if (!numberIndex_) numberIndex_.emplace(kInvoiceIndexes[0]);
    if (!dateIndex_) dateIndex_.emplace(kInvoiceIndexes[1]);
    if (!itemIndex_) itemIndex_.emplace(kInvoiceItemIndex);
    return 1;
}

int16_t InvoiceFunc::closeIndexes() {
    numberIndex_.reset();
    dateIndex_.reset();
    itemIndex_.reset();
    return 1;
}

int16_t InvoiceFunc::addHeaderKeys(int32_t number, std::string_view date, int32_t offset) {
    if (!numberIndex_ || numberIndex_->add(numberKey(number), offset) != KeyIndex::kFound)
        return -1;
    return dateIndex_->add(date.substr(0, 8), offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t InvoiceFunc::addNewHeaderKeys(int32_t number, std::string_view date, int32_t offset) {
    // A settling run may meet the keys its first run added.
    if (journal::replaying()) return addHeaderKeys(number, date, offset);
    if (!numberIndex_ || numberIndex_->addUnwritten(numberKey(number), offset) != KeyIndex::kFound)
        return -1;
    if (dateIndex_->addUnwritten(date.substr(0, 8), offset) == KeyIndex::kFound) return 1;
    numberIndex_->remove(numberKey(number), offset);
    return -1;
}

int16_t InvoiceFunc::removeHeaderKeys(int32_t number, std::string_view date, int32_t offset) {
    if (!numberIndex_ || numberIndex_->remove(numberKey(number), offset) != KeyIndex::kFound)
        return -1;
    return dateIndex_->remove(date.substr(0, 8), offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t InvoiceFunc::addItemKey(int32_t number, int32_t offset) {
    return itemIndex_ && itemIndex_->add(numberKey(number), offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t InvoiceFunc::removeItemKey(int32_t number, int32_t offset) {
    return itemIndex_ && itemIndex_->remove(numberKey(number), offset) == KeyIndex::kFound ? 1 : -1;
}

// ---- numbering

int32_t InvoiceFunc::lastNumber() {
    if (!numberIndex_) return -1;
    return lastDocumentNumber(*numberIndex_, headerFile_, offsetof(TInvoiceHeader, number),
                              {{itemFile_, offsetof(TInvoiceItem, number)}});
}

int32_t InvoiceFunc::nextNumber() {
    const int32_t last = lastNumber();
    if (last < 0) return -1;
    return last > 0 ? last + 1 : 2;
}

// ---- the save of a new invoice

int16_t InvoiceFunc::saveNewInvoice(int16_t mode) {
    const KeepFilesOpen keep;
    const int headerHandle = openHeaderFile(FileServices::kReadWrite);
    if (headerHandle <= 0) return -1;
    const int itemHandle = openItemFile(FileServices::kReadWrite);
    if (itemHandle <= 0) {
        closeHeaderFile();
        return -1;
    }
    InvoiceSaveFaults faults;
    std::unique_ptr<journal::Save> save;
    {
        // Held until the stock is posted: two workstations never share a number or a slot.
        // Retry tries again with the invoice as entered.
        RecordLock slot = lockHeader(headerHandle, 0);
        while (!slot && globalFunc->reportLockFailure(owner()) == IdRetry)
            slot = lockHeader(headerHandle, 0);
        if (!slot) {
            closeItemFile();
            closeHeaderFile();
            return -1;
        }
        openIndexes();
        TInvoiceHeader& h = header();
        FileServices::todayKey(h.date);
        h.number = nextNumber();
        while (h.number < 0 && globalFunc->reportLockFailure(owner()) == IdRetry)
            h.number = nextNumber();
        if (h.number >= 0) {
            updateSerialCosts();
            save = std::make_unique<journal::Save>(journal::kNewInvoice,
                                                   plan(mode, slot.offset(), false));
        }
        if (h.number < 0 || postNew(mode, slot.offset(), faults) != 1) {
            closeIndexes();
            closeItemFile();
            closeHeaderFile();
            return -1;
        }
    }
    closeItemFile();
    closeHeaderFile();

    const ARDocument invoice = accountDocument();
    faults.account = std::make_unique<ARFunc>(owner())->postInvoice(invoice) != 1;
    postShipment();
    save.reset();

    reportFaults(header().number, faults);
    return 1;
}

int16_t InvoiceFunc::postNew(int16_t mode, int32_t at, InvoiceSaveFaults& faults) {
    openIndexes();
    const TInvoiceHeader& h = header();
    // The keys go first, as for any append: a place no record holds yet needs no look along
    // the day's invoices for an entry of its own.
    const bool keyed = addNewHeaderKeys(h.number, dateKey(h.date), at) == 1;
    if (writeHeader(headerFile_.handle(), at) != at) {
        if (keyed) removeHeaderKeys(h.number, dateKey(h.date), at);
        closeIndexes();
        return -1;
    }
    faults.items = writeItems(itemFile_.handle(), mode == kShippedMode ? 1 : 0) != 1;
    faults.stock = postInventory(mode) != 1;
    closeIndexes();
    return 1;
}

void InvoiceFunc::reportNotSaved() {
    MessageBox::show(owner(),
                     returnMode != 0 ? "The return was not saved." : "The invoice was not saved.",
                     "Error", MsgIcon::Exclamation, MsgButtons::Ok);
}

void InvoiceFunc::reportFaults(int32_t number, const InvoiceSaveFaults& faults) {
    const auto report = [&](bool fault, const char* format) {
        if (!fault) return;
        char text[160];
        std::snprintf(text, sizeof text, format, long(number));
        MessageBox::show(owner(), text, "Error", MsgIcon::Exclamation, MsgButtons::Ok);
    };
    report(faults.items, "Invoice %ld was saved, but not all of its lines could be written.");
    report(faults.stock, "Invoice %ld was saved, but its stock could not be posted.");
    report(faults.account,
           "Invoice %ld was saved, but it could not be posted to the customer's "
           "account.");
}

// ---- usage scans

// The list is sorted by code; each item takes out at most its own code. The scans run to their
// end: the purge that asks decides on what is left.
int16_t InvoiceFunc::scanCodes(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry at;
    if (itemIndex_->first(at) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        do {
            progress->checkCancel();
            if (codes.count() == 0) break;
            if (readItem(handle, at.offset) != 1) {
                // An item that could not be read may name any code: nothing was checked.
                if (!itemFile_.readFailed()) continue;
                result = -1;
                break;
            }
            takeOutMatch(codes, fieldText(item().stockCode),
                         [](const TCodeSummaryItem& c) { return fieldText(c.code); });
        } while (itemIndex_->next(at) == KeyIndex::kFound);
    }
    closeIndexes();
    closeItemFile();
    return result;
}

int16_t InvoiceFunc::removeInvoicedEntries(TSerialDCollection& units) {
    openIndexes();
    {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgress("Scanning Invoices");
        for (uint16_t n = units.count(); n-- > 0;) {
            progress->checkCancel();
            const int32_t invoice = (**units.at(n)).invoiceNumber;
            KeyEntry found;
            if (invoice != 0 && numberIndex_->find(numberKey(invoice), found) == KeyIndex::kFound)
                units.atFree(n);
        }
    }
    closeIndexes();
    return 1;
}

// ---- lines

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
    line.savedQuantity = i.quantity;
    line.price = i.unitPrice;
    line.cost = i.cost;
    line.actualCost = i.actualCost;
    line.taxFlags = i.taxFlags;
    line.serialized = i.serialized;
}

int16_t InvoiceFunc::writeItems(int handle, int16_t shippedOrder) {
    const int32_t number = header().number;
    bool allWritten = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        if (shippedOrder != 0) {
            if (line.now == 0) continue;
            clearItem();
            fillItem(line);
            const int32_t at = writeItem(handle, 0);
            allWritten = at > 0 && addItemKey(number, at) == 1 && allWritten;
            continue;
        }
        clearItem();
        fillItem(line);
        if (header().purged == 1) item().purged = 1;
        const int32_t at = writeItem(handle, line.itemOffset);
        if (at <= 0) {
            allWritten = false;
            continue;
        }
        if (line.removed != 0) {
            // A line written now for the first time never had its entry.
            if (line.itemOffset != 0) removeItemKey(number, at);
        } else if (line.itemOffset == 0 && addItemKey(number, at) != 1) {
            allWritten = false;
        }
    }
    return allWritten ? 1 : 0;
}

int16_t InvoiceFunc::readItems(int handle, int32_t number) {
    const int codeHandle = lineFilesHeld_ ? codeFileHandle() : openDataFile(FileServices::kRead);
    if (codeHandle <= 0) return -1;
    openIndex();
    const bool indexesWereOpen = itemIndex_.has_value();
    if (!indexesWereOpen) itemIndex_.emplace(kInvoiceItemIndex);
    const std::string key = numberKey(number);
    itemsRead_.clear();
    KeyEntry at;
    for (int16_t found = itemIndex_->locate(key, at); found == KeyIndex::kFound && at.key == key;
         found = itemIndex_->next(at)) {
        if (handle != itemFile_.handle() || itemFile_.readEntry(kInvoiceItemIndex, at) != 1)
            continue;
        if (lineFilesHeld_) itemsRead_.emplace_back(at.offset, item());
        TLineItem* line = new TLineItem;
        if (line == nullptr) break;
        // The code is the item's own: a code no longer on file keeps it, not the one before.
        const std::string_view code = fieldText(item().stockCode);
        if ((lineFilesHeld_ ? readByCodeOnce(codeHandle, code, codesRead_)
                            : readByCode(codeHandle, code)) == 1)
            fillLineItem(*line);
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
            if (serialkeys::invoice(record) != key) continue;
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
            if (unit.deleted == 0) cost += unit.cost;
            if (returnMode == 0) unit.invoiceNumber = header().number;
        }
        line.actualCost = cost;
    }
    return 1;
}

int16_t InvoiceFunc::postInventory(int16_t mode) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    bool allPosted = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        TLineItem& line = **lines().at(n);
        float onHand = 0;
        float allocated = 0;
        if (mode == kShippedMode) {
            // A shipment releases what the line still held, and no more: shipping beyond the
            // order must not drive the code's allocated quantity below what other orders hold.
            onHand = -line.now;
            allocated = orderCommitment(line.ordered, line.before + line.now) -
                        orderCommitment(line.savedQuantity, line.before);
        } else {
            onHand = line.savedQuantity - line.now;
        }
        if ((onHand != 0 || allocated != 0) &&
            postQuantities(fieldText(line.code), onHand, allocated, handle) != 1) {
            allPosted = false;
        }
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
    LIDCollection& set = lineSet != nullptr ? *lineSet : lines();
    subtotal = tax = taxableAmount = gstBase = gst = weight = 0;
    const float taxShare = taxRate / 100.0f;
    const float gstShare = gstRate / 100.0f;
    for (uint16_t n = 0; n < set.count(); ++n) {
        const TLineItem& line = **set.at(n);
        if (line.removed != 0) continue;
        const float q = quantityBasis == 2 ? line.ordered : line.now;
        const float p = line.price;
        const float ext = round2(p * q);
        subtotal += ext;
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
            if (taxOnGst != 0) e += g;
            const float t = round2(taxShare * e);
            tax += t;
        }
        const float w = line.weight * q;
        weight += w;
    }
    total = subtotal + tax;
    total += gst;
}

int16_t InvoiceFunc::hasAlternateAddress() const {
    const TInvoiceHeader& h = headerFile_.record();
    return !fieldText(h.altName).empty() && !fieldText(h.altStreet1).empty() &&
                   !fieldText(h.altCity).empty() && !fieldText(h.altState).empty() &&
                   !fieldText(h.altZip).empty()
               ? 1
               : 0;
}
