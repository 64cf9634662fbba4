// The stock code commands of the Inventory menu: New, Edit, Clone, Delete, Rename, Merge,
// Query and Undelete.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "inventory/CodeFunc.h"
#include "inventory/UsageReferences.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TConfig.h"

namespace {

constexpr const char* kKind = "Stock Code";
// The answer of reportLockFailure that makes saveEditing try again.
constexpr int kRetry = 4;

// A range of bytes within TStockCode, so that mergeEditedCode can compare and copy fields of
// different types in one loop.
struct FieldSpan {
    std::size_t offset;
    std::size_t size;
};

// Offset and size come from the same member name, so an entry stays right when the record's layout
// changes.
#define KV_FIELD(name)                                       \
    FieldSpan {                                              \
        offsetof(TStockCode, name), sizeof(TStockCode::name) \
    }
// What the stock code dialog and its Notes button change; everything else of a record being
// edited comes from the file as it is when the edit is saved.
const FieldSpan kEditedFields[] = {
    KV_FIELD(manufacturer),
    KV_FIELD(model),
    KV_FIELD(description),
    KV_FIELD(category),
    KV_FIELD(subCategory),
    KV_FIELD(unit),
    KV_FIELD(location),
    KV_FIELD(cost),
    KV_FIELD(listPrice),
    KV_FIELD(salePrice),
    KV_FIELD(discount1),
    KV_FIELD(discount2),
    KV_FIELD(discount3),
    KV_FIELD(taxFlags),
    KV_FIELD(minimum),
    KV_FIELD(maximum),
    KV_FIELD(serialized),
    KV_FIELD(nonDepleting),
    KV_FIELD(weight),
    KV_FIELD(notes),
    FieldSpan{offsetof(TStockCode, vendorHistory), sizeof(VendorHistoryEntry::vendorCode)},
};
#undef KV_FIELD

// Such text is not taken as a new code: newCode and askNewTarget ask again.
bool endsInQuestion(const std::string& text) {
    return !text.empty() && text.back() == '?';
}

// A deleted record found by Undelete, with its own offset.
struct DeletedCode {
    int32_t offset;
    TStockCode record;
};

}  // namespace

// A three-way merge: a field the user left alone keeps the value on disk, a changed one overwrites
// it even if the disk changed too. On hand is added up instead: shown 10, entered 12 and 7 on disk
// give 9. A field missing from kEditedFields is not saved by an edit, on hand excepted.
void mergeEditedCode(TStockCode& disk, const TStockCode& shown, const TStockCode& entered) {
    auto* to = reinterpret_cast<unsigned char*>(&disk);
    const auto* before = reinterpret_cast<const unsigned char*>(&shown);
    const auto* after = reinterpret_cast<const unsigned char*>(&entered);
    for (const FieldSpan& f : kEditedFields) {
        if (std::memcmp(before + f.offset, after + f.offset, f.size) != 0)
            std::memcpy(to + f.offset, after + f.offset, f.size);
    }
    // On hand takes the user's change on top of what postings did meanwhile.
    disk.onHand = disk.onHand + (entered.onHand - shown.onHand);
}

// An empty code is asked for until an unused one is entered. A code passed in, as cloneCode does,
// skips the prompt and the look-up, and the rest of the record is taken as the caller filled it.
// Returns 1 once the record is appended, otherwise -1.
int16_t CodeFunc::newCode(std::string code) {
    while (code.empty()) {
        std::string entered;
        if (askCode(0, entered) != 1) return -1;
        if (entered.empty() || endsInQuestion(entered)) continue;
        openIndex();
        const int32_t offset = findCode(entered);
        // Closed before the message, so the index is not held open while the user reads it.
        closeIndex();
        if (offset > 0) {
            globalFunc->reportAlreadyExists(owner());
            continue;
        }
        code = entered;
    }
    TStockCode& r = record();
    setFieldText(r.code, code);
    // The flags are added to those already in the record, so a clone keeps its source's other
    // bits. With gstApplies set, 0 becomes 3.
    r.taxFlags |= 1;
    if (configRecord->gstApplies != 0) r.taxFlags |= 2;
    setFieldText(r.unit, "EA");
    if (runCodeDialog() != 1) return -1;
    r.beingEdited = 0;
    r.deleted = 0;
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return -1;
    // The index was closed while the dialog was open, so another workstation may have taken the
    // code since; append then gives 0, and the user is told.
    const int32_t offset = codeFile_.append(kCodeIndex);
    codeFile_.close();
    if (offset == 0) globalFunc->reportAlreadyExists(owner());
    return offset > 0 ? 1 : -1;
}

