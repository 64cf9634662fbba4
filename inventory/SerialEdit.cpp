// Command 134, Edit Serial: one unit found by its serial number and corrected by hand.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "inventory/InventoryResources.h"
#include "inventory/SerialEntry.h"
#include "inventory/SerialFunc.h"
#include "inventory/SerialKeys.h"
#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"

namespace {

constexpr std::size_t kCodeLength = 15;

// The search list: lines sorted with letter case ignored, each carrying its unit's index.
class SelectSerialDlg : public kzFormDialog {
  public:
    SelectSerialDlg(Window* parent, const std::vector<std::string>& lines)
        : kzFormDialog(parent, DLG_SELECT_SERIAL, HELP_SELECT_SERIAL) {
        Control& list = control(ID_SELECT_SERIAL_LIST);
        addLinesIgnoringCase(list, lines);
        // The list can be empty: pickSerialToEdit opens this dialog even when no live unit
        // matched, and then chosen() gives -1.
        if (list.count() > 0) list.select(0);
        setFocus(ID_SELECT_SERIAL_LIST);
        onDoubleClick(ID_SELECT_SERIAL_LIST, [this] { okPressed(); });
    }
    // The chosen unit's index, -1 when the list is empty.
    int chosen() {
        Control& list = control(ID_SELECT_SERIAL_LIST);
        const int at = list.selectedIndex();
        // The list is sorted, so a line's position says nothing about its unit; the data stored
        // with the line gives the index into the caller's lines.
        return at < 0 ? -1 : int(list.lineData(at));
    }
};

// Serial Item Information over a unit: OK stores code and serial (trimmed), stock number,
// cost, invoice number and the Deleted box; the SO number is shown only.
class SerialDlg : public kzFormDialog {
  public:
    // The controls are bound to copies held in the members, not to the unit, so leaving the dialog
    // without OK changes nothing in it.
    SerialDlg(Window* parent, TSerialStruct& unit)
        : kzFormDialog(parent, DLG_SERIAL_ITEM, HELP_SERIAL_ITEM),
          unit_(unit),
          code_(fieldText(unit.stockCode)),
          serial_(fieldText(unit.serialNumber)),
          stockNumber_(unit.stockNumber),
          cost_(unit.cost),
          invoice_(unit.invoiceNumber) {
        bindText(ID_SERIAL_ITEM_CODE, code_, codePicture, {.maxLength = kCodeLength});
        bindText(ID_SERIAL_ITEM_SERIAL, serial_, textPictures[1]);
        bindNumber(ID_SERIAL_ITEM_STOCK_NUMBER, stockNumber_, "##########");
        char text[32];
        std::snprintf(text, sizeof text, "%ld", long(unit.poNumber));
        setStatic(ID_SERIAL_ITEM_PO, text);
        char date[16] = {};
        // fieldText gives a view, and formatDate takes a C string, so the date goes through a
        // std::string to get its terminating zero.
        FileServices::formatDate(date, std::string(fieldText(unit.dateReceived)).c_str());
        setStatic(ID_SERIAL_ITEM_DATE, date);
        bindNumber(ID_SERIAL_ITEM_COST, cost_, pricePicture);
        bindNumber(ID_SERIAL_ITEM_INVOICE, invoice_, "##########");
        std::snprintf(text, sizeof text, "%ld", long(unit.soNumber));
        setStatic(ID_SERIAL_ITEM_SO, text);
        bindCheck(ID_SERIAL_ITEM_DELETED, deleted_);
    }
    // Writes the copies back to the unit on IdOk only and hands on the result of exec(), which
    // runSerialDialog tests.
    int run() {
        const int result = exec();
        if (result != IdOk) return result;
        setFieldText(unit_.stockCode, trimmed(code_));
        setFieldText(unit_.serialNumber, trimmed(serial_));
        unit_.stockNumber = stockNumber_;
        unit_.cost = cost_;
        unit_.invoiceNumber = invoice_;
        unit_.deleted = deleted_ != 0 ? 1 : 0;
        return result;
    }

  private:
    TSerialStruct& unit_;
    std::string code_, serial_;
    int32_t stockNumber_;
    float cost_;
    int32_t invoice_;
    // Starts clear and is not taken from the unit; editSerial turns deleted units away before the
    // dialog is shown.
    int16_t deleted_ = 0;
};

void error(Window* owner, const std::string& text) {
    MessageBox::show(owner, text, "ERROR", MsgIcon::Stop, MsgButtons::Ok);
}

}  // namespace

// The fields of Edit Serial that the user changed (shown -> entered) put over the record.
void applySerialEdit(TSerialStruct& record, const TSerialStruct& shown,
                     const TSerialStruct& entered) {
    // A field is copied only where shown and entered differ, so a value changed in the record by
    // someone else meanwhile survives. With cost shown 10, entered 10 and 12 now in the record,
    // the 12 stays; entered 11, the record gets 11.
    if (fieldText(shown.stockCode) != fieldText(entered.stockCode))
        setFieldText(record.stockCode, fieldText(entered.stockCode));
    if (fieldText(shown.serialNumber) != fieldText(entered.serialNumber))
        setFieldText(record.serialNumber, fieldText(entered.serialNumber));
    if (shown.stockNumber != entered.stockNumber) record.stockNumber = entered.stockNumber;
    if (shown.cost != entered.cost) record.cost = entered.cost;
    if (shown.invoiceNumber != entered.invoiceNumber) record.invoiceNumber = entered.invoiceNumber;
    record.deleted = entered.deleted;
}

