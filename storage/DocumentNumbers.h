#pragma once

#include <algorithm>
#include <cstdint>

#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TextField.h"

// The numbering of a document file (invoices, orders, service orders, purchase orders): a new
// document takes the number after the highest one the file ever handed out. A void or a purge
// takes the highest number's key out of the index, so the last record of the file is asked too:
// it holds the highest number, and a pack of such a file keeps it (RecordFileSpec::
// keepsLastRecord) for that reason. A number the ledger or a printed document already carries
// is so never handed out again.
//
// The greater of the index's last number and the number the file's last record holds: 0 for
// none, -1 when the index lock was not had. The file is opened for reading meanwhile when it is
// not open; its buffer is left as it was.
template <class T, class NumberOf>
int32_t lastDocumentNumber(KeyIndex& numbers, RecordFile<T>& file, NumberOf numberOf) {
    KeyEntry last;
    const int16_t found = numbers.last(last);
    if (found == KeyIndex::kLockFailed) return -1;
    int32_t number = found == KeyIndex::kFound ? keyNumber(last.key) : 0;

    const bool wasOpen = file.isOpen();
    if (wasOpen || file.open(FileServices::kRead) > 0) {
        const int32_t records = file.recordCount();
        if (records > 1) {
            const T kept = file.record();
            if (file.read(file.offsetOf(records - 1)) == 1)
                number = std::max(number, int32_t(numberOf(file.record())));
            file.record() = kept;
        }
        if (!wasOpen) file.close();
    }
    return std::max(number, int32_t{0});
}
