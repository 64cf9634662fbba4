// The save of a new invoice at size: files already holding N invoices (default 100,000, ten
// items each), then S saves (default 10,000) of 10 lines, two of them serialized with one unit
// each, every posting included; once alone and once in shared mode while a second process
// saves as many at the same time. The last line:
//
//   invoice-save lines=10 p50_us=N p99_us=N shared_p50_us=N
//
//   invoice_save [--invoices N] [--saves S] [--dir DIR]

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchInvoices.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/TDataPaths.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 10;
constexpr int kSerialized = 2;

using benchinvoices::fail;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * share))];
}

std::string codeName(int n) {
    return (n < kSerialized ? "SER" : "CODE") + std::to_string(n);
}

void buildStock(int32_t units) {
    CodeFunc codes(nullptr);
    const int h = codes.openDataFile(FileServices::kReadWrite);
    codes.openIndex();
    for (int n = 0; n < kLines; ++n) {
        codes.clearRecord();
        setFieldText(codes.record().code, codeName(n));
        codes.record().onHand = 1e6f;
        codes.record().serialized = n < kSerialized ? 1 : 0;
        codes.addKey(codeName(n), codes.writeRecord(h, 0));
    }
    codes.closeIndex();
    codes.closeDataFile();
    for (int n = 0; n < kSerialized; ++n) {
        SortedSerialItems received(uint16_t(std::min(units, 8000)), 100);
        for (int32_t u = 0; u < units; ++u) {
            received.insert(
                new TSerialStruct(codeName(n).c_str(), ("U" + std::to_string(u)).c_str()));
            if (received.count() == 8000 || u + 1 == units) {
                if (SerialFunc(nullptr).updateSerials(received, kReceiving, 0) != 1)
                    fail("cannot receive the units");
                received.freeAll();
            }
        }
    }
}

// Saves count invoices; the units of save i are U(first + i) of each serialized code.
std::vector<double> saveInvoices(int32_t first, int32_t count) {
    std::vector<double> times;
    times.reserve(std::size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        InvoiceFunc f(nullptr);
        f.header().customerNumber = 1;
        f.header().balance = 10;
        for (int n = 0; n < kLines; ++n) {
            auto* line = new TLineItem;
            setFieldText(line->code, codeName(n));
            line->now = 1;
            line->price = 1;
            if (n < kSerialized) {
                line->serialized = 1;
                line->serials = std::make_unique<SortedSerialItems>(50, 50);
                auto* unit = new TSerialStruct(codeName(n).c_str(),
                                               ("U" + std::to_string(first + i)).c_str());
                unit->setLoadedSerial(unit->serialNumber);
                line->serials->insert(unit);
            }
            f.lines().insert(line);
        }
        const auto start = Clock::now();
        if (f.saveNewInvoice(kInvoiceMode) != 1) fail("a save failed");
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t invoices = 100000, saves = 10000;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--invoices")
            invoices = std::atoi(argv[i + 1]);
        else if (option == "--saves")
            saves = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else
            fail("unknown option");
    }
    if (invoices < 0 || saves < 1) fail("counts must be positive");
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "invoice-save-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fail("cannot make a directory");
        dir = pattern;
    }
    if (dir.size() >= sizeof pathRecord->dataDirectory) fail("directory name too long");
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::strncpy(pathRecord->dataDirectory, dir.c_str(), sizeof pathRecord->dataDirectory - 1);

    benchinvoices::buildInvoices(dir, invoices, kLines, [](int l) {
        return codeName(kSerialized + l % (kLines - kSerialized));
    });
    buildStock(saves * 3);
    std::printf("built %d invoices in %s\n", invoices, dir.c_str());

    const std::vector<double> alone = saveInvoices(0, saves);

    sharedMode = true;
    const pid_t other = ::fork();
    if (other == 0) {
        saveInvoices(2 * saves, saves);
        ::_exit(0);
    }
    const std::vector<double> shared = saveInvoices(saves, saves);
    int status = 0;
    ::waitpid(other, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the second process failed");

    if (ownDir) std::filesystem::remove_all(dir);
    std::printf("invoice-save lines=%d p50_us=%.0f p99_us=%.0f shared_p50_us=%.0f\n", kLines,
                percentile(alone, 0.5), percentile(alone, 0.99), percentile(shared, 0.5));
    return 0;
}
