// The automatic batch run the invoice file can ask for at start-up (the ten index
// verifications), over a directory built through the owners' own saves: at full size 100,000
// invoices, 20,000 orders, 10,000 POs, 20,000 stock codes, 50,000 customers, 30,000 serial
// units and 20,000 SOs. By default a tenth of that, which builds in seconds.
//
//   batch_startup [--full | --divisor D] [--dir DIR]
//
// The last line is "batch-startup ms=N".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/BenchPOs.h"
#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "sales/CustFunc.h"
#include "sales/CustKeys.h"
#include "sales/InvoiceFunc.h"
#include "sales/OrderFunc.h"
#include "service/SOFunc.h"
#include "shell/BatchFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

struct Sizes {
    int invoices = 100000, orders = 20000, pos = 10000, codes = 20000, customers = 50000,
        units = 30000, serviceOrders = 20000;
    // Scales every count down but keeps at least 1, since the builders take remainders by codes
    // and customers and a zero would divide by zero. With d = 30000, invoices become 3 and orders
    // 1.
    void divide(int d) {
        for (int* n : {&invoices, &orders, &pos, &codes, &customers, &units, &serviceOrders})
            *n = *n / d > 0 ? *n / d : 1;
    }
};

// Numbers start at 0 here, so a remainder by the count of codes always names one that addCodes
// wrote.
std::string codeName(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "C%05d", n);
    return text;
}

// Allocates a line that no caller deletes; each one passes it straight to the insert of a line
// list.
TLineItem* line(const std::string& code, float quantity) {
    auto* l = new TLineItem;
    setFieldText(l->code, code);
    l->now = quantity;
    l->ordered = quantity;
    l->price = 10;
    return l;
}

// The record is written first because its key needs the position writeRecord returns. Codes 0, 10,
// 20 and so on are serialized, which addUnits counts on.
void addCodes(int count) {
    CodeFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndex();
    for (int n = 0; n < count; ++n) {
        f.record() = TStockCode{};
        setFieldText(f.record().code, codeName(n));
        f.record().onHand = 100;
        f.record().serialized = n % 10 == 0 ? 1 : 0;
        f.addKey(codeName(n), f.writeRecord(h, 0));
    }
    f.closeIndex();
    f.closeDataFile();
}

// If the customer file does not open, nothing is added and the build carries on.
void addCustomers(int count) {
    CustFunc cust(nullptr);
    if (cust.file().open(FileServices::kReadWrite) <= 0) return;
    for (int n = 0; n < count; ++n) {
        TCustomer& c = cust.record();
        c = TCustomer{};
        setFieldFull(c.lastName, "Customer" + std::to_string(n));
        // The number is set after the record is cleared, as clearing would wipe it.
        c.number = cust.nextNumber();
        cust.file().append(kCustomerIndexes);
    }
    cust.file().close();
}

// The days the postings are made on: a store's hundred invoices a day, from 1995 on.
struct PostingDay : Env {
    std::time_t day = 788918400;  // 1995-01-01
    std::time_t now() override { return day; }
};

// Posts under a clock of its own, which moves on a day after every hundred invoices: 10,000
// invoices span 100 days and end on 1995-04-10. The clock is declared before the ScopedEnv that
// refers to it, so it is destroyed after it.
void addInvoices(const Sizes& s) {
    PostingDay today;
    const ScopedEnv dated(today);
    for (int n = 0; n < s.invoices; ++n) {
        today.day = 788918400 + std::time_t(n / 100) * 86400;
        // A fresh object for each invoice keeps the lines of the previous one out of it.
        InvoiceFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = n % s.customers + 1;
        f.lines().insert(line(codeName(n % s.codes), 1));
        // The totals have to be computed before the header takes its subtotal and balance from
        // them.
        f.computeTotals(0, 0, 0, 0, 0, 1);
        f.header().subtotal = f.subtotal;
        f.header().balance = f.total;
        f.saveNewInvoice(kInvoiceMode);
    }
}

void addOrders(const Sizes& s) {
    for (int n = 0; n < s.orders; ++n) {
        OrderFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = n % s.customers + 1;
        f.lines().insert(line(codeName((n * 7) % s.codes), 2));
        f.saveNewOrder();
    }
}

// Steps of ten land on serialized codes as long as the count of codes is a multiple of 10: with
// 2,000 codes, unit 1 gets C00010 and unit 201 gets C00010 again.
void addUnits(const Sizes& s) {
    SerialFunc f(nullptr);
    const int h = f.openDataFile(FileServices::kReadWrite);
    f.openIndexes();
    for (int n = 1; n <= s.units; ++n) {
        const std::string code = codeName((n * 10) % s.codes);
        TSerialStruct u(code.c_str(), ("S" + std::to_string(n)).c_str());
        u.stockNumber = n;
        f.addKeys(code, fieldText(u.serialNumber), n, f.writeUnit(h, 0, u));
    }
    f.closeIndexes();
    f.closeDataFile();
}

