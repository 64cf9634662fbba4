// The order saves in the journal: their plans and the handler that finishes them.
#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/LinePlan.h"

namespace {

// Rebuilds the order from its plan and posts it again. False comes back only when a file can't be
// opened, which is before any posting; a plan that does not load answers true, and so does a
// posting whatever its result.
bool finishOrder(std::span<const unsigned char> bytes) {
    OrderFunc order(nullptr);
    int16_t kind = 0;
    int32_t at = 0;
    bool wasCompleted = false;
    if (!order.loadPlan(bytes, kind, at, wasCompleted)) return true;
    const int items = order.openItemFile(FileServices::kReadWrite);
    if (items <= 0) return false;
    // An edited order needs only the item file opened here; the header file and indexes below are
    // for new orders.
    if (kind == OrderFunc::kEditedOrder) {
        order.postEditedOrder(items, at, wasCompleted);
        order.closeItemFile();
        return true;
    }
    const int headers = order.openHeaderFile(FileServices::kReadWrite);
    if (headers <= 0) {
        order.closeItemFile();
        return false;
    }
    order.openIndexes();
    order.openOutstandingIndex();
    const int16_t posted = order.postNewOrder(headers, items, at);
    order.closeOutstandingIndex();
    order.closeIndexes();
    order.closeItemFile();
    order.closeHeaderFile();
    // Waits until the indexes and files are closed, and is skipped unless postNewOrder answered 1.
    if (posted == 1) order.postOrderTransaction();
    return true;
}

}  // namespace

void OrderFunc::registerJournalKinds() {
    journal::registerKind(journal::kOrder, finishOrder);
}

std::vector<unsigned char> OrderFunc::plan(int16_t kind, int32_t at, bool wasCompleted) {
    return journal::documentPlan({kind, at, uint8_t(wasCompleted ? 1 : 0)}, header(), lines());
}

// Reverses plan(), filling header() and lines() of this object. The three output arguments are set
// only on success.
bool OrderFunc::loadPlan(std::span<const unsigned char> bytes, int16_t& kind, int32_t& at,
                         bool& wasCompleted) {
    journal::DocumentHead head;
    if (!journal::loadDocumentPlan(bytes, head, header(), lines())) return false;
    kind = head.kind;
    at = head.at;
    wasCompleted = head.mark != 0;
    return true;
}
