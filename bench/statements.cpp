// Statement Processing to a report file: 5,000 customers with 20 open invoices each over the
// last 120 days, a late charge of 1.5%, so every customer gets a finance charge, a balance
// forward and a statement. The files are built first (not timed). The last line:
//
//   statements customers=5000 transactions=100000 ms=T
//
//   statements [--customers N] [--per-customer M] [--dir DIR]

#include <fcntl.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLedger.h"
#include "sales/ARLedger.h"
#include "sales/ARReports.h"
#include "sales/CustFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

// Leaves the program at once with exit code 2, so callers need no return after it. Locals in main
// are not destroyed on this way out.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "statements: %s\n", what);
    std::exit(2);
}

void writeCustomers(const std::string& path, int32_t count) {
    // Slot 0 is for the data version, copied over the first four bytes of that record, so customer
    // n sits at slot n.
    std::vector<TCustomer> customers(std::size_t(count) + 1);
    const float version = 4.0f;
    std::memcpy(static_cast<void*>(&customers[0]), &version, sizeof version);
    for (int32_t n = 1; n <= count; ++n) {
        TCustomer& c = customers[std::size_t(n)];
        char text[32];
        std::snprintf(text, sizeof text, "LAST%05d", int(n));
        setFieldText(c.lastName, text);
        setFieldText(c.firstName, "Pat");
        setFieldText(c.mailStreet1, "1 Main St");
        setFieldText(c.mailCity, "Springfield");
        setFieldText(c.mailState, "IL");
        setFieldText(c.mailZip, "62701");
        c.number = n;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write CUST.DAT");
    std::fwrite(static_cast<const void*>(customers.data()), sizeof(TCustomer), customers.size(), f);
    std::fclose(f);
}

// YYYYMMDD of the day daysAgo before today.
std::string dayBefore(int daysAgo) {
    // Steps back in days of 86,400 seconds and then takes the local calendar date of that moment.
    const std::time_t then = std::time(nullptr) - std::time_t(daysAgo) * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Transaction i of customer n is invoice (n - 1) * perCustomer + i + 1, dated over the last
// 120 days, appended in date order across the customers.
void writeLedger(const std::string& dir, int32_t customers, int32_t perCustomer) {
    using namespace arledger;
    const int32_t total = customers * perCustomer;
    // One more than the transactions, for the leading record; transaction r goes to slot r + 1.
    std::vector<TARTransaction> records(std::size_t(total) + 1);
    std::vector<float> balance(std::size_t(customers) + 1, 0.0f);
    for (int32_t r = 0; r < total; ++r) {
        // Rounds go over all customers before the next invoice of any one. With 5,000 customers
        // and 20 invoices each, r = 5003 is i = 1 of customer 4, and its number is 3 * 20 + 1 + 1
        // = 62.
        const int32_t i = r / customers;
        const int32_t n = r % customers + 1;
        TARTransaction& t = records[std::size_t(r) + 1];
        t.customerNumber = n;
        t.type = kInvoice;
        t.number = (n - 1) * perCustomer + i + 1;
        // The date depends on i alone, so dates never go backwards through the file. With 20 per
        // customer, i = 0 is 120 days ago, i = 1 is 114 and i = 19 is 6.
        const std::string date = dayBefore(120 - i * 120 / perCustomer);
        setFieldText(t.date, date);
        setFieldText(t.secondDate, date);
        t.subtotal = t.amount = float(5 + r % 40);
        // Each record carries its customer's balance before and after it, so the running balance
        // is kept per customer. Customer 4 has 8 in the first round (5 + 3) and 8 again in the
        // second, so the second record goes from 8 to 16.
        t.previousBalance = balance[std::size_t(n)];
        t.balance = t.previousBalance + t.amount;
        balance[std::size_t(n)] = t.balance;
    }
    if (!bench::writeAccountFiles(dir, records)) fail("cannot write the ledger");
}

}  // namespace

int main(int argc, char** argv) {
    int32_t customers = 5000, perCustomer = 20;
    std::string base = std::filesystem::temp_directory_path().string();
    // Options come in pairs and an unknown name ends the run; a last word without a value is not
    // looked at.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--customers")
            customers = std::atoi(argv[i + 1]);
        else if (option == "--per-customer")
            perCustomer = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            base = argv[i + 1];
        else
            fail("unknown option");
    }
    if (customers < 1 || perCustomer < 1) fail("counts must be positive");
    std::string pattern = base + "/kvstmt-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
    const std::string dir = pattern;
    // The name must be shorter than the field, which leaves a byte for the end of the text, and
    // this is tested before it is stored.
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    setFieldText(pathRecord->dataDirectory, dir);

    writeCustomers(dir + "/CUST.DAT", customers);
    CustFunc(nullptr).verifyIndexes();  // builds the customer indexes
    writeLedger(dir, customers, perCustomer);
    // Set in the configuration in memory before the run, so that the open invoices attract a
    // finance charge.
    configRecord->lateChargePercent = 1.5f;

    const std::string report = dir + "/STATEMENTS.RPT";
    // The files and customer indexes are ready by now. The time takes in creating the report file
    // and, as output is destroyed at the end of the block, finishing with it too.
    const Clock::time_point start = Clock::now();
    {
        zAbstractPrinterDisplay output;
        const int handle = ::open(report.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (handle < 0) fail("cannot make the report file");
        output.outputToFile(nullptr, handle, report.c_str());
        if (ARReports(nullptr).processStatements(output) != 1) fail("the run did not start");
    }
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    const auto ledgerSize = std::filesystem::file_size(dir + "/ACCOUNT.DAT");
    // Each customer should end with its invoices plus two records, the finance charge and the
    // balance forward, and the file has one leading record, at 182 bytes apiece. The defaults give
    // (5,000 * 22 + 1) * 182 = 20,020,182 bytes.
    const auto expected = (std::uintmax_t(customers) * (perCustomer + 2) + 1) * 182u;
    // The ledger's size was read before this, as the file goes with the directory. The comparison
    // comes after, so the directory is removed even when the sizes differ.
    std::filesystem::remove_all(dir);
    if (ledgerSize != expected) fail("not every customer was charged and carried forward");
    std::printf("statements customers=%d transactions=%d ms=%ld\n", int(customers),
                int(customers * perCustomer), ms);
    return 0;
}