// A result of -1 is treated as a failed lock and is tried again for as long as the user chooses
// to. Any other result ends the loop at once.
int16_t CodeFunc::saveEditing(int32_t offset, const std::function<bool(TStockCode&)>& change) {
    for (;;) {
        const int16_t result = codeFile_.saveEdit(offset, change);
        if (result != -1 || globalFunc->reportLockFailure(owner()) != kRetry) return result;
    }
}

// The record is not kept locked while the dialog is open. beginEdit starts the edit and
// saveEditing ends it, merging the user's changes into the record as it then stands.
void CodeFunc::editCode() {
    std::string code;
    const int32_t offset = promptCode(1, code);
    if (offset <= 0) return;
    if (codeFile_.beginEdit(offset) != 1) return;
    // A copy is needed because the dialog works on the same record() buffer, and the merge
    // compares the values before and after it.
    const TStockCode shown = record();
    if (runCodeDialog() != 1) {
        // Cancel also goes through the save, with a change that alters nothing, so that the edit
        // begun above is ended.
        saveEditing(offset, [](TStockCode&) { return true; });
        return;
    }
    const TStockCode entered = record();
    saveEditing(offset, [&](TStockCode& disk) {
        mergeEditedCode(disk, shown, entered);
        return true;
    });
}

// Returns 1 with a code the index does not hold, or -1 on cancel. The answer can be out of date by
// the time the code is used, so append and addKey settle it again.
int16_t CodeFunc::askNewTarget(std::string& target) {
    for (;;) {
        if (askCode(4, target) != 1) return -1;
        if (endsInQuestion(target)) continue;
        openIndex();
        const int32_t offset = findCode(target);
        closeIndex();
        if (offset <= 0) return 1;
        globalFunc->reportAlreadyExists(owner());
    }
}

// Cancelling at the target goes back to the source; only cancelling at the source gives up. A
// merge needs a target that exists, a rename or clone one that does not.
int16_t CodeFunc::askSourceAndTarget(std::string& source, int32_t& sourceOffset,
                                     std::string& target, bool targetExists) {
    for (;;) {
        clearRecord();
        sourceOffset = promptCode(3, source);
        if (sourceOffset <= 0) return -1;
        const int16_t asked =
            targetExists ? (promptCode(4, target) > 0 ? 1 : -1) : askNewTarget(target);
        if (asked != 1) continue;
        if (target == source) {
            globalFunc->reportSameTarget(owner());
            continue;
        }
        return 1;
    }
}

// The source is read into record(), altered there and appended by newCode as a record of its own;
// the source on file is not written.
void CodeFunc::cloneCode() {
    std::string source, target;
    int32_t offset = -1;
    if (askSourceAndTarget(source, offset, target, false) != 1) return;
    if (codeFile_.open(FileServices::kRead) <= 0) return;
    int16_t read = -1;
    // The lock ends with this statement, before the file is closed.
    if (const RecordLock lock = codeFile_.lock(offset)) read = codeFile_.read(offset);
    codeFile_.close();
    if (read != 1) return;
    TStockCode& clone = record();
    setFieldText(clone.code, target);
    clone.beingEdited = 0;
    // The goods, orders and returns stay with the source: no document holds the new code yet.
    clone.onHand = 0;
    clone.allocated = 0;
    clone.onOrder = 0;
    clone.onRMA = 0;
    newCode(target);
}

