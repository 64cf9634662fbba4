/*
 * Wraps one engine index file in calls that take a key and a record offset. A key is packed into
 * an IndexEntry by entryOf, handed to the engine with descriptor_, and an entry reached comes back
 * through copyOut. Changes pass journal::indexStep before the engine makes them. add and
 * removeTwins need several engine calls and keep the file locked across them with a Hold.
 */
#include "storage/KeyIndex.h"

#include "storage/Journal.h"
#include "storage/TDataPaths.h"

namespace {

IndexEntry entryOf(std::string_view key, int32_t offset) {
    IndexEntry entry{};
    setIndexKey(entry, key);
    entry.recordOffset = offset;
    return entry;
}

void copyOut(const IndexEntry& entry, KeyEntry& out) {
    out.key = entry.key;
    out.offset = entry.recordOffset;
}

}  // namespace

KeyIndex::KeyIndex(const char* fileName, int16_t duplicatesAllowed) {
    indexOpenOrCreate(dataPath(fileName), descriptor_, duplicatesAllowed);
}

KeyIndex::~KeyIndex() {
    indexClose(descriptor_);
}

int16_t KeyIndex::find(std::string_view key, KeyEntry& found) {
    IndexEntry entry = entryOf(key, 0);
    const int16_t result = indexFind(entry, descriptor_);
    if (result == kFound) copyOut(entry, found);
    return result;
}

int16_t KeyIndex::locate(std::string_view key, KeyEntry& at) {
    IndexEntry entry = entryOf(key, 0);
    const int16_t result = indexLocate(entry, descriptor_);
    // kNotFound fills at as well, with the first greater key; on kEnd or kLockFailed at keeps what
    // it held.
    if (result == kFound || result == kNotFound) copyOut(entry, at);
    return result;
}

int16_t KeyIndex::findExact(std::string_view key, int32_t offset) {
    IndexEntry entry = entryOf(key, offset);
    const int16_t result = indexFindExact(entry, descriptor_);
    // Without equal keys the engine matches the key alone.
    if (result == kFound && entry.recordOffset != offset) return kNotFound;
    return result;
}

int16_t KeyIndex::step(int16_t (*operation)(IndexEntry&, IndexDescriptor&), KeyEntry& at) {
    // The engine gets a blank entry, so whatever the caller does to at between calls cannot move
    // the walk.
    IndexEntry entry{};
    const int16_t result = operation(entry, descriptor_);
    if (result == kFound) copyOut(entry, at);
    return result;
}

int16_t KeyIndex::first(KeyEntry& at) {
    return step(indexFirst, at);
}
int16_t KeyIndex::last(KeyEntry& at) {
    return step(indexLast, at);
}
int16_t KeyIndex::next(KeyEntry& at) {
    return step(indexNext, at);
}
int16_t KeyIndex::prev(KeyEntry& at) {
    return step(indexPrev, at);
}

// The look-up and the add are one locked operation: a verification on another workstation that
// gave a just-written record its entry first leaves no twin behind.
int16_t KeyIndex::add(std::string_view key, int32_t offset) {
    const Hold hold(*this);
    if (!hold.held()) return kLockFailed;
    const int16_t added = addAbsent(key, offset);
    // Say a file without equal keys has key A at offset 40. Adding (A, 72) is refused and
    // findExact answers kNotFound; adding (A, 40) is refused too, but answers kFound.
    if (added != kNotFound) return added;
    // Refused: the entry itself is there, or (without equal keys) another record has the key.
    return allowsEqualKeys() ? kFound : findExact(key, offset);
}

int16_t KeyIndex::addUnwritten(std::string_view key, int32_t offset) {
    journal::indexStep();
    IndexEntry entry = entryOf(key, offset);
    return indexAdd(entry, descriptor_);
}

int16_t KeyIndex::addAbsent(std::string_view key, int32_t offset) {
    journal::indexStep();
    IndexEntry entry = entryOf(key, offset);
    return indexAddAbsent(entry, descriptor_);
}

// An entry that already points at another record must stay, also without equal keys.
int16_t KeyIndex::remove(std::string_view key, int32_t offset) {
    journal::indexStep();
    IndexEntry entry = entryOf(key, offset);
    return indexDeleteExact(entry, descriptor_);
}

KeyIndex::Hold::Hold(KeyIndex& index) : index_(index), taken_(indexHold(index.descriptor_)) {}

KeyIndex::Hold::~Hold() {
    // Only a result of 1 is undone here. 0 also counts as held, yet the lock stays as it was when
    // the guard ends.
    if (taken_ == 1) indexRelease(index_.descriptor_);
}

int16_t KeyIndex::removeTwins(std::string_view key, int32_t offset) {
    journal::indexStep();
    const Hold hold(*this);
    if (!hold.held()) return kLockFailed;
    int copies = 0;
    KeyEntry at;
    // next runs on into the following key, hence the key test. Counting ends before the first
    // removal, so the walk never crosses a changing index. With offsets 40, 40 and 72 under the
    // key, removing twins of 40 counts 2 and removes one.
    for (int16_t rc = find(key, at); rc == kFound && at.key == key; rc = next(at))
        if (at.offset == offset) ++copies;
    for (int n = 1; n < copies; ++n)
        if (remove(key, offset) != kFound) return kLockFailed;
    return copies > 1 ? kFound : kNotFound;
}
