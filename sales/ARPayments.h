#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/Collections.h"
#include "storage/TARTransaction.h"

// Payments and adjustments apart from their files and dialogs: the working list of a
// customer's transactions, its lines, and the amounts of the application dialogs.
namespace arpayments {

inline constexpr int16_t kPaymentMode = 4;
inline constexpr int16_t kAdjustmentMode = 5;

// "%-16.16s  %10.10s %9.2f %9.2f %9.2f  %9.2f": label, date, total, paid, credits, balance.
// Payments count what is applied now as paid and the discount as credit; adjustments count
// both as credit.
std::string transactionLine(const TARTransaction& t, int16_t mode);

// What the terms allow as an early-payment discount ("2% 10 NET 30": 2% of the subtotal), as
// "%.2f"; empty when the terms name no percentage in their second or third character.
std::string discountText(const TARTransaction& t);

// The balance the transaction has on file: what this command applies is not taken off, so
// reopening the application dialog shows the same figure.
float currentBalance(const TARTransaction& t);

// What the stored transaction holds once the copy's amounts are applied: payments add to paid
// (the discount to adjustments), adjustments add credit and write-off to adjustments.
void applyTo(TARTransaction& stored, const TARTransaction& copy, uint8_t type);

// The working list: copies of stored transactions (tenders 0), newest first, each with the
// offset of the record it came from, and what an application wrote there.
class ARWorkList {
  public:
    ARWorkList(uint16_t limit, uint16_t delta);
    ARWorkList(const ARWorkList&) = delete;
    ARWorkList& operator=(const ARWorkList&) = delete;

    // Puts a copy of the record read at offset before every copy already listed.
    void add(const TARTransaction& record, int32_t offset);
    uint16_t count() const { return list_.count(); }
    // index below count().
    TARTransaction& at(uint16_t index);
    int32_t offsetAt(uint16_t index) const;

    // Sums over the list.
    float appliedTotal() const;   // applyNow
    float discountTotal() const;  // discountNow

    // The stored transaction as read before the application and as written.
    struct Written {
        int32_t offset;
        TARTransaction before;
        TARTransaction after;
    };
    std::vector<Written> written;

  private:
    struct Item {
        TARTransaction copy;
        int32_t offset;
    };
    Item& itemAt(uint16_t index) const;

    std::vector<std::unique_ptr<Item>> items_;
    ARCollection list_;
};

}  // namespace arpayments
