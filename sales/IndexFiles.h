#pragma once

#include <cstdint>
#include <string>

#include "storage/IndexEngine.h"

// Opens an index of the data directory, creating it empty when the file is missing.
void openOrCreateIndex(const char* fileName, IndexDescriptor& index, int16_t duplicatesAllowed);
// An entry of key and record offset.
IndexEntry indexEntry(const std::string& key, int32_t offset);
