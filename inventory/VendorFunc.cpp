/*
 * Finds vendors by code, takes them through the dialogs and writes the results back to the data
 * file and its index. The steps of a command share one record buffer, reached through record(), so
 * a later read or clear replaces what an earlier step left there. Edit and Delete first get an
 * offset from promptVendor, then change the record at that offset through a callback that sees its
 * current contents. Deletion only flags the record, and its keys are removed afterwards. Purge
 * does the same in batches for vendors left over by a scan of the purchase orders.
 */
#include "inventory/VendorFunc.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "inventory/IndexWalk.h"
#include "inventory/POFunc.h"
#include "inventory/VendorDialogs.h"
#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TextField.h"

namespace {

// The most codes one purge round gathers before it goes on to scanning and marking.
constexpr uint16_t kPurgeBatch = 1500;

std::string codeOf(const TVendor& vendor) {
    return std::string(fieldText(vendor.code));
}

// Both arrays share the size N, so a field can only be stored from one of the same length; a
// mismatch does not compile.
template <std::size_t N>
void storeTrimmed(char (&field)[N], const char (&entered)[N]) {
    setFieldText(field, trimmed(fieldText(entered)));
}

template <std::size_t N>
bool isEmpty(const char (&field)[N]) {
    return fieldText(field).empty();
}

// The pick-list line of a vendor: the code in 16 columns, a blank, the name.
std::string pickLine(const TVendor& vendor) {
    char line[64];
    // The width pads a short code to 16 columns and the precision stops a long one there, so the
    // name starts at column 17, counted from 0. With 64 bytes in the buffer, up to 46 characters
    // of the name fit and snprintf drops the rest.
    std::snprintf(line, sizeof line, "%-*.*s %s", 16, 16, vendor.code,
                  std::string(fieldText(vendor.name)).c_str());
    return line;
}

}  // namespace

// The two offsets tell the generic record file where a vendor keeps its edit mark and its deleted
// flag.
const RecordFileSpec<TVendor> VendorFunc::kFile{"VENDOR.DAT", offsetof(TVendor, beingEdited),
                                                offsetof(TVendor, deleted)};
const IndexSpec<TVendor> VendorFunc::kIndexes[1] = {
    {"VENDOR.IDX", KeyIndex::kUniqueKeys, [](const TVendor& v, int32_t) { return codeOf(v); }},
};

// Leaves the code and the notes alone: newVendor sets the code, and the notes button has already
// written the notes. The callers therefore pass a record that holds both.
void storeVendorFields(TVendor& record, const TVendor& entered, bool mailingIsShipping) {
    storeTrimmed(record.name, entered.name);
    storeTrimmed(record.shipStreet1, entered.shipStreet1);
    storeTrimmed(record.shipStreet2, entered.shipStreet2);
    storeTrimmed(record.shipCity, entered.shipCity);
    storeTrimmed(record.shipState, entered.shipState);
    storeTrimmed(record.shipZip, entered.shipZip);
    storeTrimmed(record.mailStreet1, entered.mailStreet1);
    storeTrimmed(record.mailStreet2, entered.mailStreet2);
    storeTrimmed(record.mailCity, entered.mailCity);
    storeTrimmed(record.mailState, entered.mailState);
    storeTrimmed(record.mailZip, entered.mailZip);
    storeTrimmed(record.contact, entered.contact);
    storeTrimmed(record.extension, entered.extension);
    storeTrimmed(record.terms, entered.terms);
    storeTrimmed(record.customerNumber, entered.customerNumber);
    std::memcpy(record.phone, entered.phone, sizeof record.phone);
    std::memcpy(record.fax, entered.fax, sizeof record.fax);
    std::memcpy(record.customerServicePhone, entered.customerServicePhone,
                sizeof record.customerServicePhone);
    std::memcpy(record.techSupportPhone, entered.techSupportPhone, sizeof record.techSupportPhone);
    if (!mailingIsShipping) return;
    // Has to follow the trimmed stores above: it copies the shipping fields just stored and
    // overwrites whatever was typed as the mailing address.
    std::memcpy(record.mailStreet1, record.shipStreet1, sizeof record.mailStreet1);
    std::memcpy(record.mailStreet2, record.shipStreet2, sizeof record.mailStreet2);
    std::memcpy(record.mailCity, record.shipCity, sizeof record.mailCity);
    std::memcpy(record.mailState, record.shipState, sizeof record.mailState);
    std::memcpy(record.mailZip, record.shipZip, sizeof record.mailZip);
}

