// The receivable ledger at size: a ledger of N transactions for C customers (default 1,000,000
// and 20,000), then 1,000 postings, 1,000 re-posts of a customer's oldest invoice (each moving
// every later transaction of that customer) and one Verify Indexes. The last line gives the
// medians and the verification time:
//
//   ar-ledger post_p50_us=N repost_p50_us=N verify_ms=N
//
//   ar_ledger [--transactions N] [--customers C] [--dir DIR]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchLedger.h"
#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "storage/IndexEngine.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "ar_ledger: %s\n", what);
    std::exit(2);
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Transaction i (record i + 1) is invoice i + 1 of customer i % customers + 1, so each
// customer's oldest invoice carries its own number; the dates run over ten years.
void buildLedger(const std::string& dir, int32_t transactions, int32_t customers) {
    using namespace arledger;
    std::vector<TARTransaction> records(std::size_t(transactions) + 1);
    std::vector<float> balance(std::size_t(customers) + 1, 0.0f);
    for (int32_t i = 0; i < transactions; ++i) {
        TARTransaction& t = records[std::size_t(i) + 1];
        t.customerNumber = i % customers + 1;
        t.type = kInvoice;
        t.number = i + 1;
        // Ten years of 360 days, in the order of posting.
        const int64_t day = int64_t(i) * 3600 / transactions;
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", int(1985 + day / 360),
                      int(1 + day / 30 % 12), int(1 + day % 30));
        setFieldText(t.date, date);
        t.amount = float(1 + i % 50);
        t.previousBalance = balance[std::size_t(t.customerNumber)];
        t.balance = t.previousBalance + t.amount;
        balance[std::size_t(t.customerNumber)] = t.balance;
    }
    if (!bench::writeAccountFiles(dir, records)) fail("cannot write the ledger");
}

}  // namespace

int main(int argc, char** argv) {
    int32_t transactions = 1000000, customers = 20000;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--transactions")
            transactions = std::atoi(argv[i + 1]);
        else if (option == "--customers")
            customers = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else
            fail("unknown option");
    }
    if (transactions < 1 || customers < 1) fail("counts must be positive");
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ar-ledger-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
        dir = pattern;
    }
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->dataDirectory, dir.c_str(), sizeof pathRecord->dataDirectory - 1);

    auto start = Clock::now();
    buildLedger(dir, transactions, customers);
    std::printf("built %d transactions for %d customers in %.1f s\n", transactions, customers,
                microsecondsSince(start) / 1e6);

    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int32_t> anyCustomer(1, std::min(customers, transactions));
    std::vector<double> posts, reposts;
    for (int i = 0; i < 1000; ++i) {
        ARDocument invoice;
        invoice.customerNumber = anyCustomer(rng);
        invoice.number = transactions + 1 + i;
        invoice.date = "19951001";  // after every built one
        invoice.balance = 10.0f;
        start = Clock::now();
        if (ARFunc(nullptr).postInvoice(invoice) != 1) fail("a posting failed");
        posts.push_back(microsecondsSince(start));
    }
    for (int i = 0; i < 1000; ++i) {
        ARDocument invoice;
        invoice.customerNumber = anyCustomer(rng);
        invoice.number = invoice.customerNumber;
        invoice.date = "19950115";
        invoice.balance = float(i % 7);
        start = Clock::now();
        if (ARFunc(nullptr).updateInvoice(invoice) != 1) fail("a re-post failed");
        reposts.push_back(microsecondsSince(start));
    }
    start = Clock::now();
    if (ARFunc(nullptr).verifyIndexes() != 1) fail("the verification failed");
    const double verifyMs = microsecondsSince(start) / 1000;

    if (ownDir) std::filesystem::remove_all(dir);
    std::printf("ar-ledger post_p50_us=%.0f repost_p50_us=%.0f verify_ms=%.0f\n", median(posts),
                median(reposts), verifyMs);
    return 0;
}
