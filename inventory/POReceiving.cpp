// Purchase-order receiving and direct receiving, with their follow-up questions.
#include <cstdio>
#include <memory>

#include "inventory/POFunc.h"
#include "inventory/POReceivingDialogs.h"
#include "inventory/SerialFunc.h"
#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "services/SetOutputDlg.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

std::string POFunc::formatReceivingLine(const TLineItem& line) const {
    char text[128];
    std::snprintf(text, sizeof text, "%-*.*s %-20.20s %-16.16s %8.2f %8.2f", 15, 15,
                  std::string(fieldText(line.code)).c_str(),
                  std::string(fieldText(line.description)).c_str(),
                  std::string(fieldText(line.model)).c_str(), double(line.ordered),
                  double(line.before + line.now));
    return text;
}

int16_t POFunc::askQuestion(const char* question) {
    return MessageBox::show(owner(), question, "Confirmation", MsgIcon::Question,
                            MsgButtons::YesNo) == IdYes
               ? 1
               : 0;
}

int16_t POFunc::askPrintReceivedList() {
    return askQuestion("Do you wish to print a list of the items just received?") == 1 ? 1 : -1;
}

int16_t POFunc::receiveItem(Window* dialog, int index) {
    if (index < 0 || index >= lines_.count()) return -1;
    TLineItem& line = **lines_.at(uint16_t(index));
    if (line.ordered != kDirectReceivingMarker && line.before >= line.ordered) {
        MessageBox::show(dialog,
                         "The item selected has already been completed.  Further modification "
                         "is not possible.",
                         "Message", MsgIcon::Information, MsgButtons::Ok);
        return -1;
    }
    if (line.serialized == 1) {
        float cost = line.cost;
        if (POReceiveSerialDlg(dialog, line, cost).exec() != IdOk) return 1;
        line.cost = cost;
        if (!line.serials) line.serials = std::make_unique<SortedSerialItems>(50, 50);
        SerialFunc(dialog).serialProcessing(dialog, fieldText(line.code),
                                            static_cast<SortedSerialItems&>(*line.serials), 1);
        // The units entered are what goes on hand, whichever way the entry ended.
        line.now = SerialFunc::countOpenSerials(*line.serials);
        return 1;
    }
    float quantity = line.now, cost = line.cost;
    if (POReceiveNSerialDlg(dialog, line, quantity, cost).exec() != IdOk) return 1;
    line.now = quantity;
    line.cost = cost;
    return 1;
}

int16_t POFunc::receiveAll() {
    for (uint16_t n = 0; n < lines_.count(); ++n) {
        TLineItem& line = **lines_.at(n);
        if (line.serialized != 1 && line.before < line.ordered)
            line.now = line.ordered - line.before;
    }
    return 1;
}

int POFunc::addReceivedLine(Window* dialog) {
    std::unique_ptr<TLineItem> line(new TLineItem);
    if (!line || codeFunc_.selectCode(*line) != 1) return -1;
    line->ordered = kDirectReceivingMarker;
    line->cost = line->stockCost;
    if (line->serialized == 1) line->serials = std::make_unique<SortedSerialItems>(50, 50);
    const int at = insertNewLine(std::move(line));
    if (at < 0) return -1;
    receiveItem(dialog, at);
    return at;
}

void POFunc::followUps() {
    if (askPrintReceivedList() == 1) {
        std::unique_ptr<zAbstractPrinterDisplay> output = chooseOutput(owner());
        if (output) {
            output->startDoc("Receiving List", "PO " + std::to_string(header().poNumber));
            printReceivingList(*output);
            output->endDoc();
        }
    }
    if (configRecord->priceAdjustWhileReceiving != 0 &&
        askQuestion("Do you wish to update pricing information?") == 1)
        modifyPrices();
    if (askQuestion("Do you wish to print labels for the items just received?") == 1)
        codeFunc_.printStockLabels(lines_);
}

void POFunc::reportNothingReceived() {
    MessageBox::show(owner(), "Nothing was received.", "Error", MsgIcon::Stop, MsgButtons::Ok);
}

int16_t POFunc::finishReceipt(int16_t kind, int32_t at) {
    stampSerials();
    const journal::Save save(journal::kPurchaseOrder, plan(kind, at, false));
    return post(kind, at, false, 0);
}

void POFunc::receivePO() {
    lines_.freeAll();
    const int32_t number = pickPO("", 1);
    if (number <= 0) return;
    const int32_t at = findPO(number);
    if (at <= 0 || headers_.beginEdit(at) != 1) return;
    const bool loaded = loadItems(number) == 1;
    if (!loaded) lines_.freeAll();
    const bool confirmed = POReceivingDlg(owner(), *this, false).exec() == IdOk;
    if (!confirmed || !loaded) {
        headers_.cancelEdit(at);
        return;
    }
    if (finishReceipt(kReceivedPO, at) != 1) {
        headers_.cancelEdit(at);
        reportNothingReceived();
        return;
    }
    followUps();
}

void POFunc::directReceiving() {
    clearHeader();
    lines_.freeAll();
    std::string vendor;
    if (selectVendor(vendor) != 1) return;
    setFieldText(header().vendorCode, vendor);
    if (POReceivingDlg(owner(), *this, true).exec() != IdOk) return;
    if (finishReceipt(kDirectlyReceived, 0) != 1) {
        reportNothingReceived();
        return;
    }
    followUps();
}
