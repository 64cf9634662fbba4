// The printed purchase order on the report device in file mode, and the date pick list,
// compared with golden files. Run with KV_UPDATE_GOLDEN=1 to write them again after a meant
// change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "inventory/POFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Env.h"
#include "storage/TLineItem.h"
#include "tests/inventory/InventoryTestSupport.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ScriptedProgram.h"

using namespace invtest;

namespace {

class POPrintTest : public ScriptedProgramTest {
  protected:
    // The day is fixed because the output is compared with golden files and must not change with
    // the date of the run.
    POPrintTest() : scopedEnv_(day_) { setFieldText(configRecord->companyName, "Corner Radio"); }

    // A PO of count lines, numbered 7, with notes, to the vendor ACME.
    void fill(POFunc& po, int count) {
        // The vendor is put straight into the record in memory, so printing needs no vendor file.
        setFieldText(po.record().code, "ACME");
        setFieldText(po.record().name, "Acme Supply");
        setFieldText(po.record().mailCity, "Boston");
        setFieldText(po.record().mailState, "MA");
        po.header().poNumber = 7;
        setFieldText(po.header().vendorCode, "ACME");
        setFieldText(po.header().dateCreated, "20260601");
        setFieldText(po.header().notes, "Ring the bell at the loading dock before unloading");
        for (int n = 0; n < count; ++n) {
            auto* line = new TLineItem;
            char code[16];
            // The number is padded to three digits so that the codes sort as text in the order of
            // their numbers.
            std::snprintf(code, sizeof code, "C%03d", n + 1);
            setFieldText(line->code, code);
            setFieldText(line->description, "Part");
            // Quantities rise by one per line, so each line has its own amount. Half a unit is
            // exact in a float: 60 lines add up to 1830 pieces and exactly 915.00.
            line->ordered = float(n + 1);
            line->cost = 0.5f;
            po.lines().insert(line);
        }
    }
    std::string print(POFunc& po) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The inner block destroys the device before the file is read back.
            auto device = std::make_unique<zAbstractPrinterDisplay>();
            device->outputToFile(nullptr, createReportFile(path), path.c_str());
            device->startDoc("Purchase Order Printing");
            po.printPO(*device);
            device->endDoc();
        }
        return readReportFile(path);
    }

    // As a member it is built before the constructor body changes the company name.
    ConfigGuard config;

  private:
    // Has to stand before scopedEnv_, which is built from it: members are initialised in the order
    // of their declaration.
    FixedDay day_;
    ScopedEnv scopedEnv_;
};

// Lines on rows 14 to 71; the 59th starts page 2 under the heading with "Page: 2".
TEST_F(POPrintTest, SixtyLinesRunOntoASecondPage) {
    POFunc po(nullptr);
    fill(po, 60);
    const std::string text = print(po);
    // Checked apart from the golden file, so the page break is still tested while that file is
    // being written again.
    EXPECT_NE(std::string::npos, text.find("Page: 2"));
    expectGolden("po_sixty_lines.txt", text);
}

TEST_F(POPrintTest, ALayoutFileReplacesHeadingLinesAndFooter) {
    // FORMAT.DEF gives each field number a print format and a type. In PO.DEF the carets of a line
    // take the listed fields in turn, so the first heading line prints field 39 with %ld and field
    // 9 with %s. Both streams are temporaries, closed before printing starts.
    std::ofstream(dir.file("FORMAT.DEF"))
        << "39, %ld, VLong\n9, %s, VString\n42, %-6s, VString\n41, %6.2f, VFloat\n"
           "55, %8.2f, VFloat\n62, %8.2f, VFloat\n";
    std::ofstream(dir.file("PO.DEF"))
        << "#HEADER\n\"ORDER ^ FOR ^\", 39, 9\n\"\"\n#ITEM\n"
           "\"^       ^        ^\", 42, 41, 55\n#FOOTER\n\"TOTAL ^\", 62\n";
    POFunc po(nullptr);
    fill(po, 2);
    expectGolden("po_layout.txt", print(po));
}

// The walk stops at the first PO created after the range; the list sorts as text.
TEST_F(POPrintTest, TheDatePickListStopsAfterTheRange) {
    {
        RecordFile<TVendor> vendors(VendorFunc::kFile);
        vendors.open(FileServices::kReadWrite);
        setFieldText(vendors.record().code, "ACME");
        setFieldText(vendors.record().name, "Acme Supply");
        vendors.append(VendorFunc::kIndexes);
        vendors.close();
        POFunc po(nullptr);
        po.headerFile().open(FileServices::kReadWrite);
        // Three POs for each date, numbered on from 1. The last date is inside the range but comes
        // after 20260520, so the walk ends at PO 13 and does not reach POs 16 to 18. POs 4 to 12
        // are listed.
        const char* dates[] = {"20260501", "20260510", "20260512",
                               "20260514", "20260520", "20260515"};
        int number = 0;
        for (const char* date : dates) {
            for (int copy = 0; copy < 3; ++copy) {
                // Clears what the previous PO left in the header before the next one is filled in.
                po.clearHeader();
                po.header().poNumber = ++number;
                setFieldText(po.header().vendorCode, "ACME");
                setFieldText(po.header().dateCreated, date);
                po.headerFile().append(POFunc::kHeaderIndexes);
            }
        }
        po.headerFile().close();
    }
    start({"expect dialog 1045", "set 103 05/05/2026", "set 104 05/18/2026", "click 1",
           "expect dialog 1017", "dump", "click 1"});
    EXPECT_EQ(10, POFunc(nullptr).pickPOByDate());  // "10" sorts before "4"
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    const std::string t = transcript();
    const std::size_t list = t.find("list 101");
    ASSERT_NE(std::string::npos, list) << t;
    // Cuts the dump from the list to the next button, so the golden file does not depend on the
    // rest of the dialog.
    expectGolden("po_date_pick_list.txt", t.substr(list, t.find("button", list) - list));
}

}  // namespace
