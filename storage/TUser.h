#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ID.DAT: 198-byte records; record 0 is the header (float 4.0 at offset 0, the rest zero), user
// record n lies at n * 198. ID.IDX keys userId to the record's byte offset, no duplicates.
//
// OFFSET SIZE FIELD
//      0    4 (unused, zero)
//      4   16 userId          upper case, at most 15 characters and the terminator
//     20   44 userName        at most 31 characters and the terminator
//     64    1 beingEdited     1 while a workstation has the record open for change
//     65    4 password        legacy value, unsigned 32-bit; 0 in the salted form
//     69    2 manager         non-zero: every command
//     71   76 38 permission words, signed 16-bit, non-zero grants
//    147    1 deleted
//    148    1 passwordForm    0 legacy, 1 salted
//    149   16 passwordSalt
//    165   32 passwordHash    PBKDF2-HMAC-SHA-256, 100 000 iterations
//    197    1 (unused)
#pragma pack(push, 1)
struct TUser {
    uint8_t unused0[4];
    char userId[16];
    char userName[44];
    uint8_t beingEdited;
    uint32_t password;
    int16_t manager;
    int16_t createInvoices;         // 71
    int16_t processReturns;         // 73
    int16_t voidInvoices;           // 75
    int16_t editInvoices;           // 77
    int16_t createOrders;           // 79
    int16_t editOrders;             // 81
    int16_t voidOrders;             // 83
    int16_t shipOrders;             // 85
    int16_t addCodes;               // 87
    int16_t modifyCodes;            // 89
    int16_t queryCodes;             // 91
    int16_t createEditPOs;          // 93
    int16_t receivePOs;             // 95
    int16_t unusedWord97;           // read by nothing
    int16_t createVendors;          // 99
    int16_t editVendors;            // 101
    int16_t processStatements;      // 103
    int16_t paymentsAdjustments;    // 105
    int16_t viewCustomerBalance;    // 107
    int16_t createRMAs;             // 109
    int16_t editRMAs;               // 111
    int16_t createServiceOrders;    // 113
    int16_t editServiceOrders;      // 115
    int16_t completeServiceOrders;  // 117
    int16_t arReports;              // 119
    int16_t customerReports;        // 121
    int16_t inventoryReports;       // 123
    int16_t poReports;              // 125
    int16_t orderReports;           // 127
    int16_t vendorReports;          // 129
    int16_t salesReports;           // 131
    int16_t serviceReports;         // 133
    int16_t unusedWord135;          // read by nothing
    int16_t customization;          // 137
    int16_t purgeHistory;           // 139
    int16_t batchProcessing;        // 141
    int16_t numberSequences;        // 143
    int16_t addEditUsers;           // 145
    uint8_t deleted;
    uint8_t passwordForm;
    uint8_t passwordSalt[16];
    uint8_t passwordHash[32];
    uint8_t unused197;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TUser) == 198);
static_assert(offsetof(TUser, userId) == 4);
static_assert(offsetof(TUser, userName) == 20);
static_assert(offsetof(TUser, beingEdited) == 64);
static_assert(offsetof(TUser, password) == 65);
static_assert(offsetof(TUser, manager) == 69);
static_assert(offsetof(TUser, createInvoices) == 71);
static_assert(offsetof(TUser, unusedWord97) == 97);
static_assert(offsetof(TUser, serviceReports) == 133);
static_assert(offsetof(TUser, unusedWord135) == 135);
static_assert(offsetof(TUser, addEditUsers) == 145);
static_assert(offsetof(TUser, deleted) == 147);
static_assert(offsetof(TUser, passwordForm) == 148);
static_assert(offsetof(TUser, passwordSalt) == 149);
static_assert(offsetof(TUser, passwordHash) == 165);

inline constexpr std::size_t kUserRecordSize = sizeof(TUser);
// Longest user ID the record keeps (its field is 16 bytes with the terminator).
inline constexpr std::size_t kUserIdMax = 15;

// A permission word named by member pointer. The record is packed, so the word may lie on an
// odd address: it is copied, never read or written through a reference.
inline int16_t permission(const TUser& user, int16_t TUser::*word) {
    int16_t value;
    std::memcpy(&value, &(user.*word), sizeof value);
    return value;
}
inline void setPermission(TUser& user, int16_t TUser::*word, int16_t value) {
    std::memcpy(&(user.*word), &value, sizeof value);
}

// The logged-in user; all zero while nobody is logged in.
extern TUser* currentUser;
