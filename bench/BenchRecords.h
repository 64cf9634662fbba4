#pragma once

// Record files written whole, as the benchmarks lay out their data before timing a command.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bench {

template <class T>
void writeFile(const std::filesystem::path& path, const std::vector<T>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(records.data()), sizeof(T), records.size(), f);
    std::fclose(f);
}

// The data version in bytes 0-3 of a header record.
template <class T>
void putVersion(T& header) {
    const float version = 4.0f;
    std::memcpy(static_cast<void*>(&header), &version, sizeof version);
}

}  // namespace bench
