// Payments and adjustments in the journal: their plan and the handler that finishes them.
#include <algorithm>
#include <memory>

#include "sales/ARFunc.h"
#include "sales/ARPayments.h"
#include "storage/Journal.h"

using arpayments::ARWorkList;

namespace {

#pragma pack(push, 1)
struct PlanItem {
    int32_t offset = 0;
    TARTransaction copy{};  // with what this save applies
};
#pragma pack(pop)

bool finishSettlement(std::span<const unsigned char> bytes) {
    journal::PlanReader in(bytes);
    TARTransaction transaction{};
    int32_t count = 0;
    if (!in.get(transaction) || !in.get(count) || count < 0) return true;
    const auto size = uint16_t(std::clamp(count, 1, 10000));
    ARWorkList list(size, size);
    for (int32_t i = 0; i < count; ++i) {
        PlanItem item;
        if (!in.get(item)) return true;
        list.add(item.copy, item.offset);
        // The item just added is listed first.
        list.at(0).applyNow = item.copy.applyNow;
        list.at(0).discountNow = item.copy.discountNow;
    }
    return std::make_unique<ARFunc>(nullptr)->recordSettlement(transaction, list) != 0;
}

}  // namespace

void ARFunc::registerJournalKinds() {
    journal::registerKind(journal::kAccountSettlement, finishSettlement);
}

// Only the copies that apply something: the others are never written.
std::vector<unsigned char> ARFunc::settlementPlan(const TARTransaction& transaction,
                                                  ARWorkList& list) {
    journal::PlanWriter out;
    out.put(transaction);
    int32_t count = 0;
    for (uint16_t i = 0; i < list.count(); ++i)
        if (list.at(i).applyNow != 0 || list.at(i).discountNow != 0) ++count;
    out.put(count);
    for (uint16_t i = 0; i < list.count(); ++i) {
        const TARTransaction& copy = list.at(i);
        if (copy.applyNow != 0 || copy.discountNow != 0) out.put(PlanItem{list.offsetAt(i), copy});
    }
    return out.bytes;
}
