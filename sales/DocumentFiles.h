#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"

// A document's header file and item file, as invoices and orders keep them. A record is read or
// written only through the handle the file holds open: another handle reads nothing and writes
// nothing. The opens give the handle, or -1 after Cancel of "Unable to open required file."; a
// missing file is created with its header record first.
template <class Header, class Item>
class DocumentFiles {
  public:
    Header& header() { return headerFile_.record(); }
    Item& item() { return itemFile_.record(); }

    void clearHeader() { headerFile_.clear(); }
    void clearItem() { itemFile_.clear(); }
    int openHeaderFile(int16_t mode) { return headerFile_.open(mode); }
    int openItemFile(int16_t mode) { return itemFile_.open(mode); }
    void closeHeaderFile() { headerFile_.close(); }
    void closeItemFile() { itemFile_.close(); }

    // Opening makes a missing file with its header record, leaving the buffers alone.
    int16_t createFiles() {
        if (headerFile_.open(FileServices::kRead) > 0) headerFile_.close();
        if (itemFile_.open(FileServices::kRead) > 0) itemFile_.close();
        return 1;
    }

    int16_t readHeader(int handle, int32_t offset) {
        return headerFile_.read(handle == headerFile_.handle() ? offset : -1);
    }
    int16_t readItem(int handle, int32_t offset) {
        return itemFile_.read(handle == itemFile_.handle() ? offset : -1);
    }

    // Offset 0 appends. The offset written, or -1.
    int32_t writeHeader(int handle, int32_t offset) {
        if (handle != headerFile_.handle()) return -1;
        return headerFile_.write(offset);
    }
    // An item appended (offset 0) takes the end-of-file lock: edits append lines too, outside
    // the lock of a new document's slot.
    int32_t writeItem(int handle, int32_t offset) {
        if (handle != itemFile_.handle()) return -1;
        if (offset != 0) return itemFile_.write(offset);
        const RecordLock slot = itemFile_.lockAppend();
        if (!slot) return -1;
        return itemFile_.write(slot.offset());
    }

    // New items appended as one run, side by side at the end: the offset of each, -1 for one
    // not written.
    std::vector<int32_t> appendItems(int handle, std::span<const Item> items) {
        std::vector<int32_t> offsets(items.size(), -1);
        if (handle == itemFile_.handle()) itemFile_.appendRun(items, offsets);
        return offsets;
    }

    // Offset 0: the slot of the next header at the end of the file. Empty when not had.
    RecordLock lockHeader(int handle, int32_t offset) {
        if (handle != headerFile_.handle()) return {};
        return headerFile_.lock(offset);
    }

  protected:
    DocumentFiles(const RecordFileSpec<Header>& headers, const RecordFileSpec<Item>& items)
        : headerFile_(headers), itemFile_(items) {}
    ~DocumentFiles() = default;
    DocumentFiles(const DocumentFiles&) = delete;
    DocumentFiles& operator=(const DocumentFiles&) = delete;

    RecordFile<Header> headerFile_;
    RecordFile<Item> itemFile_;
};

// The index of the open documents (an order's ORDEROUT.IDX, a service order's SO_OUT.IDX): one
// entry under each open document's number. The key calls answer 1, or -1 when the index is not
// open or the engine added or found nothing.
class OpenDocumentKeys {
  public:
    int16_t openOutstandingIndex();
    int16_t closeOutstandingIndex();
    int16_t addOutstandingKey(int32_t number, int32_t offset);
    // The number's entry, wherever it points.
    int16_t removeOutstandingKey(int32_t number);

  protected:
    explicit OpenDocumentKeys(const char* fileName) : fileName_(fileName) {}
    ~OpenDocumentKeys() = default;

    std::optional<KeyIndex> outstandingIndex_;

  private:
    const char* fileName_;
};

// The item entry of a line just written at (<= 0: not written) as a document's save leaves it: a
// stored line removed loses its entry, a new live one gets it. false when the write or the entry
// failed.
template <class Document, class Line>
bool settleItemEntry(Document& document, const Line& line, int32_t number, int32_t at) {
    if (at <= 0) return false;
    if (line.removed != 0) {
        // A line written now for the first time never had its entry.
        if (line.itemOffset != 0) document.removeItemKey(number, at);
        return true;
    }
    return line.itemOffset != 0 || document.addItemKey(number, at) == 1;
}

// The item entries of a document's new lines, appended as one run at offsets (one each, <= 0
// when not written): each as settle(line, at) decides, under one hold of the item index taken
// once the run's lock is let go. false when a write or an entry failed.
template <class Line, class Settle>
bool settleAppendedEntries(std::optional<KeyIndex>& itemIndex, std::span<const Line* const> added,
                           std::span<const int32_t> offsets, Settle settle) {
    std::optional<KeyIndex::Hold> hold;
    if (itemIndex && !added.empty()) hold.emplace(*itemIndex);
    bool all = true;
    for (std::size_t i = 0; i < added.size(); ++i)
        if (!settle(*added[i], offsets[i])) all = false;
    return all;
}

// The entries of the documents' indexes: 1, or -1 when the index is not open or the engine
// added or found nothing.
namespace docfiles {

int16_t addKey(std::optional<KeyIndex>& index, std::string_view key, int32_t offset);
int16_t removeKey(std::optional<KeyIndex>& index, std::string_view key, int32_t offset);
// The header offset of the number, -1 when it has no entry. The number-sequence placeholder
// points at the header record (offset 0), which is no document.
int32_t findNumber(std::optional<KeyIndex>& index, int32_t number);
// Removes the number's entry wherever it points (an open-documents index holds one).
int16_t removeNumber(std::optional<KeyIndex>& index, int32_t number);

}  // namespace docfiles
