#include "sales/CustFunc.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/MessageBox.h"
#include "sales/CustDialogs.h"
#include "sales/CustKeys.h"
#include "sales/IndexFiles.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

using custkeys::LookupRequest;

namespace {

const RecordLayout kCustomerLayout = recordLayout<TCustomer>(
    "CUST.DAT", offsetof(TCustomer, beingEdited), offsetof(TCustomer, deleted));

}  // namespace

CustFunc::CustFunc(Window* owner)
    : owner_(owner), record_(takeCustRecord()), file_(kCustomerLayout, record_.get()) {}

CustFunc::~CustFunc() {
    closeIndexes();
    closeNumberIndex();
}

// ---- file layer

int CustFunc::openDataFile(int16_t mode) {
    return file_.openDataFile(mode);
}

void CustFunc::closeDataFile() {
    file_.close();
}

int16_t CustFunc::createDataFile() {
    return file_.createHeader();
}

int16_t CustFunc::openIndexes() {
    if (indexesOpen_) return 1;
    openOrCreateIndex("CUSTNAME.IDX", nameIndex_, 1);
    openOrCreateIndex("CUSTNUM.IDX", numberIndex_, 0);
    openOrCreateIndex("CUSTPHON.IDX", phoneIndex_, 1);
    indexesOpen_ = true;
    return 1;
}

int16_t CustFunc::closeIndexes() {
    if (!indexesOpen_) return 1;
    indexClose(nameIndex_);
    indexClose(numberIndex_);
    indexClose(phoneIndex_);
    indexesOpen_ = false;
    return 1;
}

int16_t CustFunc::openNumberIndex() {
    if (indexesOpen_ || numberIndexOpen_) return 1;
    openOrCreateIndex("CUSTNUM.IDX", numberIndex_, 0);
    numberIndexOpen_ = true;
    return 1;
}

int16_t CustFunc::closeNumberIndex() {
    if (!numberIndexOpen_) return 1;
    indexClose(numberIndex_);
    numberIndexOpen_ = false;
    return 1;
}

int32_t CustFunc::findByNumber(int32_t number) {
    IndexEntry entry = indexEntry(custkeys::numberKey(number), 0);
    return indexFind(entry, numberIndex_) == 1 ? entry.recordOffset : -1;
}

int16_t CustFunc::readRecord(int32_t offset) {
    return file_.readRecord(offset);
}

int32_t CustFunc::writeRecord(int32_t offset) {
    return file_.writeRecord(offset);
}

void CustFunc::clearRecord() {
    std::memset(record_.get(), 0, sizeof(TCustomer));
}

int32_t CustFunc::lockRecord(int32_t offset) {
    return file_.lockRecord(offset);
}

int16_t CustFunc::unlockRecord(int32_t offset) {
    return file_.unlockRecord(offset);
}

int16_t CustFunc::addKeys(std::string_view lastName, std::string_view firstName,
                          std::string_view phone, int32_t number, int32_t offset) {
    struct Added {
        IndexDescriptor* index;
        std::string key;
    };
    std::vector<Added> added;
    auto add = [&](IndexDescriptor& index, const std::string& key) {
        IndexEntry entry = indexEntry(key, offset);
        const int16_t result = indexAdd(entry, index);
        if (result == 1) added.push_back({&index, key});
        return result;
    };
    int16_t result = add(nameIndex_, custkeys::nameKey(lastName, firstName));
    if (result == 1) result = add(numberIndex_, custkeys::numberKey(number));
    if (result == 1) {
        if (const auto key = custkeys::phoneKey(phone)) result = add(phoneIndex_, *key);
    }
    if (result == 1) return 1;
    // A record with only some of its keys would be found by one lookup and not another.
    for (const Added& a : added) {
        IndexEntry entry = indexEntry(a.key, offset);
        indexDelete(entry, *a.index);
    }
    return result == 0 ? 0 : -1;
}

int16_t CustFunc::removeKeys(std::string_view lastName, std::string_view firstName,
                             std::string_view phone, int32_t number, int32_t offset) {
    auto remove = [&](IndexDescriptor& index, const std::string& key) {
        IndexEntry entry = indexEntry(key, offset);
        return indexDelete(entry, index) == 1;
    };
    // Every key is taken out even when one is missing, so none is left behind.
    bool all = remove(nameIndex_, custkeys::nameKey(lastName, firstName));
    all = remove(numberIndex_, custkeys::numberKey(number)) && all;
    if (const auto key = custkeys::phoneKey(phone)) all = remove(phoneIndex_, *key) && all;
    return all ? 1 : -1;
}

