// Serial units of a document line: the processing dialog, ranges, the pick from stock.
#include "inventory/SerialEntry.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "inventory/CodeDialogs.h"
#include "inventory/InventoryResources.h"
#include "inventory/SerialFunc.h"
#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "storage/TextField.h"

namespace {

// The mode decides where a line's units come from: receiving makes new ones from the typed
// serials, a sale takes units in stock, and a return takes units sold on originalInvoice.
constexpr int kModeReceiving = 1;
constexpr int kModeSale = 2;
constexpr int kModeReturn = 3;

// Empty text counts as not numeric, which keeps it away from std::stoll in checkSerialRange. The
// cast is needed because isdigit is undefined for negative char values.
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A message of the string table with its one %s filled in.
std::string stringWith(int id, const char* fallback, std::string_view argument) {
    // The fallback serves both when there is no application object and when the table has no such
    // string. Text without %s is used unchanged, so callers with nothing to fill in pass "".
    std::string text = zApp::exists() ? zApp::instance().loadString(id) : std::string();
    if (text.empty()) text = fallback;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

void say(Window* owner, const std::string& text, MsgIcon icon) {
    MessageBox::show(owner, text, "Message", icon, MsgButtons::Ok);
}

// format must contain %s: otherwise find gives npos and replace throws std::out_of_range.
std::string withSerial(const char* format, std::string_view serial) {
    std::string text = format;
    text.replace(text.find("%s"), 2, serial);
    return text;
}

// Range and single entry dialogs: strings bound to 11-character edits.
class SerialMultipleEntryDlg : public kzFormDialog {
  public:
    SerialMultipleEntryDlg(Window* parent, std::string& beginning, std::string& ending)
        : kzFormDialog(parent, DLG_SERIAL_MULTIPLE, HELP_SERIAL_MULTIPLE) {
        // Only the beginning is required; checkSerialRange turns an empty ending into a range of
        // one.
        bindText(ID_SERIAL_BEGIN, beginning, textPictures[1], {.required = true});
        bindText(ID_SERIAL_END, ending, textPictures[1]);
    }
};

// The candidates from stock under their lines, sorted with letter case ignored; each line
// carries its candidate's index.
class SelectMultipleSerialDlg : public kzFormDialog {
  public:
    SelectMultipleSerialDlg(Window* parent, const std::vector<std::string>& lines)
        : kzFormDialog(parent, DLG_SELECT_SERIALS, HELP_SELECT_SERIALS) {
        addLinesIgnoringCase(control(ID_SELECT_SERIALS_LIST), lines);
        setFocus(ID_SELECT_SERIALS_LIST);
    }
    // The candidates chosen, in list order.
    std::vector<std::size_t> chosen() {
        Control& list = control(ID_SELECT_SERIALS_LIST);
        std::vector<std::size_t> picked;
        // Line data, not line position, is collected, because sorting has moved the lines away
        // from the order of the candidates.
        for (int i : list.selectedIndexes()) picked.push_back(std::size_t(list.lineData(i)));
        return picked;
    }
};

}  // namespace

SerialEntryDlg::SerialEntryDlg(Window* parent, std::string& serial)
    : kzFormDialog(parent, DLG_SERIAL_ENTRY, HELP_SERIAL_ENTRY) {
    bindText(ID_SERIAL_TEXT, serial, textPictures[1], {.required = true});
}

// Sorts indexes and not the strings, so each line can still carry its place in lines. The stable
// sort keeps lines that differ only in case in their given order: "b", "A", "a" are added as 1, 2,
// 0.
void addLinesIgnoringCase(Control& list, const std::vector<std::string>& lines) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return strcasecmp(lines[a].c_str(), lines[b].c_str()) < 0;
    });
    for (std::size_t i : order) list.addLine(lines[i], long(i));
}

