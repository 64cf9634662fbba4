#pragma once

#include <cstdint>
#include <functional>

class Window;
class SummaryCustCollection;

// Questions the customer maintenance asks of the documents that may name a customer:
// invoices, customer orders and service orders. The owners of those files register their
// answers at start-up (service orders live above sales, so sales cannot call them itself); a
// holder nobody registered answers "could not check", which makes a delete refuse, a purge
// drop its batch and a merge keep its source.
namespace custusage {

enum class Holder {
    invoices,       // InvoiceFunc: customerOnInvoices, renameCustomer, scanCustomers
    orders,         // OrderFunc: customerHasOrders, changeCustomer, scanCustomers
    serviceOrders,  // SOFunc: customerHasSOs, changeCustomer, scanCustomers
};

// Answers of the in-use question.
inline constexpr int16_t kReferred = 1;
inline constexpr int16_t kNotReferred = 0;
inline constexpr int16_t kNotChecked = -1;

struct HolderAnswers {
    // kReferred, kNotReferred, or kNotChecked (its file could not be read).
    std::function<int16_t(Window* owner, int32_t customer)> refersTo;
    // Gives every document of from to to: 1 when the whole file was gone through, else -1.
    std::function<int16_t(Window* owner, int32_t from, int32_t to)> change;
    // Removes from the collection (sorted by number) every customer a document names: 1 when
    // the whole file was gone through, else -1.
    std::function<int16_t(Window* owner, SummaryCustCollection& customers)> scan;
};

// Empty answers withdraw the holder.
void registerHolder(Holder holder, HolderAnswers answers);

int16_t refersTo(Holder holder, Window* owner, int32_t customer);
int16_t change(Holder holder, Window* owner, int32_t from, int32_t to);
int16_t scan(Holder holder, Window* owner, SummaryCustCollection& customers);

// Whether any holder names the customer, asked in the order invoices, orders, service orders
// and stopping at the first answer other than kNotReferred.
int16_t anyRefersTo(Window* owner, int32_t customer);

// Withdraws every answer (tests, between runs).
void clear();

}  // namespace custusage
