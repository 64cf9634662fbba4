// The purchase-order saves in the journal: their plans and the handler that finishes them.
#include "inventory/POFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/LinePlan.h"

namespace {

// Finishes a PO save from its journal plan. plan packs the kind, the record position, the earlier
// completed state, the header and the lines; loadPlan puts them back into a fresh POFunc, and
// finishPO opens the files and runs post on them. registerJournalKinds ties the handlers to their
// journal kinds and has to run before the journal can call them.
bool finishPO(std::span<const unsigned char> bytes) {
    POFunc po(nullptr);
    int16_t kind = 0;
    int32_t at = 0;
    bool wasCompleted = false;
    // An unreadable plan counts as finished, as in finishPurge; a file that cannot be opened
    // returns false instead.
    if (!po.loadPlan(bytes, kind, at, wasCompleted)) return true;
    // New, edited and voided POs write the PO files and COUNT.DAT, opened first as in the save.
    const bool entry =
        kind == POFunc::kNewPO || kind == POFunc::kEditedPO || kind == POFunc::kVoidedPO;
    int countHandle = 0;
    if (entry) {
        countHandle = po.codeFunc().openDataFile(FileServices::kReadWrite);
        if (countHandle <= 0) return false;
        po.codeFunc().openIndex();
    }
    // Other kinds open nothing here and pass a zero count handle to post. A failed open skips post
    // but still reaches the closing calls.
    const bool opened = !entry || (po.itemFile().open(FileServices::kReadWrite) > 0 &&
                                   po.headerFile().open(FileServices::kReadWrite) > 0);
    const int16_t posted = opened ? po.post(kind, at, wasCompleted, countHandle) : -1;
    po.itemFile().close();
    po.headerFile().close();
    if (entry) {
        po.codeFunc().closeIndex();
        po.codeFunc().closeDataFile();
    }
    return posted == 1;
}

}  // namespace

void POFunc::registerJournalKinds() {
    journal::registerKind(journal::kPurchaseOrder, finishPO);
    journal::registerKind(journal::kPOPurge, [](std::span<const unsigned char> plan) {
        return POFunc(nullptr).finishPurge(plan);
    });
}

std::vector<unsigned char> POFunc::plan(int16_t kind, int32_t at, bool wasCompleted) const {
    return journal::documentPlan({kind, at, uint8_t(wasCompleted ? 1 : 0)}, headers_.record(),
                                 lines_);
}

bool POFunc::loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& at,
                      bool& wasCompleted) {
    journal::DocumentHead head;
    if (!journal::loadDocumentPlan(bytes, head, headers_.record(), lines_)) return false;
    kind = head.kind;
    at = head.at;
    wasCompleted = head.mark != 0;
    return true;
}
