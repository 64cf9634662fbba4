#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/Collections.h"
#include "storage/RecordBytes.h"
#include "storage/RecordCheck.h"

// SOJOB.DAT, one service-order job per 501-byte record; record n at n * 501, record 0 the
// header. In memory a job is this record; its parts list is kept beside it, and bytes 404-407
// (where a pointer to the list once lived) stay 0 here and in the file.
//
//   OFFSET  SIZE  FIELD
//        0     4  reserved (the data version in record 0)
//        4     4  soNumber
//        8     2  jobNumber, from 0
//       10    16  jobCode
//       26    16  technician
//       42   181  indications
//      223   181  workPerformed
//      404     4  parts slot, always 0
//      408     4  reserved
//      412  3 x 4 labourHours, subletCharge, disposalCharge
//      424     4  reserved
//      428  4 x 4 partsPrice, partsCost, taxableBase, gstBase
//      444  3 x 1 warranty, completed, deleted
//      447     4  ownOffset: the job's SOJOB.DAT offset, 0 until written
//      451    50  reserved
#pragma pack(push, 1)

struct SOJobStructure final {
    uint8_t reserved[4]{};
    int32_t soNumber = 0;
    int16_t jobNumber = 0;
    char jobCode[16]{};
    char technician[16]{};
    char indications[181]{};
    char workPerformed[181]{};
    uint8_t partsSlot[4]{};
    uint8_t reserved2[4]{};
    float labourHours = 0;
    float subletCharge = 0;
    float disposalCharge = 0;
    uint8_t reserved3[4]{};
    float partsPrice = 0;
    float partsCost = 0;
    float taxableBase = 0;
    float gstBase = 0;
    uint8_t warranty = 0;
    uint8_t completed = 0;
    uint8_t deleted = 0;
    int32_t ownOffset = 0;
    uint8_t reserved4[50]{};

    // A zero-filled job without parts; new gives nullptr, and constructs nothing, when memory is
    // exhausted.
    SOJobStructure() = default;
    // Copies the record; the parts list stays with the job it belongs to.
    SOJobStructure(const SOJobStructure& other);
    SOJobStructure& operator=(const SOJobStructure& other);
    // Deletes the parts list with its lines.
    ~SOJobStructure();

    // The job's parts, or nullptr before a list was given.
    LIDCollection* parts() const;
    // Gives the job its parts list, deleting the one it had.
    void setParts(std::unique_ptr<LIDCollection> parts);

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

#pragma pack(pop)

static_assert(sizeof(SOJobStructure) == 501);
static_assert(offsetof(SOJobStructure, soNumber) == 4);
static_assert(offsetof(SOJobStructure, jobNumber) == 8);
static_assert(offsetof(SOJobStructure, jobCode) == 10);
static_assert(offsetof(SOJobStructure, technician) == 26);
static_assert(offsetof(SOJobStructure, indications) == 42);
static_assert(offsetof(SOJobStructure, workPerformed) == 223);
static_assert(offsetof(SOJobStructure, partsSlot) == 404);
static_assert(offsetof(SOJobStructure, labourHours) == 412);
static_assert(offsetof(SOJobStructure, partsPrice) == 428);
static_assert(offsetof(SOJobStructure, gstBase) == 440);
static_assert(offsetof(SOJobStructure, warranty) == 444);
static_assert(offsetof(SOJobStructure, deleted) == 446);
static_assert(offsetof(SOJobStructure, ownOffset) == 447);

// Fields no job of the program can hold (storage/RecordCheck.h).
inline bool possibleRecord(const SOJobStructure& j) {
    return recordcheck::number(j.soNumber) && j.jobNumber >= 0 && j.jobNumber <= 999 &&
           recordcheck::amounts(j.labourHours, j.subletCharge, j.disposalCharge, j.partsPrice,
                                j.partsCost, j.taxableBase, j.gstBase);
}
