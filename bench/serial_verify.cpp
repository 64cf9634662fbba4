// Index verification of the serial unit file: 200,000 units (a third sold, a tenth on service
// orders), first on sound indexes, then with SERINV.IDX and STOCKNUM.IDX removed.
//
//   serial_verify [--units N] [--dir DIR]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "inventory/SerialFunc.h"
#include "storage/TDataPaths.h"
#include "storage/TSerialStruct.h"
#include "storage/TextField.h"

namespace {

using Clock = std::chrono::steady_clock;

long millisecondsSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Fills the whole file in memory and writes it in one go. Slot 0 carries the data version in its
// reserved bytes, which is why there is one record more than units and why unit n sits at slot n.
void writeUnits(const std::string& path, int count) {
    std::vector<TSerialStruct> units(std::size_t(count) + 1);
    const float version = 4.0f;
    std::memcpy(units[0].reserved, &version, sizeof version);
    for (int n = 1; n <= count; ++n) {
        TSerialStruct& u = units[std::size_t(n)];
        char text[32];
        // The units share 500 codes, about 400 units to a code at the default count, while each
        // serial number is used once.
        std::snprintf(text, sizeof text, "C%04d", n % 500);
        setFieldText(u.stockCode, text);
        std::snprintf(text, sizeof text, "S%08d", n);
        setFieldText(u.serialNumber, text);
        u.stockNumber = n;
        u.cost = 10;
        setFieldText(u.dateReceived, "20261217");
        // The sold and service-order marks overlap: unit 3 gets invoice 1001, unit 10 gets order
        // 501, and unit 30 gets both, invoice 1010 and order 503.
        if (n % 3 == 0) u.invoiceNumber = 1000 + n / 3;
        if (n % 10 == 0) {
            u.soNumber = 500 + n / 10;
            u.soJob = 1;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(static_cast<const void*>(units.data()), sizeof(TSerialStruct), units.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 200000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--units") == 0) count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    // mkdtemp replaces the X's in this string, so the string itself becomes the directory's name
    // and is used as the path afterwards.
    std::string pattern = base + "/kvserial-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "serial_verify: cannot make a directory in %s\n", base.c_str());
        return 1;
    }
    const std::filesystem::path dir = pattern;
    // Set before any SerialFunc call, as verifyIndexes is given no path.
    setFieldText(pathRecord->dataDirectory, dir.string());
    writeUnits((dir / "SERIAL.DAT").string(), count);

    SerialFunc serials(nullptr);
    serials.verifyIndexes();  // builds the indexes

    // The indexes now match the file, so this run measures checking alone.
    Clock::time_point start = Clock::now();
    serials.verifyIndexes();
    const long check = millisecondsSince(start);

    std::filesystem::remove(dir / "SERINV.IDX");
    std::filesystem::remove(dir / "STOCKNUM.IDX");
    // The clock starts after the two files are gone, so deleting them is not counted.
    start = Clock::now();
    serials.verifyIndexes();
    const long rebuild = millisecondsSince(start);

    std::filesystem::remove_all(dir);
    std::printf("serial-verify units=%d check_ms=%ld rebuild_ms=%ld\n", count, check, rebuild);
    return 0;
}
