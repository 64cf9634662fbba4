#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sales/OrderFunc.h"
#include "services/CriteriaFunc.h"
#include "storage/Collections.h"
#include "storage/Pools.h"

class SalesReports;
class Window;
class zAbstractPrinterDisplay;
class zLabelDisplay;

// Customer summary items in the order of a customer summary collection (153 name text, 154
// number, 155 zip), as many as the customer file holds: a customer file may outgrow a
// collection. Items with equal keys stay in the order they were added.
class CustomerList {
  public:
    explicit CustomerList(int16_t orderId);

    // Puts the item after those equal to it; false (nothing added) for a null item.
    bool add(PoolPtr<TCustSummaryItem> item);
    // The first item equal to key in the list's order, or nullptr.
    TCustSummaryItem* find(const TCustSummaryItem& key);
    // Moves every item of the collection to the list, in the list's order.
    void takeFrom(CSummaryDCollection& items);
    // Puts the items in another order; equal keys keep their order.
    void setOrder(int16_t orderId);
    void clear() { items_.clear(); }

    std::size_t size() const { return items_.size(); }
    const TCustSummaryItem& operator[](std::size_t index) const { return *items_[index]; }

  private:
    bool before(const TCustSummaryItem* key, const TCustSummaryItem* element) const;

    SummaryCustCollection order_;  // gives only its compare
    std::vector<PoolPtr<TCustSummaryItem>> items_;
};

// The customer reports: the zip code count (167), the customer list (166), mailing labels
// (171), the customer export (170), the labels and export of the customers chosen by their
// sales (231, 229) and the purchase history of one customer (168, 169). They only read the
// files.
class CustReports : public OrderFunc {
  public:
    explicit CustReports(Window* owner);

    // The menu commands.
    void zipCodeCount();
    void customerList();
    void mailingLabels();
    void customerExport();
    void salesBasedLabels();
    void salesBasedExport();
    void purchaseHistory(int16_t command);

    // "Customer Report Criteria" into the criteria: 1 on OK, -1 on Cancel.
    int16_t askCustomerCriteria();
    // The customers of the criteria in CUSTNAME.IDX order, added to the list: 1, or -1 when
    // CUST.DAT could not be opened, the user cancelled or no item could be had.
    int16_t gatherCustomers(CustomerList& gathered);

    // The report bodies on a started document, the last page ended: 1, or -1 when CUST.DAT
    // could not be opened (nothing printed).
    int16_t printZipCounts(zAbstractPrinterDisplay& output);
    int16_t printCustomerList(zAbstractPrinterDisplay& output, const CustomerList& gathered);
    // Page headers (ending the page before when page > 1): the first row for lines.
    int16_t printZipHeader(zAbstractPrinterDisplay& output, int16_t page);
    int16_t printListHeader(zAbstractPrinterDisplay& output, int16_t page);

    // One label per customer on a started job: 1, or -1 when CUST.DAT could not be opened.
    int16_t printLabels(zLabelDisplay& labels, const CustomerList& gathered);
    // One line per customer into the open file: 1, or -1 when CUST.DAT could not be opened;
    // writeFailed tells that some byte did not reach the file.
    int16_t writeExport(int handle, const CustomerList& gathered, bool& writeFailed);

    // The invoices of the customer dated within the criteria's dates, item by item: 1, or -1
    // when an invoice file could not be opened.
    int16_t collectPurchases(SummaryCodeCollection& purchases, int32_t customer);
    void addPurchase(SummaryCodeCollection& purchases, const TInvoiceItem& item,
                     int32_t invoiceNumber, const char* invoiceDate);
    // The lines of the two history lists; the summary's are empty when COUNT.DAT could not be
    // opened (answered -1).
    static std::vector<std::string> detailedHistoryLines(const SummaryCodeCollection& purchases);
    int16_t summaryHistoryLines(const SummaryCodeCollection& purchases,
                                std::vector<std::string>& lines);

    CriteriaFunc criteria;

  private:
    // Fills a list of customers: 1, or -1 (nothing to print or write).
    using Gathering = std::function<int16_t(CustomerList&)>;
    // The Print dialog, then the "Mailing Labels" job of the customers gathered.
    void labelsOf(int16_t across, int16_t sortOrder, const Gathering& gather);
    // "Save Export As", then the customers gathered written to the file.
    void exportTo(int16_t sortOrder, const Gathering& gather);
    // The sales extract in the extract criteria's order.
    static int16_t salesExtract(SalesReports& sales, CustomerList& gathered);
    // The customer whose history is asked for: its number, or -1 when none was chosen.
    int32_t askHistoryCustomer();
    // The customer of an item read into the customer buffer from the open CUST.DAT.
    bool readListed(const TCustSummaryItem& item, KeyIndex& numbers);
    void reportExportFailure();
};

// The 17 quoted fields of a customer's export line, CR LF at its end.
std::string exportLine(const TCustomer& customer);
// The lines of one mailing label.
std::vector<std::string> labelLines(const TCustomer& customer);
