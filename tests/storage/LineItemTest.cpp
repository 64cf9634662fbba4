/*
 * Checks the start values, text limits and ownership of line items, their serial units and jobs. A
 * job owns a collection of parts, a part owns a collection of units, and destroying the outer
 * object must release everything below it. The ownership tests read the block counts of the two
 * pools before and after, so they compare differences and not absolute numbers. Other tests look
 * at the raw bytes of the records, where the loaded serial and the parts must leave no trace and
 * must not follow a copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "storage/Collections.h"
#include "storage/Pools.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"

namespace {
// Builds units with serials S0 to S<count-1>, all under one code. The collection takes over the
// raw pointers, and the caller gets the collection, so destroying it is what returns the units to
// their pool.
std::unique_ptr<SortedSerialItems> unitsFor(const char* code, int count) {
    auto units = std::make_unique<SortedSerialItems>(50, 50);
    for (int i = 0; i < count; ++i) {
        char serial[16];
        std::snprintf(serial, sizeof serial, "S%d", i);
        units->insert(new TSerialStruct(code, serial));
    }
    return units;
}
}  // namespace

TEST(LineItem, NewLineIsEmpty) {
    // Plain new without parentheses: the zeros checked below have to come from the type itself,
    // not from value-initialization here.
    std::unique_ptr<TLineItem> line(new TLineItem);
    ASSERT_NE(nullptr, line);
    const float numbers[] = {line->onHand,
                             line->allocated,
                             line->onOrder,
                             line->available,
                             line->ordered,
                             line->before,
                             line->now,
                             line->prices[0],
                             line->prices[4],
                             line->cost,
                             line->actualCost,
                             line->stockCost,
                             line->price,
                             line->weight,
                             line->savedQuantity,
                             line->suggested,
                             line->vendorHistory[4].lastCost};
    for (float n : numbers) EXPECT_EQ(0.0f, n);
    const char* texts[] = {line->code,        line->category,
                           line->subCategory, line->manufacturer,
                           line->model,       line->description,
                           line->location,    line->firstVendor,
                           line->text,        line->vendorHistory[0].vendorCode};
    for (const char* t : texts) EXPECT_STREQ("", t);
    EXPECT_EQ(0, line->removed);
    EXPECT_EQ(0, line->itemOffset);
    EXPECT_EQ(0, line->taxFlags);
    EXPECT_EQ(0, line->serialized);
    EXPECT_EQ(nullptr, line->serials);
}

TEST(LineItem, DeletingALineDeletesItsSerialUnits) {
    std::size_t units = serialUnitPool().blocksInUse();
    std::size_t lines = lineItemPool().blocksInUse();
    {
        std::unique_ptr<TLineItem> serialized(new TLineItem);
        serialized->serials = unitsFor("CODE", 3);
        // A line whose serials stay null is destroyed in the same scope, so both forms of the
        // delete are covered.
        std::unique_ptr<TLineItem> plain(new TLineItem);
        EXPECT_EQ(units + 3, serialUnitPool().blocksInUse());
        EXPECT_EQ(lines + 2, lineItemPool().blocksInUse());
    }
    EXPECT_EQ(units, serialUnitPool().blocksInUse());
    EXPECT_EQ(lines, lineItemPool().blocksInUse());
}

TEST(LineItem, SerialUnitFromCodeAndSerialHasEveryOtherFieldZero) {
    std::unique_ptr<TSerialStruct> unit(new TSerialStruct("ABC-1", "SN 42"));
    ASSERT_NE(nullptr, unit);
    EXPECT_STREQ("ABC-1", unit->stockCode);
    EXPECT_STREQ("SN 42", unit->serialNumber);
    // Both text fields are copied over whole, bytes after the terminator included, so they match
    // by construction and the memcmp judges all the rest of the object.
    TSerialStruct expected;
    std::memcpy(expected.stockCode, unit->stockCode, sizeof expected.stockCode);
    std::memcpy(expected.serialNumber, unit->serialNumber, sizeof expected.serialNumber);
    EXPECT_EQ(0, std::memcmp(&expected, unit.get(), sizeof(TSerialStruct)));
    EXPECT_EQ(nullptr, unit->loadedSerial());
}

TEST(LineItem, SerialUnitTextsAreCutToTheirFields) {
    // 20 characters, of which the field keeps the first 15 and a terminator. The serial below has
    // 40 and is cut to 31.
    const char longCode[] = "0123456789ABCDEFGHIJ";
    TSerialStruct unit(longCode, "0123456789012345678901234567890123456789");
    EXPECT_EQ(std::string("0123456789ABCDE"), std::string(unit.stockCode));
    // Bounded by the field size: a missing terminator would give a wrong length here instead of a
    // read past the field.
    EXPECT_EQ(31u, strnlen(unit.serialNumber, sizeof unit.serialNumber));
    EXPECT_EQ(0, int32_t{unit.poNumber});  // the neighbour of the serial number is untouched
}

TEST(LineItem, LoadedSerialStaysWithItsUnitAndNeverReachesTheRecordBytes) {
    std::unique_ptr<TSerialStruct> unit(new TSerialStruct("CODE", "OLD"));
    ASSERT_NE(nullptr, unit);
    unit->setLoadedSerial("OLD");
    // Changes the field directly, 4 bytes with the terminator. The loaded serial must still say
    // OLD, so it can't be a view of this field.
    std::memcpy(unit->serialNumber, "NEW", 4);
    ASSERT_NE(nullptr, unit->loadedSerial());
    EXPECT_STREQ("OLD", unit->loadedSerial());
    // The slot inside the record stays zero even while a loaded serial is set.
    const unsigned char zeros[4] = {};
    EXPECT_EQ(0, std::memcmp(zeros, unit->loadedSerialSlot, 4));

    // A copy, as written to the file, carries the record and not the loaded serial.
    TSerialStruct copy = *unit;
    EXPECT_STREQ("NEW", copy.serialNumber);
    EXPECT_EQ(nullptr, copy.loadedSerial());
    // Assignment leaves the target's own loaded serial alone: it neither takes OLD from the source
    // nor loses KEEP.
    TSerialStruct assigned;
    assigned.setLoadedSerial("KEEP");
    assigned = *unit;
    EXPECT_STREQ("KEEP", assigned.loadedSerial());

    unit->clearLoadedSerial();
    EXPECT_EQ(nullptr, unit->loadedSerial());
    // Set once more so that the unit is destroyed while it still has a loaded serial, which must
    // go with it.
    unit->setLoadedSerial("AGAIN");
    unit.reset();
    // A unit made at the same address later has none.
    std::unique_ptr<TSerialStruct> next(new TSerialStruct);
    EXPECT_EQ(nullptr, next->loadedSerial());
}

TEST(LineItem, BytesReadFromAFileIntoAUnitAreNeverTakenForAnAddress) {
    TSerialStruct unit;
    std::memset(unit.loadedSerialSlot, 0xFF, sizeof unit.loadedSerialSlot);
    EXPECT_EQ(nullptr, unit.loadedSerial());
    // Destroying it must not touch that garbage (the sanitizers would report it).
}

TEST(LineItem, DeletingAJobDeletesItsPartsAndTheirUnits) {
    std::size_t lines = lineItemPool().blocksInUse();
    std::size_t units = serialUnitPool().blocksInUse();
    {
        std::unique_ptr<SOJobStructure> job(new SOJobStructure);
        auto parts = std::make_unique<SortedLineItems>(10, 10, kOrderByCode);
        auto* part = new TLineItem;
        // The code is filled in before the insert because the collection is ordered by it.
        std::memcpy(part->code, "PART", 5);
        part->serials = unitsFor("PART", 2);
        parts->insert(part);
        auto* other = new TLineItem;
        std::memcpy(other->code, "BOLT", 5);
        parts->insert(other);
        // From here the job owns the collection, both lines and the two units.
        job->setParts(std::move(parts));
        ASSERT_NE(nullptr, job->parts());
        EXPECT_EQ(2, job->parts()->count());
        // The OR is zero only if all four bytes are, although the job has parts at this point.
        EXPECT_EQ(0, job->partsSlot[0] | job->partsSlot[1] | job->partsSlot[2] | job->partsSlot[3]);

        // A copy of the record has no parts of its own.
        SOJobStructure copy = *job;
        EXPECT_EQ(nullptr, copy.parts());
        // The counts show that the copy duplicated no lines or units. It is also destroyed before
        // the job, and must not release what the job still owns.
        EXPECT_EQ(lines + 2, lineItemPool().blocksInUse());
        EXPECT_EQ(units + 2, serialUnitPool().blocksInUse());
    }
    EXPECT_EQ(lines, lineItemPool().blocksInUse());
    EXPECT_EQ(units, serialUnitPool().blocksInUse());
}

TEST(LineItem, GivingAJobNewPartsDeletesTheOldOnes) {
    std::size_t lines = lineItemPool().blocksInUse();
    SOJobStructure job;
    auto first = std::make_unique<SortedLineItems>(10, 10, kOrderByCode);
    first->insert(new TLineItem);
    job.setParts(std::move(first));
    EXPECT_EQ(lines + 1, lineItemPool().blocksInUse());
    // The job is still alive when the count drops back, so the replacement itself releases the old
    // line. The new collection is empty.
    job.setParts(std::make_unique<SortedLineItems>(20, 20, kOrderByCode));
    EXPECT_EQ(lines, lineItemPool().blocksInUse());
    EXPECT_EQ(0, job.parts()->count());
}

TEST(LineItem, DeletingAJobWithoutPartsDeletesOnlyTheJob) {
    std::size_t lines = lineItemPool().blocksInUse();
    auto* job = new SOJobStructure;
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(nullptr, job->parts());
    delete job;
    EXPECT_EQ(lines, lineItemPool().blocksInUse());
}