int32_t CustFunc::nextNumber() {
    IndexEntry last{};
    const int16_t found = indexLast(last, numberIndex_);
    if (found == -1) return -1;
    if (found != 1) return 1;
    const long number = std::strtol(last.key, nullptr, 10);
    return number > 0 && number < INT32_MAX ? int32_t(number + 1) : 1;
}

// ---- dialogs

int16_t CustFunc::readDialogFields() {
    CustDlg dialog(owner_, salesids::kCustDlg, *record_);
    if (dialog.result() != IdOk) return -1;
    dialog.storeFields(*record_);
    return 1;
}

void CustFunc::badCheckWarning(Window* owner) {
    MessageBox::show(owner,
                     "The selected customer has bad check or past due balance.  Contact your "
                     "manager.",
                     "Warning", MsgIcon::Information, MsgButtons::Ok);
}

// ---- lookup

int16_t CustFunc::askCustomer(std::string& text, int16_t promptMode) {
    std::string typed;
    CustNameEntryDlg dialog(owner_, salesids::kCustNameEntryDlg, typed, promptMode);
    if (dialog.result() != IdOk) return -1;
    text = trimmed(typed);
    return 1;
}

int32_t CustFunc::askCustomerNumber(int16_t allowNew, int16_t promptMode) {
    for (;;) {
        clearRecord();
        std::string text;
        if (askCustomer(text, promptMode) != 1) return -1;
        const LookupRequest request = custkeys::parseLookup(text);
        int32_t number = -1;
        switch (request.kind) {
            case LookupRequest::Kind::Number:
                openNumberIndex();
                if (findByNumber(request.number) >= 0) number = request.number;
                closeNumberIndex();
                break;
            case LookupRequest::Kind::Phone:
                number = findByPhone(request.text, allowNew);
                break;
            case LookupRequest::Kind::Name:
                number = findByName(text, allowNew);
                break;
        }
        if (number >= 0) return number;
    }
}

int16_t CustFunc::selectCustomer(int16_t allowNew) {
    const int32_t number = askCustomerNumber(allowNew, 5);
    if (number < 0) return -1;
    return readByNumber(number);
}

bool CustFunc::isLive(int32_t number) const {
    return record_->deleted == 0 && record_->number == number;
}

int16_t CustFunc::readByNumber(int32_t number) {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    openNumberIndex();
    const int32_t offset = findByNumber(number);
    closeNumberIndex();
    // A key whose record no longer carries it finds nobody.
    const bool read = offset > 0 && readRecord(offset) == 1 && isLive(number);
    closeDataFile();
    if (read) return 1;
    clearRecord();
    return -1;
}

int32_t CustFunc::findByName(const std::string& text, int16_t allowNew) {
    const LookupRequest request = custkeys::parseLookup(text);
    return pickFromIndex(Walk::Name, request.text, request.prefix, request.text, allowNew);
}

int32_t CustFunc::findByPhone(const std::string& text, int16_t allowNew) {
    return pickFromIndex(Walk::Phone, text, false, text, allowNew);
}

int32_t CustFunc::pickFromIndex(Walk walk, const std::string& searched, bool prefix,
                                const std::string& proposedName, int16_t allowNew) {
    if (openDataFile(FileServices::kRead) <= 0) return -1;
    openIndexes();
    IndexDescriptor& index = walk == Walk::Name ? nameIndex_ : phoneIndex_;
    IndexEntry entry = indexEntry(walk == Walk::Name ? custkeys::upper(searched) : searched, 0);
    std::vector<std::string> lines;
    bool cancelled = false;
    int16_t at = indexLocate(entry, index);
    if (at == 0 || at == 1) {
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        for (at = 1; at == 1; at = indexNext(entry, index)) {
            if (progress->checkCancel()) {
                cancelled = true;
                break;
            }
            if (walk == Walk::Phone) {
                const int order = std::strcmp(entry.key, searched.c_str());
                if (order > 0) break;
                if (order < 0) continue;
            }
            if (readRecord(entry.recordOffset) != 1 || record_->deleted) continue;
            if (walk == Walk::Name) {
                const int order =
                    custkeys::compareName(fieldText(record_->lastName), searched, prefix);
                if (order > 0) break;
                if (order < 0) continue;
                lines.push_back(
                    custkeys::pickLine(entry.key, custkeys::pickStreet(*record_), record_->number));
            } else {
                lines.push_back(custkeys::pickLine(custkeys::storedName(*record_),
                                                   custkeys::pickStreet(*record_),
                                                   record_->number));
            }
        }
    }
    closeIndexes();
    closeDataFile();
    if (cancelled) return -1;
    SelectCustDlg dialog(owner_, salesids::kSelectCustDlg, lines, uint8_t(allowNew ? 1 : 0),
                         proposedName, *this);
    return dialog.selectedNumber();
}