// Looks for ASCII letters only. "1-5" has none, so a range from "1-5" to "1-10" passes the length
// test in checkSerialRange and is refused as not numeric instead.
bool containsLetters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Splits the two serials where they first differ and counts through the rest. "A0998" to "A1002"
// differ at the second character, giving prefix "A", width 4 and numbers 998 to 1002. The range is
// also filled in for reversed and tooMany, so only accepted makes it fit for use.
RangeCheck checkSerialRange(std::string_view beginning, std::string& ending, SerialRange& range) {
    // Tested first, so that a pick request is never measured as a range; range stays untouched.
    if (!beginning.empty() && beginning.back() == '?') return RangeCheck::pick;
    if (beginning.empty()) return RangeCheck::emptyBeginning;
    if (ending.empty()) ending = beginning;
    // Serials of different lengths are allowed only when all numeric. "98" to "101" then has no
    // common prefix and is counted as whole numbers.
    const bool sameLength = beginning.size() == ending.size();
    if (!sameLength && (containsLetters(beginning) || containsLetters(ending)))
        return RangeCheck::lengths;
    std::size_t start = 0;
    if (sameLength) {
        // Applies when no difference is found: "AB12" to "AB12" counts its last digit from 2 to 2
        // and yields one serial.
        start = beginning.size() - 1;
        for (std::size_t i = 0; i < beginning.size(); ++i) {
            // Letter case does not make a difference here: "ab1" to "AB3" is one range, and its
            // serials take the prefix "ab" from the beginning.
            if (std::tolower(static_cast<unsigned char>(beginning[i])) !=
                std::tolower(static_cast<unsigned char>(ending[i]))) {
                start = i;
                break;
            }
        }
    }
    const std::string_view first = beginning.substr(start);
    const std::string_view last = std::string_view(ending).substr(start);
    // Only digits can be counted through; 11 of them fit in 64 bits.
    if (!allDigits(first) || !allDigits(last) || first.size() > 18 || last.size() > 18)
        return RangeCheck::numeric;
    range.prefix = std::string(beginning.substr(0, start));
    // The digit count of the beginning is kept because the number alone loses its leading zeros:
    // "0998" becomes 998.
    range.width = int(first.size());
    range.first = std::stoll(std::string(first));
    range.last = std::stoll(std::string(last));
    if (range.last < range.first) return RangeCheck::reversed;
    // Both ends count, so 1 to 32767 is accepted and 0 to 32767, one more, is not. With at most 18
    // digits the sum cannot overflow.
    if (range.last - range.first + 1 > kMaxSerialRange) return RangeCheck::tooMany;
    return RangeCheck::accepted;
}

// Expects a range that checkSerialRange accepted; its limit is what bounds the size of the list.
std::vector<std::string> generateSerialRange(const SerialRange& range) {
    std::vector<std::string> serials;
    for (int64_t n = range.first; n <= range.last; ++n) {
        char number[32];
        // The width is a minimum. Width 4 turns 998 into "0998", while width 2 lets 98 to 101 run
        // as "98", "99", "100", "101".
        std::snprintf(number, sizeof number, "%0*lld", range.width, static_cast<long long>(n));
        serials.push_back(range.prefix + number);
    }
    return serials;
}

// Units marked as taken off the line stay in the collection, so its count() can be higher than
// this result.
uint16_t SerialFunc::countOpenSerials(const TSerialDCollection& units) {
    uint16_t open = 0;
    for (uint16_t i = 0; i < units.count(); ++i)
        if ((*units.at(i))->deleted == 0) ++open;
    return open;
}

float SerialFunc::serialCostTotal(const TSerialDCollection& units) {
    float total = 0;
    for (uint16_t i = 0; i < units.count(); ++i) total += (*units.at(i))->cost;
    return total;
}

// find matches by the collection's own key, so a unit built from just code and serial is enough to
// ask with, as editLineUnit does. Pass false for showMessage to filter silently.
int16_t SerialFunc::isDuplicateSerial(const TSerialStruct& unit, const SortedSerialItems& units,
                                      bool showMessage) {
    if (*units.find(&unit) == nullptr) return 0;
    if (showMessage) {
        say(owner_,
            stringWith(STR_SERIAL_ENTERED, "Serial number %s has already been entered.",
                       fieldText(unit.serialNumber)),
            MsgIcon::Stop);
    }
    return 1;
}

// Turns the check into 1 or -1 and shows the message for a refusal. 1 also covers a pick request,
// for which range holds nothing, so callers must look for the trailing ? before using it. An empty
// ending is filled in for the caller.
int16_t SerialFunc::validateSerialRange(Window* owner, const std::string& beginning,
                                        std::string& ending, SerialRange& range) {
    switch (checkSerialRange(beginning, ending, range)) {
        case RangeCheck::accepted:
        case RangeCheck::pick:
            return 1;
        case RangeCheck::emptyBeginning:
            // Refused without a message; askSerialRange just shows the dialog again.
            return -1;
        case RangeCheck::lengths:
            say(owner,
                stringWith(STR_SERIAL_RANGE_LENGTH,
                           "Beginning and Ending strings must be the same length.", ""),
                MsgIcon::Stop);
            return -1;
        case RangeCheck::numeric:
            say(owner,
                stringWith(STR_SERIAL_RANGE_NUMERIC,
                           "Differing portion of serial numbers must be numeric only.", ""),
                MsgIcon::Stop);
            return -1;
        case RangeCheck::reversed:
            globalFunc->reportReversed(owner, "Serial Numbers");
            return -1;
        case RangeCheck::tooMany:
            say(owner, "A range may hold at most 32767 serial numbers.", MsgIcon::Stop);
            return -1;
    }
    return -1;
}

