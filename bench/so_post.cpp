// A new service order of 3 jobs with 5 parts each saved (its allocations included) and then
// completed (parts taken from stock, the balance posted to the account), against files of
// 100,000 SOs; nothing is printed.
//
//   so_post [--sos N] [--runs N] [--dir DIR]
//
// Last line: "so-post new_p50_us=N complete_p50_us=N".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCodes.h"
#include "bench/SOBenchFiles.h"
#include "inventory/CodeFunc.h"
#include "service/SOFunc.h"
#include "storage/FileServices.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

using bench::Clock;

double microsecondsSince(Clock::time_point start) {
    return double(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// Takes a copy, so sorting leaves the caller's list in order. With an even count it returns the
// upper of the two middle values: for 50 runs that is index 25, the 26th smallest. An empty list
// gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Three jobs of five parts each, codes from C0000 on.
void fillJobs(SOFunc& so, int run) {
    for (int j = 0; j < 3; ++j) {
        // Jobs and lines are made with new and handed over to their containers by insert; nothing
        // here deletes them.
        auto* job = new SOJobStructure();
        job->jobNumber = int16_t(j);
        auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
        for (int p = 0; p < 5; ++p) {
            auto* line = new TLineItem();
            char code[16];
            // Each run takes the next 15 codes: run 2, job 1, part 3 gives 30 + 5 + 3 = 38, so
            // C0038. The codes repeat from run 60 on, and % 900 keeps them within the 900 that
            // main writes to COUNT.DAT.
            std::snprintf(code, sizeof code, "C%04d", (run * 15 + j * 5 + p) % 900);
            setFieldText(line->code, code);
            line->now = 1;
            line->price = 10;
            parts->insert(line);
        }
        job->setParts(std::move(parts));
        // The job's totals need its parts in place, and the order's totals are computed once all
        // three jobs are inserted.
        SOFunc::computeJobTotals(*job);
        so.jobs().insert(job);
    }
    so.computeTotals();
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    int runs = 50;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sos") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "so_post");
    if (dir.empty()) return 1;
    bench::writeCodeFile(dir / "COUNT.DAT", 900, [](int n, TStockCode& c) {
        char code[16];
        std::snprintf(code, sizeof code, "C%04d", n - 1);
        setFieldText(c.code, code);
        // The default 50 runs ask for 750 different codes once each, so this stock cannot run out
        // during the completions.
        c.onHand = 1000;
    });
    CodeFunc(nullptr).verifyIndex();
    // One SO in four open.
    bench::writeSOs(
        dir, count,
        [](TSOHeader& h, int n) {
            // Customer numbers run from 1 to 700, the same range the new orders use below.
            h.customerNumber = n % 700 + 1;
            h.status = n % 4 == 0 ? 0 : 1;
        },
        [](TSOItem&, int) {});
    // The indexes over the 100,000 orders are built here, outside the timed part.
    SOFunc(nullptr).verifyIndexes();

    std::vector<double> saves, completions;
    for (int run = 0; run < runs; ++run) {
        int32_t number = -1;
        {
            // The new order lives in its own block, so the completion below starts from a fresh
            // object and must load everything from the files.
            SOFunc so(nullptr);
            so.clearHeader();
            so.header().customerNumber = run % 700 + 1;
            fillJobs(so, run);
            bool jobsSaved = false;
            // Started after fillJobs, so the time covers the save and not the making of the jobs.
            const Clock::time_point start = Clock::now();
            number = so.saveNewSO(jobsSaved);
            saves.push_back(microsecondsSince(start));
            // Two results are checked: a negative number means no order, and jobsSaved is set
            // through its reference argument.
            if (number < 0 || !jobsSaved) {
                std::fprintf(stderr, "so_post: the new SO was not saved\n");
                return 1;
            }
        }
        {
            // Started before the object is made, so opening the files, finding the order and
            // loading its jobs all count as part of completing it.
            const Clock::time_point start = Clock::now();
            SOFunc so(nullptr);
            so.openIndexes();
            // The offset found through the index is used twice: to read the header, and in
            // saveCompletion to say which order to complete.
            const int32_t offset = so.findSO(number);
            const int info = so.openInfoFile(FileServices::kReadWrite);
            const int items = so.openItemFile(FileServices::kReadWrite);
            const int jobs = so.openJobFile(FileServices::kReadWrite);
            so.readInfo(info, offset);
            so.loadJobs(jobs, number, items);
            so.closeIndexes();
            so.computeTotals();
            TSOHeader& h = so.header();
            // The totals are computed first, because the cash tendered is taken from them. It
            // equals the full amount, which is why the balance is 0.
            h.cashTendered = h.subtotal + h.tax + h.gst;
            h.balance = 0;
            const int16_t done = so.saveCompletion(offset);
            completions.push_back(microsecondsSince(start));
            // saveCompletion answers 1 when it succeeds; any other value stops the run, so the
            // medians come from completed orders only.
            if (done != 1) {
                std::fprintf(stderr, "so_post: the SO was not completed\n");
                return 1;
            }
        }
    }

    std::filesystem::remove_all(dir);
    std::printf("so-post new_p50_us=%.0f complete_p50_us=%.0f\n", median(saves),
                median(completions));
    return 0;
}
