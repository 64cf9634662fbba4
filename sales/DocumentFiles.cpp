/*
 * Adds, finds and removes document entries in key indexes, reducing the engine's results to 1 or
 * an offset, with -1 for failure. An empty optional stands for an index that is not open.
 * OpenDocumentKeys holds its index from open to close and passes it to the shared functions.
 */
#include "sales/DocumentFiles.h"

#include "storage/TextField.h"

namespace docfiles {

int16_t addKey(std::optional<KeyIndex>& index, std::string_view key, int32_t offset) {
    return index && index->add(key, offset) == KeyIndex::kFound ? 1 : -1;
}

int16_t removeKey(std::optional<KeyIndex>& index, std::string_view key, int32_t offset) {
    return index && index->remove(key, offset) == KeyIndex::kFound ? 1 : -1;
}

int32_t findNumber(std::optional<KeyIndex>& index, int32_t number) {
    if (!index) return -1;
    KeyEntry found;
    if (index->find(numberKey(number), found) != KeyIndex::kFound) return -1;
    return found.offset > 0 ? found.offset : -1;
}

int16_t removeNumber(std::optional<KeyIndex>& index, int32_t number) {
    if (!index) return -1;
    KeyEntry found;
    if (index->find(numberKey(number), found) != KeyIndex::kFound) return -1;
    // Passes on the key and offset just found, so the caller needs to know only the number.
    return removeKey(index, found.key, found.offset);
}

}  // namespace docfiles

int16_t OpenDocumentKeys::openOutstandingIndex() {
    // Opening again keeps the index already held.
    if (!outstandingIndex_) outstandingIndex_.emplace(fileName_, KeyIndex::kUniqueKeys);
    return 1;
}

int16_t OpenDocumentKeys::closeOutstandingIndex() {
    outstandingIndex_.reset();
    return 1;
}

int16_t OpenDocumentKeys::addOutstandingKey(int32_t number, int32_t offset) {
    return docfiles::addKey(outstandingIndex_, numberKey(number), offset);
}

int16_t OpenDocumentKeys::removeOutstandingKey(int32_t number) {
    return docfiles::removeNumber(outstandingIndex_, number);
}
