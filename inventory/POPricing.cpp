// Price modification after a receiving: the work list of changed costs and its two dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inventory/InventoryResources.h"
#include "inventory/POFunc.h"
#include "inventory/POReceivingDialogs.h"
#include "platform/MessageBox.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// Offers new selling prices for stock codes whose cost changed in a receiving. modifyPrices copies
// the affected lines into a work list, PricingDlg shows that list, and PricingAdjDlg edits one
// copy at a time. Each copy carries its prices twice, in prices and in the last-cost places of
// vendorHistory, and a difference between the two marks it as edited. Edited copies go on to
// codeFunc_.updatePricing; the PO's own lines keep their prices.
constexpr int kCurrentIds[5] = {131, 132, 133, 134, 135};
// The tables are indexed by price level. They are needed because the ids do not all run in
// sequence: 118 follows 106.
constexpr int kMarginIds[5] = {103, 104, 105, 106, 118};
constexpr int kSuggestedIds[5] = {107, 108, 109, 110, 111};
constexpr int kNewIds[5] = {112, 113, 114, 115, 116};

std::string money(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// The price a copy was read with: kept in its vendor history's last-cost places.
float currentPrice(const TLineItem& copy, int level) {
    return copy.vendorHistory[level].lastCost;
}

}  // namespace

// Keeps the margin that the price had over the old cost. A price of 10.00 at a cost of 6.00 has a
// margin of 40%, so a new cost of 7.50 suggests 7.50 / 0.60 = 12.50.
PriceLevelText priceLevelText(float currentCost, float newCost, float price) {
    // A zero price would divide by zero; it gets a margin of 0, and the suggestion is then the new
    // cost itself.
    const float margin =
        price == 0 || price - currentCost == 0 ? 0.0f : (price - currentCost) / price * 100;
    // A margin of 100 arises when the old cost is zero. The divisor would be zero, so the price is
    // kept.
    const float suggested = margin == 100 ? price : newCost / (1 - margin / 100);
    char text[40];
    std::snprintf(text, sizeof text, "%.2f%%", double(margin));
    return {text, money(suggested)};
}

PricingAdjDlg::PricingAdjDlg(Window* parent, TLineItem& copy)
    : kzFormDialog(parent, DLG_PRICING_ADJ, HELP_PRICING), copy_(copy) {
    setStatic(ID_PRICING_ADJ_CODE, fieldText(copy_.code));
    setStatic(ID_PRICING_ADJ_CURRENT_COST, money(copy_.stockCost));
    setStatic(ID_PRICING_ADJ_NEW_COST, money(copy_.cost));
    // prices_ is the dialog's own copy. It is filled before showLevel, which works out margin and
    // suggestion from it.
    for (int level = 0; level < 5; ++level) {
        prices_[level] = copy_.prices[level];
        setStatic(kCurrentIds[level], money(currentPrice(copy_, level)));
        bindNumber(kNewIds[level], prices_[level], pricePicture);
        showLevel(level);
    }
    onClick(ID_PRICING_ADJ_ACCEPT, [this] { acceptSuggested(); });
    // okPressed comes first and can leave the dialog unaccepted, so the prices are copied back
    // only when the result is IdOk.
    onClick(IdOk, [this] {
        okPressed();
        if (result() == IdOk)
            for (int level = 0; level < 5; ++level) copy_.prices[level] = prices_[level];
    });
    setFocus(kNewIds[0]);
}

void PricingAdjDlg::showLevel(int level) {
    const PriceLevelText shown = priceLevelText(copy_.stockCost, copy_.cost, prices_[level]);
    setStatic(kMarginIds[level], shown.margin);
    setStatic(kSuggestedIds[level], shown.suggested);
}

// Reads the suggestions back from the screen text, so the price taken is the two-decimal one the
// user saw: 8.3333 becomes 8.33. copy_ stays unchanged until OK.
void PricingAdjDlg::acceptSuggested() {
    for (int level = 0; level < 5; ++level)
        prices_[level] = std::strtof(control(kSuggestedIds[level]).text().c_str(), nullptr);
    transferToControls();
}