// Returns 1 with the trimmed entry in text, or -1 on cancel with text left as it was.
int16_t SerialFunc::askSerialToEdit(std::string& text) {
    std::string entered;
    if (SerialEntryDlg(owner_, entered).exec() != IdOk) return -1;
    text = trimmed(entered);
    return 1;
}

// Lists the live units matching text and gives the file offset of the one picked, returning 1;
// each other outcome returns 0 and leaves offset alone. A trailing ? asks for a prefix search:
// "AB?" looks for serials starting with "AB", while "AB12" must match in full. Empty text or a
// lone ? leaves an empty key, which matches each live unit.
int16_t SerialFunc::pickSerialToEdit(const std::string& text, int32_t& offset) {
    const bool prefixSearch = text.empty() || text.back() == '?';
    const std::string key = prefixSearch && !text.empty() ? text.substr(0, text.size() - 1) : text;
    if (file_.open(FileServices::kRead) <= 0) return 0;
    openIndexes();
    std::vector<std::string> lines;
    std::vector<int32_t> offsets;
    bool cancelled = false;
    KeyEntry at;
    // Both the indexes and the file are already open here, so this early way out has to close them
    // itself.
    if (!serialIndex_.keys || serialIndex_.keys->locate(key, at) < 0) {
        closeIndexes();
        file_.close();
        globalFunc->reportNoMatches(owner_);
        return 0;
    }
    {
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        // locate has already placed at on an entry, so the first pass handles that one before
        // next() moves on.
        for (int16_t rc = KeyIndex::kFound; rc >= 0; rc = serialIndex_.keys->next(at)) {
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            if (file_.read(at.offset) != 1) continue;
            const TSerialStruct& u = file_.record();
            if (u.deleted != 0) continue;
            const std::string_view serial = fieldText(u.serialNumber);
            // Cutting the serial to the key's length makes "AB07" equal to key "AB" in a prefix
            // search. A serial shorter than the key, such as "A", compares lower and is passed
            // over.
            const int order =
                prefixSearch ? serial.substr(0, key.size()).compare(key) : serial.compare(key);
            // The walk follows the serial index in key order, so the first serial above the key
            // ends the search: with key "AB", "AC01" stops it.
            if (order > 0) break;
            if (order != 0) continue;
            char line[80];
            std::snprintf(line, sizeof line, "%-*.*s    %8ld    %s", 10, 10,
                          std::string(serial).c_str(), long(u.stockNumber),
                          std::string(fieldText(u.stockCode)).c_str());
            lines.push_back(line);
            // Kept in step with lines: entry i of both vectors is the same unit, which is how the
            // chosen index leads back to an offset.
            offsets.push_back(at.offset);
        }
    }
    // Closed before the list is shown, so nothing stays open while the user decides.
    closeIndexes();
    file_.close();
    if (cancelled) return 0;
    SelectSerialDlg dlg(owner_, lines);
    if (dlg.exec() != IdOk) return 0;
    const int chosen = dlg.chosen();
    if (chosen < 0) return 0;
    offset = offsets[std::size_t(chosen)];
    return 1;
}

// Passes on the answer of isSerialized unchanged; the message appears only for 0, the value
// runSerialDialog refuses.
int16_t SerialFunc::checkSerializedCode(std::string_view code) {
    const int16_t serialized = CodeFunc(owner_).isSerialized(code);
    if (serialized == 0) {
        std::string text = zApp::exists() ? zApp::instance().loadString(STR_NOT_SERIALIZED) : "";
        if (text.empty())
            text = "The stock code entered is either non-serialized or does not exist.";
        error(owner_, text);
    }
    return serialized;
}

// Whether another live unit holds the stock number in STOCKNUM.IDX.
bool SerialFunc::stockNumberTaken(int32_t number, int32_t offset) {
    openIndexes();
    KeyEntry found;
    // The unit's own index entry has the offset passed in and does not count as taken. Without an
    // open stock number index the answer is false.
    const bool taken =
        stockNumberIndex_.keys &&
        stockNumberIndex_.keys->find(serialkeys::stockNumber(number), found) == KeyIndex::kFound &&
        found.offset != offset;
    closeIndexes();
    return taken;
}

