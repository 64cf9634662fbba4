/*
 * Computes index keys, labels and running balances of receivable transactions in memory, without
 * touching a file. Keys are zero-padded text, so comparing them as text orders them by number. A
 * new transaction is chained after its customer's last; when a stored one changes, repostInto
 * yields the difference that shift adds to the later ones.
 */
#include "sales/ARLedger.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/TextField.h"

namespace arledger {

std::string accountKey(int32_t customerNumber, int32_t recordNumber) {
    return numberKey(customerNumber) + " " + numberKey(recordNumber);
}

std::string accountKey(const TARTransaction& t, int32_t offset) {
    return accountKey(t.customerNumber, offset / kRecordSize);
}

std::string accountProbe(int32_t customerNumber) {
    return accountKey(customerNumber + 1, 0);
}

std::string accountCustomerPart(std::string_view key) {
    return std::string(key.substr(0, key.find(' ')));
}

std::string dateKey(const TARTransaction& t) {
    return ::dateKey(t.date);
}

std::string transactionKey(int type, int32_t number) {
    return numberKey(type, 2) + numberKey(number);
}

std::string transactionKey(const TARTransaction& t) {
    return transactionKey(t.type, t.number);
}

// After a balance of 200, a payment of -85 gives 115, while a balance forward of 200 stays at 200
// instead of becoming 400.
void chainAfter(TARTransaction& t, const TARTransaction* last) {
    if (last == nullptr) {
        t.balance = t.amount;
        return;
    }
    t.previousBalance = last->balance;
    t.balance = t.type == kBalanceForward ? t.previousBalance : t.previousBalance + t.amount;
}

std::string typeLabel(const TARTransaction& t) {
    const char* document = nullptr;
    switch (t.type) {
        case kInvoice:
            document = "Invoice";
            break;
        case kOrder:
            document = "Order";
            break;
        case kServiceOrder:
            document = "S.O.";
            break;
        case kPayment:
            return "Payment";
        case kAdjustment:
            return "Adjustment";
        case kFinanceCharge:
            return "Finance Charge";
        default:
            return {};
    }
    char label[32];
    std::snprintf(label, sizeof label, "%s %ld", document, long(t.number));
    return label;
}

int32_t nextNumberAfter(std::string_view greatestKey) {
    int32_t number = 0;
    // Skips the two type digits: "0800000041" gives 42. An empty key counts as number 1, so the
    // first number given out is 2.
    if (greatestKey.size() > 2) {
        number = int32_t(std::strtol(std::string(greatestKey.substr(2, 8)).c_str(), nullptr, 10));
    }
    if (number <= 0) number = 1;
    return number + 1;
}

void mergeBalances(std::span<MergedEntry> merged) {
    float last[2] = {0.0f, 0.0f};  // each chain's balance so far: target, source
    for (MergedEntry& e : merged) {
        const int own = e.fromSource ? 1 : 0;
        const float other = last[1 - own];
        // Saved before it is raised, so the other chain receives this chain's own balance. Target
        // 100, source 40, target 130 become 100, 140 and 170.
        last[own] = e.t.balance;
        e.t.previousBalance += other;
        e.t.balance += other;
    }
}

bool purgeable(const TARTransaction& t, std::string_view cutoff) {
    // YYYYMMDD text compares in date order; a transaction dated on the cutoff itself stays.
    return dateKey(t) < cutoff && t.purged == 0 && t.amount <= 0.0f;
}

float repostInto(TARTransaction& stored, const TARTransaction& filled) {
    // Must be taken before the stored amount is overwritten. The previous balance stays, since
    // nothing earlier changed.
    const float difference = filled.amount - stored.amount;
    std::memcpy(stored.text, filled.text, sizeof stored.text);
    stored.subtotal = filled.subtotal;
    stored.tax = filled.tax;
    stored.gst = filled.gst;
    stored.cash = filled.cash;
    stored.check = filled.check;
    stored.charge = filled.charge;
    stored.amount = filled.amount;
    stored.balance += difference;
    return difference;
}

void shift(TARTransaction& t, float difference) {
    t.previousBalance += difference;
    t.balance += difference;
}

TARTransaction fileImage(const TARTransaction& t) {
    TARTransaction image = t;
    image.applyNow = 0.0f;
    image.discountNow = 0.0f;
    image.recordOffset = 0;
    std::memset(image.reserved3, 0, sizeof image.reserved3);
    return image;
}

}  // namespace arledger
