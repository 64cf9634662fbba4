#pragma once

#include <cstdint>

#include "storage/FileServices.h"
#include "storage/RecordFile.h"

// What invoices and orders do alike on their header and item files. A record is read or
// written only through the handle the file holds open: another handle reads nothing and
// writes nothing.
namespace docfiles {

template <class T>
int16_t read(RecordFile<T>& file, int handle, int32_t offset) {
    return file.read(handle == file.handle() ? offset : -1);
}

template <class T>
int32_t write(RecordFile<T>& file, int handle, int32_t offset) {
    if (handle != file.handle()) return -1;
    return file.write(offset);
}

// An item in place, or (offset 0) appended under the end-of-file lock: edits append lines
// too, outside the lock of a new document's slot.
template <class T>
int32_t writeItem(RecordFile<T>& file, int handle, int32_t offset) {
    if (handle != file.handle()) return -1;
    if (offset != 0) return file.write(offset);
    const RecordLock slot = file.lockAppend();
    if (!slot) return -1;
    return file.write(slot.offset());
}

template <class T>
RecordLock lock(RecordFile<T>& file, int handle, int32_t offset) {
    if (handle != file.handle()) return {};
    return file.lock(offset);
}

// Opening makes a missing file with its header record, leaving the buffers alone.
template <class Header, class Item>
int16_t create(RecordFile<Header>& headers, RecordFile<Item>& items) {
    if (headers.open(FileServices::kRead) > 0) headers.close();
    if (items.open(FileServices::kRead) > 0) items.close();
    return 1;
}

}  // namespace docfiles
