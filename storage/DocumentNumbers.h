#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TextField.h"

// The numbering of a document file (invoices, orders, service orders, purchase orders): a new
// document takes the number after the highest one the file ever handed out. A void or a purge
// takes the highest number's key out of the index, so the last record of the file is asked too:
// it holds the highest number, and a pack of such a file keeps it (RecordFileSpec::
// keepsLastRecord) for that reason. So is a record the file ends inside of (a save cut short),
// and the last record of each line file open meanwhile: the key of their number may be gone. A
// number the ledger or a printed document already carries is so never handed out again.

// A line file of the document and where its records hold the document's number.
struct DocumentLines {
    RecordFileBase& file;
    std::size_t numberOffset;
};

// The greatest of the index's last number and the numbers the files' last records hold (the
// int32 at numberOffset): 0 for none, -1 when the index lock was not had. The document file is
// opened for reading meanwhile when it is not open; a line file counts while it is open.
template <class T>
int32_t lastDocumentNumber(KeyIndex& numbers, RecordFile<T>& file, std::size_t numberOffset,
                           std::initializer_list<DocumentLines> lines = {}) {
    KeyEntry last;
    const int16_t found = numbers.last(last);
    if (found == KeyIndex::kLockFailed) return -1;
    int32_t number = found == KeyIndex::kFound ? keyNumber(last.key) : 0;

    const bool wasOpen = file.isOpen();
    if (wasOpen || file.open(FileServices::kRead) > 0) {
        number = std::max(number, file.numberAtEnd(numberOffset));
        if (!wasOpen) file.close();
    }
    for (const DocumentLines& l : lines)
        if (l.file.isOpen()) number = std::max(number, l.file.numberAtEnd(l.numberOffset));
    return std::max(number, int32_t{0});
}
