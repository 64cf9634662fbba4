/*
 * Finds, adds and edits customers in CUST.DAT through one record buffer. A lookup turns typed text
 * into a number, straight from the number index or by walking the name or phone index into a pick
 * list; selectCustomer then reads that number's record. Adding takes the next number and writes
 * under the append lock. Editing marks the record, closes the file while the form is open, and
 * checks the record again under its lock before replacing it. Reads overwrite the buffer, so
 * saveEdited sets the entries aside first.
 */
#include "sales/CustFunc.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MessageBox.h"
#include "sales/CustDialogs.h"
#include "sales/CustKeys.h"
#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

using custkeys::LookupRequest;

const RecordFileSpec<TCustomer> kCustomerFile{"CUST.DAT", offsetof(TCustomer, beingEdited),
                                              offsetof(TCustomer, deleted)};

// The positions are fixed: pickFromIndex takes 0 and 2, kNumberIndex takes 1. Names and phones may
// repeat, numbers may not. The fourth function of the phone index leaves out customers whose phone
// yields no key.
const IndexSpec<TCustomer> kCustomerIndexes[3] = {
    {"CUSTNAME.IDX", KeyIndex::kEqualKeys,
     [](const TCustomer& c, int32_t) { return custkeys::nameKey(c); }},
    {"CUSTNUM.IDX", KeyIndex::kUniqueKeys,
     [](const TCustomer& c, int32_t) { return custkeys::numberKey(c.number); }},
    {"CUSTPHON.IDX", KeyIndex::kEqualKeys,
     [](const TCustomer& c, int32_t) { return custkeys::phoneKey(c).value_or(""); },
     [](const TCustomer& c) { return custkeys::phoneKey(c).has_value(); }},
};

namespace {
const IndexSpec<TCustomer>& kNumberIndex = kCustomerIndexes[1];
}  // namespace

CustFunc::CustFunc(Window* owner) : owner_(owner), file_(kCustomerFile) {}

int32_t CustFunc::findByNumber(int32_t number) {
    return file_.find(kNumberIndex, custkeys::numberKey(number));
}

// A last key of 1042 gives 1043. The -1 keeps a lock not had apart from an empty index, which
// gives 1. The number is sure to be free only while the caller holds the append lock, as
// appendCustomer does.
int32_t CustFunc::nextNumber() {
    KeyIndex numbers(kNumberIndex);
    KeyEntry last;
    const int16_t found = numbers.last(last);
    if (found == KeyIndex::kLockFailed) return -1;
    if (found != KeyIndex::kFound) return 1;
    const long number = std::strtol(last.key.c_str(), nullptr, 10);
    return number > 0 && number < INT32_MAX ? int32_t(number + 1) : 1;
}

int16_t CustFunc::readDialogFields() {
    CustDlg dialog(owner_, DLG_CUSTOMER, record());
    if (dialog.result() != IdOk) return -1;
    dialog.storeFields(record());
    return 1;
}

void CustFunc::badCheckWarning(Window* owner) {
    MessageBox::show(owner,
                     "The selected customer has bad check or past due balance.  Contact your "
                     "manager.",
                     "Warning", MsgIcon::Information, MsgButtons::Ok);
}

int16_t CustFunc::askCustomer(std::string& text, int16_t promptMode) {
    std::string typed;
    CustNameEntryDlg dialog(owner_, DLG_CUSTOMER_ENTRY, typed, promptMode);
    if (dialog.result() != IdOk) return -1;
    text = trimmed(typed);
    return 1;
}

