// Verify Customer Indexes, as every start-up batch runs it: 100,000 customers with every key
// present (the indexes built by a first verification, which is not timed).
//
//   cust_verify [--customers N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sales/CustFunc.h"
#include "storage/TCustomer.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes the whole customer file in one go, with customer n at byte offset n * sizeof(TCustomer);
// slot 0 is a header, so the file holds count + 1 records.
void writeCustomers(const std::string& path, int count) {
    std::vector<TCustomer> customers(std::size_t(count) + 1);
    const float version = 4.0f;
    // The version takes the first four bytes of slot 0, laid over whatever customer field sits
    // there.
    std::memcpy(static_cast<void*>(&customers[0]), &version, sizeof version);
    for (int n = 1; n <= count; ++n) {
        TCustomer& c = customers[std::size_t(n)];
        char text[32];
        // 7919 shares no factor with 100000, so names come scattered yet stay distinct for 100,000
        // customers in a row: 1 gives LAST07919, 2 gives LAST15838.
        std::snprintf(text, sizeof text, "LAST%05d", (n * 7919) % 100000);
        setFieldText(c.lastName, text);
        std::snprintf(text, sizeof text, "F%d", n % 97);
        setFieldText(c.firstName, text);
        // Numbers repeat every 10,000 customers: 2345 and 12345 both get 555-345-2345, so the
        // phone keys include duplicates.
        std::snprintf(text, sizeof text, "555-%03d-%04d", n % 1000, n % 10000);
        setFieldText(c.phone, text);
        c.number = n;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(customers.data()), sizeof(TCustomer), customers.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    // Options are read in pairs; an unknown name is skipped with its value, and a last option
    // without one is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--customers") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::string pattern = base + "/kvcust-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real directory name.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cust_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    // CustFunc is given no path, so the shared path record must be set before it is used.
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeCustomers((dir / "CUST.DAT").string(), count);

    CustFunc customers(nullptr);
    customers.verifyIndexes();  // builds the indexes

    const Clock::time_point start = Clock::now();
    customers.verifyIndexes();
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());

    std::filesystem::remove_all(dir);
    std::printf("cust-verify customers=%d ms=%ld\n", count, ms);
    return 0;
}
