#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/RecordBytes.h"

// SERIAL.DAT, one serial unit per 98-byte record; record n at n * 98, record 0 the header. In
// memory a unit is this record, built in the serial-unit pool.
//
//   OFFSET  SIZE  FIELD
//        0     4  reserved (the data version in record 0)
//        4    16  stockCode
//       20    32  serialNumber, compared exactly
//       52     4  poNumber
//       56     4  stockNumber
//       60     4  cost
//       64     9  dateReceived, YYYYMMDD
//       73     4  invoiceNumber
//       77     4  soNumber
//       81     2  soJob
//       83     4  rmaNumber
//       87     1  onRMA
//       88     1  beingEdited
//       89     4  loadedOffset (memory only, 0 in the file)
//       93     1  deleted
//       94     4  loaded-serial slot: 0 in the file and here
//
// The serial number a unit had when its document was loaded is kept beside the record, not in
// bytes 94-97: those stay 0, so a record is always written with them cleared, a copy of a unit
// never shares the text, and nothing read from a file is taken for an address.
#pragma pack(push, 1)

struct TSerialStruct final {
    uint8_t reserved[4]{};
    char stockCode[16]{};
    char serialNumber[32]{};
    int32_t poNumber = 0;
    int32_t stockNumber = 0;
    float cost = 0;
    char dateReceived[9]{};
    int32_t invoiceNumber = 0;
    int32_t soNumber = 0;
    int16_t soJob = 0;
    int32_t rmaNumber = 0;
    uint8_t onRMA = 0;
    uint8_t beingEdited = 0;
    int32_t loadedOffset = 0;
    uint8_t deleted = 0;
    uint8_t loadedSerialSlot[4]{};

    // A zero-filled unit; new gives nullptr, and constructs nothing, when the pool is exhausted.
    TSerialStruct() = default;
    // The same with the stock code and the serial number copied in (cut to their fields).
    TSerialStruct(const char* stockCode, const char* serialNumber);
    // Copies the record; the loaded serial number stays with the unit it belongs to.
    TSerialStruct(const TSerialStruct& other);
    TSerialStruct& operator=(const TSerialStruct& other);
    ~TSerialStruct();

    // The serial number as loaded with the document, or nullptr.
    const char* loadedSerial() const;
    void setLoadedSerial(const char* serial);
    void clearLoadedSerial();

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

#pragma pack(pop)

static_assert(sizeof(TSerialStruct) == 98);
static_assert(offsetof(TSerialStruct, stockCode) == 4);
static_assert(offsetof(TSerialStruct, serialNumber) == 20);
static_assert(offsetof(TSerialStruct, poNumber) == 52);
static_assert(offsetof(TSerialStruct, stockNumber) == 56);
static_assert(offsetof(TSerialStruct, cost) == 60);
static_assert(offsetof(TSerialStruct, dateReceived) == 64);
static_assert(offsetof(TSerialStruct, invoiceNumber) == 73);
static_assert(offsetof(TSerialStruct, soNumber) == 77);
static_assert(offsetof(TSerialStruct, soJob) == 81);
static_assert(offsetof(TSerialStruct, rmaNumber) == 83);
static_assert(offsetof(TSerialStruct, onRMA) == 87);
static_assert(offsetof(TSerialStruct, beingEdited) == 88);
static_assert(offsetof(TSerialStruct, loadedOffset) == 89);
static_assert(offsetof(TSerialStruct, deleted) == 93);
static_assert(offsetof(TSerialStruct, loadedSerialSlot) == 94);
