#include "storage/IndexTree.h"

#include <cstring>

#include "storage/IndexCache.h"

namespace indexengine {

Op::Search Op::searchBlock(const IndexBlock& b, const char* key) {
    int o = 0;
    int before = -1;
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    while (o < b.used) {
        const auto* e = b.entries + o + 8;
        int i = 0;
        while (k[i] == e[i] && k[i] != 0) ++i;
        const int cmp = static_cast<int>(k[i]) - static_cast<int>(e[i]);
        if (cmp <= 0) return {cmp, before, cmp == 0 ? o : before};
        before = o;
        o += kEntryOverhead + static_cast<int>(findNul(e + i, b.entries + kEntryArea) - e);
    }
    return {1, before, before};
}

bool Op::searchTree(const char* key, bool stopAtFirst) {
    bool found = false;
    int rememberedLevel = 0;
    int rememberedPosition = -1;
    int level = 0;
    d_.stack[0] = {0, -1};
    for (;;) {
        const Ref r = enterLevel(level);
        Search s = searchBlock(*r.b, key);
        if (s.cmp == 0) {
            found = true;
            if (stopAtFirst && !dups()) {
                d_.stack[level].position = static_cast<int16_t>(s.position);
                d_.currentLevel = static_cast<int16_t>(level);
                return true;
            }
            if (dups()) {
                rememberedLevel = level;
                rememberedPosition = s.position;
                s.position = s.before;
            }
        }
        d_.stack[level].position = static_cast<int16_t>(s.position);
        const int32_t child = s.position == -1 ? r.b->leftChild : childAt(*r.b, s.position);
        if (child == kNone) break;
        level = descend(level, child);
    }
    d_.currentLevel = static_cast<int16_t>(level);
    if (dups() && found && stopAtFirst) {
        d_.currentLevel = static_cast<int16_t>(rememberedLevel);
        d_.stack[rememberedLevel].position = static_cast<int16_t>(rememberedPosition);
    }
    return found;
}

void Op::currentEntry(IndexEntry& out) {
    const Ref r = enterLevel(d_.currentLevel);
    copyOut(*r.b, d_.stack[d_.currentLevel].position, out);
}

// Positions on the entry with the wanted key (and, with equal keys allowed, record offset).
bool Op::findExact(const IndexEntry& wanted) {
    if (!searchTree(wanted.key, true)) return false;
    if (!dups()) return true;
    Ref r = enterLevel(d_.currentLevel);
    if (recordAt(*r.b, d_.stack[d_.currentLevel].position) == wanted.recordOffset) return true;
    IndexEntry e;
    for (;;) {
        if (stepNext(&e) != 1 || std::strcmp(e.key, wanted.key) != 0) return false;
        if (e.recordOffset == wanted.recordOffset) return true;
    }
}

int Op::stepNext(IndexEntry* out) {
    int level = d_.currentLevel;
    Ref r = enterLevel(level);
    int pos = d_.stack[level].position;
    if (pos > r.b->used) pos = r.b->used;
    int32_t child = pos == -1 ? r.b->leftChild : pos == r.b->used ? kNone : childAt(*r.b, pos);
    while (child != kNone) {
        level = descend(level, child);
        r = enterLevel(level);
        pos = -1;
        child = r.b->leftChild;
    }
    pos = pos == -1 ? 0 : pos == r.b->used ? pos : pos + entrySize(*r.b, pos);
    while (pos >= r.b->used) {
        if (level == 0) {
            d_.currentLevel = 0;
            d_.stack[0].position = r.b->used;
            return -2;
        }
        --level;
        r = enterLevel(level);
        pos = d_.stack[level].position;
        pos = pos == -1 ? 0 : pos + entrySize(*r.b, pos);
    }
    d_.currentLevel = static_cast<int16_t>(level);
    d_.stack[level].position = static_cast<int16_t>(pos);
    if (out) copyOut(*r.b, pos, *out);
    return 1;
}

int Op::stepPrev(IndexEntry* out) {
    int level = d_.currentLevel;
    Ref r = enterLevel(level);
    int pos = d_.stack[level].position;
    // Before the first entry of the whole index: stays there.
    if (level == 0 && pos == -1) return -2;
    if (pos > r.b->used) pos = r.b->used;
    pos = pos <= 0 ? -1 : entryBefore(*r.b, pos);
    d_.stack[level].position = static_cast<int16_t>(pos);
    int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
    while (child != kNone) {
        level = descend(level, child);
        r = enterLevel(level);
        pos = lastEntry(*r.b);
        d_.stack[level].position = static_cast<int16_t>(pos);
        child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
    }
    while (pos == -1) {
        if (level == 0) {
            d_.currentLevel = 0;
            return -2;
        }
        --level;
        r = enterLevel(level);
        pos = d_.stack[level].position;
    }
    d_.currentLevel = static_cast<int16_t>(level);
    if (out) copyOut(*r.b, pos, *out);
    return 1;
}

// Inserts e after the current level's position, splitting full blocks upward. True when a
// block split (the position stack no longer describes the path then).
bool Op::insertEntry(IndexEntry e) {
    bool split = false;
    int level = d_.currentLevel;
    for (;;) {
        const Ref r = enterLevel(level);
        const int pos = d_.stack[level].position;
        const int ins = pos == -1 ? 0 : pos + entrySize(*r.b, pos);
        markChanged(r);
        if (r.b->used + entrySize(e) <= kEntryArea) {
            insertAt(*r.b, ins, e);
            if (!split) d_.stack[level].position = static_cast<int16_t>(ins);
            break;
        }
        e = splitBlock(r, ins, e);
        split = true;
        if (level == 0) {
            growRoot(e);
            break;
        }
        --level;
    }
    return split;
}

IndexEntry Op::splitBlock(Ref r, int ins, const IndexEntry& e) {
    Pin pin(r.slot);
    IndexBlock& b = *r.b;
    const int threshold = b.used / 2 + 4;
    int sp = 0;
    for (int o = 0; o < b.used && o < threshold; o += entrySize(b, o)) sp = o;

    IndexEntry up;
    if (ins == sp) {
        up = e;
    } else {
        copyOut(b, sp, up);
        removeAt(b, sp);
    }
    const int upSize = entrySize(up);
    const int32_t offset = allocBlock();
    const int s = takeSlot(id());
    IndexBlock& n = cache.slots[s].img;
    std::memset(&n, 0, sizeof n);
    n.ownOffset = offset;
    n.used = static_cast<int16_t>(b.used - sp);
    n.leftChild = up.child;
    std::memcpy(n.entries, b.entries + sp, static_cast<size_t>(n.used));
    b.used = static_cast<int16_t>(sp);
    up.child = offset;
    if (ins < sp)
        insertAt(b, ins, e);
    else if (ins > sp)
        insertAt(n, ins - upSize - sp, e);
    writeNewBlock(n, offset);
    markChanged(r);
    return up;
}

void Op::growRoot(const IndexEntry& up) {
    // A tenth level has no place in the position stack.
    if (depth_ + 1 >= kMaxLevels) indexError(2, 0);
    IndexBlock& root = f_.header.root;
    const int32_t offset = allocBlock();
    const int s = takeSlot(id());
    IndexBlock& left = cache.slots[s].img;
    left = root;
    left.ownOffset = offset;
    writeNewBlock(left, offset);
    const int size = entrySize(up);
    std::memcpy(root.entries, &up, static_cast<size_t>(size));
    root.used = static_cast<int16_t>(size);
    root.leftChild = offset;
    for (int i = kMaxLevels - 1; i > 0; --i) d_.stack[i] = d_.stack[i - 1];
    d_.stack[0] = {0, 0};
    d_.stack[1].block = offset;
    d_.currentLevel = 0;
    ++f_.header.levels;
    f_.headerChanged = true;
    ++depth_;
}

int32_t Op::allocBlock() {
    const int32_t head = f_.header.freeHead;
    if (head != kNone) {
        unsigned char b[kBlockHeaderSize];
        readAt(f_, b, sizeof b, head);
        const int32_t next = load32(b);
        const int32_t mark = load32(b + 6);
        bool cached = false;
        for (const Slot& s : cache.slots) cached |= s.file == id() && s.img.ownOffset == head;
        if (mark != kFreeMark || cached || (next != kNone && !plausibleChild(next)))
            indexError(1, head);
        f_.header.freeHead = next;
        f_.headerChanged = true;
        return head;
    }
    // A new block goes at the end of the file, wherever other workstations left it.
    const int64_t end = lengthNow(f_);
    if (end + kBlockSize > INT32_MAX) indexError(2, static_cast<long>(end));
    return static_cast<int32_t>(end);
}

void Op::writeNewBlock(const IndexBlock& b, int32_t offset) {
    writeAt(f_, &b, kBlockSize, offset);
}

void Op::freeBlock(int32_t offset, int slot) {
    Slot& s = cache.slots[slot];
    s.img.leftChild = kFreeMark;
    s.img.ownOffset = f_.header.freeHead;
    writeAt(f_, &s.img, kBlockSize, offset);
    forgetSound(f_, offset);
    f_.header.freeHead = offset;
    f_.headerChanged = true;
    clearSlot(s);
    s.pins = 0;
}

bool Op::replaceEntry(int level, IndexEntry e) {
    const Ref r = enterLevel(level);
    const int pos = d_.stack[level].position;
    e.child = childAt(*r.b, pos);
    removeAt(*r.b, pos);
    markChanged(r);
    d_.stack[level].position = static_cast<int16_t>(pos == 0 ? -1 : entryBefore(*r.b, pos));
    d_.currentLevel = static_cast<int16_t>(level);
    return insertEntry(e);
}

void Op::collapseRoot() {
    IndexBlock& root = f_.header.root;
    const int32_t offset = root.leftChild;
    const Ref child = fetch(offset);
    root = *child.b;
    --f_.header.levels;
    f_.headerChanged = true;
    freeBlock(offset, child.slot);
}

// Removes the entry at the level's position, then merges or balances upward.
void Op::removeAndRebalance(int level, int position) {
    Ref r = enterLevel(level);
    removeAt(*r.b, position);
    markChanged(r);
    for (;;) {
        if (level == 0) {
            if (r.b->used == 0 && r.b->leftChild != kNone) collapseRoot();
            return;
        }
        if (r.b->used >= kMergeThreshold) return;
        const int separator = mergeOrBalance(level);
        if (separator < 0) return;
        --level;
        r = enterLevel(level);
        removeAt(*r.b, separator);
        markChanged(r);
    }
}

// Repairs block B at `level` that fell below the threshold. Returns the offset in the parent of
// the separator to remove when two blocks merged, else -1.
int Op::mergeOrBalance(int level) {
    const int parentLevel = level - 1;
    const Ref p = enterLevel(parentLevel);
    Pin pinP(p.slot);
    const int32_t parentOffset = d_.stack[parentLevel].block;
    const int sepBefore = d_.stack[parentLevel].position;
    const int q = sepBefore == -1 ? 0 : sepBefore + entrySize(*p.b, sepBefore);
    const int32_t bOffset = d_.stack[level].block;
    const Ref b = fetch(bOffset);
    Pin pinB(b.slot);

    if (q < p.b->used) {
        const int sSize = entrySize(*p.b, q);
        const int32_t rOffset = childAt(*p.b, q);
        if (b.b->used + sSize >= kEntryArea) return -1;
        if (rOffset == bOffset || rOffset == parentOffset) indexError(1, rOffset);
        const Ref r = fetch(rOffset);
        Pin pinR(r.slot);
        const bool merge = b.b->used + sSize + r.b->used < kEntryArea;
        if (!merge && r.b->used <= b.b->used + sSize) return -1;
        IndexEntry s;
        copyOut(*p.b, q, s);
        s.child = r.b->leftChild;
        insertAt(*b.b, b.b->used, s);
        markChanged(b);
        if (merge) {
            std::memcpy(b.b->entries + b.b->used, r.b->entries, static_cast<size_t>(r.b->used));
            b.b->used = static_cast<int16_t>(b.b->used + r.b->used);
            pinR.release();
            freeBlock(rOffset, r.slot);
            return q;
        }
        IndexEntry first;
        copyOut(*r.b, 0, first);
        removeAt(*r.b, 0);
        r.b->leftChild = first.child;
        markChanged(r);
        pinR.release();
        pinB.release();
        pinP.release();
        d_.stack[parentLevel].position = static_cast<int16_t>(q);
        replaceEntry(parentLevel, first);
        return -1;
    }

    // B is the parent's last child: use its left sibling.
    if (sepBefore == -1) return -1;
    const int sSize = entrySize(*p.b, sepBefore);
    const int32_t lOffset =
        sepBefore == 0 ? p.b->leftChild : childAt(*p.b, entryBefore(*p.b, sepBefore));
    if (b.b->used + sSize >= kEntryArea) return -1;
    if (lOffset == bOffset || lOffset == parentOffset) indexError(1, lOffset);
    const Ref l = fetch(lOffset);
    Pin pinL(l.slot);
    const bool merge = b.b->used + sSize + l.b->used < kEntryArea;
    if (!merge && l.b->used <= b.b->used + sSize) return -1;
    IndexEntry s;
    copyOut(*p.b, sepBefore, s);
    s.child = b.b->leftChild;
    insertAt(*b.b, 0, s);
    markChanged(b);
    if (merge) {
        std::memcpy(l.b->entries + l.b->used, b.b->entries, static_cast<size_t>(b.b->used));
        l.b->used = static_cast<int16_t>(l.b->used + b.b->used);
        markChanged(l);
        pinB.release();
        freeBlock(bOffset, b.slot);
        return sepBefore;
    }
    const int t = lastEntry(*l.b);
    IndexEntry lastOfLeft;
    copyOut(*l.b, t, lastOfLeft);
    removeAt(*l.b, t);
    b.b->leftChild = lastOfLeft.child;
    markChanged(l);
    pinL.release();
    pinB.release();
    pinP.release();
    d_.stack[parentLevel].position = static_cast<int16_t>(sepBefore);
    replaceEntry(parentLevel, lastOfLeft);
    return -1;
}

// Rebuilds the position stack down to block `target`, trying every child that may hold key.
bool Op::pathTo(int level, int32_t offset, const char* key, int32_t target) {
    d_.stack[level].block = offset;
    Ref r = enterLevel(level);
    if (level > 0 && offset == target) {
        d_.currentLevel = static_cast<int16_t>(level);
        return true;
    }
    // Candidates, right to left: the entries equal to key, then the one before the first.
    int16_t candidates[kEntryArea / kEntryOverhead + 2];
    int count = 0;
    const Search s = searchBlock(*r.b, key);
    candidates[count++] = static_cast<int16_t>(s.before);
    if (s.cmp == 0) {
        for (int o = s.position; o < r.b->used && std::strcmp(keyAt(*r.b, o), key) == 0;
             o += entrySize(*r.b, o))
            candidates[count++] = static_cast<int16_t>(o);
    }
    while (count > 0) {
        const int pos = candidates[--count];
        r = enterLevel(level);
        const int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
        if (child == kNone) return false;
        if (level + 1 >= kMaxLevels) indexError(1, child);
        d_.stack[level].position = static_cast<int16_t>(pos);
        if (pathTo(level + 1, child, key, target)) return true;
    }
    return false;
}

// True when the position stack still runs from the root through live child links to the
// entry last returned.
bool Op::pathStillHolds() {
    const int current = d_.currentLevel;
    if (current < 0 || current >= kMaxLevels || d_.stack[0].block != 0) return false;
    Ref r = enterLevel(0);
    for (int level = 0;; ++level) {
        const int pos = d_.stack[level].position;
        if (level == current) {
            return isEntryStart(*r.b, pos) &&
                   std::strcmp(keyAt(*r.b, pos), d_.placeEntry.key) == 0 &&
                   recordAt(*r.b, pos) == d_.placeEntry.recordOffset;
        }
        if (pos != -1 && !isEntryStart(*r.b, pos)) return false;
        const int32_t child = pos == -1 ? r.b->leftChild : childAt(*r.b, pos);
        if (child == kNone || child != d_.stack[level + 1].block) return false;
        r = fetch(child);
    }
}

// True when the entry last returned is gone: the position is then the gap it left, which
// indexNext continues from and indexPrev must first step over.
bool Op::restorePlace() {
    switch (d_.place) {
        case kPlaceEnd:
            d_.currentLevel = 0;
            d_.stack[0] = {0, root().used};
            break;
        case kPlaceGap:
            searchTree(d_.placeEntry.key, false);
            break;
        case kPlaceEntry:
            if (!pathStillHolds() && !findExact(d_.placeEntry)) {
                searchTree(d_.placeEntry.key, false);
                return true;
            }
            break;
        default:
            d_.currentLevel = 0;
            d_.stack[0] = {0, -1};
            break;
    }
    return false;
}

// A step from the entry last returned to its neighbour in the same leaf, reading that leaf alone:
// possible when the leaf still holds the entry where the walk left it and the neighbour is in
// the leaf too. A block that is not on the free list belongs to the tree, so its neighbouring
// entries are neighbours in key order, whatever else other workstations changed meanwhile.
// False when the step needs the rest of the path.
bool Op::stepInLeaf(bool forward, IndexEntry& out) {
    const int level = d_.currentLevel;
    if (d_.place != kPlaceEntry || level <= 0 || level >= kMaxLevels) return false;
    const int s = readUnchecked(id(), f_, d_.stack[level].block);
    if (s < 0) return false;
    const IndexBlock& b = cache.slots[s].img;
    const int pos = d_.stack[level].position;
    int before = -1, after = -1;
    // Only the entries up to the neighbour are checked: the step reads no others.
    if (b.leftChild != kNone || !neighboursOf(b, pos, before, after) ||
        std::strcmp(keyAt(b, pos), d_.placeEntry.key) != 0 ||
        recordAt(b, pos) != d_.placeEntry.recordOffset) {
        keepIfWellFormed(s);
        return false;
    }
    const int to = forward ? after : before;
    if (to < 0 || to >= b.used) {
        keepIfWellFormed(s);
        return false;
    }
    d_.stack[level].position = static_cast<int16_t>(to);
    copyOut(b, to, out);
    // The rest of the block is left unchecked: forget it before anything else may use it
    // (a block this operation changed was checked as it was made).
    if (!cache.slots[s].changed) clearSlot(cache.slots[s]);
    return true;
}

void Op::setPlace(Place place, const IndexEntry* e) {
    d_.place = place;
    if (e && &d_.placeEntry != e) {
        d_.placeEntry.child = e->child;
        d_.placeEntry.recordOffset = e->recordOffset;
        std::memcpy(d_.placeEntry.key, e->key, std::strlen(e->key) + 1);
    }
}

}  // namespace indexengine
