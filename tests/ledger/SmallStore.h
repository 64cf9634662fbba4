#pragma once

// A day's small store written record by record as the owners write them and keyed by their own
// verifications, for the tests that judge a data directory.
#include <cstdint>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/CustFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "service/SOFunc.h"
#include "service/SORecords.h"
#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"

namespace smallstore {

inline const RecordFileSpec<TStockCode> kCodes{"COUNT.DAT"};
inline const RecordFileSpec<TSerialStruct> kSerials{"SERIAL.DAT"};
inline const RecordFileSpec<TSOHeader> kServiceOrders{"SOINFO.DAT"};
inline const RecordFileSpec<SOJobStructure> kJobs{"SOJOB.DAT"};
inline const RecordFileSpec<TSOItem> kParts{"SOITEMS.DAT"};
inline const RecordFileSpec<TARTransaction> kAccounts{"ACCOUNT.DAT", kNoMark, kNoMark,
                                                      [](TARTransaction&) {}};

inline constexpr int32_t kCustomer = 7;
inline constexpr int32_t kOtherCustomer = 8;

// Appends the record at the end of its file: its offset.
template <class T>
int32_t put(const RecordFileSpec<T>& spec, const T& record) {
    RecordFile<T> file(spec);
    EXPECT_GT(file.open(FileServices::kReadWrite), 0) << spec.fileName;
    file.record() = record;
    const int32_t at = file.write(0);
    file.close();
    return at;
}

inline TStockCode code(const char* name, float onHand, float allocated, float onOrder,
                       uint8_t serialized = 0) {
    TStockCode c{};
    setFieldText(c.code, name);
    c.onHand = onHand;
    c.allocated = allocated;
    c.onOrder = onOrder;
    c.serialized = serialized;
    return c;
}

inline TARTransaction posting(uint8_t type, int32_t number, float amount, float before,
                              int32_t customer = kCustomer) {
    TARTransaction t{};
    t.customerNumber = customer;
    setFieldText(t.date, "20261217");
    t.type = type;
    t.number = number;
    t.amount = amount;
    t.previousBalance = before;
    t.balance = before + amount;
    return t;
}

struct Options {
    // Order 2 and PO 3 done and SO 4 without parts, so that A holds no allocation or order a
    // merge could leave behind; code B of its own.
    bool settled = false;
    // Customers 7 and 8 in CUST.DAT, 8 with a payment of 2 posted between 7's transactions.
    bool twoCustomers = false;
};

// Where the store's records went.
struct Places {
    int32_t codeAt = 0, serialCodeAt = 0, orderAt = 0, soAt = 0, soldUnitAt = 0;
    int32_t invoicePostingAt = 0, orderPostingAt = 0, soPostingAt = 0;
};

// Code A with 5 on hand, 2 allocated to open order 2 and 1 to the open SO 4, 3 on order from
// PO 3; serialized code S with one unit in stock and one sold on invoice 1; customer 7 owing 10
// for invoice 1, with order 2 posted at 0 and a deposit of 3 on SO 4.
inline Places make(const Options& options = {}) {
    const bool settled = options.settled;
    Places at;
    at.codeAt = put(kCodes, code("A", 5, settled ? 0 : 3, settled ? 0 : 3));
    at.serialCodeAt = put(kCodes, code("S", 1, 0, 0, 1));
    if (settled) put(kCodes, code("B", 0, 0, 0));

    TInvoiceHeader invoice{};
    invoice.number = 1;
    setFieldText(invoice.date, "20261217");
    invoice.customerNumber = kCustomer;
    invoice.subtotal = 10;
    invoice.balance = 10;
    put(kInvoiceFile, invoice);
    for (const char* sold : {"A", "S"}) {
        TInvoiceItem line{};
        line.number = 1;
        setFieldText(line.stockCode, sold);
        line.quantity = 1;
        line.unitPrice = 5;
        put(kInvoiceItemFile, line);
    }

    TOrderHeader order{};
    order.number = 2;
    order.customerNumber = kCustomer;
    order.subtotal = 6;
    order.cash = 2;
    order.balance = 4;
    order.completed = settled ? 1 : 0;
    at.orderAt = put(kOrderFile, order);
    TOrderItem ordered{};
    ordered.number = 2;
    setFieldText(ordered.stockCode, "A");
    ordered.ordered = 3;
    ordered.shipped = 1;
    ordered.unitPrice = 2;
    put(kOrderItemFile, ordered);

    TPOHeader po{};
    po.poNumber = 3;
    po.completed = settled ? 1 : 0;
    put(POFunc::kHeaderFile, po);
    TPOItem bought{};
    bought.poNumber = 3;
    setFieldText(bought.stockCode, "A");
    bought.quantityOrdered = 4;
    bought.quantityReceived = settled ? 4 : 1;
    put(POFunc::kItemFile, bought);

    TSOHeader so{};
    so.soNumber = 4;
    so.customerNumber = kCustomer;
    so.prepaid = 3;
    at.soAt = put(kServiceOrders, so);
    SOJobStructure job;
    job.soNumber = 4;
    put(kJobs, job);
    if (!settled) {
        TSOItem part{};
        part.soNumber = 4;
        setFieldText(part.stockCode, "A");
        part.quantity = 1;
        put(kParts, part);
    }

    TSerialStruct inStock("S", "SN1");
    inStock.stockNumber = 1;
    put(kSerials, inStock);
    TSerialStruct sold("S", "SN2");
    sold.stockNumber = 2;
    sold.invoiceNumber = 1;
    at.soldUnitAt = put(kSerials, sold);

    at.invoicePostingAt = put(kAccounts, posting(arledger::kInvoice, 1, 10, 0));
    if (options.twoCustomers) put(kAccounts, posting(arledger::kPayment, 9, -2, 0, kOtherCustomer));
    at.orderPostingAt = put(kAccounts, posting(arledger::kOrder, 2, 0, 10));
    at.soPostingAt = put(kAccounts, posting(arledger::kServiceOrder, 4, -3, 10));

    if (options.twoCustomers) {
        for (const int32_t number : {kCustomer, kOtherCustomer}) {
            TCustomer c{};
            c.number = number;
            setFieldText(c.lastName, number == kCustomer ? "Smith" : "Jones");
            put(kCustomerFile, c);
        }
        EXPECT_EQ(1, CustFunc(nullptr).verifyIndexes());
    }

    EXPECT_EQ(1, CodeFunc(nullptr).verifyIndex());
    EXPECT_EQ(1, InvoiceFunc(nullptr).verifyIndexes());
    EXPECT_EQ(1, OrderFunc(nullptr).verifyIndexes());
    EXPECT_EQ(1, POFunc(nullptr).verifyIndexes());
    EXPECT_EQ(1, SOFunc(nullptr).verifyIndexes());
    EXPECT_EQ(1, SerialFunc(nullptr).verifyIndexes());
    EXPECT_EQ(1, ARFunc(nullptr).verifyIndexes());
    return at;
}

}  // namespace smallstore
