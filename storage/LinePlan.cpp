/*
 * Turns the lines of a save into plan bytes and back, so that a settling run can work from the
 * same lines. putLines writes a count, then for each line a fixed PlanLine followed directly by
 * its PlanUnits; getLines reads in exactly that order. Nothing marks where a record starts, so
 * both sides must change together.
 */
#include "storage/LinePlan.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "storage/Collections.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"

namespace journal {
namespace {

#pragma pack(push, 1)
// What a save reads of a line.
struct PlanLine {
    // Copied as 16 raw bytes, not as strings, so a text that fills its field needs no terminator.
    // A field added here must also go into planLine and loadLine, or a settling run sees the
    // default of a new line.
    char code[16]{};
    char text[16]{};
    float now = 0, savedQuantity = 0, ordered = 0, before = 0;
    float price = 0, cost = 0, actualCost = 0, weight = 0;
    uint8_t taxFlags = 0, serialized = 0, removed = 0;
    int32_t itemOffset = 0;
    // How many PlanUnits follow this line; getLines has no other way to find the next line.
    uint16_t units = 0;
};

// A unit: its record up to the loaded serial, and that serial when there is one.
struct PlanUnit {
    // Raw bytes of the unit, so members placed before loadedSerialSlot must keep their meaning
    // when copied bytewise into another process; a pointer would not.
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
        // At most 32 characters are copied; the zeroed array supplies the terminator.
        std::strncpy(p.loadedSerial, loaded, sizeof p.loadedSerial - 1);
    }
    return p;
}

}  // namespace

void putLines(PlanWriter& out, const LIDCollection& lines) {
    const uint16_t count = lines.count();
    out.put(count);
    for (uint16_t n = 0; n < count; ++n) {
        const TLineItem& line = **lines.at(n);
        out.put(planLine(line));
        if (!line.serials) continue;
        for (uint16_t u = 0; u < line.serials->count(); ++u)
            out.put(planUnit(**line.serials->at(u)));
    }
}

// Lines and units keep the plan's order (a sorted insert would turn equal codes around).
bool getLines(PlanReader& in, LIDCollection& lines) {
    uint16_t count = 0;
    if (!in.get(count)) return false;
    for (uint16_t n = 0; n < count; ++n) {
        PlanLine p;
        if (!in.get(p)) return false;
        auto* line = new TLineItem;
        if (line == nullptr) return false;
        loadLine(p, *line);
        // A serialized line without units still gets its empty collection, and units > 0
        // guarantees one for the loop below.
        if (p.serialized != 0 || p.units > 0)
            line->serials = std::make_unique<SortedSerialItems>(50, 50);
        // Once inserted, the line belongs to the collection, so later failures return without
        // deleting it. After false, lines may hold part of the plan.
        if (lines.atInsert(line, lines.count()) < 0) {
            delete line;
            return false;
        }
        for (uint16_t u = 0; u < p.units; ++u) {
            PlanUnit planned;
            if (!in.get(planned)) return false;
            auto* unit = new TSerialStruct;
            if (unit == nullptr) return false;
            // Overwrites only the bytes before loadedSerialSlot, which stays as the constructor
            // left it until setLoadedSerial.
            std::memcpy(static_cast<void*>(unit), planned.record, sizeof planned.record);
            if (planned.loaded != 0) unit->setLoadedSerial(planned.loadedSerial);
            if (line->serials->atInsert(unit, line->serials->count()) < 0) {
                delete unit;
                return false;
            }
        }
    }
    return true;
}

}  // namespace journal
