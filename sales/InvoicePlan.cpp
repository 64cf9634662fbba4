// The invoice saves in the journal: their plans and the handlers that finish them.
#include <memory>

#include "sales/ARFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/LinePlan.h"

namespace {

#pragma pack(push, 1)
// Written by plan() and read back by loadPlan() in the same layout, packed to 9 bytes. The mode is
// also read on its own by finishInvoice, so the head must stay at the front of the plan.
struct PlanHead {
    int16_t mode = 0;
    int16_t returnMode = 0;
    int32_t at = 0;
    uint8_t voiding = 0;
};
#pragma pack(pop)

// The save of a plan: a new invoice, return or shipped order, or (changed) an edit or a void.
bool finishWith(InvoiceFunc& invoice, std::span<const unsigned char> bytes, bool changed) {
    // The result tells whether the save is done with: false leaves it to be finished later. Each
    // way out after the units are locked must release them and close the files opened so far.
    int16_t mode = 0;
    int32_t at = 0;
    bool voiding = false;
    // A plan that does not load counts as done, because trying the same bytes again would give the
    // same result.
    if (!invoice.loadPlan(bytes, mode, at, voiding)) return true;
    // A unit given up at its lock leaves the save to be finished later.
    if (invoice.lockLineUnits() != 1) return false;
    if (invoice.openItemFile(FileServices::kReadWrite) <= 0) {
        invoice.releaseUnits();
        return false;
    }
    // An edit or void leaves here before the header file is opened, as postChange stores the
    // header through saveEdit.
    if (changed) {
        invoice.postChange(at, voiding);
        invoice.closeItemFile();
        invoice.releaseUnits();
        return true;
    }
    if (invoice.openHeaderFile(FileServices::kReadWrite) <= 0) {
        invoice.closeItemFile();
        invoice.releaseUnits();
        return false;
    }
    InvoiceSaveFaults faults;
    const int16_t posted = invoice.postNew(mode, at, faults);
    invoice.closeItemFile();
    invoice.closeHeaderFile();
    invoice.releaseUnits();
    // The account and the shipment follow only once postNew has succeeded.
    if (posted != 1) return false;
    std::make_unique<ARFunc>(nullptr)->postInvoice(invoice.accountDocument());
    return invoice.postShipment();
}

// Peeks at the mode with a reader of its own, so loadPlan still starts at the first byte. A
// shipped order is finished through an OrderFunc, everything else through a plain InvoiceFunc,
// both without an owner window.
bool finishInvoice(std::span<const unsigned char> bytes, bool changed) {
    PlanHead head;
    if (!changed && journal::PlanReader(bytes).get(head) && head.mode == kShippedMode) {
        OrderFunc order(nullptr);
        return finishWith(order, bytes, changed);
    }
    InvoiceFunc invoice(nullptr);
    return finishWith(invoice, bytes, changed);
}

}  // namespace

// Edits and voids share one kind, and the voiding flag inside the plan tells them apart.
void InvoiceFunc::registerJournalKinds() {
    journal::registerKind(journal::kNewInvoice,
                          [](auto plan) { return finishInvoice(plan, false); });
    journal::registerKind(journal::kChangedInvoice,
                          [](auto plan) { return finishInvoice(plan, true); });
}

// The order of head, header, lines and shipment is the format itself: loadPlan reads the parts in
// exactly this order, so a change here needs the same change there.
std::vector<unsigned char> InvoiceFunc::plan(int16_t mode, int32_t at, bool voiding) const {
    journal::PlanWriter out;
    out.put(PlanHead{mode, returnMode, at, uint8_t(voiding ? 1 : 0)});
    out.put(headerFile_.record());
    journal::putLines(out, *lines_);
    putShipment(out);
    return out.bytes;
}

// On false the header, and perhaps the lines, may already be overwritten, so the object must not
// be posted from.
bool InvoiceFunc::loadPlan(std::span<const unsigned char> bytes, int16_t& mode, int32_t& at,
                           bool& voiding) {
    journal::PlanReader in(bytes);
    PlanHead head;
    if (!in.get(head) || !in.get(header())) return false;
    mode = head.mode;
    returnMode = head.returnMode;
    at = head.at;
    voiding = head.voiding != 0;
    return journal::getLines(in, lines()) && loadShipment(in);
}