std::string SerialFunc::formatUnitLine(const TSerialStruct& unit) {
    char line[80];
    // Precision as well as width is 11, so a longer serial is cut and the columns after it stay in
    // line.
    std::snprintf(line, sizeof line, "%c%-*.*s   %-8ld   %s", unit.deleted != 0 ? '*' : ' ', 11, 11,
                  std::string(fieldText(unit.serialNumber)).c_str(), long(unit.stockNumber),
                  std::string(fieldText(unit.stockCode)).c_str());
    return line;
}

int16_t SerialFunc::serialProcessing(Window* owner, std::string_view code, SortedSerialItems& units,
                                     int mode) {
    // The dialog works directly on units, so its result is not needed: each change is already in
    // the collection however it is closed.
    SerialProcessingDlg(owner, *this, std::string(code), units, mode).exec();
    return 1;
}

// Asks until the range is valid, returning 1, or the user cancels, returning -1. The same strings
// are bound each time, so a refused entry can be corrected.
int16_t SerialFunc::askSerialRange(Window* owner, std::string& beginning, std::string& ending,
                                   SerialRange& range) {
    for (;;) {
        if (SerialMultipleEntryDlg(owner, beginning, ending).exec() != IdOk) return -1;
        // Trimmed before the check, since a trailing blank would hide a final ? and upset the
        // comparison of lengths.
        beginning = trimmed(beginning);
        ending = trimmed(ending);
        if (validateSerialRange(owner, beginning, ending, range) == 1) return 1;
    }
}

// A unit read for a sale or a return: 1 when it may go on the line (unit is then its record,
// with the offset it was chosen from), else its message and 0. Of several units of the code
// and serial, the first one the mode may take. A return takes back only units sold on the
// invoice it is made against (its original invoice, originalInvoice), so that a unit goes back
// to stock from the sale that took it out and from no other. The messages are the program's
// own words, "not no" included.
int16_t SerialFunc::acceptStockUnit(Window* owner, int handle, std::string_view code,
                                    std::string_view serial, int mode, TSerialStruct& unit) {
    // The search runs only when handle belongs to file_; otherwise the unit counts as not found.
    const int32_t offset = handle == file_.handle()
                               ? findSerialWhere(code, serial,
                                                 [&](const TSerialStruct& r) {
                                                     return mode == kModeReturn
                                                                ? r.invoiceNumber == originalInvoice
                                                                : isInStock(r);
                                                 })
                               : -1;
    const bool read = offset > 0;
    const TSerialStruct& r = currentUnit();
    if (mode == kModeReturn) {
        if (!read) {
            say(owner,
                withSerial("Serial number %s is not no the original invoice and will not be "
                           "inserted.",
                           serial),
                MsgIcon::Information);
            return 0;
        }
    } else if (!read) {
        say(owner,
            withSerial("Serial number %s is not in stock and will not be inserted into invoice.",
                       serial),
            MsgIcon::Information);
        return 0;
    }
    unit = r;
    // The offset travels with the copy, so the unit on the line can be led back to its record in
    // the file.
    unit.loadedOffset = offset;
    return 1;
}

// Returns the position of the new unit, or -1 after a message if the line already has it. The
// collection gets a heap copy because callers pass local variables.
int SerialFunc::insertLineUnit(SortedSerialItems& units, const TSerialStruct& unit) {
    if (isDuplicateSerial(unit, units, true) == 1) return -1;
    return units.insert(new TSerialStruct(unit));
}

