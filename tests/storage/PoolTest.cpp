/*
 * Exercises pools of equal-sized blocks through two observable numbers, blocks in use and chunks
 * held. The first tests build their own small FixedSizePool, so exact counts hold from the start.
 * The later ones use the pools that the program's records share, either through the take and
 * return functions or through new and delete of the record types. Those pools outlive a test, so a
 * test that counts their blocks first notes the current count or requires it to be 0, and gives
 * back what it took. The last test covers jobs, which come from the general heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "storage/FixedSizePool.h"
#include "storage/Pools.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"

namespace {
// Compares raw bytes, so padding between members counts too. A size of 0 gives true.
bool allZero(const void* block, std::size_t size) {
    auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}
}  // namespace

TEST(Pool, ReturnedBlocksComeBackZeroFilled) {
    FixedSizePool pool(64, 4);
    void* block = pool.allocate();
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(allZero(block, 64));
    // Dirties the whole block first; without this, a pool that skipped the zero fill on reuse
    // could still pass.
    std::memset(block, 0xAB, 64);
    EXPECT_TRUE(pool.release(block));
    void* again = pool.allocate();
    EXPECT_TRUE(allZero(again, 64));
    pool.release(again);
}

TEST(Pool, TakesAChunkWhenFullAndGivesBackAChunkWhoseBlocksAreAllFree) {
    FixedSizePool pool(16, 50);
    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) blocks.push_back(pool.allocate());
    EXPECT_EQ(1u, pool.chunkCount());
    blocks.push_back(pool.allocate());  // the 51st
    EXPECT_EQ(2u, pool.chunkCount());
    EXPECT_EQ(51u, pool.blocksInUse());
    // The range stops before the 51st pointer: 50 distinct addresses show that the first chunk
    // gave out no block twice.
    EXPECT_EQ(50u, std::set<void*>(blocks.begin(), blocks.end() - 1).size());

    // The 51st block is alone in the second chunk, so its return empties that chunk and the count
    // drops from 2 to 1.
    pool.release(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(1u, pool.chunkCount());
    // With 49 of its 50 blocks still in use the chunk must stay. The pointer is kept in the vector
    // because the next allocate has to give the same address back, which lets the final loop
    // release 50 blocks once each.
    pool.release(blocks[7]);
    EXPECT_EQ(1u, pool.chunkCount());
    EXPECT_EQ(blocks[7], pool.allocate());  // reused before any new chunk
    EXPECT_EQ(1u, pool.chunkCount());
    for (void* block : blocks) pool.release(block);
    EXPECT_EQ(0u, pool.chunkCount());
    EXPECT_EQ(0u, pool.blocksInUse());
}

TEST(Pool, ABlockIsNeverHandedOutTwice) {
    FixedSizePool pool(32, 4);
    void* a = pool.allocate();
    void* b = pool.allocate();
    int local = 0;
    struct Case {
        const char* name;
        void* block;
    };
    const Case refused[] = {
        {"null", nullptr},
        {"not from this pool", &local},
        {"inside a block", static_cast<char*>(a) + 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pool.release(c.block));
        EXPECT_EQ(2u, pool.blocksInUse());
    }
    EXPECT_TRUE(pool.release(a));
    EXPECT_FALSE(pool.release(a));  // returned twice
    EXPECT_EQ(1u, pool.blocksInUse());
    // Had the second release put the block on the free list again, these two calls could both
    // return it. The third block, b, is still in use and must differ from both.
    void* c = pool.allocate();
    void* d = pool.allocate();
    EXPECT_NE(c, d);
    EXPECT_NE(b, c);
    EXPECT_NE(b, d);
    for (void* block : {b, c, d}) EXPECT_TRUE(pool.release(block));
}

TEST(Pool, ExhaustedPoolGivesNull) {
    FixedSizePool pool(8, 2);
    // One chunk of 2 blocks is the ceiling, so the third allocate gives null where it would
    // otherwise take a second chunk. Releasing one block makes room again within the same chunk.
    pool.setChunkLimit(1);
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_EQ(nullptr, pool.allocate());
    pool.release(a);
    void* c = pool.allocate();
    EXPECT_NE(nullptr, c);
    pool.release(b);
    pool.release(c);
}

TEST(Pool, RecordBuffersHaveTheirSizesAndChunks) {
    struct Case {
        const char* name;
        FixedSizePool& pool;
        std::size_t blockSize;
        std::size_t blocksPerChunk;
    };
    // The pools are typed by their records: sizes follow the files.
    const Case cases[] = {
        {"customer record", custRecordPool(), 664, 200},
        {"customer summary", custSummaryPool(), 98, 50},
        {"stock code record", codeRecordPool(), 577, 200},
        {"vendor record", vendorRecordPool(), 613, 50},
        {"serial unit", serialUnitPool(), 98, 200},
        {"code summary", codeSummaryPool(), 135, 200},
        {"document line", lineItemPool(), sizeof(TLineItem), 50},
    };
    // Reads the dimensions without taking a block, so the result does not depend on what other
    // tests did with these shared pools.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.blockSize, c.pool.blockSize());
        EXPECT_EQ(c.blocksPerChunk, c.pool.blocksPerChunk());
    }
}

TEST(Pool, TakeAndReturnPairsGiveZeroFilledRecords) {
    TStockCode* code = allocCodeRecord();
    ASSERT_NE(nullptr, code);
    EXPECT_TRUE(allZero(code, sizeof *code));
    std::memset(code, 0x5A, sizeof *code);
    freeCodeRecord(code);
    TStockCode* again = allocCodeRecord();
    EXPECT_TRUE(allZero(again, sizeof *again));
    freeCodeRecord(again);
    freeCodeRecord(nullptr);

    // Compared as a difference, since the shared pool may already have blocks in use.
    std::size_t before = vendorRecordPool().blocksInUse();
    {
        // The inner scope matters: the PoolPtr gives its block back when it ends, without an
        // explicit free.
        PoolPtr<TVendor> vendor = takeVendorRecord();
        ASSERT_NE(nullptr, vendor);
        EXPECT_TRUE(allZero(vendor.get(), sizeof(TVendor)));
        EXPECT_EQ(before + 1, vendorRecordPool().blocksInUse());
    }
    EXPECT_EQ(before, vendorRecordPool().blocksInUse());
}

TEST(Pool, The51stLineInUseTakesASecondChunk) {
    FixedSizePool& pool = lineItemPool();
    // The chunk counts below hold only from an empty pool: one line already in use would make the
    // 50th new line the 51st block.
    ASSERT_EQ(0u, pool.blocksInUse());
    std::vector<std::unique_ptr<TLineItem>> lines;
    for (int i = 0; i < 50; ++i) lines.emplace_back(new TLineItem);
    EXPECT_EQ(1u, pool.chunkCount());
    lines.emplace_back(new TLineItem);
    EXPECT_EQ(2u, pool.chunkCount());
    lines.pop_back();
    EXPECT_EQ(1u, pool.chunkCount());
    lines.clear();
    EXPECT_EQ(0u, pool.blocksInUse());
}

TEST(Pool, NewOnAnExhaustedPoolGivesNullAndConstructsNothing) {
    FixedSizePool& lines = lineItemPool();
    FixedSizePool& units = serialUnitPool();
    ASSERT_EQ(0u, lines.blocksInUse());
    ASSERT_EQ(0u, units.blocksInUse());
    // Sets both limits to 0 even when an ASSERT leaves the test early; a limit of 1 left on the
    // shared pools would reach later tests. It is declared before the vectors, so it is destroyed
    // after they have returned their blocks.
    struct LimitGuard {
        FixedSizePool& a;
        FixedSizePool& b;
        ~LimitGuard() {
            a.setChunkLimit(0);
            b.setChunkLimit(0);
        }
    } guard{lines, units};
    lines.setChunkLimit(1);
    units.setChunkLimit(1);
    std::vector<std::unique_ptr<TLineItem>> heldLines;
    std::vector<std::unique_ptr<TSerialStruct>> heldUnits;
    for (int i = 0; i < 50; ++i) heldLines.emplace_back(new TLineItem);
    for (int i = 0; i < 200; ++i) heldUnits.emplace_back(new TSerialStruct("A", "1"));
    // A new expression yields null without running the constructor when a non-throwing operator
    // new returns null. Both constructors of TSerialStruct are tried, and the counts stay at 50
    // and 200.
    EXPECT_EQ(nullptr, new TLineItem);
    EXPECT_EQ(nullptr, new TSerialStruct("A", "2"));
    EXPECT_EQ(nullptr, new TSerialStruct);
    EXPECT_EQ(50u, lines.blocksInUse());
    EXPECT_EQ(200u, units.blocksInUse());
}

TEST(Pool, JobsComeZeroFilledFromTheGeneralHeap) {
    auto job = std::make_unique<SOJobStructure>();
    ASSERT_NE(nullptr, job);
    EXPECT_TRUE(allZero(job.get(), sizeof(SOJobStructure)));
    EXPECT_EQ(nullptr, job->parts());
}