PricingDlg::PricingDlg(Window* parent, LIDCollection& work)
    : kzFormDialog(parent, DLG_PRICING, HELP_PRICING), work_(work) {
    refresh(0);
    onClick(ID_PRICING_EDIT, [this] { onEdit(); });
    onDoubleClick(ID_PRICING_LIST, [this] { onEdit(); });
    setFocus(ID_PRICING_LIST);
}

std::string PricingDlg::showLine(const TLineItem& copy) const {
    char text[96];
    std::snprintf(text, sizeof text, "%-15.15s     %8.2f     %8.2f     %8.2f",
                  std::string(fieldText(copy.code)).c_str(), double(copy.now),
                  double(copy.stockCost), double(copy.cost));
    return text;
}

// Lines are added in work_ order, so a list index is also an index into work_, which onEdit relies
// on. A selection out of range falls back to the first line.
void PricingDlg::refresh(int select) {
    Control& list = control(ID_PRICING_LIST);
    list.clear();
    for (uint16_t n = 0; n < work_.count(); ++n) list.addLine(showLine(**work_.at(n)));
    if (list.count() > 0) list.select(select >= 0 && select < list.count() ? select : 0);
}

void PricingDlg::onEdit() {
    const int index = control(ID_PRICING_LIST).selectedIndex();
    if (index < 0 || index >= work_.count()) return;
    if (PricingAdjDlg(this, **work_.at(uint16_t(index))).exec() == IdOk) refresh(index);
    setFocus(ID_PRICING_LIST);
}

// Returns -1 when no cost changed or the dialog is not confirmed. Otherwise it returns 1, even if
// no price was edited or some codes were in use elsewhere.
int16_t POFunc::modifyPrices() {
    SortedLineItems work(50, 50, kOrderByCode);
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        const TLineItem& line = **lines_.at(n);
        // Lines with nothing received now are left out, as are those whose cost equals the stock
        // cost.
        if (line.cost == line.stockCost || line.now == 0) continue;
        std::unique_ptr<TLineItem> copy(new TLineItem);
        std::memcpy(copy->code, line.code, sizeof copy->code);
        for (int level = 0; level < 5; ++level) {
            copy->prices[level] = line.prices[level];
            // The starting price, kept for the comparison after the dialog; the dialogs change
            // prices but not this.
            copy->vendorHistory[level].lastCost = line.prices[level];
        }
        copy->cost = line.cost;
        copy->stockCost = line.stockCost;
        copy->now = line.now;
        if (work.insert(copy.get()) >= 0) copy.release();
    }
    if (work.count() == 0) return -1;
    if (PricingDlg(owner(), work).exec() != IdOk) return -1;
    // Only the codes whose prices were changed here are written, so that an unedited code does
    // not undo a change another workstation made meanwhile.
    for (uint16_t n = work.count(); n > 0; --n) {
        // Walks from the end, so that freeing an entry does not shift the ones still to be looked
        // at.
        const TLineItem& copy = **work.at(uint16_t(n - 1));
        bool edited = false;
        for (int level = 0; level < 5; ++level)
            edited = edited || copy.prices[level] != currentPrice(copy, level);
        if (!edited) work.atFree(uint16_t(n - 1));
    }
    std::vector<std::string> notWritten;
    if (work.count() > 0) codeFunc_.updatePricing(work, &notWritten);
    if (!notWritten.empty()) {
        std::string codes;
        for (const std::string& code : notWritten) codes += (codes.empty() ? "" : ", ") + code;
        MessageBox::show(owner(),
                         "The prices of these stock codes were not changed because another "
                         "workstation is using them: " +
                             codes,
                         "Message", MsgIcon::Information, MsgButtons::Ok);
    }
    return 1;
}