// One SOFunc and its open files serve all the orders, each with a single job holding one part. The
// info record goes first, since both of its keys store the position it was written at.
void addServiceOrders(const Sizes& s) {
    SOFunc so(nullptr);
    const int info = so.openInfoFile(FileServices::kReadWrite);
    const int jobs = so.openJobFile(FileServices::kReadWrite);
    const int items = so.openItemFile(FileServices::kReadWrite);
    so.openIndexes();
    so.openOutstandingIndex();
    for (int n = 1; n <= s.serviceOrders; ++n) {
        so.clearHeader();
        // Without this the jobs of the previous order would still be in the list when saveJobs
        // runs.
        so.jobs().freeAll();
        so.header().soNumber = n;
        so.header().customerNumber = n % s.customers + 1;
        const int32_t at = so.writeInfo(info, 0);
        so.addInfoKey(n, at);
        so.addOutstandingKey(n, at);
        auto* job = new SOJobStructure();
        auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
        parts->insert(line(codeName((n * 3) % s.codes), 1));
        // The part list is handed over to the job, so parts is empty from here on.
        job->setParts(std::move(parts));
        so.jobs().insert(job);
        so.saveJobs(jobs, items);
    }
    so.closeOutstandingIndex();
    so.closeIndexes();
    so.closeItemFile();
    so.closeJobFile();
    so.closeInfoFile();
}

}  // namespace

int main(int argc, char** argv) {
    Sizes sizes;
    int divisor = 10;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            divisor = 1;
        } else if (std::strcmp(argv[i], "--divisor") == 0 && i + 1 < argc) {
            divisor = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            base = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--full | --divisor D] [--dir DIR]\n", argv[0]);
            return 2;
        }
    }
    // Text that is no number reads as 0 and so gives the full size, like --full.
    if (divisor < 1) divisor = 1;
    sizes.divide(divisor);
    // This also sets the data directory, so it has to come before any of the builders.
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "kvbatch");
    if (dir.empty()) return 1;

    const bench::Clock::time_point building = bench::Clock::now();
    addCodes(sizes.codes);
    addCustomers(sizes.customers);
    addInvoices(sizes);
    addOrders(sizes);
    bench::writePOs(dir, sizes.pos);
    // writePOs writes only the two data files, so this run supplies their indexes. It counts as
    // building time, not as part of the measured batch.
    POFunc(nullptr).verifyIndexes();  // the PO keys
    addUnits(sizes);
    addServiceOrders(sizes);
    std::printf(
        "built invoices=%d orders=%d pos=%d codes=%d customers=%d units=%d sos=%d in %ld ms\n",
        sizes.invoices, sizes.orders, sizes.pos, sizes.codes, sizes.customers, sizes.units,
        sizes.serviceOrders, bench::millisecondsSince(building));

    // The real operations, each timed on its own as well.
    BatchOperations operations = realBatchOperations();
    // Filled in the order the steps run; a step the batch does not call gets no line in the
    // output.
    std::vector<std::pair<const char*, long>> steps;
    // Replaces a step with a wrapper that owns the real one, times it and passes its result on
    // unchanged, so the batch sees the same outcome. The wrappers hold a reference to steps, which
    // must outlive the run.
    const auto timed = [&steps](const char* name, BatchOperations::Step& step) {
        step = [&steps, name, real = std::move(step)](Window* owner) {
            const bench::Clock::time_point at = bench::Clock::now();
            const int16_t result = real(owner);
            steps.emplace_back(name, bench::millisecondsSince(at));
            return result;
        };
    };
    BatchOperations& o = operations;
    // The first pair is spelled out to fix the element type for the rest. The pointers lead into
    // operations, so the wrapping has to be finished before operations is moved into BatchFunc.
    for (auto [name, step] : {std::pair{"invoices", &o.verifyInvoices},
                              {"orders", &o.verifyOrders},
                              {"pos", &o.verifyPOs},
                              {"codes", &o.verifyCodes},
                              {"customers", &o.verifyCustomers},
                              {"serials", &o.verifySerials},
                              {"vendors", &o.verifyVendors},
                              {"ar", &o.verifyAR},
                              {"sos", &o.verifyServiceOrders},
                              {"users", &o.verifyUsers}})
        timed(name, *step);

    // The total covers the whole run, including what BatchFunc does between steps. Each step is
    // cut to whole milliseconds, so the step times need not add up to it.
    const bench::Clock::time_point start = bench::Clock::now();
    BatchFunc(nullptr, std::move(operations)).run(1);
    const long ms = bench::millisecondsSince(start);
    for (const auto& [name, stepMs] : steps) std::printf("verify %s ms=%ld\n", name, stepMs);

    // Removed only after the clock has been read, so the clean-up is not in the figure.
    std::filesystem::remove_all(dir);
    std::printf("batch-startup ms=%ld\n", ms);
    return 0;
}
