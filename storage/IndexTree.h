#pragma once

#include <cstdint>

#include "storage/IndexCache.h"
#include "storage/IndexFiles.h"

namespace indexengine {

// Where a descriptor stands, by key, so that it can be found again in a changed tree: before
// the first entry, after the last, in the gap a search for placeEntry's key ends in (where the
// key would be added), or on placeEntry itself.
enum Place : int8_t { kPlaceStart = 0, kPlaceEnd, kPlaceGap, kPlaceEntry };

struct Ref {
    IndexBlock* b;
    int slot;  // kRootRef: the root, held in the header; kViewRef: read in place in the mapping
};
constexpr int kRootRef = -1;
constexpr int kViewRef = -2;

// One operation on one descriptor: the tree walks, insertion with splits, and deletion with
// merges and balancing. The caller holds the shared-mode bracket.
class Op {
  public:
    Op(IndexDescriptor& d, FileState& f) : d_(d), f_(f) {}

    IndexDescriptor& d() { return d_; }
    FileState& f() { return f_; }
    int16_t id() const { return d_.file; }
    bool dups() const { return d_.duplicatesAllowed != 0; }
    IndexBlock& root() {
        refreshHeader(f_);
        return f_.header.root;
    }

    Ref enterLevel(int level) {
        if (level == 0) {
            refreshHeader(f_);
            d_.stack[0].block = 0;
            return {&f_.header.root, -1};
        }
        return fetch(d_.stack[level].block);
    }
    Ref fetch(int32_t offset) {
        if (readOnly_) {
            if (IndexBlock* b = viewBlock(id(), f_, offset)) return {b, kViewRef};
        }
        const int s = fetchBlock(id(), f_, offset);
        return {&cache.slots[s].img, s};
    }
    void markChanged(Ref r) {
        if (r.slot == kRootRef)
            f_.headerChanged = true;
        else if (r.slot >= 0)
            cache.slots[r.slot].changed = 1;
        else
            indexError(2, d_.stack[d_.currentLevel].block);  // a block read in place
    }
    // An operation that changes nothing reads blocks that are not cached in place in the
    // mapping of the file (without sharing), instead of copying each into the cache.
    void readOnly() { readOnly_ = true; }

    // Moves to level + 1 at the given child, position -1.
    int descend(int level, int32_t child) {
        if (level + 1 >= kMaxLevels) indexError(1, child);
        ++level;
        d_.stack[level] = {child, -1};
        if (level > depth_) depth_ = level;
        return level;
    }

    struct Search {
        int cmp;
        int before;
        int position;
    };
    static Search searchBlock(const IndexBlock& b, const char* key);
    bool searchTree(const char* key, bool stopAtFirst);
    bool findExact(const IndexEntry& wanted);
    int stepNext(IndexEntry* out);
    int stepPrev(IndexEntry* out);
    void currentEntry(IndexEntry& out);
    bool insertEntry(IndexEntry e);
    IndexEntry splitBlock(Ref r, int ins, const IndexEntry& e);
    void growRoot(const IndexEntry& up);
    int32_t allocBlock();
    void writeNewBlock(const IndexBlock& b, int32_t offset);
    void freeBlock(int32_t offset, int slot);
    bool replaceEntry(int level, IndexEntry e);
    void removeAndRebalance(int level, int position);
    int mergeOrBalance(int level);
    void collapseRoot();
    bool pathTo(int level, int32_t offset, const char* key, int32_t target);
    bool pathStillHolds();
    bool restorePlace();
    bool stepInLeaf(bool forward, IndexEntry& out);
    void setPlace(Place place, const IndexEntry* e);

  private:
    IndexDescriptor& d_;
    FileState& f_;
    int depth_ = 0;  // deepest level reached in this operation
    bool readOnly_ = false;
};

}  // namespace indexengine
