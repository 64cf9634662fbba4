// On-line purchase-order creation: the reorder proposals, the dialog that settles them, and one
// new PO per vendor.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inventory/InventoryResources.h"
#include "inventory/PODialogs.h"
#include "inventory/POFunc.h"
#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "services/SetOutputDlg.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// Proposes a reorder for stock codes whose projected stock is below their minimum, lets the user
// settle the list in a dialog, and turns the settled lines into one saved and printed PO per
// vendor. onlineCreation sets the order: collectReorderLines fills lines_, the dialog changes it
// through onlineCommand, and createOnlinePOs regroups it by vendor. lines_ is the state they
// share. It owns the lines while the dialog runs, then merely lends one vendor's lines at a time
// to savePO and printPO while a second list owns them all.
bool POFunc::needsReorder(const TStockCode& code, float& suggested) {
    const float projected = code.onHand - code.allocated + code.onOrder;
    if (!(code.minimum > projected)) return false;
    // Refills to halfway between minimum and maximum. With 4 on hand, 1 allocated and 2 on order
    // the projection is 5; a minimum of 10 and a maximum of 30 then suggest 10 + 10 - 5 = 15. A
    // projection equal to the minimum has already returned false.
    suggested = code.minimum + (code.maximum - code.minimum) / 2.0f - projected;
    return true;
}

// Returns the line's position, or -1 for a null, duplicate or refused line. After -1 the caller no
// longer has the line, since it was moved in here.
int POFunc::insertNewLine(std::unique_ptr<TLineItem> line) {
    // The collection deletes a refused duplicate itself, so the line is let go only after
    // it is known to be new.
    if (!line || *lines_.find(line.get()) != nullptr) return -1;
    const int16_t at = lines_.insert(line.get());
    if (at < 0) return -1;
    line.release();
    return at;
}

// Returns 1 even when no code needs reordering, so the dialog can open on an empty list and lines
// can be added by hand. An unopened file, an index without entries or a cancel gives -1.
int16_t POFunc::collectReorderLines() {
    lines_.freeAll();
    const int handle = codeFunc_.openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    KeyIndex codes(kCodeIndex[0]);
    KeyEntry at;
    int16_t walk = codes.first(at);
    if (walk != KeyIndex::kFound) {
        codeFunc_.closeDataFile();
        return -1;
    }
    bool cancelled = false;
    {
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        for (; walk == KeyIndex::kFound; walk = codes.next(at)) {
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            // An entry whose record cannot be read is passed over; the walk goes on with the next
            // key.
            if (codeFunc_.readRecord(handle, at.offset) != 1) continue;
            const TStockCode& code = codeFunc_.record();
            if (code.nonDepleting != 0) continue;
            float suggested = 0;
            if (!needsReorder(code, suggested)) continue;
            std::unique_ptr<TLineItem> line(new TLineItem);
            if (!line) break;
            codeFunc_.fillLineItem(*line);
            line->suggested = suggested;
            // The suggestion is advice: the quantity starts at zero, and createOnlinePOs skips the
            // line until the user enters one.
            line->ordered = 0;
            insertNewLine(std::move(line));
        }
    }
    codeFunc_.closeDataFile();
    // A partial list is dropped, so that a cancelled search is not taken for a full set of
    // proposals.
    if (cancelled) {
        lines_.freeAll();
        return -1;
    }
    return 1;
}

std::string POFunc::formatOnlineLine(const TLineItem& line) const {
    char text[128];
    std::snprintf(text, sizeof text, "%-*.*s %-20.20s %8.2f %8.2f  %s", 15, 15,
                  std::string(fieldText(line.code)).c_str(),
                  std::string(fieldText(line.description)).c_str(), double(line.ordered),
                  double(line.cost), std::string(fieldText(line.firstVendor)).c_str());
    return text;
}

// The dialog works on copies of the three values, so anything but OK leaves the line as it was.
int16_t POFunc::askOnlineItem(int resourceId, TLineItem& line) {
    float quantity = line.ordered, cost = line.cost;
    std::string vendor(fieldText(line.firstVendor));
    if (POOnlineItemDlg(owner(), resourceId, *this, line, quantity, cost, vendor).exec() != IdOk)
        return -1;
    line.ordered = quantity;
    line.cost = cost;
    // A vendor text that begins with '@' is stored as no vendor, which keeps the line out of every
    // PO.
    setFieldText(line.firstVendor, !vendor.empty() && vendor[0] == '@' ? std::string() : vendor);
    return 1;
}

