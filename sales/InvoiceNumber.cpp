// Finding a stored invoice: the number entry, its selection list, the number look-up and the
// test that a returned item was sold on the return's original invoice.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "sales/InvoiceDialogs.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesResources.h"
#include "services/CriteriaFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

// What the entry keeps of the typed text.
constexpr std::size_t kTypedWidth = 15;

}  // namespace

// Reads the leading digits and stops at the first other character, so "1042 Smith" gives 1042,
// while empty text, "abc" or "-5" gives 0. The result is never negative, which leaves negative
// values free to mean a cancelled entry.
int32_t InvoiceFunc::typedInvoiceNumber(std::string_view typed) {
    const std::string text = trimmed(typed).substr(0, kTypedWidth);
    // Kept in 64 bits so that the step past INT32_MAX can be seen by the test in the loop instead
    // of overflowing first.
    int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        // Too large for an invoice number: none is on file.
        if (number > INT32_MAX) return 0;
    }
    return int32_t(number);
}

// Returns -1 only when the entry or the selection list ends without a choice. Text without a
// leading number gives 0, which askForStoredInvoice looks up like any other number.
int32_t InvoiceFunc::askInvoiceNumber(int16_t mode) {
    std::string typed;
    {
        InvoiceEntryDlg dialog(owner(), DLG_INVOICE_ENTRY, typed, mode);
        if (dialog.result() != IdOk) return -1;
        typed = dialog.text;
    }
    const std::string text = trimmed(typed);
    if (!text.empty() && text[0] == '?') return selectInvoice();
    return typedInvoiceNumber(text);
}

// Needs the indexes open. The callers take a result above 0 as the place of the header record and
// anything else as not found.
int32_t InvoiceFunc::findInvoice(int32_t number) {
    return docfiles::findNumber(numberIndex_, number);
}

int32_t InvoiceFunc::askAndFindInvoice(int16_t mode) {
    int32_t number = -1;
    return askForStoredInvoice(mode, number) > 0 ? number : -1;
}

// Asks again until a number is on file or the user cancels. The indexes stay open over the whole
// loop, and listInvoices leaves them so when it runs inside it. On cancel the result is 0 or less
// and number is negative.
int32_t InvoiceFunc::askForStoredInvoice(int16_t mode, int32_t& number) {
    openIndexes();
    int32_t at = -1;
    for (;;) {
        number = askInvoiceNumber(mode);
        if (number < 0) break;
        at = findInvoice(number);
        if (at > 0) break;
    }
    closeIndexes();
    return at;
}

// Loads the header and returns its customer number, or -1. The number in the record is compared
// with the one asked for, so an index entry leading to another invoice's record is not accepted.
int32_t InvoiceFunc::readInvoice(int32_t number) {
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    openIndexes();
    const int32_t at = findInvoice(number);
    const bool read = at > 0 && readHeader(handle, at) == 1 && header().number == number;
    closeIndexes();
    closeHeaderFile();
    return read ? header().customerNumber : -1;
}

int32_t InvoiceFunc::selectInvoice() {
    CriteriaFunc criteria(owner());
    if (criteria.askDateRange(1) != 1) return -1;
    // The range comes back as YYYYMMDD keys.
    const std::string begin(fieldText(criteria.dateBegin).substr(0, 8));
    // Both ends are cut to the 8 date digits because listInvoices compares them as text, and for
    // YYYYMMDD text order is date order.
    const std::string end(fieldText(criteria.dateEnd).substr(0, 8));
    std::vector<std::string> rows;
    if (listInvoices(begin, end, rows) != 1) return -1;
    SelectInvoiceDlg dialog(owner(), DLG_SELECT_INVOICE, rows);
    // This -1 passes through askInvoiceNumber as a cancel, so leaving the list also ends the
    // asking.
    if (dialog.result() != IdOk || dialog.chosen.empty()) return -1;
    // A list row starts with the invoice number followed by blanks, so the same digit reader gets
    // the number back out of the row.
    return typedInvoiceNumber(dialog.chosen);
}

int16_t InvoiceFunc::listInvoices(const std::string& begin, const std::string& end,
                                  std::vector<std::string>& rows) {
    const int handle = openHeaderFile(FileServices::kRead);
    if (handle <= 0) return -1;
    // Only tests that the customer file can be opened, before any row is built.
    if (customers().file().open(FileServices::kRead) <= 0) {
        closeHeaderFile();
        return -1;
    }
    customers().file().close();
    // When the list is opened from the number entry, the caller's loop still needs the indexes, so
    // they are closed below only if they were opened here.
    const bool indexesWereOpen = dateIndex_.has_value();
    openIndexes();
    KeyEntry at;
    // kNotFound also enters the loop: a first day without invoices must still list the later days
    // of the range.
    for (int16_t found = dateIndex_->locate(begin, at);
         found == KeyIndex::kFound || found == KeyIndex::kNotFound; found = dateIndex_->next(at)) {
        if (headerFile_.readEntry(kInvoiceIndexes[1], at) != 1) continue;
        const TInvoiceHeader& h = header();
        const std::string date(fieldText(h.date).substr(0, 8));
        // Entries come in date order, so the first date outside the range ends the list: with an
        // end of 20240131, a 20240201 invoice stops it.
        if (date < begin || date > end) break;
        // A customer that cannot be read leaves its name empty, never the row before's.
        std::string name;
        if (customers().readByNumber(h.customerNumber) == 1) {
            const TCustomer& c = customers().record();
            name = std::string(fieldText(c.lastName)) + ", " + std::string(fieldText(c.firstName));
        }
        char shown[11];
        FileServices::formatDate(shown, date.c_str());
        char row[96];
        // The number must stay first in the row, since selectInvoice reads it back from there.
        // Names are cut to 40 characters to keep the date column in line.
        std::snprintf(row, sizeof row, "%-8ld    %-40.40s    %s", long(h.number), name.c_str(),
                      shown);
        rows.push_back(row);
    }
    if (!indexesWereOpen) closeIndexes();
    closeHeaderFile();
    return 1;
}

// Looks through the stored items of the invoice now in header(), so that header must still carry
// the original's number. Gives 1 at the first item with the same stock code, and -1 otherwise.
int16_t InvoiceFunc::isOnOriginalInvoice(const TLineItem& line) {
    const int handle = openItemFile(FileServices::kRead);
    if (handle <= 0) return -1;
    const bool indexWasOpen = itemIndex_.has_value();
    if (!indexWasOpen) itemIndex_.emplace(kInvoiceItemIndex);
    const std::string key = numberKey(header().number);
    const std::string code(fieldText(line.code));
    int16_t result = -1;
    KeyEntry at;
    // All items of an invoice share one key and lie next to each other in the index, so the first
    // different key ends the search.
    for (int16_t found = itemIndex_->locate(key, at); found == KeyIndex::kFound && at.key == key;
         found = itemIndex_->next(at)) {
        if (itemFile_.readEntry(kInvoiceItemIndex, at) == 1 &&
            fieldText(item().stockCode) == code) {
            result = 1;
            break;
        }
    }
    if (!indexWasOpen) itemIndex_.reset();
    closeItemFile();
    return result;
}

// A return is entered against the invoice the goods were sold on, its original invoice: a
// line whose stock code that invoice does not hold was not sold there and is refused.
int16_t InvoiceFunc::reportNotOnOriginal() {
    MessageBox::show(owner(), "The item entered is not on the original invoice.", "Error",
                     MsgIcon::Stop, MsgButtons::Ok);
    return -1;
}