// A lookup that gives no number, be it an unknown one or a cancelled pick list, leads back to the
// prompt; only Cancel at the prompt itself ends the loop with -1.
int32_t CustFunc::askCustomerNumber(int16_t allowNew, int16_t promptMode) {
    for (;;) {
        file_.clear();
        std::string text;
        if (askCustomer(text, promptMode) != 1) return -1;
        const LookupRequest request = custkeys::parseLookup(text);
        int32_t number = -1;
        switch (request.kind) {
            case LookupRequest::Kind::Number:
                if (findByNumber(request.number) > 0) number = request.number;
                file_.close();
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
    // After a walk the buffer holds the last record visited, which need not be the chosen one, so
    // the record is read again by its number.
    return readByNumber(number);
}

bool CustFunc::isLive(int32_t number) const {
    return file_.record().deleted == 0 && file_.record().number == number;
}

int16_t CustFunc::readByNumber(int32_t number) {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    const bool read = findByNumber(number) > 0;
    file_.close();
    if (read) return 1;
    file_.clear();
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
    if (file_.open(FileServices::kRead) <= 0) return -1;
    const IndexSpec<TCustomer>& spec = kCustomerIndexes[walk == Walk::Name ? 0 : 2];
    std::vector<std::string> lines;
    bool cancelled = false;
    {
        KeyIndex index(spec);
        KeyEntry at;
        // A typed SMITH need not equal any key, since a key holds the padded last name and the
        // first name. kNotFound is therefore an ordinary start too: the walk begins where locate
        // left its entry, and the comparisons below decide.
        const int16_t located =
            index.locate(walk == Walk::Name ? custkeys::upper(searched) : searched, at);
        if (located == KeyIndex::kFound || located == KeyIndex::kNotFound) {
            const auto progress = recordFileUi().openProgress("Retrieving Selections");
            const TCustomer& c = file_.record();
            for (int16_t step = KeyIndex::kFound; step == KeyIndex::kFound; step = index.next(at)) {
                if (progress->checkCancel()) {
                    cancelled = true;
                    break;
                }
                if (walk == Walk::Phone) {
                    const int order = at.key.compare(searched);
                    if (order > 0) break;
                    if (order < 0) continue;
                }
                if (file_.readEntry(spec, at) != 1) continue;
                if (walk == Walk::Name) {
                    // The last name comes from the record because the key joins both names. With
                    // the prefix Sm, Smith compares as 0 and is listed, while Snow compares higher
                    // and ends the walk.
                    const int order =
                        custkeys::compareName(fieldText(c.lastName), searched, prefix);
                    if (order > 0) break;
                    if (order < 0) continue;
                }
                const std::string name = walk == Walk::Name ? at.key : custkeys::storedName(c);
                lines.push_back(custkeys::pickLine(name, custkeys::pickStreet(c), c.number));
            }
        }
    }
    // Closed before the list opens, because its New button runs newCustomer on this same object
    // and so reuses the file and the buffer. The list opens even without lines, which keeps New
    // within reach.
    file_.close();
    if (cancelled) return -1;
    SelectCustDlg dialog(owner_, DLG_SELECT_CUSTOMER, lines, uint8_t(allowNew ? 1 : 0),
                         proposedName, *this);
    return dialog.selectedNumber();
}

int16_t CustFunc::newCustomer(const std::string& initialLastName) {
    file_.clear();
    setFieldFull(record().lastName, initialLastName);
    if (readDialogFields() != 1) return -1;
    for (;;) {
        // Each attempt opens the file and takes its number afresh, so the append lock is not held
        // while the Retry question waits.
        const int16_t appended = appendCustomer();
        if (appended == 1) return 1;
        // A lock not had wrote nothing: Retry goes again with the form as filled in.
        if (appended < 0 || globalFunc->reportLockFailure(owner_) != IdRetry) return -1;
    }
}

// The end of CUST.DAT stays locked from taking the number to the keys and the record, so that
// two workstations cannot give one number twice.
int16_t CustFunc::appendCustomer() {
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = 0;
    // The lock lives to the end of this block. When nextNumber gives -1 the result stays 0, and
    // newCustomer then offers Retry.
    if (const RecordLock place = file_.lockAppend()) {
        const int32_t number = nextNumber();
        if (number > 0) {
            TCustomer& c = record();
            c.number = number;
            globalFunc->todayKey(c.dateAdded);
            c.beingEdited = 0;
            c.deleted = 0;
            const int32_t at = file_.append(kCustomerIndexes);
            result = at > 0 ? 1 : at == RecordFileBase::kLockFailed ? 0 : -1;
        }
    }
    file_.close();
    return result;
}

void CustFunc::reportNotSaved() {
    MessageBox::show(owner_, "The changes to this customer were not saved.", "Error",
                     MsgIcon::Exclamation, MsgButtons::Ok);
}

void CustFunc::editCustomer() {
    file_.clear();
    const int32_t number = askCustomerNumber(0, 1);
    if (number < 0) return;
    if (file_.open(FileServices::kReadWrite) <= 0) return;
    int32_t offset = findByNumber(number);
    // Marked without asking: another workstation's mark on a customer only keeps the purge away.
    bool marked = false;
    if (offset > 0) {
        if (const RecordLock locked = file_.lock(offset)) {
            // The offset was looked up before the lock was had, so the record is read under the
            // lock and must still be that live customer.
            marked = file_.read(offset) == 1 && isLive(number);
            if (marked) {
                file_.markEditing(offset);
                marked = file_.write(offset) == offset;
                if (!marked) file_.editEnded(offset);
            }
        } else {
            globalFunc->reportLockFailure(owner_);
        }
    }
    file_.close();
    if (!marked) return;

    // OK or Cancel, the record goes back with its mark cleared (and with any notes accepted).
    readDialogFields();
    record().beingEdited = 0;
    // saveEdited may change offset, but the mark was registered under the first one, and editEnded
    // must name the same.
    const int32_t markedAt = offset;
    for (;;) {
        const int16_t saved = saveEdited(number, offset);
        if (saved == 0 && globalFunc->reportLockFailure(owner_) == IdRetry) continue;
        file_.editEnded(markedAt);
        if (saved != 1) reportNotSaved();
        return;
    }
}

// The record is read again under its lock before the edited one replaces it: while the form
// was open another workstation may have packed the file (the customer now lies elsewhere) or
// deleted the customer (nothing may be written then).
int16_t CustFunc::saveEdited(int32_t number, int32_t& offset) {
    const TCustomer edited = record();
    if (file_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = -1;
    for (bool moved = false;; moved = true) {
        RecordLock locked = file_.lock(offset);
        if (!locked) {
            result = 0;
            break;
        }
        const bool same = file_.read(offset) == 1 && isLive(number);
        // Kept for rekey, which needs the replaced names and phone to build the old keys. The
        // buffer then takes the edited record back for the write.
        const TCustomer stored = record();
        record() = edited;
        if (same && file_.write(offset) == offset) result = 1;
        locked.release();
        if (result == 1) {
            rekey(stored, offset);
            break;
        }
        // A failed write to the right record, or a second miss, ends the loop. After a first miss
        // the number is looked up again, and one more round runs only if it now lies at another
        // offset; otherwise the result stays -1.
        if (same || moved) break;
        const int32_t now = findByNumber(number);
        if (now <= 0 || now == offset) break;
        offset = now;
    }
    // On Retry this method is called again and takes the buffer as the edited record, so the
    // buffer must leave as it came.
    record() = edited;
    file_.close();
    return result;
}

// Keys follow the names and phone as they now stand; those of the record just replaced go.
void CustFunc::rekey(const TCustomer& before, int32_t offset) {
    const TCustomer after = record();
    if (!custkeys::keysChanged(before, after)) return;
    // removeKeys and addKeys work from the buffer, so it holds the old record for the first and
    // the new one for the second, and ends as it began.
    record() = before;
    file_.removeKeys(kCustomerIndexes, offset);
    record() = after;
    file_.addKeys(kCustomerIndexes, offset);
}