int POFunc::editOnlineLine(int index) {
    if (index < 0 || index >= lines_.count()) return -1;
    return askOnlineItem(DLG_PO_ONLINE_ITEM, **lines_.at(uint16_t(index))) == 1 ? index : -1;
}

// The line joins the list after both dialogs are confirmed; until then it belongs to this method
// and is deleted on an early return.
int POFunc::addOnlineLine() {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || codeFunc_.selectCode(*line) != 1) return -1;
    if (askOnlineItem(DLG_PO_ITEM, *line) != 1) return -1;
    return insertNewLine(std::move(line));
}

int POFunc::onlineCommand(int action, int index) {
    switch (action) {
        case ID_PO_ONLINE_INSERT:
            return addOnlineLine();
        case ID_PO_ONLINE_EDIT:
            return editOnlineLine(index);
        case ID_PO_ONLINE_DELETE:
            // Never saved, so toggleRemoved deletes the line once confirmed.
            return toggleRemoved(index);
        default:
            return -1;
    }
}

// Expects lines_ to hold this vendor's lines and nothing else. The vendor record is loaded because
// printPO takes the vendor block from record(), and printing waits for a successful save.
int16_t POFunc::writeOnlinePO(const std::string& vendor, RecordFile<TVendor>& vendors,
                              zAbstractPrinterDisplay& output) {
    clearHeader();
    setFieldText(header().vendorCode, vendor);
    // A vendor without a key prints an empty vendor block, never the previous vendor's.
    if (vendors.find(VendorFunc::kIndexes[0], vendor) > 0) {
        record() = vendors.record();
    } else {
        clearRecord();
    }
    if (savePO() != 1) return -1;
    printPO(output);
    return 1;
}

// Returns -1 when no output is chosen or the vendor file does not open. After that it returns 1,
// even if some vendors' orders could not be saved; those are listed in a message.
int16_t POFunc::createOnlinePOs() {
    // Has to come before the lines are copied below: atInsert places them by position, and the
    // grouping loop needs equal vendors next to each other.
    lines_.setOrder(kOrderByVendor);
    const auto nothingCreated = [this] {
        MessageBox::show(owner(), "No purchase orders were created.", "Message",
                         MsgIcon::Information, MsgButtons::Ok);
        return int16_t(-1);
    };
    std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
    if (!output) return nothingCreated();
    RecordFile<TVendor> vendors(VendorFunc::kFile);
    if (vendors.open(FileServices::kRead) <= 0) return nothingCreated();
    output->startDoc("Purchase Order Printing");

    // The sorted lines stay owned here; lines() holds one vendor's order at a time.
    SortedLineItems all(lines_.count() > 0 ? lines_.count() : 1, 50, kOrderByVendor);
    for (uint16_t n = 0; n < lines_.count(); ++n) all.atInsert(*lines_.at(n), n);
    // removeAll lets the pointers go without deleting the lines, which now belong to all.
    lines_.removeAll();
    lines_.setOrder(kOrderByCode);

    std::vector<std::string> unsaved;
    std::string current;
    const auto writeCurrent = [&] {
        if (writeOnlinePO(current, vendors, *output) != 1) unsaved.push_back(current);
        lines_.removeAll();
    };
    // A PO is written when the vendor changes. With lines for A, A and B, the third line writes
    // A's order and the call after the loop writes B's. Skipped lines leave current alone, so they
    // do not split a vendor's group.
    for (uint16_t n = 0; n < all.count(); ++n) {
        TLineItem* line = *all.at(n);
        const std::string vendor(fieldText(line->firstVendor));
        if (line->ordered == 0 || vendor.empty()) continue;
        if (vendor != current && !current.empty() && lines_.count() > 0) writeCurrent();
        lines_.atInsert(line, lines_.count());
        current = vendor;
    }
    if (lines_.count() > 0) writeCurrent();
    output->endDoc();
    vendors.close();
    if (!unsaved.empty()) {
        std::string list;
        for (const std::string& vendor : unsaved) list += (list.empty() ? "" : ", ") + vendor;
        MessageBox::show(owner(), "No purchase order could be saved for: " + list, "Error",
                         MsgIcon::Stop, MsgButtons::Ok);
    }
    return 1;
}

void POFunc::onlineCreation() {
    if (collectReorderLines() != 1) return;
    const int answer = POOnlineDlg(owner(), *this).exec();
    if (answer == IdOk) createOnlinePOs();
    // After a Cancel or an early return from createOnlinePOs the lines are still here and are
    // deleted. After the POs are written lines_ is already empty.
    lines_.freeAll();
}
