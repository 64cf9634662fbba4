// The invoices. INVOICE.DAT (headers; record 0 holds the recalculation request) with
// INVOICE.IDX (number, unique) and INVDATE.IDX (date, equal keys); INVITEMS.DAT (lines) with
// INVITEMS.IDX (the invoice number, one entry per live item). The header and item files are the
// document layer's (sales/DocumentFiles.h), shared with the orders. A save is one journaled unit
// (InvoicePlan.cpp) that asks the stock codes and serial units (CodeFunc, its base), the
// customer (CustFunc) and the account (ARFunc).
#include "sales/InvoiceFunc.h"

#include <string>

#include "sales/DocumentFiles.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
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

InvoiceFunc::InvoiceFunc(Window* owner)
    : CodeFunc(owner),
      DocumentFiles(kInvoiceFile, kInvoiceItemFile),
      customers_(owner),
      lines_(std::make_unique<SortedLineItems>(50, 50, 150)) {}

InvoiceFunc::~InvoiceFunc() = default;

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
    return docfiles::addKey(itemIndex_, numberKey(number), offset);
}

int16_t InvoiceFunc::removeItemKey(int32_t number, int32_t offset) {
    return docfiles::removeKey(itemIndex_, numberKey(number), offset);
}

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
