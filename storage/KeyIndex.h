#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/IndexEngine.h"

// One key index file of the data directory, open for the life of the object: opened when it
// exists, else created empty, and closed by the destructor.
//
//   KeyIndex codes("COUNT.IDX", KeyIndex::kUniqueKeys);
//   KeyEntry at;
//   for (int16_t rc = codes.first(at); rc == KeyIndex::kFound; rc = codes.next(at)) ...
//
// Results are the engine's: kFound (1), kNotFound (0; from add: the key is already there and
// equal keys are not allowed), kEnd (-2) and kLockFailed (-1: the file lock was not had within
// its attempts, which owners report as "Unable to obtain required file lock.").
struct KeyEntry {
    std::string key;
    int32_t offset = 0;
};

class KeyIndex {
  public:
    static constexpr int16_t kFound = 1;
    static constexpr int16_t kNotFound = 0;
    static constexpr int16_t kLockFailed = -1;
    static constexpr int16_t kEnd = -2;
    static constexpr int16_t kUniqueKeys = 0;
    static constexpr int16_t kEqualKeys = 1;

    // fileName: upper-case, in the data directory ("ID.IDX").
    KeyIndex(const char* fileName, int16_t duplicatesAllowed);
    // The index an owner declared (an IndexSpec).
    template <class Spec>
    explicit KeyIndex(const Spec& spec) : KeyIndex(spec.fileName, spec.duplicatesAllowed) {}
    ~KeyIndex();
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

    bool allowsEqualKeys() const { return descriptor_.duplicatesAllowed != 0; }

    // The first entry of the key (kFound), kNotFound, kLockFailed.
    int16_t find(std::string_view key, KeyEntry& found);
    // The first entry not below the key: kFound when it has the key, kNotFound when it is a
    // greater one, kEnd when there is none.
    int16_t locate(std::string_view key, KeyEntry& at);
    // Whether the entry (key, offset) is there; the offset counts also without equal keys.
    int16_t findExact(std::string_view key, int32_t offset);
    int16_t first(KeyEntry& at);
    int16_t last(KeyEntry& at);
    // The entries after or before the last one reached, kEnd past either end.
    int16_t next(KeyEntry& at);
    int16_t prev(KeyEntry& at);

    // Makes sure the entry (key, offset) is there: kFound when it is (added now or already
    // there), kNotFound when equal keys are not allowed and another record has the key.
    int16_t add(std::string_view key, int32_t offset);
    // Adds the entry of a record not yet in the file (an append holding its place): no
    // verification can have given it its entry, so none is looked for. kFound when added,
    // kNotFound when the key is taken and equal keys are not allowed.
    int16_t addUnwritten(std::string_view key, int32_t offset);
    // Adds the entry unless that exact (key, offset) is there already, in one call under one
    // lock: kFound when added, kNotFound when it was there (or, without equal keys, the key is
    // taken).
    int16_t addAbsent(std::string_view key, int32_t offset);
    // kFound when removed, kNotFound when there was no entry of that key and offset.
    int16_t remove(std::string_view key, int32_t offset);
    // Leaves one entry (key, offset) where several are, counted and removed under one lock:
    // kFound when some went, kNotFound when there were none to spare.
    int16_t removeTwins(std::string_view key, int32_t offset);

    // Keeps the file locked across several calls (a look-up and the add it decides on) until
    // the guard ends. Check held(): false when the lock was not had.
    class Hold {
      public:
        explicit Hold(KeyIndex& index);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool held() const { return taken_ >= 0; }

      private:
        KeyIndex& index_;
        int16_t taken_;
    };

  private:
    int16_t step(int16_t (*operation)(IndexEntry&, IndexDescriptor&), KeyEntry& at);

    IndexDescriptor descriptor_{};
};
