/*
 * Finds, numbers, loads, saves and posts purchase orders, and tells other commands whether a stock
 * code or vendor is still used on one. The record buffers behind header() and item() are shared by
 * these methods, so a read replaces what an earlier step left there. loadItems turns stored items
 * into lines_, saveItems writes lines_ back, and postLines carries the same lines to the stock
 * records. post puts these steps in the order each kind of save needs; savePO calls it with the
 * files open and the append lock held. The usage scans work by elimination: they strike out of a
 * list each code they meet.
 */
#include "inventory/POFunc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "inventory/UsageReferences.h"
#include "storage/DocumentNumbers.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/Pools.h"
#include "storage/RecordFileUi.h"
#include "storage/SummaryItems.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Each index below is keyed on this text, so look-ups and key removals must build their keys here
// too in order to match.
std::string poKey(int32_t number) {
    return numberKey(number);
}

// Opens the file for the call when it is not open, and closes it again afterwards.
template <class T>
class OpenFor {
  public:
    // opened_ is settled before the open is tried. A file found open counts as ok whatever mode is
    // asked for, so the caller's mode stays in force.
    OpenFor(RecordFile<T>& file, int16_t mode) : file_(file), opened_(!file.isOpen()) {
        ok_ = !opened_ || file.open(mode) > 0;
    }
    // A file the caller had open stays open, and a failed open is not followed by a close.
    ~OpenFor() {
        if (opened_ && ok_) file_.close();
    }
    // A copy would close the file a second time.
    OpenFor(const OpenFor&) = delete;
    OpenFor& operator=(const OpenFor&) = delete;
    bool ok() const { return ok_; }

  private:
    RecordFile<T>& file_;
    bool opened_;
    bool ok_ = false;
};

// Takes out of the sorted list the code equal to code, if there is one.
void removeCode(CDSummaryDCollection& list, std::string_view code) {
    // The probe carries only the code, which is what the list has to be ordered by for find to
    // work.
    TCodeSummaryItem key{};
    setFieldText(key.code, code);
    TCodeSummaryItem* const* slot = list.find(&key);
    if (*slot == nullptr) return;
    // The slot's distance from the first slot is its position: a slot three places after at(0)
    // gives 3.
    list.atFree(static_cast<uint16_t>(slot - list.at(0)));
}

// Walks every live record of the index under a progress window, giving each to visit; visit
// answers false to stop. 1 when the walk ran through (or visit stopped it), -1 when the user
// cancelled or the index failed.
template <class T, class Visit>
int16_t walkIndex(RecordFile<T>& file, const IndexSpec<T>& index, const char* title, Visit visit) {
    KeyIndex keys(index);
    KeyEntry entry;
    int16_t rc = keys.first(entry);
    // An empty index is a complete walk, answered before a progress window is opened.
    if (rc == KeyIndex::kEnd) return 1;
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress(title);
    for (; rc == KeyIndex::kFound; rc = keys.next(entry)) {
        if (progress->checkCancel() == 1) return -1;
        // visit runs only after a successful read, so it can rely on the file's record buffer
        // holding this entry's record. Entries that do not read are passed over.
        if (file.readEntry(index, entry) == 1 && !visit(entry)) return 1;
    }
    return rc == KeyIndex::kEnd ? 1 : -1;
}

}  // namespace

const RecordFileSpec<TPOHeader> POFunc::kHeaderFile{
    "POINFO.DAT", offsetof(TPOHeader, beingEdited), offsetof(TPOHeader, purged), {}, true};
// Items have no editing mark of their own, unlike the header.
const RecordFileSpec<TPOItem> POFunc::kItemFile{"POITEMS.DAT", kNoMark, offsetof(TPOItem, removed)};
// Both indexes share the key and differ in their filter: an open PO is in both, a completed one
// only in the first, a voided one in neither. The positions matter, as the code picks 0 for all
// POs and 1 for outstanding ones.
const IndexSpec<TPOHeader> POFunc::kHeaderIndexes[2] = {
    {"POINFO.IDX", KeyIndex::kUniqueKeys,
     [](const TPOHeader& h, int32_t) { return poKey(h.poNumber); },
     [](const TPOHeader& h) { return h.voided != 1; }},
    {"PO_OUT.IDX", KeyIndex::kUniqueKeys,
     [](const TPOHeader& h, int32_t) { return poKey(h.poNumber); },
     [](const TPOHeader& h) { return h.completed == 0 && h.voided != 1; }},
};
// Equal keys are needed because all lines of a PO share its number. A single line's key is
// therefore told apart by its offset.
const IndexSpec<TPOItem> POFunc::kItemIndexes[1] = {
    {"POITEM.IDX", KeyIndex::kEqualKeys,
     [](const TPOItem& i, int32_t) { return poKey(i.poNumber); }},
};

