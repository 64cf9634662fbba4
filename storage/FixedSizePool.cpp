/*
 * Carves blocks out of chunks owned by a map ordered by start address, while withFree_ points to
 * the chunks that have a block to spare. Allocation takes from the last of these or adds a chunk;
 * release finds the chunk by address, refuses a block not in use, and drops the chunk once it is
 * empty. Running out of memory comes back as nullptr, not as an exception.
 */
#include "storage/FixedSizePool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

struct FixedSizePool::Chunk {
    std::unique_ptr<std::byte[]> memory;
    std::vector<bool> used;
    std::vector<std::size_t> freeBlocks;  // indices, taken from the back
    std::size_t inUse = 0;
};

FixedSizePool::FixedSizePool(std::size_t blockSize, std::size_t blocksPerChunk)
    : blockSize_(std::max<std::size_t>(blockSize, 1)),
      blocksPerChunk_(std::max<std::size_t>(blocksPerChunk, 1)) {}

FixedSizePool::~FixedSizePool() = default;

void* FixedSizePool::allocate() noexcept {
    Chunk* chunk = chunkWithFreeBlock();
    if (!chunk) return nullptr;
    std::size_t index = chunk->freeBlocks.back();
    chunk->freeBlocks.pop_back();
    chunk->used[index] = true;
    ++chunk->inUse;
    ++inUse_;
    // withFree_ lists a chunk exactly while it has a free block, so a full one leaves.
    if (chunk->freeBlocks.empty()) std::erase(withFree_, chunk);
    std::byte* block = chunk->memory.get() + index * blockSize_;
    std::memset(block, 0, blockSize_);
    return block;
}

bool FixedSizePool::release(void* block) noexcept {
    if (!block) return false;
    auto* address = static_cast<const std::byte*>(block);
    Chunk* chunk = chunkOf(address);
    if (!chunk) return false;
    std::size_t distance = static_cast<std::size_t>(address - chunk->memory.get());
    // With 16-byte blocks, distance 32 is block 2, while 40 points inside a block and is refused.
    if (distance % blockSize_ != 0) return false;
    std::size_t index = distance / blockSize_;
    if (!chunk->used[index]) return false;
    chunk->used[index] = false;
    --chunk->inUse;
    --inUse_;
    if (chunk->inUse == 0) {
        dropChunk(chunk);
        return true;
    }
    // Tested before the push below: an empty list means the chunk was full and must be listed
    // again.
    if (chunk->freeBlocks.empty()) withFree_.push_back(chunk);
    chunk->freeBlocks.push_back(index);
    return true;
}

FixedSizePool::Chunk* FixedSizePool::chunkWithFreeBlock() noexcept {
    if (!withFree_.empty()) return withFree_.back();
    return addChunk();
}

FixedSizePool::Chunk* FixedSizePool::addChunk() noexcept {
    if (chunkLimit_ != 0 && chunks_.size() >= chunkLimit_) return nullptr;
    try {
        auto chunk = std::make_unique<Chunk>();
        chunk->memory.reset(new (std::nothrow) std::byte[blockSize_ * blocksPerChunk_]);
        if (!chunk->memory) return nullptr;
        chunk->used.assign(blocksPerChunk_, false);
        chunk->freeBlocks.reserve(blocksPerChunk_);
        // Hand out the lowest addresses first.
        for (std::size_t i = blocksPerChunk_; i-- > 0;) chunk->freeBlocks.push_back(i);
        // Reserved before the map takes the chunk, so neither the push below nor the one in
        // release has to allocate.
        withFree_.reserve(chunks_.size() + 1);
        Chunk* raw = chunk.get();
        const std::byte* start = raw->memory.get();
        chunks_.emplace(start, std::move(chunk));
        withFree_.push_back(raw);
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FixedSizePool::Chunk* FixedSizePool::chunkOf(const std::byte* block) const noexcept {
    // The last chunk starting at or before the address is the only one that can contain it.
    auto after = chunks_.upper_bound(block);
    if (after == chunks_.begin()) return nullptr;
    Chunk* chunk = std::prev(after)->second.get();
    auto start = reinterpret_cast<std::uintptr_t>(chunk->memory.get());
    if (reinterpret_cast<std::uintptr_t>(block) - start >= blockSize_ * blocksPerChunk_) {
        return nullptr;
    }
    return chunk;
}

void FixedSizePool::dropChunk(Chunk* chunk) noexcept {
    // Goes first, as erasing the map entry destroys the chunk. A one-block chunk is not listed
    // here, which does no harm.
    std::erase(withFree_, chunk);
    chunks_.erase(chunk->memory.get());
}