// The record is read again under its lock, since it may have changed after the prompt. The lock is
// held through the questions, so what the user confirms is what gets deleted.
void CodeFunc::deleteCode() {
    clearRecord();
    std::string code;
    const int32_t offset = promptCode(2, code);
    if (offset <= 0) return;
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return;
    if (RecordLock lock = codeFile_.lock(offset)) {
        TStockCode& r = record();
        // The read has to come first, as the other tests look at the buffer it fills. Someone
        // else's edit is asked about before the delete itself.
        if (codeFile_.read(offset) == 1 && r.deleted == 0 && fieldText(r.code) == code &&
            (r.beingEdited == 0 || globalFunc->confirmEditInUse(owner()) == 1) &&
            globalFunc->confirmDelete(owner(), kKind, code.c_str()) == 1) {
            if (codeHeld(code)) {
                // Lock and file are given up before the message, so other workstations do not wait
                // for the user to close it.
                lock.release();
                codeFile_.close();
                globalFunc->reportInUseCannotDelete(owner());
                return;
            }
            // A delete is a merge with an empty target: changeReferences then renames nothing in
            // the documents and marks the record deleted.
            changeInJournal({true, offset, code, ""});
        }
    }
    codeFile_.close();
}

void CodeFunc::renameCode() {
    renameOrMerge(false);
}

void CodeFunc::mergeCodes() {
    renameOrMerge(true);
}

void CodeFunc::renameOrMerge(bool merge) {
    std::string source, target;
    int32_t offset = -1;
    if (askSourceAndTarget(source, offset, target, merge) != 1) return;
    if (globalFunc->confirmRenameMerge(owner(), kKind, source.c_str(), target.c_str()) != 1) return;
    // changeCode checks everything again under the lock, as the prompts and the confirmation ran
    // without one.
    const int16_t changed = changeCode({merge, offset, source, target});
    if (changed == kCodeTargetExists) globalFunc->reportAlreadyExists(owner());
    if (changed == kCodeRefused) globalFunc->reportNotRenamed(owner());
}

namespace {

const usage::CodeHolder kHolders[] = {usage::CodeHolder::orders, usage::CodeHolder::invoices,
                                      usage::CodeHolder::purchaseOrders,
                                      usage::CodeHolder::serviceOrders};

#pragma pack(push, 1)
// Goes into the journal as raw bytes, written by planOf and read by finishCodeChange. Packing
// fixes the layout; changing a member would misread plans already saved.
struct CodeChangePlan {
    uint8_t merge;
    int32_t offset;
    char source[sizeof(TStockCode::code)];
    char target[sizeof(TStockCode::code)];
};
#pragma pack(pop)

std::vector<unsigned char> planOf(const CodeFunc::CodeChange& change) {
    CodeChangePlan plan{};
    plan.merge = change.merge ? 1 : 0;
    plan.offset = change.offset;
    setFieldText(plan.source, change.source);
    setFieldText(plan.target, change.target);
    journal::PlanWriter out;
    out.put(plan);
    return out.bytes;
}

}  // namespace

// Nothing changes unless every holder can follow and no document would be left with two lines
// of one code.
bool CodeFunc::holdersCanFollow(std::string_view source, std::string_view target) {
    // Both questions must be answered with the one good value, so a holder that could not look
    // refuses the change as well.
    for (usage::CodeHolder holder : kHolders) {
        if (usage::canRenameCode(holder, owner(), source) != 1 ||
            usage::documentHoldsBoth(holder, owner(), source, target) != usage::kCodeUnused)
            return false;
    }
    return true;
}

// A record deleted, edited or renamed meanwhile is left. A delete (no target) is refused while
// a document holds the code.
int16_t CodeFunc::changeCode(const CodeChange& change) {
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return kCodeNotChanged;
    int16_t changed = kCodeNotChanged;
    if (const RecordLock lock = codeFile_.lock(change.offset)) {
        // A reference to the buffer that the read below fills, so its fields mean nothing until
        // that read has succeeded.
        const TStockCode& r = record();
        if (codeFile_.read(change.offset) == 1 && r.deleted == 0 &&
            !codeFile_.isEditedNow(change.offset) && fieldText(r.code) == change.source) {
            if (change.target.empty() ? !codeHeld(change.source)
                                      : holdersCanFollow(change.source, change.target)) {
                changed = changeInJournal(change);
            } else {
                changed = kCodeRefused;
            }
        }
    }
    codeFile_.close();
    return changed;
}

