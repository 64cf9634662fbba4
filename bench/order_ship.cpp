// Ship Order at size: 2,000 open orders of 5 lines over a COUNT.DAT of 100,000 codes. The
// rating and list of the open-order selection (median of 5 runs), then 20-line orders shipped
// in full, each into its invoice (median of 5). The last line:
//
//   order-ship orders=2000 select_ms=T ship_ms=T
//
//   order_ship [--orders N] [--codes N] [--dir DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCodes.h"
#include "sales/OrderFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

namespace {

constexpr int kRuns = 5;
constexpr int kShippedLines = 20;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "order_ship: %s\n", what);
    std::exit(2);
}

double millisecondsSince(bench::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string codeName(int n) {
    char code[16];
    std::snprintf(code, sizeof code, "C%06d", n);
    return code;
}

void addCustomer() {
    CustFunc cust(nullptr);
    setFieldFull(cust.record().lastName, "Smith");
    if (cust.file().open(FileServices::kReadWrite) <= 0) fail("cannot open CUST.DAT");
    cust.record().number = 1;
    if (cust.file().append(kCustomerIndexes) <= 0) fail("cannot add the customer");
    cust.file().close();
}

// Orders first .. first + count - 1 of customer 1, each of lines items of codes spread over
// the file, with their keys.
void addOrders(int32_t first, int32_t count, int lines, int codes) {
    OrderFunc f(nullptr);
    const int headers = f.openHeaderFile(FileServices::kReadWrite);
    const int items = f.openItemFile(FileServices::kReadWrite);
    if (headers <= 0 || items <= 0) fail("cannot open the order files");
    f.openIndexes();
    f.openOutstandingIndex();
    for (int32_t number = first; number < first + count; ++number) {
        f.clearHeader();
        TOrderHeader& h = f.header();
        h.number = number;
        h.customerNumber = 1;
        setFieldText(h.date, "20261201");
        h.noGst = 1;
        h.cash = 50;
        const int32_t at = f.writeHeader(headers, 0);
        f.addHeaderKey(number, at);
        f.addOutstandingKey(number, at);
        for (int l = 0; l < lines; ++l) {
            f.clearItem();
            f.item().number = number;
            setFieldText(f.item().stockCode, codeName(1 + (number * 37 + l * 101) % codes));
            f.item().ordered = float(1 + l % 3);
            f.item().unitPrice = 2.5f;
            f.addItemKey(number, f.writeItem(items, 0));
        }
    }
    f.closeOutstandingIndex();
    f.closeIndexes();
    f.closeItemFile();
    f.closeHeaderFile();
}

// Ship Order without its dialogs: every line in full, no tenders.
void shipInFull(int32_t number) {
    OrderFunc f(nullptr);
    const int32_t at = f.beginShipment(number);
    if (at <= 0) fail("cannot start a shipment");
    for (uint16_t n = 0; n < f.lines().count(); ++n) {
        TLineItem& line = **f.lines().at(n);
        line.now = line.ordered - line.before;
    }
    f.fillShipInvoice();
    if (f.saveShipment(at) != 1) fail("a shipment failed");
    if (f.header().completed != 1) fail("the order did not complete");
}

}  // namespace

int main(int argc, char** argv) {
    int32_t orders = 2000;
    int codes = 100000;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--orders") == 0)
            orders = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--codes") == 0)
            codes = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--dir") == 0)
            base = argv[i + 1];
        else
            fail("unknown option");
    }
    if (orders < 1 || codes < kShippedLines * kRuns) fail("counts too small");
    const std::filesystem::path dir = bench::scratchDataDirectory(base, "order_ship");
    if (dir.empty()) return 1;
    bench::writeCodeFile(dir / "COUNT.DAT", codes, [](int n, TStockCode& record) {
        setFieldText(record.code, codeName(n));
        setFieldText(record.description, "Stock item");
        record.onHand = float(n % 7);
        record.allocated = 1;
    });
    CodeFunc(nullptr).verifyIndex();
    addCustomer();
    addOrders(1, orders, 5, codes);

    std::vector<double> select;
    std::size_t listed = 0;
    for (int run = 0; run < kRuns; ++run) {
        OrderFunc f(nullptr);
        std::vector<std::string> texts;
        const bench::Clock::time_point start = bench::Clock::now();
        if (f.listOpenOrders(texts) != 1) fail("the selection failed");
        select.push_back(millisecondsSince(start));
        listed = texts.size();
    }
    if (listed != std::size_t(orders)) fail("not every open order was listed");

    addOrders(orders + 1, kRuns, kShippedLines, codes);
    std::vector<double> ship;
    for (int run = 0; run < kRuns; ++run) {
        const bench::Clock::time_point start = bench::Clock::now();
        shipInFull(orders + 1 + run);
        ship.push_back(millisecondsSince(start));
    }

    std::filesystem::remove_all(dir);
    std::printf("order-ship orders=%d select_ms=%.1f ship_ms=%.1f\n", int(orders), median(select),
                median(ship));
    return 0;
}