// Repeats the dialog until the entry passes or is cancelled, returning 1 or -1. A refused entry
// stays in unit and fills the next dialog, so after -1 the unit may hold refused values and must
// not be used.
int16_t SerialFunc::runSerialDialog(TSerialStruct& unit, int32_t offset) {
    // Remembered from before the first pass, so that going back to the original number after a
    // refused one needs no lookup.
    const int32_t stockNumber = unit.stockNumber;
    for (;;) {
        if (SerialDlg(owner_, unit).run() != IdOk) return -1;
        if (checkSerializedCode(fieldText(unit.stockCode)) == 0) continue;
        if (unit.stockNumber != stockNumber && stockNumberTaken(unit.stockNumber, offset)) {
            char text[80];
            std::snprintf(text, sizeof text, "Stock number %ld is already in use.",
                          long(unit.stockNumber));
            error(owner_, text);
            continue;
        }
        return 1;
    }
}

// Brings the indexes into line with a record already written. Old entries are removed under the
// values in before, since those are what the keys were built from; new ones are added from after.
// A number of 0 means that the unit has no entry of that kind.
int16_t SerialFunc::saveEditedSerial(const TSerialStruct& before, const TSerialStruct& after,
                                     int32_t offset) {
    openIndexes();
    openRMAIndex();
    openSOIndex();
    const std::string oldCode(fieldText(before.stockCode));
    const std::string newCode(fieldText(after.stockCode));
    const std::string oldSerial(fieldText(before.serialNumber));
    if (after.deleted != 0) {
        deleteKeys(oldCode, oldSerial, before.stockNumber, offset);
        if (before.invoiceNumber != 0) deleteInvoiceKey(oldCode, before.invoiceNumber, offset);
        if (before.soNumber != 0) deleteSOKey(oldCode, before.soNumber, before.soJob, offset);
        if (before.rmaNumber != 0) deleteRMAKey(oldCode, before.rmaNumber, offset);
    } else {
        // A change of cost alone touches no key. An invoice number changed from 500 to 0 removes
        // the entry for 500 and adds none.
        if (oldCode != newCode || oldSerial != fieldText(after.serialNumber) ||
            before.stockNumber != after.stockNumber ||
            before.invoiceNumber != after.invoiceNumber) {
            deleteKeys(oldCode, oldSerial, before.stockNumber, offset);
            addKeys(newCode, fieldText(after.serialNumber), after.stockNumber, offset);
            if (before.invoiceNumber != 0) deleteInvoiceKey(oldCode, before.invoiceNumber, offset);
            if (after.invoiceNumber != 0) addInvoiceKey(newCode, after.invoiceNumber, offset);
        }
        // The service-order and RMA entries follow a new code, as a code change does.
        if (oldCode != newCode) {
            // The new entry is added only if the old one was really removed, so a unit that had no
            // entry under its old code does not gain one.
            if (before.soNumber != 0 &&
                deleteSOKey(oldCode, before.soNumber, before.soJob, offset) == 1)
                addSOKey(newCode, after.soNumber, after.soJob, offset);
            if (before.rmaNumber != 0 && deleteRMAKey(oldCode, before.rmaNumber, offset) == 1)
                addRMAKey(newCode, after.rmaNumber, offset);
        }
    }
    closeSOIndex();
    closeRMAIndex();
    closeIndexes();
    return 1;
}

// Runs the whole command: ask for a serial, pick a unit, begin the edit, show the dialog, save the
// record and then update the indexes. The unit is known by its file offset from the pick onwards.
void SerialFunc::editSerial() {
    std::string text;
    if (askSerialToEdit(text) != 1) return;
    int32_t offset = 0;
    if (pickSerialToEdit(text, offset) != 1) return;
    // The unit chosen may have gone meanwhile.
    if (file_.open(FileServices::kRead) <= 0) return;
    // A failed read leaves a default unit, whose empty serial number leads to the same not-found
    // message as a deleted one.
    const TSerialStruct chosen = file_.read(offset) == 1 ? file_.record() : TSerialStruct{};
    file_.close();
    if (chosen.deleted != 0 || fieldText(chosen.serialNumber).empty()) {
        globalFunc->reportNotFound(owner_);
        return;
    }
    int16_t begun = -1;
    // -1 is a lock failure, which the user may retry; another result than 1 ends the command below
    // without a message.
    while ((begun = file_.beginEdit(offset)) == -1) {
        if (globalFunc->reportLockFailure(owner_) != IdRetry) return;
    }
    if (begun != 1) return;
    // Taken after beginEdit and not from chosen, because this is what the dialog shows and what
    // applySerialEdit compares the entry with.
    const TSerialStruct shown = file_.record();
    TSerialStruct entered = shown;
    const bool ok = runSerialDialog(entered, offset) == 1;
    TSerialStruct before;
    for (;;) {
        // Called after a cancelled dialog too, with the record then left as it was read. before
        // must be copied ahead of applySerialEdit, or the old key values would be lost to
        // saveEditedSerial.
        const int16_t saved = file_.saveEdit(offset, [&](TSerialStruct& record) {
            before = record;
            if (ok) applySerialEdit(record, shown, entered);
            return true;
        });
        if (saved != -1) break;
        if (globalFunc->reportLockFailure(owner_) != IdRetry) return;
    }
    // The indexes follow only once the record is saved; after a cancel no key has changed.
    if (ok) saveEditedSerial(before, file_.record(), offset);
}