// One filled field is enough to leave the box unticked. A vendor saved with the box ticked carries
// the copied address, so it opens unticked the next time unless the shipping block was blank too.
bool mailingStartsAsShipping(const TVendor& r) {
    return isEmpty(r.mailStreet1) && isEmpty(r.mailStreet2) && isEmpty(r.mailCity) &&
           isEmpty(r.mailState) && isEmpty(r.mailZip);
}

VendorFunc::VendorFunc(Window* owner) : owner_(owner) {}

// Folds 0 and negative results into -1, so callers need only test for a positive offset. Unlike
// readByCode, it does not clear the record buffer on a miss.
int32_t VendorFunc::findKey(const std::string& code) {
    const int32_t offset = vendors_.findOther(kIndexes[0], code);
    return offset > 0 ? offset : -1;
}

int32_t VendorFunc::readByCode(const std::string& code) {
    const int32_t offset = vendors_.find(kIndexes[0], code);
    if (offset > 0) return offset;
    clearRecord();
    return -1;
}

int16_t VendorFunc::askVendorCode(int mode, std::string& code) {
    return VendorEntryDlg(owner_, mode, code).exec() == IdOk ? 1 : -1;
}

// Turns a code ending in '?' into a prefix search, or looks for the exact code otherwise. Returns
// 1 with the chosen code in the caller's string, and 0 on no match, Cancel or a file that does not
// open, leaving the string as it was.
int16_t VendorFunc::pickVendor(std::string& code) {
    const bool byPrefix = !code.empty() && code.back() == '?';
    // "AB?" becomes "AB". A lone "?" leaves an empty prefix, which compares equal to every code
    // and so lists all vendors.
    const std::string wanted = byPrefix ? code.substr(0, code.size() - 1) : code;
    if (vendors_.open(FileServices::kRead) <= 0) return 0;
    std::vector<std::string> lines;
    bool cancelled = false;
    {
        KeyIndex codes(kIndexes[0]);
        KeyEntry at;
        if (codes.locate(wanted, at) < 0) {
            vendors_.close();
            globalFunc->reportNoMatches(owner_);
            return 0;
        }
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        // locate has already placed the walk on the first candidate, so the loop starts as if that
        // entry had just been found and moves on with next.
        for (int16_t rc = KeyIndex::kFound; rc >= 0; rc = codes.next(at)) {
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            // An entry whose record cannot be read, or has no code, is passed over without ending
            // the walk.
            if (vendors_.readEntry(kIndexes[0], at) != 1 || isEmpty(record().code)) continue;
            const int order = byPrefix ? std::strncmp(record().code, wanted.c_str(), wanted.size())
                                       : std::strcmp(record().code, wanted.c_str());
            // Keys come in code order, so the first code beyond the wanted one ends the search.
            // For prefix "AB", "AB1" and "AB2" are listed and "AC" stops the loop.
            if (order > 0) break;
            if (order == 0) lines.push_back(pickLine(record()));
        }
    }
    vendors_.close();
    if (cancelled) return 0;
    SelectVendorDlg dlg(owner_, lines);
    if (dlg.exec() != IdOk) return 0;
    // Relies on the layout of pickLine: the code stands at the front, padded with blanks that are
    // trimmed off here. The code column must not become narrower than this cut, or part of the
    // name would end up in the code.
    code = trimmed(dlg.chosen().substr(0, sizeof(TVendor::code) - 1));
    return 1;
}

// Asks until a live vendor is found or the user cancels. After a miss, the prompt comes back with
// the code still in the string, so it can be corrected instead of retyped. Cancelling the pick
// list ends the whole prompt with -1.
int32_t VendorFunc::promptVendor(int mode, std::string& code) {
    for (;;) {
        if (askVendorCode(mode, code) != 1) return -1;
        if (!code.empty() && code.back() == '?' && pickVendor(code) != 1) return -1;
        const int32_t offset = findKey(code);
        if (offset > 0) return offset;
        globalFunc->reportNotFound(owner_);
    }
}

