#include "storage/IndexBlocks.h"

#include <algorithm>

#include "storage/FileServices.h"
#include "storage/IndexFiles.h"

namespace indexengine {

WorkingBlocks work;

void WorkingBlocks::begin(FileState& f) {
    discard();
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
    const int64_t end = f.length;
    auto appended = [end](const WorkBlock* w) { return w->offset >= end; };
    std::sort(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(used_),
              [&](const auto& a, const auto& b) {
                  if (appended(a.get()) != appended(b.get())) return appended(a.get());
                  return a->offset < b->offset;
              });
    for (std::size_t i = 0; i < used_; ++i) {
        const WorkBlock& w = *blocks_[i];
        if (!w.changed) continue;
        writeAt(f, &w.img, kBlockSize, w.offset);
        if (w.freed) forgetSound(f, w.offset);
    }
    if (f.headerChanged) {
        writeAt(f, &f.header, kHeaderSize, 0);
        f.headerChanged = false;
    }
    discard();
}

namespace {

// A block is checked once per operation in shared mode, and once for the life of the file's
// opening without sharing (this process then writes every block, and only sound ones).
void check(FileState& f, int32_t offset, const IndexBlock& b) {
    if (b.ownOffset != offset) indexError(1, offset);
    if (knownSound(f, offset) || (sharedMode && work.seen(offset))) return;
    if (!wellFormed(b)) indexError(1, offset);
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
