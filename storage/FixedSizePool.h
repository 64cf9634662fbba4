#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// Hands out zero-filled blocks of one size, taken from chunks of a fixed number of blocks. A new
// chunk is taken when no block is free, returned blocks are reused, and a chunk whose blocks
// are all free again is given back. A block can be in use only once: returning a block that
// is not in use (twice, or one this pool never gave) changes nothing.
class FixedSizePool {
  public:
    FixedSizePool(std::size_t blockSize, std::size_t blocksPerChunk);
    ~FixedSizePool();
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    // A zero-filled block, or nullptr when no memory is left.
    void* allocate() noexcept;
    // Gives a block back; false (and nothing changes) when it is not a block of this pool in use.
    bool release(void* block) noexcept;

    std::size_t blockSize() const { return blockSize_; }
    std::size_t blocksPerChunk() const { return blocksPerChunk_; }
    std::size_t chunkCount() const { return chunks_.size(); }
    std::size_t blocksInUse() const { return inUse_; }

    // At most this many chunks at once (0: as many as memory allows); lets tests run a pool
    // out of memory.
    void setChunkLimit(std::size_t chunks) { chunkLimit_ = chunks; }

  private:
    struct Chunk;

    Chunk* chunkWithFreeBlock() noexcept;
    Chunk* addChunk() noexcept;
    Chunk* chunkOf(const std::byte* block) const noexcept;
    void dropChunk(Chunk* chunk) noexcept;

    std::size_t blockSize_;
    std::size_t blocksPerChunk_;
    std::size_t chunkLimit_ = 0;
    std::size_t inUse_ = 0;
    // By start address, to find the chunk of a returned block.
    std::map<const std::byte*, std::unique_ptr<Chunk>> chunks_;
    std::vector<Chunk*> withFree_;
};
