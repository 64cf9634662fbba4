#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A growable array of strings: the rows of a report page and the sections of a print layout.
// Elements not yet set hold the default string.
class zStrDynaArray {
  public:
    explicit zStrDynaArray(uint16_t growthStep = 1, std::string defaultString = {})
        : growthStep_(growthStep), default_(std::move(defaultString)) {}

    uint16_t count() const { return static_cast<uint16_t>(strings_.size()); }
    uint16_t growthStep() const { return growthStep_; }
    const std::string& defaultString() const { return default_; }

    // Makes room for index: the new count is the larger of count + growth step and index + 1,
    // new elements holding the default string. 1, or 0 (nothing changed) when the array
    // cannot grow that far.
    int16_t grow(uint16_t index) {
        std::size_t size = std::max<std::size_t>(strings_.size() + growthStep_, index + 1u);
        if (size > UINT16_MAX) size = UINT16_MAX;
        if (size <= index) return 0;
        try {
            strings_.resize(size, default_);
        } catch (const std::bad_alloc&) {
            return 0;
        } catch (const std::length_error&) {
            return 0;
        }
        return 1;
    }

    // The element at index, grown to when beyond the count; the default string (a copy, so
    // writing to it changes nothing) when the array cannot grow.
    std::string& operator[](uint16_t index) {
        if (index >= strings_.size() && grow(index) != 1) {
            spare_ = default_;
            return spare_;
        }
        return strings_[index];
    }

    // Reading beyond the count gives the default string.
    const std::string& at(uint16_t index) const {
        return index < strings_.size() ? strings_[index] : default_;
    }

  private:
    uint16_t growthStep_;
    std::string default_;
    std::vector<std::string> strings_;
    std::string spare_;
};

// The same array under the name the print layouts use.
using zAbstractArray = zStrDynaArray;
