/*
 * Supplies the answers that the usage and custusage modules need about service orders: serial
 * units, stock codes, open order numbers and customers. registerServiceAnswers hands over lambdas,
 * and the files are read when one of them is called. Most lambdas build a short-lived SOFunc on
 * the caller's window and pass the question to it, while the open order numbers and holdsBoth go
 * straight to the files.
 */
#include "service/ServiceReferences.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "inventory/UsageReferences.h"
#include "sales/CustomerUsage.h"
#include "service/SOFunc.h"
#include "storage/Collections.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/Pools.h"
#include "storage/SummaryItems.h"

void registerServiceAnswers() {
    usage::registerScan(usage::SerialScan::serviceOrderUnits,
                        [](Window* owner, SortedSerialItems& units) {
                            SOFunc so(owner);
                            return so.scanSerials(units);
                        });
    usage::registerScan(usage::CodeScan::serviceOrderLines,
                        [](Window* owner, CDSummaryDCollection& codes) {
                            SOFunc so(owner);
                            return so.scanStockCodes(codes);
                        });
    // SO_OUT.IDX keys are the open orders' numbers.
    usage::registerOpenServiceOrders([](Window*, std::vector<int32_t>& numbers) {
        KeyIndex open("SO_OUT.IDX", KeyIndex::kUniqueKeys);
        KeyEntry entry;
        int16_t at = open.first(entry);
        // Base 10 is given explicitly, so a key with leading zeros is not taken for octal: "0012"
        // gives 12.
        for (; at == KeyIndex::kFound; at = open.next(entry))
            numbers.push_back(int32_t(std::strtol(entry.key.c_str(), nullptr, 10)));
        // Running out of keys is the normal end and gives 1. After a lock failure the vector may
        // already hold some numbers, so the caller has to look at the -1 first.
        return at == KeyIndex::kLockFailed ? int16_t(-1) : int16_t(1);
    });
    usage::CodeHolderAnswers answers;
    answers.inUse = [](Window* owner, std::string_view code) {
        SOFunc so(owner);
        return so.stockCodeHasSOs(code) == 1 ? usage::kCodeInUse : usage::kCodeUnused;
    };
    // No part line refuses a rename: it can follow whenever its file opens.
    answers.canRename = [](Window* owner, std::string_view) {
        SOFunc so(owner);
        // Opening for read is just a probe: the handle is above 0 when the file opened, and the
        // file is closed again before the answer is returned.
        const int handle = so.openItemFile(FileServices::kRead);
        so.closeItemFile();
        return int16_t(handle > 0 ? 1 : -1);
    };
    answers.rename = [](Window* owner, std::string_view from, std::string_view to) {
        SOFunc so(owner);
        return so.renameStockCode(from, to);
    };
    // One job is one parts list, loaded one line per code.
    answers.holdsBoth = [](Window*, std::string_view a, std::string_view b) {
        return usage::linesHoldBoth(kSOItemFile, kSOItemIndexes[0], a, b,
                                    [](const TSOItem& i) { return fieldText(i.stockCode); });
    };
    usage::registerCodeHolder(usage::CodeHolder::serviceOrders, std::move(answers));

    custusage::HolderAnswers customers;
    // Asked through the scan, so that a file that could not be read answers "not checked"
    // rather than "on a service order".
    customers.refersTo = [](Window* owner, int32_t number) {
        // A batch of one customer. The scan takes out the customers it finds on service orders, so
        // for number 42 a count of 0 afterwards means that an order refers to 42, and a count of 1
        // that none does.
        SummaryCustCollection one(1, 1, kOrderByNumber, 0);
        TCustSummaryItem* item = allocCustSummaryItem();
        if (item == nullptr) return custusage::kNotChecked;
        *item = TCustSummaryItem{};
        item->number = number;
        // Without this check a failed insert would leave the batch empty, and the count of 0 below
        // would read as a reference.
        if (one.insert(item) < 0) return custusage::kNotChecked;
        SOFunc so(owner);
        // The count means something only after a scan that returned 1.
        if (so.scanCustomers(one) != 1) return custusage::kNotChecked;
        return one.count() == 0 ? custusage::kReferred : custusage::kNotReferred;
    };
    customers.change = [](Window* owner, int32_t from, int32_t to) {
        SOFunc so(owner);
        return so.changeCustomer(from, to);
    };
    customers.scan = [](Window* owner, SummaryCustCollection& batch) {
        SOFunc so(owner);
        return so.scanCustomers(batch);
    };
    custusage::registerHolder(custusage::Holder::serviceOrders, std::move(customers));
}