// A holder that could not look counts as holding the code.
bool CodeFunc::codeHeld(std::string_view code) {
    for (usage::CodeHolder holder :
         {usage::CodeHolder::invoices, usage::CodeHolder::orders, usage::CodeHolder::serviceOrders,
          usage::CodeHolder::purchaseOrders})
        if (usage::codeInUse(holder, owner(), code) != usage::kCodeUnused) return true;
    return false;
}

// Every reference and the record change in one save of the journal: a workstation that ends in
// it leaves it to the next to finish. Called with the record locked. The source's serial units
// are locked first: one whose lock the user gives up leaves the code and every reference as
// they are.
int16_t CodeFunc::changeInJournal(const CodeChange& change) {
    if (lockUnitsOfCode(change.source) != 1) return kCodeRefused;
    int16_t changed = kCodeNotChanged;
    {
        // The save lasts to the end of this block, so it is over before the units are released.
        const journal::Save save(journal::kCodeRename, planOf(change), journal::Steps::unlisted);
        changed = changeReferences(change);
    }
    releaseUnits();
    return changed;
}

// Needs the file open and both the record and the source's units locked; changeInJournal and
// finishCodeChange see to that. The order is the new key, the references, the record, then the key
// no longer wanted, so that a run cut short can be repeated from the plan.
int16_t CodeFunc::changeReferences(const CodeChange& change) {
    const bool merge = change.merge;
    const std::string_view source = change.source, target = change.target;
    // A purge walks COUNT.IDX around its deletes.
    const bool keepIndex = codeIndex_.has_value();
    // An index that was already open belongs to the caller and is left open on each way out.
    openIndex();
    // The new key claims the name before any reference is touched, so a name already taken ends
    // here with nothing to undo. A merge adds none, as its target is an existing code.
    if (!merge && addKey(target, change.offset) != 1) {
        if (!keepIndex) closeIndex();
        return kCodeTargetExists;
    }
    TStockCode& r = record();
    // A second run finds the record written when the first one got that far: every reference
    // followed already.
    const bool recordDone = journal::replaying() && codeFile_.read(change.offset) == 1 &&
                            (merge ? r.deleted != 0 : fieldText(r.code) == target);
    // Keeps the lowest answer: 1, 0, 1, 1 gives 0. The remaining holders are still called after a
    // refusal, but only a final 1 lets the record be written.
    int16_t result = 1;
    if (!recordDone) {
        // A delete (no target) is made only when no document holds the code.
        if (!target.empty())
            for (usage::CodeHolder holder : kHolders)
                result = std::min(result, usage::renameCode(holder, owner(), source, target));
        result = std::min(result, changeLockedUnits(source, target));
    }
    bool written = recordDone;
    // Read afresh, so that what is written back is the record on file with just these fields
    // changed.
    if (result == 1 && !recordDone && codeFile_.read(change.offset) == 1) {
        r.beingEdited = 0;  // a left-over mark, or one Delete was told to go over
        if (merge) {
            r.deleted = 1;
        } else {
            setFieldText(r.code, target);
        }
        written = codeFile_.write(change.offset) == change.offset;
    }
    // One key is left for a renamed record: the target's if it was written, the source's if not. A
    // merged or deleted record loses its only key, and a merge that failed added none to take
    // back.
    if (written) {
        codeIndex_->remove(source, change.offset);
    } else if (!merge) {
        codeIndex_->remove(target, change.offset);
    }
    if (!keepIndex) closeIndex();
    return written ? kCodeChanged : kCodeRefused;
}

