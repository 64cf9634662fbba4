#include "storage/IndexTree.h"

#include <bit>
#include <cstring>

namespace indexengine {

Ref Op::fetchAny(int32_t offset) {
    if (WorkBlock* w = work.find(offset)) {
        // A block this operation put on the free list is no part of the tree any more.
        if (w->freed) indexError(1, offset);
        if (!w->checked) readBlock(f_, offset, *w);
        return {&w->img, w};
    }
    if (const IndexBlock* b = viewBlock(f_, offset)) return {b, nullptr};
    WorkBlock& w = work.add(offset);
    readBlock(f_, offset, w);
    return {&w.img, &w};
}

IndexBlock* Op::inPlace(int level) {
    if (sharedMode || level <= 0 || !work.empty()) return nullptr;
    const int32_t offset = d_.stack[level].block;
    IndexBlock* b = writableView(f_, offset);
    // Only an inner block has a table, and an inner block is never changed in place.
    if (b && b->leftChild != kNone) forgetTable(f_, offset);
    return b;
}

IndexBlock& Op::change(int32_t offset) {
    if (offset == 0) {
        f_.headerChanged = true;
        return root();
    }
    const Ref r = fetch(offset);
    WorkBlock* w = r.w;
    if (!w) {
        w = &work.add(offset);
        w->img = *r.b;
        w->checked = true;
    }
    w->changed = true;
    return w->img;
}

namespace {

// The key (a whole entry's key buffer) against the key of the entry at o: the comparison
// (negative below, 0 equal, positive above) and the entry's size, from one pass over its key.
struct Compared {
    int cmp;
    int size;
};

#if defined(__SSE2__)
// Sixteen bytes of the searched key (x) against sixteen of a stored key (at e): a bit for each
// byte that differs, or that ends the stored key (stop), and a bit for each that ends it (end).
struct Stops {
    unsigned stop;
    unsigned end;
};
[[gnu::always_inline]] inline Stops stopsOf(__m128i x, const unsigned char* e) {
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    const auto end =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(y, _mm_setzero_si128())));
    return {(~same & 0xFFFFu) | end, end};
}
#endif

[[gnu::always_inline]] inline Compared compareSized(const unsigned char* k, const IndexBlock& b,
                                                    int o) {
    const unsigned char* e = b.entries + o + 8;
    const unsigned char* areaEnd = b.entries + kEntryArea;
    int i = 0;
#if defined(__SSE2__)
    // Keys share long prefixes (padded numbers, dates): sixteen bytes at a time, up to the first
    // byte that differs or ends the stored key, while both the buffer and the block have them.
    for (; i + 16 <= kMaxKeyLength + 1 && e + i + 16 <= areaEnd; i += 16) {
        const auto [stop, end] =
            stopsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k + i)), e + i);
        if (stop != 0) {
            const int j = i + std::countr_zero(stop);
            const int nul = end != 0 ? i + std::countr_zero(end)
                                     : static_cast<int>(findNul(e + i + 16, areaEnd) - e);
            return {static_cast<int>(k[j]) - static_cast<int>(e[j]), kEntryOverhead + nul};
        }
    }
#endif
    while (k[i] == e[i] && k[i] != 0) ++i;
    // The stored key's NUL is not before i: the keys would have ended together there.
    return {static_cast<int>(k[i]) - static_cast<int>(e[i]),
            kEntryOverhead + static_cast<int>(findNul(e + i, areaEnd) - e)};
}

// The comparison alone, for a halving search; keys that differ at once (most, in the upper
// blocks) cost a byte.
[[gnu::always_inline]] inline int compareKey(const unsigned char* k, const IndexBlock& b, int o) {
    const unsigned char* e = b.entries + o + 8;
    if (k[0] != e[0] || k[0] == 0) return static_cast<int>(k[0]) - static_cast<int>(e[0]);
    return compareSized(k, b, o).cmp;
}

