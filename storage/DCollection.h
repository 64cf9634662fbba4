#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// The most slots a collection may have, and so the most elements it can hold.
inline constexpr int32_t kMaxCollectionSlots = 8191;

// A collection of pointers to elements, kept in insertion order or sorted by compare. Each
// instance fixes its element type and how an element is deleted (Destroy); the derived classes
// supply compare. Searching is linear: the lists hold tens to a few thousand elements.
//
// Results follow the program's convention: an index or 1 for success, -1 for failure.
template <class T, void (*Destroy)(T*)>
class DCollection {
  public:
    DCollection() : DCollection(10, 10, 0, 1, 0, 0) {}
    DCollection(uint16_t limit, uint16_t delta, int16_t sorted, int16_t duplicates,
                int16_t rejectDuplicates, int16_t owns)
        : delta_(delta),
          owns_(owns),
          sorted_(sorted),
          duplicates_(duplicates),
          rejectDuplicates_(rejectDuplicates) {
        setLimit(limit);
    }
    virtual ~DCollection() {
        if (owns_ == 1) freeAll();
    }
    DCollection(const DCollection&) = delete;
    DCollection& operator=(const DCollection&) = delete;

    // Negative, 0 or positive as key sorts before, with or after element.
    virtual int16_t compare(const T* key, const T* element) const = 0;

    uint16_t count() const { return count_; }
    uint16_t limit() const { return limit_; }
    uint16_t delta() const { return delta_; }
    int16_t owns() const { return owns_; }
    int16_t isSorted() const { return sorted_; }
    int16_t duplicatesAllowed() const { return duplicates_; }

    // Replaces the slot array by one of n slots. 1 (nothing done) when n is below count; -1
    // when n is above the maximum or the array cannot be had.
    int16_t setLimit(int32_t n) {
        if (n < count_) return 1;
        if (n > kMaxCollectionSlots) return -1;
        std::unique_ptr<T*[]> slots(new (std::nothrow) T*[static_cast<std::size_t>(n)]);
        if (!slots) return -1;
        for (uint16_t i = 0; i < count_; ++i) slots[i] = slots_[i];
        slots_ = std::move(slots);
        limit_ = static_cast<uint16_t>(n);
        return 1;
    }

    // Sorted: before every element equal to it; unsorted: at the end. The index taken, or -1
    // when it was refused as a duplicate (and deleted) or the array cannot grow.
    int16_t insert(T* element) {
        if (!element) return -1;
        bool equal = false;
        uint16_t index = search(element, equal);
        if (!duplicates_ && equal && rejectDuplicates_ == 1) {
            Destroy(element);
            return -1;
        }
        if (!sorted_) index = count_;
        return atInsert(element, index);
    }

    // Puts the element at index (past the end means at the end), growing by delta when full.
    int16_t atInsert(T* element, uint16_t index) {
        if (index > count_) index = count_;
        if (count_ >= limit_) {
            // Computed wide: limit + delta must not wrap, and a delta of 0 must not let the
            // insert run past a full array.
            if (setLimit(int32_t{limit_} + delta_) != 1 || count_ >= limit_) return -1;
        }
        std::memmove(&slots_[index + 1], &slots_[index], (count_ - index) * sizeof(T*));
        slots_[index] = element;
        ++count_;
        return static_cast<int16_t>(index);
    }

    // The address of the slot; the null slot (holding nullptr) when index is not below count.
    T* const* at(uint16_t index) const { return index < count_ ? &slots_[index] : &nullSlot_; }

    // The index of the first element that does not sort before key (count when none), and
    // whether that element is equal to it.
    uint16_t search(const T* key, bool& equal) const {
        equal = false;
        for (uint16_t i = 0; i < count_; ++i) {
            int16_t order = compare(key, slots_[i]);
            if (order <= 0) {
                equal = order == 0;
                return i;
            }
        }
        return count_;
    }

    // The slot of the first element equal to key, or the null slot.
    T* const* find(const T* key) const {
        if (sorted_) {
            bool equal = false;
            uint16_t index = search(key, equal);
            return equal ? &slots_[index] : &nullSlot_;
        }
        for (uint16_t i = 0; i < count_; ++i) {
            if (compare(key, slots_[i]) == 0) return &slots_[i];
        }
        return &nullSlot_;
    }

    // Takes the element out without deleting it.
    int16_t atRemove(uint16_t index) {
        if (index >= count_) return -1;
        --count_;
        std::memmove(&slots_[index], &slots_[index + 1], (count_ - index) * sizeof(T*));
        return 1;
    }

    // Deletes the element and takes it out.
    int16_t atFree(uint16_t index) {
        if (index >= count_) return -1;
        T* element = slots_[index];
        atRemove(index);
        Destroy(element);
        return 1;
    }

    void freeAll() {
        for (uint16_t i = 0; i < count_; ++i) Destroy(slots_[i]);
        removeAll();
    }

    void removeAll() { count_ = 0; }

    // Replaces the element at an index below count, deleting the old one when asked. The index,
    // or -1 (nothing taken) for an index not below count.
    int16_t atPut(T* element, uint16_t index, int16_t deleteOld) {
        if (index >= count_) return -1;
        T* old = slots_[index];
        slots_[index] = element;
        if (deleteOld && old != element) Destroy(old);
        return static_cast<int16_t>(index);
    }

    // Sets the collection sorted and puts its elements in compare order: each, in its old
    // order, goes before the elements equal to it. Elements that compare equal are all kept,
    // even where insert would refuse a new one.
    int16_t sort() {
        sorted_ = 1;
        for (uint16_t k = 1; k < count_; ++k) {
            T* element = slots_[k];
            uint16_t index = 0;
            while (index < k && compare(element, slots_[index]) > 0) ++index;
            std::memmove(&slots_[index + 1], &slots_[index], (k - index) * sizeof(T*));
            slots_[index] = element;
        }
        return 1;
    }

  private:
    uint16_t limit_ = 0;
    uint16_t delta_;
    std::unique_ptr<T*[]> slots_;
    T* nullSlot_ = nullptr;
    uint16_t count_ = 0;
    int16_t owns_;
    int16_t sorted_;
    int16_t duplicates_;
    int16_t rejectDuplicates_;
};

// The deletion of instances whose elements are plain heap objects.
template <class T>
void plainDelete(T* element) {
    delete element;
}