POFunc::POFunc(Window* owner) : VendorFunc(owner), codeFunc_(owner) {}

// On a miss the header buffer is put back as it was, so a caller can test a number without losing
// the header it is working on. After a hit the buffer is not restored.
int32_t POFunc::findPO(int32_t number) {
    TPOHeader kept = header();
    const int32_t offset = headers_.find(kHeaderIndexes[0], poKey(number));
    if (offset > 0) return offset;
    header() = kept;
    return -1;
}

// Nothing is reserved here: the number stays free only while the caller keeps others from
// appending, as savePO does with its lock.
int32_t POFunc::nextPONumber() {
    KeyIndex numbers(kHeaderIndexes[0]);
    return nextNumberIn(numbers);
}

int32_t POFunc::nextNumberIn(KeyIndex& numbers) {
    // The items are consulted besides the headers, so a number found only there is not given out
    // again. A last number of 41 gives 42, and 0 gives 1.
    const int32_t last = lastDocumentNumber(numbers, headers_, offsetof(TPOHeader, poNumber),
                                            {{items_, offsetof(TPOItem, poNumber)}});
    return last < 0 ? -1 : last + 1;
}

int16_t POFunc::loadItems(int32_t number) {
    const int countHandle = codeFunc_.openDataFile(FileServices::kRead);
    if (countHandle <= 0) return -1;
    codeFunc_.openIndex();
    int16_t result = 1;
    {
        OpenFor<TPOItem> itemsOpen(items_, FileServices::kRead);
        KeyIndex keys(kItemIndexes[0]);
        const std::string key = poKey(number);
        KeyEntry entry;
        // A failed open of the item file is treated like an index that cannot be locked, so both
        // end in -1 with no line loaded.
        int16_t rc = itemsOpen.ok() ? keys.locate(key, entry) : KeyIndex::kLockFailed;
        if (rc == KeyIndex::kLockFailed) result = -1;
        // The key comparison ends the run: with three lines on PO 12, the fourth entry belongs to
        // another PO and stops the loop.
        for (; rc >= 0 && entry.key == key; rc = keys.next(entry)) {
            if (items_.readEntry(kItemIndexes[0], entry) != 1) continue;
            std::unique_ptr<TLineItem> line(new TLineItem);
            if (!line) {
                result = -1;
                break;
            }
            const std::string code(fieldText(item().stockCode));
            if (codeFunc_.readByCode(countHandle, code) == 1) {
                codeFunc_.fillLineItem(*line);
                if (line->serialized == 1)
                    line->serials = std::make_unique<SortedSerialItems>(50, 50);
            } else {
                // A code purged meanwhile: the line keeps it, and nothing is posted to it.
                setFieldText(line->code, code);
            }
            // This comes after fillLineItem so that the quantities, cost and text stored on the PO
            // win over those of the stock record.
            itemToLine(*line);
            // The offset marks the line as stored: saveItems rewrites such a line in place and
            // appends one whose offset is 0.
            line->itemOffset = entry.offset;
            insertNewLine(std::move(line));
        }
    }
    codeFunc_.closeIndex();
    codeFunc_.closeDataFile();
    return result;
}

// The stored received quantity is a running total: 3 before and 2 now give 5. The line itself is
// not advanced, so converting it again gives 5 again.
void POFunc::lineToItem(const TLineItem& line) {
    TPOItem& i = item();
    i.poNumber = header().poNumber;
    setFieldText(i.stockCode, fieldText(line.code));
    i.quantityOrdered = line.ordered;
    i.quantityReceived = line.before + line.now;
    i.cost = line.cost;
    i.removed = line.removed;
    setFieldText(i.lineText, fieldText(line.text));
}

void POFunc::itemToLine(TLineItem& line) const {
    const TPOItem& i = items_.record();
    line.ordered = i.quantityOrdered;
    // Keeps the quantity as it is on disk while ordered may be edited; onOrderChange needs both to
    // work out the difference.
    line.savedQuantity = i.quantityOrdered;
    line.before = i.quantityReceived;
    line.cost = i.cost;
    setFieldText(line.text, fieldText(i.lineText));
}