// Equal keys ordered by falling record offset: the target is above an equal key whose record
// lies after its own.
Compared compareExactSized(const unsigned char* k, int32_t record, const IndexBlock& b, int o) {
    Compared c = compareSized(k, b, o);
    if (c.cmp == 0) {
        const int32_t stored = recordAt(b, o);
        c.cmp = stored > record ? 1 : stored < record ? -1 : 0;
    }
    return c;
}
int compareExact(const unsigned char* k, int32_t record, const IndexBlock& b, int o) {
    const int cmp = compareKey(k, b, o);
    if (cmp != 0) return cmp;
    const int32_t stored = recordAt(b, o);
    return stored > record ? 1 : stored < record ? -1 : 0;
}

// searchBlock's answer by halving the block's entry table.
template <class Compare>
Op::Search searchTable(const EntryTable& t, Compare compare) {
    int lo = 0, hi = t.count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare(t.starts[mid]) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int before = lo > 0 ? t.starts[lo - 1] : -1;
    if (lo == t.count) return {1, before, before};
    const int cmp = compare(t.starts[lo]);
    return {cmp, before, cmp == 0 ? t.starts[lo] : before};
}

// searchBlock's answer by walking the entries from the first.
template <class Compare>
Op::Search searchEntries(const IndexBlock& b, Compare compare) {
    int o = 0;
    int before = -1;
    while (o < b.used) {
        const Compared c = compare(o);
        if (c.cmp <= 0) return {c.cmp, before, c.cmp == 0 ? o : before};
        before = o;
        o += c.size;
    }
    return {1, before, before};
}

// searchEntries by key alone. Most keys end within sixteen bytes: one compare of the first sixteen
// bytes then gives both the order and the entry's size, with the key held in a register. A longer
// stored key, or one that reaches the end of the area, goes to searchEntries' own pass.
Op::Search scanEntries(const IndexBlock& b, const unsigned char* k) {
    int o = 0;
    int before = -1;
    const int used = b.used;
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k));
    for (; o < used && o <= kEntryArea - 8 - 16;) {
        const unsigned char* e = b.entries + o + 8;
        const auto [stop, end] = stopsOf(x, e);
        if (stop == 0) break;
        const int j = std::countr_zero(stop);
        const int cmp = static_cast<int>(k[j]) - static_cast<int>(e[j]);
        if (cmp <= 0) return {cmp, before, cmp == 0 ? o : before};
        if (end == 0) break;
        before = o;
        o += kEntryOverhead + std::countr_zero(end);
    }
#endif
    while (o < used) {
        const Compared c = compareSized(k, b, o);
        if (c.cmp <= 0) return {c.cmp, before, c.cmp == 0 ? o : before};
        before = o;
        o += c.size;
    }
    return {1, before, before};
}

}  // namespace

Op::Search Op::searchBlock(const IndexBlock& b, const SearchKey& key, const EntryTable* t) {
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    if (t) return searchTable(*t, [&](int o) { return compareKey(k, b, o); });
    return scanEntries(b, k);
}

Op::Search Op::searchBlockExact(const IndexBlock& b, const SearchKey& key, int32_t record,
                                const EntryTable* t) {
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    if (t) return searchTable(*t, [&](int o) { return compareExact(k, record, b, o); });
    return searchEntries(b, [&](int o) { return compareExactSized(k, record, b, o); });
}

const EntryTable* Op::tableFor(int level, const Ref& r) {
    if (r.w) return nullptr;
    if (level == 0) return f_.headerChanged ? nullptr : innerTable(f_, 0, *r.b);
    if (r.b->leftChild == kNone) return nullptr;
    return innerTable(f_, d_.stack[level].block, *r.b);
}

// Asks for the whole of a block at once: a search of a block that is not in the cache would
// otherwise meet its lines one after another.
inline void askForBlock(const IndexBlock& b) {
    const auto* p = reinterpret_cast<const char*>(&b);
#pragma GCC unroll 16
    for (int i = 64; i < kBlockSize; i += 64) __builtin_prefetch(p + i);
    __builtin_prefetch(p + kBlockSize - 1);
}

