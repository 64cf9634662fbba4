// The vendor list on the report device in file mode, compared with golden files. Run with
// KV_UPDATE_GOLDEN=1 to write the golden files again after a meant change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "inventory/VendorReports.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/GoldenSupport.h"

using namespace invtest;

namespace {

// Prints the vendor list to a report file and compares the text with golden files. A test first
// fills the vendor file through addVendors; report then loads the vendors in the order its command
// asks for, prints them between startDoc and endDoc, and returns the file's text. The environment
// with its fixed day stays in place for the whole test.
class VendorReportsTest : public ::testing::Test {
  protected:
    VendorReportsTest() : scopedEnv_(day_) {
        setFieldText(configRecord->companyName, "Corner Radio");
    }
    void addVendors(int count) {
        RecordFile<TVendor> file(VendorFunc::kFile);
        ASSERT_GT(file.open(FileServices::kReadWrite), 0);
        // Codes are written from highest to lowest, so file order cannot pass for code order. With
        // three vendors the names are Name 96 for V103 and Same Name for V102 and V101.
        for (int n = count; n >= 1; --n) {
            file.clear();
            TVendor& v = file.record();
            setFieldText(v.code, "V" + std::to_string(100 + n));
            // Names run against the codes, and two share one, so the orders differ.
            setFieldText(v.name,
                         n <= 2 ? std::string("Same Name") : "Name " + std::to_string(99 - n));
            setFieldText(v.shipStreet1, std::to_string(n) + " Main St");
            setFieldText(v.shipCity, "Springfield");
            setFieldText(v.shipState, "IL");
            setFieldText(v.shipZip, "62701");
            setFieldText(v.phone, "555-010-0000");
            setFieldText(v.extension, "12");
            setFieldText(v.customerServicePhone, "555-020-0000");
            setFieldText(v.techSupportPhone, "555-030-0000");
            ASSERT_GT(file.append(VendorFunc::kIndexes), 0);
        }
        // A deleted vendor never shows.
        file.clear();
        setFieldText(file.record().code, "GONE");
        file.record().deleted = 1;
        file.write(0);
        file.close();
    }
    std::string report(int16_t command) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The inner block destroys the device before the report file is read back.
            auto device = std::make_unique<zAbstractPrinterDisplay>();
            device->outputToFile(nullptr, createReportFile(path), path.c_str());
            VendorReports reports(nullptr);
            // The collection gets its sort order when it is built, so the command must be known
            // before loading.
            SortedVendorCollection vendors(100, 100,
                                           command == VendorReports::kByName ? 153 : kOrderByCode);
            EXPECT_EQ(1, reports.loadVendors(vendors));
            device->startDoc("Vendor List Printing");
            reports.printVendors(*device, vendors, command);
            device->endDoc();
        }
        return readReportFile(path);
    }

    DataDir dir;
    ConfigGuard config;

  private:
    // Must stay ahead of scopedEnv_, which is built from it and destroyed before it.
    FixedDay day_;
    ScopedEnv scopedEnv_;
};

TEST_F(VendorReportsTest, ThreeVendorsByCode) {
    addVendors(3);
    expectGolden("vendor_list_by_code.txt", report(VendorReports::kByCode));
}

TEST_F(VendorReportsTest, NineteenVendorsByNameGoOnPageTwo) {
    addVendors(19);
    const std::string text = report(VendorReports::kByName);
    // Checked apart from the golden file, so writing that file again cannot hide a lost second
    // page.
    EXPECT_NE(std::string::npos, text.find("Page: 2"));
    expectGolden("vendor_list_by_name.txt", text);
}

}  // namespace
