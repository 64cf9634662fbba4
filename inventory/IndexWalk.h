#pragma once

#include <cstdint>
#include <string>

#include "storage/KeyIndex.h"

// Where a walk in batches goes on: at the index's first entry, or at the first entry after
// the key examined last, found again by key because the batch's deletes moved the walk.
// KeyIndex::kFound with the entry, or the index's end or failure.
inline int16_t resumeWalk(KeyIndex& index, const std::string& lastExamined, KeyEntry& at) {
    if (lastExamined.empty()) return index.first(at);
    int16_t result = index.locate(lastExamined, at);
    if (result == KeyIndex::kFound) result = index.next(at);
    return result == KeyIndex::kNotFound ? KeyIndex::kFound : result;
}
