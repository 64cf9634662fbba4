#include "storage/IndexBlocks.h"

#include <algorithm>
#include <cstring>

#include "storage/FileServices.h"
#include "storage/IndexFiles.h"
#include "storage/Journal.h"

namespace indexengine {

WorkingBlocks work;

void WorkingBlocks::begin(FileState& f) {
    if (used_ != 0 || seenCount_ != 0) discard();
    keepMapped(f);
}

void WorkingBlocks::discard() {
    used_ = 0;
    seenCount_ = 0;
}

WorkBlock* WorkingBlocks::find(int32_t offset) {
    for (std::size_t i = 0; i < used_; ++i)
        if (blocks_[i]->offset == offset) return blocks_[i].get();
    return nullptr;
}

WorkBlock& WorkingBlocks::add(int32_t offset) {
    if (WorkBlock* w = find(offset)) return *w;
    if (used_ == blocks_.size()) blocks_.push_back(std::make_unique<WorkBlock>());
    WorkBlock& w = *blocks_[used_++];
    w.offset = offset;
    w.changed = false;
    w.freed = false;
    w.checked = false;
    return w;
}

bool WorkingBlocks::seen(int32_t offset) const {
    for (int i = 0; i < seenCount_ && i < kSeen; ++i)
        if (seen_[i] == offset) return true;
    return false;
}

void WorkingBlocks::markSeen(int32_t offset) {
    seen_[seenCount_++ % kSeen] = offset;
}

void WorkingBlocks::writeBack(FileState& f) {
    if (used_ == 0 && !f.headerChanged) {
        seenCount_ = 0;
        return;
    }
    const int64_t end = f.length;
    auto appended = [end](const WorkBlock* w) { return w->offset >= end; };
    std::sort(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(used_),
              [&](const auto& a, const auto& b) {
                  if (appended(a.get()) != appended(b.get())) return appended(a.get());
                  return a->offset < b->offset;
              });
    // Written as one: a workstation that ends between two writes would leave a split half made,
    // with entries in neither half, and one that ends inside a copy into the mapping a block
    // part old and part new.
    images_.clear();
    for (std::size_t i = 0; i < used_; ++i)
        if (blocks_[i]->changed)
            images_.push_back({blocks_[i]->offset, &blocks_[i]->img, kBlockSize});
    if (f.headerChanged) images_.push_back({0, &f.header, kHeaderSize});
    const bool logged = !images_.empty() && !journalName(f).empty() &&
                        journal::logBlocks(journalName(f).c_str(), images_);
    const bool points = images_.size() > 1;
    for (std::size_t i = 0; i < used_; ++i) {
        const WorkBlock& w = *blocks_[i];
        if (!w.changed) continue;
        if (points) journal::blockPoint();
        forgetTable(f, w.offset);
        writeAt(f, &w.img, kBlockSize, w.offset);
        if (w.freed) forgetSound(f, w.offset);
    }
    if (f.headerChanged) {
        if (points) journal::blockPoint();
        forgetTable(f, 0);
        writeAt(f, &f.header, kHeaderSize, 0);
        f.headerChanged = false;
    }
    if (logged) journal::blocksWritten();
    discard();
}

namespace {

struct TableSlot {
    uint32_t serial;  // of the file's opening; 0: empty
    int32_t offset;
    EntryTable table;
};
constexpr std::size_t kTables = 4096;
TableSlot tables[kTables];
bool tablesHeld = false;

TableSlot& tableSlot(const FileState& f, int32_t offset) {
    const auto block = static_cast<uint32_t>(offset) / kBlockSize;
    return tables[(block ^ (f.serial * 2654435761u)) % kTables];
}

}  // namespace

const EntryTable* innerTable(const FileState& f, int32_t offset, const IndexBlock& b) {
    if (sharedMode) {
        // Other workstations change blocks: a table is only good within one operation.
        if (tablesHeld) forgetTables();
        return nullptr;
    }
    TableSlot& s = tableSlot(f, offset);
    if (s.serial != f.serial || s.offset != offset) {
        s.serial = f.serial;
        s.offset = offset;
        buildTable(b, s.table);
        tablesHeld = true;
    }
    return &s.table;
}

void forgetTable(const FileState& f, int32_t offset) {
    if (!tablesHeld) return;
    TableSlot& s = tableSlot(f, offset);
    if (s.serial == f.serial && s.offset == offset) s.serial = 0;
}

void forgetTables() {
    for (TableSlot& s : tables) s.serial = 0;
    tablesHeld = false;
}

namespace {

// Copies of blocks found well formed, one place per file and block number. Whether a block is
// well formed depends on its bytes alone: a block that equals the copy in its place needs no
// check, and one that differs in any byte (another workstation's change, or damage) is checked.
struct SoundImage {
    bool held;
    IndexBlock img;
};
constexpr std::size_t kSoundImages = 512;
std::unique_ptr<SoundImage[]> soundImages;

SoundImage& soundPlace(const FileState& f, int32_t offset) {
    if (!soundImages) soundImages = std::make_unique<SoundImage[]>(kSoundImages);
    const auto block = static_cast<uint64_t>(static_cast<uint32_t>(offset)) / kBlockSize;
    const uint64_t file = static_cast<uint64_t>(f.inode) * 0x9E3779B97F4A7C15u;
    return soundImages[(block ^ file ^ (file >> 29)) % kSoundImages];
}

// A block is checked once per operation in shared mode, and once for the life of the file's
// opening without sharing (this process then writes every block, and only sound ones); a block
// the same, byte for byte, as one found sound before needs no check either.
void check(FileState& f, int32_t offset, const IndexBlock& b) {
    if (b.ownOffset != offset) indexError(1, offset);
    if (knownSound(f, offset) || (sharedMode && work.seen(offset))) return;
    SoundImage& place = soundPlace(f, offset);
    if (!place.held || std::memcmp(&place.img, &b, kBlockSize) != 0) {
        if (!wellFormed(b)) indexError(1, offset);
        std::memcpy(&place.img, &b, kBlockSize);
        place.held = true;
    }
    markSound(f, offset);
    if (sharedMode) work.markSeen(offset);
}

void requireInFile(FileState& f, int32_t offset) {
    // A child beyond the length last seen may lie in what another workstation appended.
    if (!validChild(offset, f.length) && !validChild(offset, lengthNow(f))) indexError(1, offset);
}

}  // namespace

const IndexBlock* viewBlock(FileState& f, int32_t offset) {
    requireInFile(f, offset);
    const auto* b = static_cast<const IndexBlock*>(mappedAt(f, kBlockSize, offset));
    if (b) check(f, offset, *b);
    return b;
}

void readBlock(FileState& f, int32_t offset, WorkBlock& w) {
    requireInFile(f, offset);
    readAt(f, &w.img, kBlockSize, offset);
    check(f, offset, w.img);
    w.checked = true;
}

const IndexBlock* peekBlock(FileState& f, int32_t offset, IndexBlock& scratch) {
    if (!validChild(offset, f.length)) return nullptr;
    if (const auto* b = static_cast<const IndexBlock*>(mappedAt(f, kBlockSize, offset)))
        return b->ownOffset == offset ? b : nullptr;
    if (!tryReadAt(f, &scratch, kBlockSize, offset) || scratch.ownOffset != offset) return nullptr;
    return &scratch;
}

}  // namespace indexengine