// Stored lines are rewritten in place; the new ones go as one run at the end, keyed first.
int16_t POFunc::saveItems() {
    bool complete = true;
    int16_t result = 1;
    std::vector<TPOItem> appended;
    // A removed item stays in the file and only loses its key, which hides it from loadItems. The
    // offset picks out the one key among the equal ones of the PO.
    const auto unkeyRemoved = [](const TPOItem& written, int32_t at) {
        if (written.removed == 1) KeyIndex(kItemIndexes[0]).remove(poKey(written.poNumber), at);
    };
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        const TLineItem& line = **lines_.at(n);
        clearItem();
        // A stored item is read first so that fields lineToItem does not set, such as
        // renameBlocked, survive the rewrite. A new line starts from the cleared buffer instead.
        if (line.itemOffset > 0 && items_.read(line.itemOffset) != 1) {
            result = -1;
            continue;
        }
        lineToItem(line);
        // One live line with 8 received of 10 keeps the PO outstanding; removed lines do not
        // count.
        if (line.removed == 0 && item().quantityReceived < item().quantityOrdered) complete = false;
        // Done after the completeness test, so purging a PO does not make its open lines look
        // finished.
        if (header().purged == 1) item().removed = 1;
        const int32_t at = line.itemOffset;
        if (at == 0) {
            appended.push_back(item());
        } else if (items_.write(at) != at) {
            result = -1;
        } else {
            unkeyRemoved(item(), at);
        }
    }
    // Starting at -1 makes an item that the run did not place show up as a failure below.
    std::vector<int32_t> offsets(appended.size(), -1);
    if (!appended.empty()) items_.appendRun(kItemIndexes, appended, offsets);
    for (std::size_t i = 0; i < appended.size(); ++i) {
        if (offsets[i] <= 0) {
            result = -1;
            continue;
        }
        // The run keys what it appends, so a line that is new and already removed has to lose its
        // key again.
        unkeyRemoved(appended[i], offsets[i]);
    }
    // With no lines, or only removed ones, nothing has cleared the flag and the PO counts as
    // completed.
    header().completed = complete ? 1 : 0;
    return result;
}

float POFunc::outstanding(float ordered, float received) {
    return std::max(0.0f, ordered - received);
}

// On order holds what is still to come on the lines: a receipt beyond the quantity ordered
// takes no more than that off, and a saved line taken off the PO takes all of it.
float POFunc::onOrderChange(const TLineItem& line) {
    // With 10 saved and 4 received before, 6 are outstanding. Receiving 8 more leaves 0, a change
    // of -6; raising the order to 15 instead leaves 11, a change of +5.
    const float before = outstanding(line.savedQuantity, line.before);
    if (line.removed == 1 && line.itemOffset > 0) return -before;
    return outstanding(line.ordered, line.before + line.now) - before;
}

int16_t POFunc::postLines(int countHandle, int mode) {
    const std::string vendor =
        mode == kReceiving ? "" : std::string(fieldText(header().vendorCode));
    codeFunc_.lookUpCodes(lines_);
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        TLineItem& line = **lines_.at(n);
        // Goods received directly were never on order, so that figure must not move.
        const float change = mode == kDirectReceiving ? 0.0f : onOrderChange(line);
        codeFunc_.receiveStock(fieldText(line.code), line.now, line.cost, change, countHandle,
                               vendor);
        if (line.serialized == 1 && line.serials && line.serials->count() > 0)
            codeFunc_.updateSerials(*line.serials, 1, 0);
    }
    return 1;
}

// For callers that do not have COUNT.DAT open; savePO holds it open already and reaches postLines
// through post.
int16_t POFunc::postToStock(int mode) {
    const int countHandle = codeFunc_.openDataFile(FileServices::kReadWrite);
    if (countHandle <= 0) return -1;
    codeFunc_.openIndex();
    postLines(countHandle, mode);
    codeFunc_.closeIndex();
    codeFunc_.closeDataFile();
    return 1;
}

int16_t POFunc::stampSerials() {
    char today[9];
    // Fetched once, so all units of a receipt carry the same date even when the loop runs past
    // midnight.
    FileServices::todayKey(today);
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        TLineItem& line = **lines_.at(n);
        if (line.serialized != 1 || !line.serials) continue;
        for (uint16_t u = 0; u < line.serials->count(); ++u) {
            TSerialStruct& unit = **line.serials->at(u);
            unit.poNumber = header().poNumber;
            unit.cost = line.cost;
            std::memcpy(unit.dateReceived, today, sizeof unit.dateReceived);
        }
    }
    return 1;
}

