// The invoice saves in the journal: their plans and the handlers that finish them.
#include <cstddef>
#include <cstring>
#include <memory>

#include "sales/ARFunc.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

#pragma pack(push, 1)
struct PlanHead {
    int16_t mode = 0;
    int16_t returnMode = 0;
    int32_t at = 0;
    uint8_t voiding = 0;
};

// What a save reads of a line.
struct PlanLine {
    char code[16]{};
    char text[16]{};
    float now = 0, savedQuantity = 0, ordered = 0, before = 0;
    float price = 0, cost = 0, actualCost = 0, weight = 0;
    uint8_t taxFlags = 0, serialized = 0, removed = 0;
    int32_t itemOffset = 0;
    uint16_t units = 0;
};

// A unit: its record up to the loaded serial, and that serial when there is one.
struct PlanUnit {
    unsigned char record[offsetof(TSerialStruct, loadedSerialSlot)]{};
    uint8_t loaded = 0;
    char loadedSerial[33]{};
};
#pragma pack(pop)

PlanLine planLine(const TLineItem& line) {
    PlanLine p;
    std::memcpy(p.code, line.code, sizeof p.code);
    std::memcpy(p.text, line.text, sizeof p.text);
    p.now = line.now;
    p.savedQuantity = line.savedQuantity;
    p.ordered = line.ordered;
    p.before = line.before;
    p.price = line.price;
    p.cost = line.cost;
    p.actualCost = line.actualCost;
    p.weight = line.weight;
    p.taxFlags = line.taxFlags;
    p.serialized = line.serialized;
    p.removed = line.removed;
    p.itemOffset = line.itemOffset;
    p.units = line.serials ? line.serials->count() : 0;
    return p;
}

void loadLine(const PlanLine& p, TLineItem& line) {
    std::memcpy(line.code, p.code, sizeof p.code);
    std::memcpy(line.text, p.text, sizeof p.text);
    line.now = p.now;
    line.savedQuantity = p.savedQuantity;
    line.ordered = p.ordered;
    line.before = p.before;
    line.price = p.price;
    line.cost = p.cost;
    line.actualCost = p.actualCost;
    line.weight = p.weight;
    line.taxFlags = p.taxFlags;
    line.serialized = p.serialized;
    line.removed = p.removed;
    line.itemOffset = p.itemOffset;
}

PlanUnit planUnit(const TSerialStruct& unit) {
    PlanUnit p;
    std::memcpy(p.record, &unit, sizeof p.record);
    if (const char* loaded = unit.loadedSerial()) {
        p.loaded = 1;
        std::strncpy(p.loadedSerial, loaded, sizeof p.loadedSerial - 1);
    }
    return p;
}

// The save of a plan: a new invoice, return or shipped order, or (changed) an edit or a void.
bool finishInvoice(std::span<const unsigned char> bytes, bool changed) {
    InvoiceFunc invoice(nullptr);
    int16_t mode = 0;
    int32_t at = 0;
    bool voiding = false;
    if (!invoice.loadPlan(bytes, mode, at, voiding)) return true;
    if (invoice.openItemFile(FileServices::kReadWrite) <= 0) return false;
    if (changed) {
        invoice.postChange(at, voiding);
        invoice.closeItemFile();
        return true;
    }
    if (invoice.openHeaderFile(FileServices::kReadWrite) <= 0) {
        invoice.closeItemFile();
        return false;
    }
    InvoiceSaveFaults faults;
    const int16_t posted = invoice.postNew(mode, at, faults);
    invoice.closeItemFile();
    invoice.closeHeaderFile();
    if (posted != 1) return false;
    std::make_unique<ARFunc>(nullptr)->postInvoice(invoice.accountDocument());
    return true;
}

}  // namespace

void InvoiceFunc::registerJournalKinds() {
    journal::registerKind(journal::kNewInvoice,
                          [](auto plan) { return finishInvoice(plan, false); });
    journal::registerKind(journal::kChangedInvoice,
                          [](auto plan) { return finishInvoice(plan, true); });
}

std::vector<unsigned char> InvoiceFunc::plan(int16_t mode, int32_t at, bool voiding) const {
    journal::PlanWriter out;
    out.put(PlanHead{mode, returnMode, at, uint8_t(voiding ? 1 : 0)});
    out.put(headerFile_.record());
    const uint16_t count = lines_->count();
    out.put(count);
    for (uint16_t n = 0; n < count; ++n) {
        const TLineItem& line = **lines_->at(n);
        out.put(planLine(line));
        if (!line.serials) continue;
        for (uint16_t u = 0; u < line.serials->count(); ++u)
            out.put(planUnit(**line.serials->at(u)));
    }
    return out.bytes;
}

bool InvoiceFunc::loadPlan(std::span<const unsigned char> bytes, int16_t& mode, int32_t& at,
                           bool& voiding) {
    journal::PlanReader in(bytes);
    PlanHead head;
    uint16_t count = 0;
    if (!in.get(head) || !in.get(header()) || !in.get(count)) return false;
    mode = head.mode;
    returnMode = head.returnMode;
    at = head.at;
    voiding = head.voiding != 0;
    for (uint16_t n = 0; n < count; ++n) {
        PlanLine p;
        if (!in.get(p)) return false;
        auto* line = new TLineItem;
        if (line == nullptr) return false;
        loadLine(p, *line);
        if (p.serialized != 0 || p.units > 0)
            line->serials = std::make_unique<SortedSerialItems>(50, 50);
        lines().insert(line);
        for (uint16_t u = 0; u < p.units; ++u) {
            PlanUnit planned;
            if (!in.get(planned)) return false;
            auto* unit = new TSerialStruct;
            if (unit == nullptr) return false;
            std::memcpy(static_cast<void*>(unit), planned.record, sizeof planned.record);
            if (planned.loaded != 0) unit->setLoadedSerial(planned.loadedSerial);
            line->serials->insert(unit);
        }
    }
    return true;
}