// Carries out a save left unfinished. False means the file, the record or a unit could not be had
// and the plan must wait.
bool CodeFunc::finishCodeChange(std::span<const unsigned char> bytes) {
    CodeChangePlan plan{};
    // A plan too short to read can never be carried out, so it is reported as done.
    if (!journal::PlanReader(bytes).get(plan)) return true;
    const std::string source(fieldText(plan.source)), target(fieldText(plan.target));
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return false;
    bool finished = false;
    if (const RecordLock lock = codeFile_.lock(plan.offset)) {
        // A unit given up at its lock leaves the save to be finished later.
        if (lockUnitsOfCode(source) == 1) {
            changeReferences({plan.merge != 0, plan.offset, source, target});
            releaseUnits();
            finished = true;
        }
    }
    codeFile_.close();
    return finished;
}

// Must run before the journal is asked to finish a save of this kind. Each plan gets a fresh
// CodeFunc with no owner window.
void CodeFunc::registerJournalKinds() {
    journal::registerKind(journal::kCodeRename, [](std::span<const unsigned char> plan) {
        return CodeFunc(nullptr).finishCodeChange(plan);
    });
}

void CodeFunc::queryCode() {
    std::string code;
    const int32_t offset = promptCode(1, code);
    if (offset <= 0) return;
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return;
    const int16_t read = codeFile_.read(offset);
    // The dialog shows the copy in record(), so the file need not stay open while the user looks
    // at it.
    codeFile_.close();
    if (read == 1) CodeQueryDlg(owner(), record()).exec();
}

void CodeFunc::undeleteCode() {
    if (codeFile_.open(FileServices::kReadWrite) <= 0) return;
    openIndex();
    std::vector<DeletedCode> found;
    const int32_t count = codeFile_.recordCount();
    // Record 0 is left out of the search.
    for (int32_t n = 1; n < count; ++n) {
        const int32_t offset = codeFile_.offsetOf(n);
        // An unreadable record ends the search; those found so far are still offered.
        if (codeFile_.read(offset) != 1) break;
        if (record().deleted != 1) continue;
        int32_t live = -1;
        // A deleted record is offered only when the index is known not to hold its code.
        if (lookUpCode(fieldText(record().code), live) != 0) continue;
        found.push_back({offset, record()});
    }
    // The compare is bounded because the field may be full with no end mark. Being stable, the
    // sort keeps records deleted under the same code in file order.
    std::stable_sort(found.begin(), found.end(), [](const DeletedCode& a, const DeletedCode& b) {
        return std::strncmp(a.record.code, b.record.code, sizeof a.record.code) < 0;
    });
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const TStockCode& r = found[i].record;
        char line[120];
        // The line starts with the position in found, which is how the choice is traced back: "12
        // ..." is read below as 12 and picks found[12]. The sort must therefore be done before
        // this.
        std::snprintf(line, sizeof line, "%-8d %-*.*s %-*.*s %s", int(i), 16, 16,
                      std::string(fieldText(r.code)).c_str(), 31, 31,
                      std::string(fieldText(r.description)).c_str(),
                      std::string(fieldText(r.model)).c_str());
        lines.push_back(line);
    }
    SelectDeletedCodeDlg dlg(owner(), lines);
    if (dlg.exec() == IdOk && !dlg.chosen().empty()) {
        const std::size_t chosen = std::size_t(std::strtoul(dlg.chosen().c_str(), nullptr, 10));
        bool restored = false;
        if (chosen < found.size()) {
            const int32_t offset = found[chosen].offset;
            // Restored only while still deleted and no live code took its name meanwhile.
            if (const RecordLock lock = codeFile_.lock(offset)) {
                TStockCode& r = record();
                if (codeFile_.read(offset) == 1 && r.deleted == 1) {
                    r.deleted = 0;
                    // Keys go in before the record is written: a clash leaves the record deleted
                    // on file, and a failed write takes the keys out again.
                    if (codeFile_.addKeys(kCodeIndex, offset) == 1) {
                        if (codeFile_.write(offset) == offset) {
                            restored = true;
                        } else {
                            codeFile_.removeKeys(kCodeIndex, offset);
                        }
                    }
                }
            }
        }
        if (!restored) globalFunc->reportAlreadyExists(owner());
    }
    closeIndex();
    codeFile_.close();
}