// Returns the position of the last unit inserted, or -1 if none was, which tells onCommand to keep
// its selection. A serial that is refused gets its message and is skipped, so the rest of the
// range still goes on the line.
int SerialFunc::insertSerials(Window* owner, std::string_view code, SortedSerialItems& units,
                              int mode) {
    std::string beginning, ending;
    SerialRange range;
    for (;;) {
        if (askSerialRange(owner, beginning, ending, range) != 1) return -1;
        // Receiving refuses a ? anywhere in the beginning and asks again, since its units are new
        // and there is no stock to search.
        if (mode == kModeReceiving && beginning.find('?') != std::string::npos) {
            say(owner, "Serial number searches are not available during receiving.", MsgIcon::Stop);
            continue;
        }
        break;
    }
    // back() is valid here because askSerialRange does not accept an empty beginning. This must
    // come before range is used, which a pick request leaves unfilled.
    if (beginning.back() == '?') return mode == kModeSale ? pickSerialsFromStock(code, units) : -1;
    int last = -1;
    if (mode == kModeReceiving) {
        // No file is read for receiving: a unit is built from the code and serial alone.
        for (const std::string& serial : generateSerialRange(range)) {
            TSerialStruct unit(std::string(code).c_str(), serial.c_str());
            const int at = insertLineUnit(units, unit);
            if (at >= 0) last = at;
        }
        return last;
    }
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    // Opened once around the whole loop, since acceptStockUnit searches for each serial of the
    // range.
    openIndexes();
    std::vector<TSerialStruct> accepted;
    for (const std::string& serial : generateSerialRange(range)) {
        TSerialStruct unit;
        if (acceptStockUnit(owner, handle, code, serial, mode, unit) == 1) {
            const int at = insertLineUnit(units, unit);
            if (at >= 0) last = at;
        }
    }
    closeIndexes();
    closeDataFile();
    return last;
}

// Offers the free units of the code and inserts those chosen, returning the last position or -1.
// It first collects copies, so the file and indexes are closed again before the dialog waits for
// the user.
int SerialFunc::pickSerialsFromStock(std::string_view code, SortedSerialItems& units) {
    std::vector<TSerialStruct> candidates;
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    for (int32_t offset : unitsOfCode(code)) {
        // An index entry whose record cannot be read is skipped, and the tests below judge the
        // record itself and not the index.
        if (readRecord(handle, offset) != 1) continue;
        const TSerialStruct& r = currentUnit();
        if (r.deleted != 0 || fieldText(r.stockCode) != code) continue;
        // A unit is free only while it has no invoice, RMA or SO number; one that is not 0 means
        // that it is already spoken for.
        if (r.invoiceNumber != 0 || r.rmaNumber != 0 || r.soNumber != 0) continue;
        // Units already on the line are left out silently, so the list does not offer them a
        // second time.
        if (isDuplicateSerial(r, units, false) == 1) continue;
        candidates.push_back(r);
        // Set after the copy is in the vector, as acceptStockUnit does for units entered by
        // serial.
        candidates.back().loadedOffset = offset;
    }
    closeIndexes();
    closeDataFile();
    std::vector<std::string> lines;
    for (const TSerialStruct& u : candidates) {
        char date[16] = {};
        FileServices::formatDate(date, std::string(fieldText(u.dateReceived)).c_str());
        char line[100];
        std::snprintf(line, sizeof line, "%-*.*s   %-*.*s  %8ld    %s", 15, 15,
                      std::string(fieldText(u.stockCode)).c_str(), 10, 10,
                      std::string(fieldText(u.serialNumber)).c_str(), long(u.stockNumber), date);
        lines.push_back(line);
    }
    SelectMultipleSerialDlg dlg(owner_, lines);
    if (dlg.exec() != IdOk) return -1;
    int last = -1;
    // The indexes point into candidates, which has stayed in step with lines since the loop above.
    for (std::size_t i : dlg.chosen()) {
        const int at = units.insert(new TSerialStruct(candidates[i]));
        if (at >= 0) last = at;
    }
    return last;
}