// ---- new customer

int16_t CustFunc::newCustomer(const std::string& initialLastName) {
    clearRecord();
    setFieldFull(record_->lastName, initialLastName);
    if (readDialogFields() != 1) return -1;
    for (;;) {
        const int16_t appended = appendCustomer();
        if (appended == 1) return 1;
        // A lock not obtained wrote nothing: Retry goes again with the form as filled in.
        if (appended < 0 || globalFunc->reportLockFailure(owner_) != IdRetry) return -1;
    }
}

// Under the lock on the end of CUST.DAT, so that two workstations cannot take one number:
// the number, the keys, then the record; a record that cannot be written takes its keys back.
int16_t CustFunc::appendCustomer() {
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    const int32_t offset = lockRecord(0);
    if (offset < 0) {
        closeDataFile();
        return 0;
    }
    openIndexes();
    int16_t result = 0;
    const int32_t number = nextNumber();
    if (number > 0) {
        TCustomer& c = *record_;
        c.number = number;
        globalFunc->todayKey(c.dateAdded);
        c.beingEdited = 0;
        c.deleted = 0;
        const int16_t keyed = addKeys(fieldText(c.lastName), fieldText(c.firstName),
                                      fieldText(c.phone), number, offset);
        if (keyed == 1) {
            result = 1;
            if (writeRecord(offset) != offset) {
                removeKeys(fieldText(c.lastName), fieldText(c.firstName), fieldText(c.phone),
                           number, offset);
                result = -1;
            }
        } else if (keyed == 0) {
            result = -1;
        }
    }
    closeIndexes();
    unlockRecord(offset);
    closeDataFile();
    return result;
}

// ---- edit customer

void CustFunc::reportNotSaved() {
    MessageBox::show(owner_, "The changes to this customer were not saved.", "Error",
                     MsgIcon::Exclamation, MsgButtons::Ok);
}

void CustFunc::editCustomer() {
    clearRecord();
    const int32_t number = askCustomerNumber(0, 1);
    if (number < 0) return;
    if (openDataFile(FileServices::kReadWrite) <= 0) return;
    openNumberIndex();
    int32_t offset = findByNumber(number);
    closeNumberIndex();
    if (offset <= 0) {
        closeDataFile();
        return;
    }
    if (lockRecord(offset) != offset) {
        globalFunc->reportLockFailure(owner_);
        closeDataFile();
        return;
    }
    bool marked = readRecord(offset) == 1 && isLive(number);
    if (marked) {
        record_->beingEdited = 1;
        marked = writeRecord(offset) == offset;
    }
    unlockRecord(offset);
    closeDataFile();
    if (!marked) return;

    // OK or Cancel, the record goes back with its mark cleared (and with any notes accepted).
    readDialogFields();
    record_->beingEdited = 0;
    for (;;) {
        const int16_t saved = saveEdited(number, offset);
        if (saved == 1) return;
        if (saved == 0 && globalFunc->reportLockFailure(owner_) == IdRetry) continue;
        reportNotSaved();
        return;
    }
}

// The record is read again under its lock before the edited one replaces it: while the form
// was open another workstation may have packed the file (the customer now lies elsewhere) or
// deleted the customer (nothing may be written then).
int16_t CustFunc::saveEdited(int32_t number, int32_t& offset) {
    const TCustomer edited = *record_;
    if (openDataFile(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = -1;
    for (bool moved = false;; moved = true) {
        if (lockRecord(offset) != offset) {
            result = 0;
            break;
        }
        const bool same = readRecord(offset) == 1 && isLive(number);
        const TCustomer stored = *record_;
        *record_ = edited;
        if (same && writeRecord(offset) == offset) result = 1;
        unlockRecord(offset);
        if (result == 1) {
            rekey(stored, offset);
            break;
        }
        if (same || moved) break;
        openNumberIndex();
        const int32_t now = findByNumber(number);
        closeNumberIndex();
        if (now <= 0 || now == offset) break;
        offset = now;
    }
    *record_ = edited;
    closeDataFile();
    return result;
}

// Keys follow the names and phone as they now stand; those of the record just replaced go.
int16_t CustFunc::rekey(const TCustomer& before, int32_t offset) {
    const TCustomer& after = *record_;
    if (!custkeys::keysChanged(before, after)) return 1;
    openIndexes();
    removeKeys(fieldText(before.lastName), fieldText(before.firstName), fieldText(before.phone),
               before.number, offset);
    const int16_t added = addKeys(fieldText(after.lastName), fieldText(after.firstName),
                                  fieldText(after.phone), after.number, offset);
    closeIndexes();
    return added;
}