int16_t POFunc::savePO() {
    // Everything this save writes to is opened before the first byte is written.
    if (headers_.open(FileServices::kReadWrite) <= 0) return -1;
    if (items_.open(FileServices::kReadWrite) <= 0) {
        headers_.close();
        return -1;
    }
    const int countHandle = codeFunc_.openDataFile(FileServices::kReadWrite);
    // Serves the failure path as well: without a stock handle it closes just the two PO files.
    const auto closeAll = [&] {
        if (countHandle > 0) {
            codeFunc_.closeIndex();
            codeFunc_.closeDataFile();
        }
        items_.close();
        headers_.close();
    };
    if (countHandle <= 0) {
        closeAll();
        return -1;
    }
    codeFunc_.openIndex();
    // The end of POINFO.DAT stays locked until the lines are saved and posted, so that two
    // workstations never take one number or one offset.
    RecordLock lock = headers_.lockAppend();
    // The number is worked out only under the lock; without the lock it is -1 and the write is
    // skipped.
    int32_t number = lock ? nextPONumber() : -1;
    const int32_t offset = lock.offset();
    if (number > 0) {
        FileServices::todayKey(header().dateCreated);
        header().poNumber = number;
        // The plan is taken once the date and number are in the header, since it records them. The
        // object lives to the end of this block, so it outlasts post and is gone before the lock
        // is released.
        const journal::Save save(journal::kPurchaseOrder, plan(kNewPO, offset, false));
        if (post(kNewPO, offset, false, countHandle) != 1) number = -1;
    }
    lock.release();
    closeAll();
    return number > 0 ? 1 : -1;
}

int16_t POFunc::post(int16_t kind, int32_t at, bool wasCompleted, int countHandle) {
    // Taken before any write, because later steps read the header into the buffer again.
    const std::string key = poKey(header().poNumber);
    switch (kind) {
        case kNewPO:
            // Keys go in before the record; if the record cannot be written they are taken out
            // again, so no key is left pointing at a missing header.
            if (headers_.addKeys(kHeaderIndexes, at) != 1) return -1;
            if (headers_.write(at) != at) {
                headers_.removeKeys(kHeaderIndexes, at);
                return -1;
            }
            saveItems();
            return postLines(countHandle, kEntry);
        case kEditedPO: {
            saveItems();
            items_.close();
            headers_.close();
            const TPOHeader edited = header();  // the save reads the header into the buffer again
            headers_.saveEdit(at, [&](TPOHeader& now) {
                // Only the completed flag and the notes reach the stored header; any other field
                // changed in the buffer is not saved here.
                now.completed = edited.completed;
                std::memcpy(now.notes, edited.notes, sizeof now.notes);
                return true;
            });
            postLines(countHandle, kEntry);
            KeyIndex outstanding(kHeaderIndexes[1]);
            // A PO that was outstanding and still is needs no change, as its key is already there.
            // Only finishing or reopening it touches PO_OUT.IDX.
            if (edited.completed == 1) {
                outstanding.remove(key, at);
            } else if (wasCompleted) {
                outstanding.add(key, at);
            }
            return 1;
        }
        case kVoidedPO: {
            saveItems();
            items_.close();
            // Marked voided, so that no later maintenance gives the PO its keys back.
            const int16_t written = headers_.rewrite(at, [](TPOHeader& now) {
                now.beingEdited = 0;
                now.completed = 1;
                now.voided = 1;
                return true;
            });
            headers_.close();
            KeyIndex(kHeaderIndexes[0]).remove(key, at);
            KeyIndex(kHeaderIndexes[1]).remove(key, at);
            // The quantities on order are given back only once the header is marked voided.
            if (written == 1) postLines(countHandle, kEntry);
            return 1;
        }
        case kReceivedPO: {
            // Stock comes first: when COUNT.DAT cannot be opened, the items and the header are
            // left as they were.
            if (postToStock(kReceiving) != 1) return -1;
            if (items_.open(FileServices::kReadWrite) > 0) {
                saveItems();
                items_.close();
            }
            const int16_t completed = header().completed;  // the save reads the header again
            headers_.saveEdit(at, [&](TPOHeader& now) {
                now.completed = completed;
                return true;
            });
            // A partly received PO keeps its key and so stays among the outstanding ones.
            if (completed == 1) KeyIndex(kHeaderIndexes[1]).remove(key, at);
            return 1;
        }
        case kDirectlyReceived:
            // No PO stands behind a direct receipt, so neither headers nor items are written.
            return postToStock(kDirectReceiving);
        default:
            return -1;
    }
}