// Gives the unit another serial and returns its position afterwards. On each way out before
// atRemove the line is unchanged and the old index comes back.
int SerialFunc::editLineUnit(Window* owner, SortedSerialItems& units, int index, int mode) {
    TSerialStruct* unit = *units.at(uint16_t(index));
    if (unit == nullptr) return index;
    std::string serial(fieldText(unit->serialNumber));
    if (SerialEntryDlg(owner, serial).exec() != IdOk) return index;
    serial = trimmed(serial);
    const std::string code(fieldText(unit->stockCode));
    TSerialStruct found;
    // Outside receiving the new serial has to pass the same stock or invoice test as an inserted
    // one; receiving takes it as typed.
    if (mode != kModeReceiving) {
        const int handle = openDataFile(FileServices::kRead);
        if (handle <= 0) return index;
        openIndexes();
        const int16_t accepted = acceptStockUnit(owner, handle, code, serial, mode, found);
        closeIndexes();
        closeDataFile();
        if (accepted != 1) return index;
    }
    // Another unit of the line with that serial would make the pair twice.
    TSerialStruct key(code.c_str(), serial.c_str());
    const TSerialStruct* same = *units.find(&key);
    // Finding the unit itself is no duplicate: that happens when its serial was confirmed
    // unchanged.
    if (same != nullptr && same != unit) {
        isDuplicateSerial(key, units, true);
        return index;
    }
    // The unit is taken out before its serial changes and inserted again afterwards, because the
    // collection is sorted and a key changed in place would leave it out of order. All checks come
    // earlier, so no refusal can leave the unit off the line.
    units.atRemove(uint16_t(index));
    // A unit loaded with its document keeps the record it came from, which the posting gives
    // back; one added since becomes the unit now chosen.
    if (mode != kModeReceiving && unit->loadedSerial() == nullptr) *unit = found;
    setFieldText(unit->serialNumber, serial);
    // The same object goes back in, possibly at another position, and that position is the one to
    // select.
    return units.insert(unit);
}

// A second delete on a marked unit takes the mark off again, without asking. Otherwise, once
// confirmed, the unit is either marked or removed from the collection.
int SerialFunc::toggleLineUnit(Window* owner, SortedSerialItems& units, int index, int mode) {
    TSerialStruct* unit = *units.at(uint16_t(index));
    if (unit == nullptr) return index;
    if (unit->deleted != 0) {
        unit->deleted = 0;
        return index;
    }
    const std::string serial(fieldText(unit->serialNumber));
    if (globalFunc->confirmDelete(owner, "Item", serial.c_str()) != 1) return index;
    unit->deleted = 1;
    // A unit loaded with its document stays, marked, so that the posting gives it back.
    if (unit->loadedSerial() != nullptr || mode == kModeReturn) return index;
    units.atFree(uint16_t(index));
    // Selects the line above the one removed: 3 gives 2, and 0 stays 0. refill copes with a list
    // that is now empty.
    return index > 0 ? index - 1 : 0;
}

// Holds references to serials and units, so both must outlive the dialog. OK only closes it; the
// commands have already changed units.
SerialProcessingDlg::SerialProcessingDlg(Window* parent, SerialFunc& serials, std::string code,
                                         SortedSerialItems& units, int mode)
    : kzFormDialog(parent, DLG_SERIAL_PROCESSING, HELP_SERIAL_PROCESSING),
      serials_(serials),
      code_(std::move(code)),
      units_(units),
      mode_(mode) {
    refill(0);
    bindLineListCommands(*this, ID_SERIAL_LIST, ID_SERIAL_INSERT, ID_SERIAL_EDIT, ID_SERIAL_DELETE,
                         [this](int command) { onCommand(command); });
    onClick(ID_SERIAL_OK, [this] { done(IdOk); });
}

void SerialProcessingDlg::refill(int index) {
    Control& list = control(ID_SERIAL_LIST);
    list.clear();
    // Lines are added in collection order, marked units included, so that a list position can
    // serve directly as an index into units_.
    for (uint16_t i = 0; i < units_.count(); ++i)
        list.addLine(SerialFunc::formatUnitLine(**units_.at(i)));
    const bool any = list.count() > 0;
    // The test for lines guards the clamp: with none, its upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (any) list.select(std::clamp(index, 0, list.count() - 1));
    control(ID_SERIAL_EDIT).enable(any);
    control(ID_SERIAL_DELETE).enable(any);
    setFocus(ID_SERIAL_LIST);
}

int SerialProcessingDlg::selected() {
    return control(ID_SERIAL_LIST).selectedIndex();
}

// Each command changes the collection through SerialFunc and gets back the position to select,
// then the list is rebuilt from the collection.
void SerialProcessingDlg::onCommand(int command) {
    // With nothing selected the index is -1; 0 keeps it usable as a position.
    int index = std::max(selected(), 0);
    if (command == ID_SERIAL_INSERT) {
        const int at = serials_.insertSerials(this, code_, units_, mode_);
        // -1 means that nothing was inserted, so the selection stays where it was.
        if (at >= 0) index = at;
    } else if (units_.count() == 0) {
        return;
    } else if (command == ID_SERIAL_EDIT) {
        index = serials_.editLineUnit(this, units_, index, mode_);
    } else {
        index = serials_.toggleLineUnit(this, units_, index, mode_);
    }
    refill(index);
}