// Works like promptVendor, but an unknown code can be added on the spot. Success leaves the vendor
// in the record buffer and the code as stored in the file.
int16_t VendorFunc::selectVendor(std::string& code) {
    for (;;) {
        if (askVendorCode(kSelect, code) != 1) return -1;
        if (!code.empty() && code.back() == '?' && pickVendor(code) != 1) return -1;
        // Only a code found in the index leaves the loop, so a vendor just added by newVendor goes
        // through the same check as one that was typed.
        if (findKey(code) > 0) break;
        // Yes or No, the prompt comes back with the code for the user to confirm.
        if (globalFunc->confirmNewCode(owner_, "Vendor", code.c_str()) == 1) newVendor(code);
    }
    if (vendors_.open(FileServices::kReadWrite) <= 0) return -1;
    // findKey only proved that the vendor exists. It is read again here to fill the buffer, and it
    // may have gone in between, which gives -1.
    const int32_t offset = readByCode(code);
    vendors_.close();
    if (offset <= 0) return -1;
    code = codeOf(record());
    return 1;
}

int16_t VendorFunc::runVendorDialog() {
    // The dialog gets the live buffer but edits its own copy, so after Cancel the buffer differs
    // at most in its notes.
    VendorDlg dlg(owner_, record());
    if (dlg.exec() != IdOk) return -1;
    storeVendorFields(record(), dlg.entered(), dlg.mailingIsShipping());
    return 1;
}

// An empty code makes it ask for one and check that it is free. A code passed in, as selectVendor
// does, skips both steps, and a duplicate is then caught only by append.
int16_t VendorFunc::newVendor(std::string& code) {
    clearRecord();
    if (code.empty()) {
        // A lone "?" is asked again, since there is nothing to pick from when naming a new vendor.
        do {
            code.clear();
            if (askVendorCode(kNew, code) != 1) return -1;
        } while (code == "?");
        if (findKey(code) > 0) {
            globalFunc->reportAlreadyExists(owner_);
            return -1;
        }
    }
    setFieldText(record().code, code);
    if (runVendorDialog() != 1) return -1;
    if (vendors_.open(FileServices::kReadWrite) <= 0) return -1;
    // Under the lock of the end of the file, key first: another workstation adding the same
    // code meanwhile makes this one refused, with nothing written.
    const int32_t added = vendors_.append(kIndexes);
    vendors_.close();
    // Reported after the close, so the message box does not keep the file open.
    if (added == RecordFileBase::kNotFound) globalFunc->reportAlreadyExists(owner_);
    return added > 0 ? 1 : -1;
}

void VendorFunc::editVendor() {
    clearRecord();
    std::string code;
    const int32_t offset = promptVendor(kEdit, code);
    if (offset <= 0 || vendors_.beginEdit(offset) != 1) return;
    // Notes changed before a Cancel are kept: the buffer carries them either way.
    const bool ok = runVendorDialog() == 1;
    const TVendor edited = record();  // the save reads the record into the buffer again
    // Called after Cancel as well, since this save also clears the edit mark set by beginEdit.
    // With ok false, only the notes are written.
    saveEditedVendor(offset, edited, !ok);
}

void VendorFunc::saveEditedVendor(int32_t offset, const TVendor& edited, bool notesOnly) {
    for (;;) {
        // The callback receives the record as it stands in the file at that moment. A notes-only
        // save therefore touches no other field, and a full save replaces the rest.
        const int16_t saved = vendors_.saveEdit(offset, [&](TVendor& now) {
            if (notesOnly) {
                std::memcpy(now.notes, edited.notes, sizeof now.notes);
            } else {
                // The copy was taken before the dialog's changes were saved, so the deleted flag
                // is carried over from the file; otherwise a deletion made meanwhile would be
                // undone.
                const uint8_t deleted = now.deleted;
                now = edited;
                now.deleted = deleted;
            }
            return true;
        });
        // Zero also ends the loop without a message; only a negative result counts as a lock
        // failure and offers Retry.
        if (saved >= 0) return;
        if (globalFunc->reportLockFailure(owner_) != IdRetry) break;
    }
    MessageBox::show(owner_, "The changes to vendor " + codeOf(edited) + " were not saved.",
                     "Error", MsgIcon::Stop, MsgButtons::Ok);
}