// Descends from the root by searchIn(level, block) at each level. With equal keys allowed and
// stopAtFirst, positions on the deepest equal entry met on the way down, which is the first in
// key order; the descent goes on below it on the side before it.
template <class SearchIn>
bool Op::descendTo(SearchIn searchIn, bool stopAtFirst) {
    bool found = false;
    int rememberedLevel = 0;
    int rememberedPosition = -1;
    int level = 0;
    d_.stack[0] = {0, -1};
    for (;;) {
        const Ref r = enterLevel(level);
        if (level > 0) askForBlock(*r.b);
        Search s = searchIn(level, r);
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

bool Op::searchTree(const SearchKey& key, bool stopAtFirst) {
    return descendTo(
        [&](int level, const Ref& r) { return searchBlock(*r.b, key, tableFor(level, r)); },
        stopAtFirst);
}

// As searchTree with stop-at-first on, for the entry of the wanted key and record offset as if
// equal keys stood in falling order of their record offsets (for an index with equal keys).
bool Op::searchExact(const IndexEntry& wanted) {
    return descendTo(
        [&](int level, const Ref& r) {
            return searchBlockExact(*r.b, wanted.key, wanted.recordOffset, tableFor(level, r));
        },
        true);
}

void Op::currentEntry(IndexEntry& out) {
    const Ref r = enterLevel(d_.currentLevel);
    copyOut(*r.b, d_.stack[d_.currentLevel].position, out);
}

// Positions on the entry with the wanted key (and, with equal keys allowed, record offset).
// Equal keys stand newest first and records are appended, so a run of equal keys mostly holds
// its record offsets in falling order: a descent in that order finds the entry without walking
// the run, which is walked only when the descent misses (an entry added again out of order, or
// none there).
bool Op::findExact(const IndexEntry& wanted) {
    if (!dups()) return searchTree(wanted.key, true);
    if (searchExact(wanted)) return true;
    if (!searchTree(wanted.key, true)) return false;
    Ref r = enterLevel(d_.currentLevel);
    if (recordAt(*r.b, d_.stack[d_.currentLevel].position) == wanted.recordOffset) return true;
    IndexEntry e;
    for (;;) {
        if (stepNext(&e) != 1 || std::strcmp(e.key, wanted.key) != 0) return false;
        if (e.recordOffset == wanted.recordOffset) return true;
    }
}

// One descent in the usual case: when no level of the exact descent's path stands on an entry
// of the wanted key, that path is the one a search for the key alone takes to its insertion
// point, and the run of equal keys, if any, follows that point. It is walked from there, and
// the position goes back to the point when the entry is not in it.
bool Op::findExactForAdd(const IndexEntry& wanted) {
    if (!dups()) return searchTree(wanted.key, true);
    if (searchExact(wanted)) return true;
    const int leafLevel = d_.currentLevel;
    for (int level = 0; level <= leafLevel; ++level) {
        const int pos = d_.stack[level].position;
        if (pos != -1 && std::strcmp(keyAt(*enterLevel(level).b, pos), wanted.key) == 0) {
            if (findExact(wanted)) return true;
            searchTree(wanted.key, false);
            return false;
        }
    }
    IndexLevel gap[kMaxLevels];
    std::memcpy(gap, d_.stack, sizeof gap);
    IndexEntry e;
    while (stepNext(&e) == 1 && std::strcmp(e.key, wanted.key) == 0)
        if (e.recordOffset == wanted.recordOffset) return true;
    std::memcpy(d_.stack, gap, sizeof gap);
    d_.currentLevel = static_cast<int16_t>(leafLevel);
    return false;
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
    if (IndexBlock* b = inPlace(level)) {
        const int pos = d_.stack[level].position;
        const int ins = pos == -1 ? 0 : pos + entrySize(*b, pos);
        if (b->used + entrySize(e) <= kEntryArea) {
            insertAt(*b, ins, e);
            d_.stack[level].position = static_cast<int16_t>(ins);
            return false;
        }
    }
    for (;;) {
        IndexBlock& b = changeLevel(level);
        const int pos = d_.stack[level].position;
        const int ins = pos == -1 ? 0 : pos + entrySize(b, pos);
        if (b.used + entrySize(e) <= kEntryArea) {
            insertAt(b, ins, e);
            if (!split) d_.stack[level].position = static_cast<int16_t>(ins);
            break;
        }
        e = splitBlock(b, ins, e);
        split = true;
        if (level == 0) {
            growRoot(e);
            break;
        }
        --level;
    }
    return split;
}

IndexEntry Op::splitBlock(IndexBlock& b, int ins, const IndexEntry& e) {
    restructured_ = true;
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
    IndexBlock& n = newBlock(offset);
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
    return up;
}

void Op::growRoot(const IndexEntry& up) {
    // A tenth level has no place in the position stack.
    if (depth_ + 1 >= kMaxLevels) indexError(2, 0);
    IndexBlock& root = f_.header.root;
    const int32_t offset = allocBlock();
    IndexBlock& left = newBlock(offset);
    left = root;
    left.ownOffset = offset;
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
        int32_t next = kNone;
        int32_t mark = kFreeMark;
        if (const WorkBlock* w = work.find(head)) {
            // Freed by this operation, or a block of the tree that the free list names too.
            if (!w->freed) indexError(1, head);
            next = w->img.ownOffset;
        } else {
            unsigned char b[kBlockHeaderSize];
            readAt(f_, b, sizeof b, head);
            next = load32(b);
            mark = load32(b + 6);
        }
        if (mark != kFreeMark || (next != kNone && !plausibleChild(next))) indexError(1, head);
        f_.header.freeHead = next;
        f_.headerChanged = true;
        return head;
    }
    // A new block goes at the end of the file, wherever other workstations left it.
    if (appendAt_ < 0) appendAt_ = lengthNow(f_);
    const int64_t end = appendAt_;
    if (end + kBlockSize > INT32_MAX) indexError(2, static_cast<long>(end));
    appendAt_ += kBlockSize;
    return static_cast<int32_t>(end);
}

// The copy of a block just allocated; the caller fills all of it.
IndexBlock& Op::newBlock(int32_t offset) {
    WorkBlock& w = work.add(offset);
    w.freed = false;
    w.changed = true;
    w.checked = true;
    return w.img;
}

void Op::freeBlock(int32_t offset) {
    restructured_ = true;
    IndexBlock& b = change(offset);
    b.leftChild = kFreeMark;
    b.ownOffset = f_.header.freeHead;
    work.find(offset)->freed = true;
    f_.header.freeHead = offset;
    f_.headerChanged = true;
}

bool Op::replaceEntry(int level, IndexEntry e) {
    restructured_ = true;
    IndexBlock& b = changeLevel(level);
    const int pos = d_.stack[level].position;
    e.child = childAt(b, pos);
    removeAt(b, pos);
    d_.stack[level].position = static_cast<int16_t>(pos == 0 ? -1 : entryBefore(b, pos));
    d_.currentLevel = static_cast<int16_t>(level);
    return insertEntry(e);
}

void Op::collapseRoot() {
    IndexBlock& root = change(0);
    const int32_t offset = root.leftChild;
    root = *fetch(offset).b;
    --f_.header.levels;
    freeBlock(offset);
}

// Removes the entry at the level's position, then merges or balances upward.
void Op::removeAndRebalance(int level, int position) {
    if (IndexBlock* in = inPlace(level);
        in && in->used - entrySize(*in, position) >= kMergeThreshold) {
        removeAt(*in, position);
        return;
    }
    IndexBlock* b = &changeLevel(level);
    removeAt(*b, position);
    for (;;) {
        if (level == 0) {
            if (b->used == 0 && b->leftChild != kNone) collapseRoot();
            return;
        }
        if (b->used >= kMergeThreshold) return;
        const int separator = mergeOrBalance(level);
        if (separator < 0) return;
        --level;
        b = &changeLevel(level);
        removeAt(*b, separator);
    }
}

// Repairs block B at `level` that fell below the threshold. Returns the offset in the parent of
// the separator to remove when two blocks merged, else -1.
int Op::mergeOrBalance(int level) {
    const int parentLevel = level - 1;
    const IndexBlock& p = *enterLevel(parentLevel).b;
    const int32_t parentOffset = d_.stack[parentLevel].block;
    const int sepBefore = d_.stack[parentLevel].position;
    const int q = sepBefore == -1 ? 0 : sepBefore + entrySize(p, sepBefore);
    const int32_t bOffset = d_.stack[level].block;
    // B lost an entry in this operation: it is the operation's copy already.
    IndexBlock& b = change(bOffset);

    if (q < p.used) {
        const int sSize = entrySize(p, q);
        const int32_t rOffset = childAt(p, q);
        if (b.used + sSize >= kEntryArea) return -1;
        if (rOffset == bOffset || rOffset == parentOffset) indexError(1, rOffset);
        const IndexBlock& r = *fetch(rOffset).b;
        const bool merge = b.used + sSize + r.used < kEntryArea;
        if (!merge && r.used <= b.used + sSize) return -1;
        IndexEntry s;
        copyOut(p, q, s);
        s.child = r.leftChild;
        insertAt(b, b.used, s);
        if (merge) {
            std::memcpy(b.entries + b.used, r.entries, static_cast<size_t>(r.used));
            b.used = static_cast<int16_t>(b.used + r.used);
            freeBlock(rOffset);
            return q;
        }
        IndexBlock& right = change(rOffset);
        IndexEntry first;
        copyOut(right, 0, first);
        removeAt(right, 0);
        right.leftChild = first.child;
        d_.stack[parentLevel].position = static_cast<int16_t>(q);
        replaceEntry(parentLevel, first);
        return -1;
    }

    // B is the parent's last child: use its left sibling.
    if (sepBefore == -1) return -1;
    const int sSize = entrySize(p, sepBefore);
    const int32_t lOffset = sepBefore == 0 ? p.leftChild : childAt(p, entryBefore(p, sepBefore));
    if (b.used + sSize >= kEntryArea) return -1;
    if (lOffset == bOffset || lOffset == parentOffset) indexError(1, lOffset);
    const IndexBlock& l = *fetch(lOffset).b;
    const bool merge = b.used + sSize + l.used < kEntryArea;
    if (!merge && l.used <= b.used + sSize) return -1;
    IndexEntry s;
    copyOut(p, sepBefore, s);
    s.child = b.leftChild;
    insertAt(b, 0, s);
    IndexBlock& left = change(lOffset);
    if (merge) {
        std::memcpy(left.entries + left.used, b.entries, static_cast<size_t>(b.used));
        left.used = static_cast<int16_t>(left.used + b.used);
        freeBlock(bOffset);
        return sepBefore;
    }
    const int t = lastEntry(left);
    IndexEntry lastOfLeft;
    copyOut(left, t, lastOfLeft);
    removeAt(left, t);
    b.leftChild = lastOfLeft.child;
    d_.stack[parentLevel].position = static_cast<int16_t>(sepBefore);
    replaceEntry(parentLevel, lastOfLeft);
    return -1;
}

// Rebuilds the position stack down to block `target`, trying every child that may hold key.
bool Op::pathTo(int level, int32_t offset, const SearchKey& key, int32_t target) {
    d_.stack[level].block = offset;
    Ref r = enterLevel(level);
    if (level > 0 && offset == target) {
        d_.currentLevel = static_cast<int16_t>(level);
        return true;
    }
    // Candidates, right to left: the entries equal to key, then the one before the first.
    int16_t candidates[kEntryArea / kEntryOverhead + 2];
    int count = 0;
    const Search s = searchBlock(*r.b, key, tableFor(level, r));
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
    static IndexBlock scratch;
    const IndexBlock* leaf = peekBlock(f_, d_.stack[level].block, scratch);
    if (!leaf) return false;
    const IndexBlock& b = *leaf;
    const int pos = d_.stack[level].position;
    int before = -1, after = -1;
    // Only the entries up to the neighbour are checked: the step reads no others.
    if (b.leftChild != kNone || !neighboursOf(b, pos, before, after) ||
        std::strcmp(keyAt(b, pos), d_.placeEntry.key) != 0 ||
        recordAt(b, pos) != d_.placeEntry.recordOffset)
        return false;
    const int to = forward ? after : before;
    if (to < 0 || to >= b.used) return false;
    d_.stack[level].position = static_cast<int16_t>(to);
    copyOut(b, to, out);
    return true;
}

void Op::setPlace(Place place, const IndexEntry* e) {
    d_.place = place;
    if (e && &d_.placeEntry != e)
        copyEntryBytes(&d_.placeEntry, e, static_cast<size_t>(entrySize(*e)));
}

}  // namespace indexengine
