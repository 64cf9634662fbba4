#include "sales/OrderFunc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "sales/ARFunc.h"
#include "sales/DocumentFiles.h"
#include "services/GlobalFunc.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

const RecordFileSpec<TOrderHeader> kOrderFile{"ORDER.DAT", offsetof(TOrderHeader, beingEdited)};

const IndexSpec<TOrderHeader> kOrderIndex{
    "ORDER.IDX", KeyIndex::kUniqueKeys,
    [](const TOrderHeader& h, int32_t) { return numberKey(h.number); }};

const IndexSpec<TOrderHeader> kOutstandingIndex{
    "ORDEROUT.IDX", KeyIndex::kUniqueKeys,
    [](const TOrderHeader& h, int32_t) { return numberKey(h.number); },
    [](const TOrderHeader& h) { return h.completed == 0; }};

const RecordFileSpec<TOrderItem> kOrderItemFile{"OE_ITEMS.DAT"};

const IndexSpec<TOrderItem> kOrderItemIndex{
    "OE_ITEMS.IDX", KeyIndex::kEqualKeys,
    [](const TOrderItem& i, int32_t) { return numberKey(i.number); }};

OrderFunc::OrderFunc(Window* owner)
    : InvoiceFunc(owner), headerFile_(kOrderFile), itemFile_(kOrderItemFile) {}

OrderFunc::~OrderFunc() = default;

// ---- file layer

void OrderFunc::clearHeader() {
    headerFile_.clear();
}

void OrderFunc::clearItem() {
    itemFile_.clear();
}

int OrderFunc::openHeaderFile(int16_t mode) {
    return headerFile_.open(mode);
}

int OrderFunc::openItemFile(int16_t mode) {
    return itemFile_.open(mode);
}

void OrderFunc::closeHeaderFile() {
    headerFile_.close();
}

void OrderFunc::closeItemFile() {
    itemFile_.close();
}

int16_t OrderFunc::createFiles() {
    return docfiles::create(headerFile_, itemFile_);
}

int16_t OrderFunc::readHeader(int handle, int32_t offset) {
    return docfiles::read(headerFile_, handle, offset);
}

int16_t OrderFunc::readItem(int handle, int32_t offset) {
    return docfiles::read(itemFile_, handle, offset);
}

int32_t OrderFunc::writeHeader(int handle, int32_t offset) {
    return docfiles::write(headerFile_, handle, offset);
}

int32_t OrderFunc::writeItem(int handle, int32_t offset) {
    return docfiles::writeItem(itemFile_, handle, offset);
}

RecordLock OrderFunc::lockHeader(int handle, int32_t offset) {
    return docfiles::lock(headerFile_, handle, offset);
}

// ---- keys

int16_t OrderFunc::openIndexes() {
    if (!orderIndex_) orderIndex_.emplace(kOrderIndex);
    if (!itemIndex_) itemIndex_.emplace(kOrderItemIndex);
    return 1;
}

int16_t OrderFunc::closeIndexes() {
    orderIndex_.reset();
    itemIndex_.reset();
    return 1;
}

int16_t OrderFunc::openOutstandingIndex() {
    if (!outstandingIndex_) outstandingIndex_.emplace(kOutstandingIndex);
    return 1;
}

int16_t OrderFunc::closeOutstandingIndex() {
    outstandingIndex_.reset();
    return 1;
}