void VendorFunc::deleteVendor() {
    clearRecord();
    std::string code;
    const int32_t offset = promptVendor(kDelete, code);
    if (offset <= 0 || vendors_.open(FileServices::kReadWrite) <= 0) return;
    bool inUse = false;
    // Returning false leaves the record unwritten. The checks run from cheap to costly: the record
    // itself, an edit in progress, the user's consent, and last the search for purchase orders.
    const int16_t deleted = vendors_.rewrite(offset, [&](TVendor& v) {
        // Another workstation may have deleted the vendor since it was found.
        if (v.deleted || codeOf(v) != code) return false;
        if (v.beingEdited == 1 && globalFunc->confirmEditInUse(owner_) != 1) return false;
        if (globalFunc->confirmDelete(owner_, "Vendor", code.c_str()) != 1) return false;
        inUse = POFunc(owner_).vendorHasPOs(code) == 1;
        if (inUse) return false;
        v.deleted = 1;
        return true;
    });
    vendors_.close();
    // The flag carries the reason out of the callback, so that the user is told once the file is
    // closed.
    if (inUse) globalFunc->reportInUseCannotDelete(owner_);
    // Keys go only when the record was really flagged; a refused deletion must stay findable.
    if (deleted == 1) vendors_.removeKeys(kIndexes, offset);
}

int16_t VendorFunc::verifyIndexes() {
    return vendors_.verify("Verifying Vendor Indexes", kIndexes);
}

int16_t VendorFunc::pack() {
    return vendors_.pack("Packing Vendors", kIndexes);
}

// Works in rounds: collect gathers codes, the scan of purchase orders goes through them, and mark
// deletes those still in the collection. An empty index skips the whole run.
void VendorFunc::purge() {
    if (vendors_.open(FileServices::kReadWrite) <= 0) return;
    KeyIndex codes(kIndexes[0]);
    KeyEntry first;
    if (codes.first(first) == KeyIndex::kFound) {
        SummaryCodeCollection batch(1000, 250, kOrderByCode, 0);
        // Returns true when the batch filled up and more may follow, and false once the walk has
        // reached the end or was cancelled.
        const auto collect = [&](CDSummaryDCollection& into, std::string& lastExamined,
                                 ProgressUi& progress, bool& cancelled) {
            KeyEntry entry;
            for (int16_t rc = resumeWalk(codes, lastExamined, entry); rc == KeyIndex::kFound;
                 rc = codes.next(entry)) {
                if (progress.checkCancel()) {
                    cancelled = true;
                    return false;
                }
                // Set before the record is read, so entries that are skipped count as examined and
                // the next round does not start from them again.
                lastExamined = entry.key;
                if (vendors_.readEntry(kIndexes[0], entry) != 1) continue;
                TCodeSummaryItem* item = allocCodeSummaryItem();
                if (item == nullptr) return into.count() > 0;
                setFieldText(item->code, fieldText(record().code));
                if (into.insert(item) < 0) return true;
                if (into.count() >= kPurgeBatch) return true;
            }
            return false;
        };
        // Only codes were kept, so each vendor is looked up again; one that vanished since
        // collecting is passed over.
        const auto mark = [&](CDSummaryDCollection& left, ProgressUi& progress, bool& cancelled) {
            for (uint16_t i = 0; i < left.count(); ++i) {
                if (progress.checkCancel()) {
                    cancelled = true;
                    return;
                }
                const std::string code(fieldText((*left.at(i))->code));
                const int32_t offset = findKey(code);
                if (offset <= 0) continue;
                const int16_t marked = vendors_.rewrite(offset, [&](TVendor& v) {
                    // Tested again at the moment of writing: a vendor open in an editor, already
                    // deleted, or replaced at this offset by another code stays as it is.
                    if (vendors_.isEditedNow(offset) || v.deleted || codeOf(v) != code)
                        return false;
                    v.beingEdited = 0;  // a mark left by an editor that has ended
                    v.deleted = 1;
                    return true;
                });
                if (marked == 1) vendors_.removeKeys(kIndexes, offset);
            }
        };
        purgeInBatches(
            "Purging Vendors", batch, collect,
            [this](CDSummaryDCollection& left) { return POFunc(owner_).scanVendors(left) == 1; },
            mark);
    }
    vendors_.close();
}
