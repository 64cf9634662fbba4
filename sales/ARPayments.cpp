/*
 * Turns transactions into the text and amounts shown for payments and adjustments, and keeps the
 * working list those amounts are set in. A record enters through add with its amounts at zero, and
 * at gives access to the copy so that applyNow and discountNow can be filled in. offsetAt leads
 * back to the record the copy came from, and applyTo carries the two amounts into the stored
 * transaction.
 */
#include "sales/ARPayments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sales/ARLedger.h"
#include "storage/FileServices.h"
#include "storage/TextField.h"

namespace arpayments {

// With amount 100, paid 20, adjustments 5, applyNow 30 and discountNow 2, payment mode shows paid
// 50 and credits 7, adjustment mode paid 20 and credits 37; the balance is 43 in both.
std::string transactionLine(const TARTransaction& t, int16_t mode) {
    const bool payment = mode == kPaymentMode;
    const float paid = payment ? t.paid + t.applyNow : t.paid;
    const float credits =
        payment ? t.adjustments + t.discountNow : t.adjustments + t.applyNow + t.discountNow;
    const float balance = t.amount - t.paid - t.applyNow - t.discountNow - t.adjustments;
    char date[11];
    FileServices::formatDate(date, std::string(fieldText(t.date)).c_str());
    char line[128];
    std::snprintf(line, sizeof line, "%-16.16s  %10.10s %9.2f %9.2f %9.2f  %9.2f",
                  arledger::typeLabel(t).c_str(), date, double(t.amount), double(paid),
                  double(credits), double(balance));
    return line;
}

std::string discountText(const TARTransaction& t) {
    const std::string terms(fieldText(t.text));
    // The size tests keep the index inside short terms. strtod stops at the percent sign, so "2%
    // 10 NET 30" on a subtotal of 150 gives "3.00".
    if (!(terms.size() > 1 && terms[1] == '%') && !(terms.size() > 2 && terms[2] == '%')) return {};
    const double percent = std::strtod(terms.c_str(), nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", percent / 100 * double(t.subtotal));
    return text;
}

float currentBalance(const TARTransaction& t) {
    return t.amount - t.paid - t.adjustments;
}

void applyTo(TARTransaction& stored, const TARTransaction& copy, uint8_t type) {
    if (type == arledger::kPayment) {
        stored.paid += copy.applyNow;
        stored.adjustments += copy.discountNow;
    } else {
        stored.adjustments += copy.applyNow + copy.discountNow;
    }
}

ARWorkList::ARWorkList(uint16_t limit, uint16_t delta) : list_(limit, delta) {}

// Every copy keeps recordOffset 0, so the list, which orders by it and puts a new equal copy
// first, keeps them newest first; the offset is kept beside the copy instead.
void ARWorkList::add(const TARTransaction& record, int32_t offset) {
    auto item = std::make_unique<Item>(Item{record, offset});
    item->copy.cash = item->copy.check = item->copy.charge = 0;
    item->copy.applyNow = item->copy.discountNow = 0;
    item->copy.recordOffset = 0;
    // list_ holds the copy's address while items_ owns it, so an item the list refuses is freed on
    // return.
    if (list_.insert(&item->copy) >= 0) items_.push_back(std::move(item));
}

ARWorkList::Item& ARWorkList::itemAt(uint16_t index) const {
    const TARTransaction* copy = *list_.at(index);
    for (const auto& item : items_)
        if (&item->copy == copy) return *item;
    return *items_.front();  // not reached: every listed copy is an item's
}

TARTransaction& ARWorkList::at(uint16_t index) {
    return itemAt(index).copy;
}

int32_t ARWorkList::offsetAt(uint16_t index) const {
    return itemAt(index).offset;
}

float ARWorkList::appliedTotal() const {
    float sum = 0;
    for (uint16_t i = 0; i < count(); ++i) sum += itemAt(i).copy.applyNow;
    return sum;
}

float ARWorkList::discountTotal() const {
    float sum = 0;
    for (uint16_t i = 0; i < count(); ++i) sum += itemAt(i).copy.discountNow;
    return sum;
}

}  // namespace arpayments