namespace {
int16_t addNumberEntry(std::optional<KeyIndex>& index, int32_t number, int32_t offset) {
    return index && index->add(numberKey(number), offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t removeNumberEntry(std::optional<KeyIndex>& index, int32_t number, int32_t offset) {
    return index && index->remove(numberKey(number), offset) == KeyIndex::kFound ? 1 : -1;
}
}  // namespace

int16_t OrderFunc::addHeaderKey(int32_t number, int32_t offset) {
    return addNumberEntry(orderIndex_, number, offset);
}

int16_t OrderFunc::removeHeaderKey(int32_t number, int32_t offset) {
    return removeNumberEntry(orderIndex_, number, offset);
}

int16_t OrderFunc::addOutstandingKey(int32_t number, int32_t offset) {
    return addNumberEntry(outstandingIndex_, number, offset);
}

int16_t OrderFunc::removeOutstandingKey(int32_t number) {
    if (!outstandingIndex_) return -1;
    KeyEntry found;
    if (outstandingIndex_->find(numberKey(number), found) != KeyIndex::kFound) return -1;
    return removeNumberEntry(outstandingIndex_, number, found.offset);
}

int16_t OrderFunc::addItemKey(int32_t number, int32_t offset) {
    return addNumberEntry(itemIndex_, number, offset);
}

int16_t OrderFunc::removeItemKey(int32_t number, int32_t offset) {
    return removeNumberEntry(itemIndex_, number, offset);
}

// ---- numbering

int32_t OrderFunc::nextNumber() {
    if (!orderIndex_) return -1;
    const int32_t last =
        lastDocumentNumber(*orderIndex_, headerFile_, offsetof(TOrderHeader, number),
                           {{itemFile_, offsetof(TOrderItem, number)}});
    return last < 0 ? -1 : last + 1;
}

// The number-sequence placeholder (offset 0) is no order: record 0 is the file's header.
int32_t OrderFunc::findOrder(int32_t number) {
    if (!orderIndex_) return -1;
    KeyEntry found;
    if (orderIndex_->find(numberKey(number), found) != KeyIndex::kFound || found.offset <= 0)
        return -1;
    return found.offset;
}

// ---- lines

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

int16_t OrderFunc::loadItems(int handle, int32_t number) {
    const int codeHandle = openDataFile(FileServices::kRead);
    if (codeHandle <= 0) return -1;
    openIndex();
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

int16_t OrderFunc::writeItems(int handle) {
    const int32_t number = header().number;
    bool allWritten = true;
    bool complete = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        clearItem();
        fillItem(line);
        if (line.removed == 0 && item().shipped < item().ordered) complete = false;
        if (header().purged == 1) item().removed = 1;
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
    header().completed = complete ? 1 : 0;
    return allWritten ? 1 : 0;
}

// A loaded line held ordered - shipped as it was saved; the shipments released the rest.
int16_t OrderFunc::postInventory(int16_t voiding) {
    const int handle = openDataFile(FileServices::kReadWrite);
    if (handle <= 0) return -1;
    openIndex();
    bool allPosted = true;
    for (uint16_t n = 0; n < lines().count(); ++n) {
        const TLineItem& line = **lines().at(n);
        const float held =
            line.itemOffset != 0 ? orderCommitment(line.savedQuantity, line.before) : 0;
        const float holds =
            voiding != 0 || line.removed != 0 ? 0 : orderCommitment(line.ordered, line.before);
        if (holds != held && postQuantities(fieldText(line.code), 0, holds - held, handle) != 1)
            allPosted = false;
    }
    closeIndex();
    closeDataFile();
    return allPosted ? 1 : 0;
}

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

// ---- usage scans

// The list is sorted by code; each indexed item takes out at most its own code. The scan runs to
// its end: the purge that asks decides on what is left.
int16_t OrderFunc::scanStockCodes(CDSummaryDCollection& codes) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    int16_t result = 1;
    KeyEntry at;
    if (itemIndex_->first(at) == KeyIndex::kFound) {
        const std::unique_ptr<ProgressUi> progress =
            recordFileUi().openProgressWithoutCancel("Scanning Orders");
        do {
            progress->checkCancel();
            if (codes.count() == 0) break;
            if (itemFile_.readEntry(kOrderItemIndex, at) != 1) {
                // An item that could not be read may name any code: nothing was checked.
                if (!itemFile_.readFailed()) continue;
                result = -1;
                break;
            }
            const std::string_view code = fieldText(item().stockCode);
            for (uint16_t n = 0; n < codes.count(); ++n) {
                const std::string_view listed = fieldText((**codes.at(n)).code);
                if (listed < code) continue;
                if (listed == code) codes.atFree(n);
                break;
            }
        } while (itemIndex_->next(at) == KeyIndex::kFound);
    }
    closeIndexes();
    closeItemFile();
    return result;
}

// ---- the save of a new order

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
        while (!slot && globalFunc->reportLockFailure(owner()) == 4)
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
            if (h.number > 0) {
                save.emplace(journal::kOrder, plan(kNewOrder, slot.offset(), false));
                result = postNewOrder(headerHandle, itemHandle, slot.offset());
            }
            closeOutstandingIndex();
            closeIndexes();
        }
    }
    closeItemFile();
    closeHeaderFile();
    if (result == 0)
        MessageBox::show(owner(), "The order could not be saved.", "Error", MsgIcon::Exclamation,
                         MsgButtons::Ok);
    if (result != 1) return -1;

    const int16_t posted = postOrderTransaction();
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
    const TOrderHeader edited = header();
    headerFile_.saveEdit(at, [&edited](TOrderHeader& stored) {
        stored = edited;
        return true;
    });
    postInventory(0);
    openOutstandingIndex();
    if (edited.completed != 0)
        removeOutstandingKey(number);
    else if (wasCompleted)
        addOutstandingKey(number, at);
    closeOutstandingIndex();
}
