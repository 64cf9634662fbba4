/*
 * Opens an index of the data directory or creates it, as the disk shows, and builds entries that
 * pair a key with a record offset.
 */
#include "sales/IndexFiles.h"

#include <sys/stat.h>

#include "storage/TDataPaths.h"

void openOrCreateIndex(const char* fileName, IndexDescriptor& index, int16_t duplicatesAllowed) {
    const std::string path = dataPath(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        indexOpen(path, index, duplicatesAllowed);
    else
        indexCreate(path, index, duplicatesAllowed);
}

IndexEntry indexEntry(const std::string& key, int32_t offset) {
    IndexEntry entry{};
    setIndexKey(entry, key);
    entry.recordOffset = offset;
    return entry;
}
