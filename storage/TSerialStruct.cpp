/*
 * Builds, copies and destroys serial units, and keeps the serial number a unit had at loading in a
 * map keyed by the unit's address. Copying leaves that text behind, and the destructor erases it,
 * so a later unit at the same pool address doesn't inherit it.
 */
#include "storage/TSerialStruct.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "storage/Pools.h"
#include "storage/TextField.h"

namespace {
// Loaded serial numbers by unit. One thread runs the program, so one map serves.
std::unordered_map<const TSerialStruct*, std::string>& loadedSerials() {
    // Allocated once and not freed, so a unit destroyed while the program exits still finds a live
    // map.
    static auto& map = *new std::unordered_map<const TSerialStruct*, std::string>();
    return map;
}
}  // namespace

TSerialStruct::TSerialStruct(const char* stockCode, const char* serialNumber) {
    setFieldText(this->stockCode, stockCode ? stockCode : "");
    setFieldText(this->serialNumber, serialNumber ? serialNumber : "");
}

TSerialStruct::TSerialStruct(const TSerialStruct& other) {
    *this = other;
}

TSerialStruct& TSerialStruct::operator=(const TSerialStruct& other) {
    // Without this, memcpy would get overlapping source and target.
    if (this == &other) return *this;
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    std::memset(loadedSerialSlot, 0, sizeof loadedSerialSlot);
    return *this;
}

TSerialStruct::~TSerialStruct() {
    clearLoadedSerial();
}

const char* TSerialStruct::loadedSerial() const {
    auto& map = loadedSerials();
    if (map.empty()) return nullptr;
    auto found = map.find(this);
    return found == map.end() ? nullptr : found->second.c_str();
}

void TSerialStruct::setLoadedSerial(const char* serial) {
    if (!serial) {
        clearLoadedSerial();
        return;
    }
    // Keeps at most 31 characters; strnlen also stops at that bound when the source has no
    // terminator.
    loadedSerials()[this] = std::string(serial, strnlen(serial, sizeof serialNumber - 1));
}

void TSerialStruct::clearLoadedSerial() {
    auto& map = loadedSerials();
    if (!map.empty()) map.erase(this);
}

void* TSerialStruct::operator new(std::size_t) noexcept {
    return serialUnitPool().allocate();
}

void TSerialStruct::operator delete(void* block) noexcept {
    serialUnitPool().release(block);
}
