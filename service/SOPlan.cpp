// The service-order saves in the journal: their plans and the handler that finishes them.
#include <memory>

#include "service/SOFunc.h"
#include "storage/Journal.h"
#include "storage/LinePlan.h"

namespace {

// Parts lists as the loads make them.
constexpr int16_t kPartsOrder = 150;
constexpr uint16_t kPartsLimit = 20;

#pragma pack(push, 1)
// Packed, so the head is exactly 2 + 4 + 1 + 1 + 2 = 10 bytes with no padding; jobs tells loadPlan
// how many job blocks to read.
struct PlanHead {
    int16_t kind = 0;
    int32_t offset = 0;
    uint8_t statusAsLoaded = 0;
    uint8_t hasDeposit = 0;
    uint16_t jobs = 0;
};
#pragma pack(pop)

}  // namespace

// The handler rebuilds the save in a fresh SOFunc and posts it again. A plan that cannot be read
// answers true with nothing posted.
void SOFunc::registerJournalKinds() {
    journal::registerKind(journal::kServiceOrder, [](std::span<const unsigned char> bytes) {
        SOFunc so(nullptr);
        int16_t kind = 0;
        int32_t offset = 0;
        TSOHeader deposit;
        bool hasDeposit = false;
        if (!so.loadPlan(bytes, kind, offset, deposit, hasDeposit)) return true;
        // A unit given up at its lock leaves the save to be finished later.
        if (so.lockPartUnits() != 1) return false;
        if (so.openDataFiles() != 1) {
            so.releaseUnits();
            return false;
        }
        const int16_t posted = so.post(kind, offset, hasDeposit ? &deposit : nullptr);
        so.closeDataFiles();
        so.releaseUnits();
        return posted >= 0;
    });
}

// The order of the puts is the format: loadPlan must read the same sequence.
std::vector<unsigned char> SOFunc::plan(int16_t kind, int32_t offset,
                                        const TSOHeader* deposit) const {
    journal::PlanWriter out;
    out.put(PlanHead{kind, offset, statusAsLoaded, uint8_t(deposit ? 1 : 0), jobs_->count()});
    out.put(infoFile_.record());
    // Without a deposit a blank header fills the slot, so the jobs start at the same place.
    out.put(deposit ? *deposit : TSOHeader{});
    for (uint16_t i = 0; i < jobs_->count(); ++i) {
        const SOJobStructure& job = **jobs_->at(i);
        out.put(SOJobStructure(job));  // the copy leaves the parts slot 0
        const SortedLineItems none(1, 1, kPartsOrder);
        const LIDCollection* parts = job.parts();
        journal::putLines(out, parts ? *parts : static_cast<const LIDCollection&>(none));
    }
    return out.bytes;
}

// On false the header and jobs may be partly filled, so the object must not be posted.
bool SOFunc::loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& offset,
                      TSOHeader& deposit, bool& hasDeposit) {
    journal::PlanReader in(bytes);
    PlanHead head;
    if (!in.get(head) || !in.get(header()) || !in.get(deposit)) return false;
    kind = head.kind;
    offset = head.offset;
    // postStock needs the status before the save: loaded open with 3, now complete with 5, gives
    // allocated -3 and on hand -5.
    statusAsLoaded = head.statusAsLoaded;
    hasDeposit = head.hasDeposit != 0;
    for (uint16_t i = 0; i < head.jobs; ++i) {
        SOJobStructure read;
        if (!in.get(read)) return false;
        auto* job = new SOJobStructure(read);
        if (job == nullptr) return false;
        job->setParts(std::make_unique<SortedLineItems>(kPartsLimit, kPartsLimit, kPartsOrder));
        // Appending keeps the plan's order. Until this succeeds the job is freed here; afterwards
        // the list holds it, so a later failure must not delete it.
        if (jobs_->atInsert(job, jobs_->count()) < 0) {
            delete job;
            return false;
        }
        if (!journal::getLines(in, *job->parts())) return false;
    }
    return true;
}
