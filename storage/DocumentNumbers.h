#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"

// The number a new document gets: one above the highest ever handed out, so that no number
// names two documents (their account transactions, serial units and printed copies carry it).
//
// A void or a purge takes a document's key out of its number index, but its header record keeps
// the number until a pack. Headers are appended in number order, each number taken under the
// lock of its header's append, so the last whole record holds the highest number given; a
// number-sequence placeholder in the index counts too.
//
// numbers: the header file's number index (keys "%8.8ld"); headers: the header file, open or
// not; numberOf: a header's number. first: the number of an empty file. -1 when the index lock
// was not had.
template <class T, class NumberOf>
int32_t nextDocumentNumber(KeyIndex& numbers, RecordFile<T>& headers, NumberOf numberOf,
                           int32_t first = 1) {
    KeyEntry last;
    const int16_t found = numbers.last(last);
    if (found != KeyIndex::kFound && found != KeyIndex::kEnd) return -1;
    long highest = found == KeyIndex::kFound ? std::strtol(last.key.c_str(), nullptr, 10) : 0;
    const bool wasOpen = headers.isOpen();
    if (wasOpen || headers.openOnce(FileServices::kRead) > 0) {
        const int32_t records = headers.recordCount();
        if (records > 1) {
            const T kept = headers.record();
            if (headers.read(headers.offsetOf(records - 1)) == 1)
                highest = std::max(highest, long(numberOf(headers.record())));
            headers.record() = kept;
        }
        if (!wasOpen) headers.close();
    }
    return highest > 0 ? int32_t(highest) + 1 : first;
}