int16_t POFunc::renameStockCode(std::string_view from, std::string_view to) {
    if (items_.open(FileServices::kReadWrite) <= 0) return -1;
    int16_t result = 1;
    KeyIndex keys(kItemIndexes[0]);
    KeyEntry entry;
    for (int16_t rc = keys.first(entry); rc == KeyIndex::kFound; rc = keys.next(entry)) {
        if (items_.readEntry(kItemIndexes[0], entry) != 1 || fieldText(item().stockCode) != from)
            continue;
        // A blocked item keeps its old code and turns the result to 0, but the walk goes on and
        // renames the others.
        if (item().renameBlocked == 1) {
            result = 0;
            continue;
        }
        // The index needs no update, as items are keyed by PO number and not by stock code.
        setFieldText(item().stockCode, to);
        if (items_.write(entry.offset) != entry.offset) result = 0;
    }
    items_.close();
    return result;
}

int16_t POFunc::stockCodeRenameAllowed(std::string_view code) {
    if (items_.open(FileServices::kRead) <= 0) return 0;
    bool blocked = false;
    const int16_t walked =
        walkIndex(items_, kItemIndexes[0], "Scanning PO's", [&](const KeyEntry&) {
            // The first blocked item of the code ends the walk. The walk then still answers 1,
            // which is why the result below tests blocked as well.
            blocked = fieldText(item().stockCode) == code && item().renameBlocked == 1;
            return !blocked;
        });
    items_.close();
    return walked == 1 && !blocked ? 1 : 0;
}

// After a result of 1, the codes left in the list are on no live line that could be read. After -1
// the list is only partly worked through and proves nothing about the codes left.
int16_t POFunc::scanStockCodes(CDSummaryDCollection& codes) {
    if (items_.open(FileServices::kRead) <= 0) return -1;
    const int16_t walked =
        walkIndex(items_, kItemIndexes[0], "Scanning PO's", [&](const KeyEntry&) {
            removeCode(codes, fieldText(item().stockCode));
            // Once the list is empty there is nothing more to learn, so the walk stops early.
            return codes.count() > 0;
        });
    items_.close();
    return walked;
}

int16_t POFunc::scanVendors(CDSummaryDCollection& vendors) {
    if (headers_.open(FileServices::kRead) <= 0) return -1;
    const int16_t walked =
        walkIndex(headers_, kHeaderIndexes[0], "Scanning POs", [&](const KeyEntry&) {
            removeCode(vendors, fieldText(header().vendorCode));
            return vendors.count() > 0;
        });
    headers_.close();
    return walked;
}

namespace {

// In use when the scan took the one code out or could not run through.
template <class Scan>
int16_t inUse(std::string_view code, Scan scan) {
    SummaryCodeCollection list(1, 1, kOrderByCode, 0);
    TCodeSummaryItem* item = allocCodeSummaryItem();
    // A question that cannot be put is answered as in use, the same as a scan that fails.
    if (item == nullptr) return 1;
    setFieldText(item->code, code);
    list.insert(item);
    // The list held one code, so a count of 0 means that the scan met it on a PO.
    return scan(list) != 1 || list.count() == 0 ? 1 : 0;
}

}  // namespace

int16_t POFunc::stockCodeHasPOs(std::string_view code) {
    return inUse(code, [this](CDSummaryDCollection& list) { return scanStockCodes(list); });
}

int16_t POFunc::vendorHasPOs(std::string_view vendor) {
    return inUse(vendor, [this](CDSummaryDCollection& list) { return scanVendors(list); });
}

void registerPurchaseOrderAnswers() {
    // The first three answers each build a POFunc for the one call, so no open file or buffer
    // carries over between questions.
    usage::registerCodeHolder(
        usage::CodeHolder::purchaseOrders,
        {[](Window* owner, std::string_view code) { return POFunc(owner).stockCodeHasPOs(code); },
         [](Window* owner, std::string_view code) {
             return POFunc(owner).stockCodeRenameAllowed(code);
         },
         [](Window* owner, std::string_view from, std::string_view to) {
             // A rename that left some item behind answers 0, which is passed on here as a
             // failure.
             return POFunc(owner).renameStockCode(from, to) == 1 ? int16_t(1) : int16_t(-1);
         },
         [](Window*, std::string_view a, std::string_view b) {
             return usage::linesHoldBoth(POFunc::kItemFile, POFunc::kItemIndexes[0], a, b,
                                         [](const TPOItem& i) { return fieldText(i.stockCode); });
         }});
}
