#pragma once

#include <cstdint>

#include "storage/IndexBlocks.h"
#include "storage/IndexFiles.h"

namespace indexengine {

// Where a descriptor stands, by key, so that it can be found again in a changed tree: before
// the first entry, after the last, in the gap a search for placeEntry's key ends in (where the
// key would be added), or on placeEntry itself.
enum Place : int8_t { kPlaceStart = 0, kPlaceEnd, kPlaceGap, kPlaceEntry };

// A block as the operation sees it: the root in the header, a block read in place, or the
// operation's copy of it (w). Only a copy is ever changed (see change).
struct Ref {
    const IndexBlock* b;
    WorkBlock* w;
};

// One operation on one descriptor: the tree walks, insertion with splits, and deletion with
// merges and balancing. The caller holds the shared-mode bracket and writes the operation's
// blocks back when it ends.
class Op {
  public:
    Op(IndexDescriptor& d, FileState& f) : d_(d), f_(f) {}

    IndexDescriptor& d() { return d_; }
    FileState& f() { return f_; }
    bool dups() const { return d_.duplicatesAllowed != 0; }
    IndexBlock& root() {
        refreshHeader(f_);
        return f_.header.root;
    }

    Ref enterLevel(int level) {
        if (level == 0) {
            d_.stack[0].block = 0;
            return {&root(), nullptr};
        }
        return fetch(d_.stack[level].block);
    }
    Ref fetch(int32_t offset) {
        if (work.empty()) {
            if (const IndexBlock* b = knownView(f_, offset)) return {b, nullptr};
        }
        return fetchAny(offset);
    }
    Ref fetchAny(int32_t offset);
    // Without sharing, and before the operation has copied any block, the level's block itself
    // in the mapping, for a change that touches no other block: there is nothing to undo when
    // it is made at once. nullptr when the change must go through a copy.
    IndexBlock* inPlace(int level);
    // The block to change: the root, or the operation's copy of the block at offset.
    IndexBlock& change(int32_t offset);
    IndexBlock& changeLevel(int level) { return change(level == 0 ? 0 : d_.stack[level].block); }

    // Moves to level + 1 at the given child, position -1.
    int descend(int level, int32_t child) {
        if (level + 1 >= kMaxLevels) indexError(1, child);
        ++level;
        d_.stack[level] = {child, -1};
        if (level > depth_) depth_ = level;
        return level;
    }

    // A key to search for, in an entry's buffer: compares read the buffer whole, past the NUL.
    using SearchKey = char[kMaxKeyLength + 1];
    struct Search {
        int cmp;
        int before;
        int position;
    };
    // The first entry not below the key, by the block's entry table when there is one.
    static Search searchBlock(const IndexBlock& b, const SearchKey& key, const EntryTable* t);
    // As searchBlock, ordering equal keys by falling record offset.
    static Search searchBlockExact(const IndexBlock& b, const SearchKey& key, int32_t record,
                                   const EntryTable* t);
    const EntryTable* tableFor(int level, const Ref& r);
    template <class SearchIn>
    bool descendTo(SearchIn searchIn, bool stopAtFirst);
    bool searchTree(const SearchKey& key, bool stopAtFirst);
    bool searchExact(const IndexEntry& wanted);
    bool findExact(const IndexEntry& wanted);
    // As findExact; when it finds nothing, the position is where indexAdd inserts the entry, as
    // searchTree with stop-at-first off leaves it.
    bool findExactForAdd(const IndexEntry& wanted);
    int stepNext(IndexEntry* out);
    int stepPrev(IndexEntry* out);
    void currentEntry(IndexEntry& out);
    bool insertEntry(IndexEntry e);
    IndexEntry splitBlock(IndexBlock& b, int ins, const IndexEntry& e);
    void growRoot(const IndexEntry& up);
    int32_t allocBlock();
    IndexBlock& newBlock(int32_t offset);
    void freeBlock(int32_t offset);
    bool replaceEntry(int level, IndexEntry e);
    void removeAndRebalance(int level, int position);
    int mergeOrBalance(int level);
    void collapseRoot();
    bool pathTo(int level, int32_t offset, const SearchKey& key, int32_t target);
    bool pathStillHolds();
    bool restorePlace();
    bool stepInLeaf(bool forward, IndexEntry& out);
    void setPlace(Place place, const IndexEntry* e);
    // Whether blocks split, merged, lent entries or were freed in this operation.
    bool restructured() const { return restructured_; }
    // Whether the entry the descriptor stands on points at the record.
    bool atRecord(int32_t record) {
        return recordAt(*enterLevel(d_.currentLevel).b, d_.stack[d_.currentLevel].position) ==
               record;
    }
    int entryBeforeAt(int level, int position) {
        return entryBefore(*enterLevel(level).b, position);
    }

  private:
    IndexDescriptor& d_;
    FileState& f_;
    int depth_ = 0;          // deepest level reached in this operation
    int64_t appendAt_ = -1;  // where the next block appended by this operation goes
    bool restructured_ = false;
};

}  // namespace indexengine
