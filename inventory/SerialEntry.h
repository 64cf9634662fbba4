#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/kzFormDialog.h"

class SerialFunc;
class SortedSerialItems;
struct TSerialStruct;

// A range of serial numbers: the beginning's prefix, then numbers first..last zero-padded to
// width digits.
struct SerialRange {
    std::string prefix;
    int width = 0;
    int64_t first = 0;
    int64_t last = 0;
};

// What the check of a range found.
enum class RangeCheck {
    accepted,
    pick,            // the beginning ends in ?: a pick request
    emptyBeginning,  // nothing to start from
    lengths,         // 5009
    numeric,         // 5010
    reversed,
    tooMany,  // more than kMaxSerialRange numbers
};

inline constexpr int64_t kMaxSerialRange = 32767;

bool containsLetters(std::string_view text);
// Adds the lines sorted with letter case ignored, each carrying its index in lines.
void addLinesIgnoringCase(Control& list, const std::vector<std::string>& lines);
// Checks beginning and ending (an empty ending becomes the beginning) and, when accepted,
// describes the range.
RangeCheck checkSerialRange(std::string_view beginning, std::string& ending, SerialRange& range);
// The serial numbers of an accepted range, in order.
std::vector<std::string> generateSerialRange(const SerialRange& range);

// Serial Number Entry: one serial number, 11 characters, not empty.
class SerialEntryDlg : public kzFormDialog {
  public:
    SerialEntryDlg(Window* parent, std::string& serial);
};

// The units of one document line (dialog 1023): the list mirrors the collection, a star marks
// a unit taken off the line.
class SerialProcessingDlg : public kzFormDialog {
  public:
    SerialProcessingDlg(Window* parent, SerialFunc& serials, std::string code,
                        SortedSerialItems& units, int mode);

    // Fills the list again from the collection and selects the line at index (clamped).
    void refill(int index);
    int selected();

  private:
    void onCommand(int command);

    SerialFunc& serials_;
    std::string code_;
    SortedSerialItems& units_;
    int mode_;
};
