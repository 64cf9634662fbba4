#include "storage/SOJobStructure.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "storage/TLineItem.h"

namespace {
// Parts lists by job. One thread runs the program, so one map serves.
using PartsMap = std::unordered_map<const SOJobStructure*, std::unique_ptr<LIDCollection>>;
PartsMap& partsLists() {
    static auto& map = *new PartsMap();
    return map;
}
}  // namespace

SOJobStructure::SOJobStructure(const SOJobStructure& other) {
    *this = other;
}

SOJobStructure& SOJobStructure::operator=(const SOJobStructure& other) {
    if (this == &other) return *this;
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    std::memset(partsSlot, 0, sizeof partsSlot);
    return *this;
}

SOJobStructure::~SOJobStructure() {
    setParts(nullptr);
}

LIDCollection* SOJobStructure::parts() const {
    auto& map = partsLists();
    if (map.empty()) return nullptr;
    auto found = map.find(this);
    return found == map.end() ? nullptr : found->second.get();
}

void SOJobStructure::setParts(std::unique_ptr<LIDCollection> parts) {
    auto& map = partsLists();
    if (parts) {
        map[this] = std::move(parts);
        return;
    }
    auto found = map.find(this);
    if (found == map.end()) return;
    // Out of the map before the lines go, so nothing sees a half-deleted list.
    std::unique_ptr<LIDCollection> old = std::move(found->second);
    map.erase(found);
}

// Jobs have no pool: zero-filled blocks of the general heap.
void* SOJobStructure::operator new(std::size_t size) noexcept {
    return std::calloc(1, size);
}

void SOJobStructure::operator delete(void* block) noexcept {
    std::free(block);
}
