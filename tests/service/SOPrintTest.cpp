// The printed service order in file mode, compared with the golden files under
// tests/service/golden/. After a meant change, write them again with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R SOPrintTest
// and review the diff.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "service/SOFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

using namespace sotest;

namespace {

// Value put in TLineItem::taxFlags by addPart. ThePartMarkFollowsTaxableAndExempt expects a star
// for it when the SO is not tax exempt, and a blank for flags of 0.
constexpr uint8_t kTaxable = 1;

// Compares whole rows, so leading blanks and anything after the wanted text count. Use it where
// the column matters, and text.find where a fragment is enough.
bool hasRow(const std::string& text, const std::string& row) {
    for (const std::string& r : reportLines(text))
        if (r == row) return true;
    return false;
}

// Holds the company settings and the builders of an SO in memory. A test takes sample(), hangs
// jobs and parts on it with addJob and addPart, then calls print() and checks the text that comes
// back.
class SOPrintTest : public ServiceTest {
  protected:
    // gtest builds a new fixture for each test, so these settings are written again before every
    // test body. A test that needs another setting changes configRecord in its body, before it
    // prints.
    SOPrintTest() {
        TConfig& c = *configRecord;
        setFieldText(c.companyName, "Corner Radio");
        setFieldText(c.companyStreet, "4 Mill Lane");
        setFieldText(c.companyAddress2, "");
        setFieldText(c.companyCity, "Dover");
        setFieldText(c.companyState, "DE");
        setFieldText(c.companyZip, "19901");
        setFieldText(c.companyPhone, "302-555-0140");
        setFieldText(c.companyFax, "none");
        setFieldText(c.soDisclaimer,
                     "Units left more than 30 days after notice of completion may be sold to "
                     "cover the cost of the repair.");
        c.printCompanyInfo = 1;
        // Off by default here; NoGstAndAllPaymentTypes turns it on to get the row with cash,
        // check, charge and account.
        c.printAllPaymentTypes = 0;
    }

    // The SO of the golden files: subtotal 100.00, tax 7.00, GST 5.00, 20.00 paid in cash,
    // 12.00 owed.
    std::unique_ptr<SOFunc> sample() {
        auto so = std::make_unique<SOFunc>(nullptr);
        TCustomer& c = so->customer().record();
        c.number = 3;
        setFieldText(c.lastName, "Lopez");
        setFieldText(c.firstName, "Maria");
        setFieldText(c.shipStreet1, "9 Elm Court");
        setFieldText(c.shipCity, "Dover");
        setFieldText(c.shipState, "DE");
        setFieldText(c.shipZip, "19904");
        setFieldText(c.mailStreet1, "PO Box 12");
        setFieldText(c.mailCity, "Dover");
        setFieldText(c.mailState, "DE");
        setFieldText(c.mailZip, "19903");
        setFieldText(c.phone, "555-0199");

        // The header amounts are set by hand, not summed from jobs, and addJob and addPart leave
        // them alone. That is why the footer can be checked with the same 7.00 tax and 5.00 GST
        // whatever jobs a test adds.
        TSOHeader& h = so->header();
        h.soNumber = 1;
        h.customerNumber = 3;
        // Header dates are stored as year, month, day without separators.
        setFieldText(h.soDate, "19950301");
        setFieldText(h.dateDue, "19950308");
        setFieldText(h.serviceRep, "PAT");
        setFieldText(h.manufacturer, "Zenix");
        setFieldText(h.model, "TR-5");
        setFieldText(h.serialNumber, "Z55512");
        setFieldText(h.alternateId, "TAG 7");
        h.labourRate = 30;
        h.pickupCharge = 5;
        h.deliveryCharge = 2.5f;
        h.subtotal = 100;
        h.tax = 7;
        h.gst = 5;
        h.cashTendered = 20;
        h.prepaid = 20;
        // Not a whole cent on purpose: it prints as 12.00, and AnSOWithoutJobs expects the stored
        // field to be exactly 12.0 after printing, so printSO writes the rounded balance back to
        // the header.
        h.balance = 12.004f;
        return so;
    }

    // Builds a job with an empty part list and hands it to the SO. The returned reference points
    // at the object the SO holds, so use it only while the SO is alive. No totals are computed
    // here, since a job may stay without parts.
    static SOJobStructure& addJob(SOFunc& so, const char* technician,
                                  const std::string& indications, const std::string& work,
                                  float hours, uint8_t warranty = 0) {
        auto* job = new SOJobStructure();
        // Taken before the insert, so numbers start at 0. The print shows one more: the ninth job
        // added has number 8 and prints as "Job #9".
        job->jobNumber = int16_t(so.jobs().count());
        setFieldText(job->technician, technician);
        setFieldText(job->indications, indications);
        setFieldText(job->workPerformed, work);
        job->labourHours = hours;
        job->warranty = warranty;
        // The list must exist before addPart is called, because addPart inserts through
        // job.parts().
        job->setParts(std::make_unique<SortedLineItems>(10, 10, 150));
        so.jobs().insert(job);
        return *job;
    }

    // Adds a priced line to a job. With units above 0 the line is flagged as serialized and gets
    // that many serial entries; the quantity is given apart from them, so a caller wanting 40 of a
    // set with 40 units passes both.
    static TLineItem& addPart(SOJobStructure& job, const char* code, const char* description,
                              float quantity, float price, int units = 0) {
        auto line = part(code, quantity, units > 0 ? 1 : 0);
        setFieldText(line->description, description);
        setFieldText(line->manufacturer, "PARTCO");
        setFieldText(line->model, "P1");
        line->price = price;
        // A different value from price, so that a sum made from the wrong field shows up. In
        // JobsPartsAndUnitsAcrossAPageBreak the parts come to 443.00 from price, but would be
        // 553.75 from this one.
        line->prices[0] = price * 1.25f;
        line->prices[1] = price;
        line->taxFlags = kTaxable;
        for (int u = 1; u <= units; ++u) {
            // Serial numbers count from SN-101, so the second unit is SN-102, the one
            // WhatWasTakenOffIsNotPrinted looks for.
            auto* unit = new TSerialStruct(code, ("SN-" + std::to_string(100 + u)).c_str());
            unit->stockNumber = u;
            line->serials->insert(unit);
        }
        // Ownership leaves the unique_ptr before the insert, so the line is not freed at the end
        // of this function and the returned reference stays usable.
        TLineItem* raw = line.release();
        job.parts()->insert(raw);
        // Job totals are computed again after each part. A caller that later marks the returned
        // line as removed, or a unit as deleted, must call computeJobTotals itself.
        SOFunc::computeJobTotals(job);
        return *raw;
    }

    // Prints the SO to a file in the test's directory and returns the file's text. Each call uses
    // the same file name, so a second print in one test gives its own text back as a separate
    // string. Printing may change the SO: the balance is rounded.
    std::string print(SOFunc& so) {
        const std::string path = dir.file("SO.TXT");
        {
            // The inner block destroys the device before the file is read back.
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, createReportFile(path), path.c_str());
            device.startDoc("SO Printing");
            // A return of 1 means the SO was printed. EXPECT rather than ASSERT, because this
            // function returns a value and gtest's ASSERT macros need a void function.
            EXPECT_EQ(1, so.printSO(&device));
            device.endDoc();
        }
        return readReportFile(path);
    }

    static void expectGolden(const char* name, const std::string& text) {
        invtest::expectGolden(name, text, "tests/service/golden");
    }
};

TEST_F(SOPrintTest, AnSOWithoutJobs) {
    auto so = sample();
    const std::string text = print(*so);
    expectGolden("so_no_jobs.txt", text);
    EXPECT_NE(std::string::npos, text.find("Service Order #:        1\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Page:        1\r\n")) << text;
    // Both amounts end at column 80: 64 blanks plus 16 characters here, 61 plus 19 for the balance
    // below.
    EXPECT_TRUE(hasRow(text, std::string(64, ' ') + "Paid:      20.00")) << text;
    EXPECT_TRUE(hasRow(text, std::string(61, ' ') + "Balance:      12.00")) << text;
    EXPECT_EQ(12.0f, so->header().balance);
    // One page of 54 rows: the totals start at row 48.
    const std::vector<std::string> rows = reportLines(text);
    // ASSERT, since the next line indexes row 48 and must not run on a shorter list.
    ASSERT_EQ(57u, rows.size());
    EXPECT_NE(std::string::npos, rows[48].find("Total Parts:     0.00")) << rows[48];
}

// A warranty job prints no part or labour line but counts in the sums; a job without parts
// prints its labour; the units of a serialized part run onto page 2 under a new header.
TEST_F(SOPrintTest, JobsPartsAndUnitsAcrossAPageBreak) {
    auto so = sample();
    // One hour and a 40.00 part. Neither gets a line of its own, yet both must be found again in
    // the totals at the end of this test.
    SOJobStructure& warranty =
        addJob(*so, "Sam", "Dead on arrival", "Replaced the power board under warranty", 1, 1);
    addPart(warranty, "PWR-1", "Power board", 1, 40);
    addJob(*so, "Lee", "Noisy volume control",
           "Cleaned the volume control and checked every other control on the front panel for "
           "wear and noise",
           0.5f);
    // Two hours and no text for the work performed, so the job covers an empty text as well.
    SOJobStructure& units = addJob(*so, "Sam", "Needs a spare set", "", 2);
    addPart(units, "FUSE", "Fuse 2A", 2, 1.5f);
    // Forty units give more rows than are left on the first page, which forces the break in the
    // middle of one part.
    addPart(units, "TR-5", "Spare transceiver", 40, 10, 40);
    const std::string text = print(*so);
    expectGolden("so_jobs.txt", text);
    EXPECT_TRUE(hasRow(text, "Job #1    Technician: Sam" + std::string(47, ' ') + "WARRANTY"))
        << text;
    // The code of the warranty job's part must be absent although its 40.00 is counted below.
    EXPECT_FALSE(text.find("PWR-1") != std::string::npos) << text;
    // Half an hour at the header's labour rate: 0.50 x 30.00 = 15.00. This job has no parts, so
    // its labour line cannot depend on them.
    EXPECT_TRUE(hasRow(
        text, std::string(22, ' ') + "Labor                            0.50     30.00      15.00"))
        << text;
    EXPECT_NE(std::string::npos, text.find("Page:        2\r\n")) << text;
    // The warranty job's labour and parts are in the sums: 3.5 hours at 30.00, 40 + 3 + 400.
    EXPECT_TRUE(text.find("Total Labor:   105.00") != std::string::npos) << text;
    EXPECT_TRUE(text.find("Total Parts:   443.00") != std::string::npos) << text;
}

// With noGst set, the tax text shows the 7.00 alone, and the total is the subtotal plus that tax:
// 105 + 7 = 112.00.
TEST_F(SOPrintTest, NoGstAndAllPaymentTypes) {
    configRecord->printAllPaymentTypes = 1;
    auto so = sample();
    TSOHeader& h = so->header();
    h.noGst = 1;
    h.gst = 0;
    h.subtotal = 105;
    h.checkTendered = 10;
    h.cardTendered = 5.25f;
    h.onAccount = 3;
    const std::string text = print(*so);
    expectGolden("so_no_gst.txt", text);
    EXPECT_TRUE(text.find("Tax: 7.00      Total:     112.00") != std::string::npos) << text;
    EXPECT_TRUE(hasRow(text,
                       "     Cash:     20.00   Check:     10.00   Charge:      5.25  "
                       "Account:       3.00"))
        << text;
}

// Wider than the page, a job text that would start at the page length goes to the next page.
TEST_F(SOPrintTest, AJobTextAtThePageLengthStartsTheNextPage) {
    auto so = sample();
    // Zero hours still give a labour line, so each job takes four rows: title, indications, work
    // and labour.
    for (int j = 0; j < 11; ++j) addJob(*so, "Sam", "Hums", "Fixed", 0);
    const std::string text = print(*so);
    const std::vector<std::string> rows = reportLines(text);
    // Eleven jobs of three rows and a labour line each: the ninth job ends at row 55.
    ASSERT_GT(rows.size(), 60u);
    // Page 1 has 20 rows above the first job, and eight jobs of four rows follow: 20 + 32 = 52.
    // The indications take row 53, the last one of the page.
    EXPECT_EQ("Job #9    Technician: Sam", rows[52]) << text;
    EXPECT_EQ("          Hums", rows[53]) << text;
    EXPECT_NE(std::string::npos, rows[54 + 4].find("Page:        2")) << text;
    // The work text would fall on row 54, which is the page length. It moves past the 20 header
    // rows of page 2 instead, to row 74.
    EXPECT_EQ("          Fixed", rows[54 + 20]) << text;
}

TEST_F(SOPrintTest, WrappingAtSixty) {
    const std::string letters70(70, 'x');
    const std::string sixty(60, 'a');
    // Exactly 60 characters before the last blank: 30 + 1 + 29. The break falls on that blank,
    // which is kept at the start of the next row, hence " cc".
    const std::string words = std::string(30, 'a') + " " + std::string(29, 'b') + " cc";
    struct Case {
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {sixty, {sixty}},
        {sixty + "b", {sixty, "b"}},
        {words, {std::string(30, 'a') + " " + std::string(29, 'b'), " cc"}},
        {"", {""}},
        {"A " + letters70, {"A", " " + std::string(59, 'x'), std::string(11, 'x')}},
    };
    // The cases also fix the edges: 60 characters stay one row, a 61st without a blank is cut off,
    // and an empty text gives one empty row. In the last case the blank left in front takes one of
    // the 60 places, so 59 letters fit and 11 remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.rows, SOFunc::wrapRows(c.text));
    }
}

TEST_F(SOPrintTest, LayoutFileWithAFooterOfThreeLines) {
    // Each entry gives a field number, its printf format and its type. The numbers after the
    // quoted rows of SO.DEF refer to these entries.
    dir.write("FORMAT.DEF",
              "9,%-s,VString\r\n10,%s,VString\r\n11,%s,VString\r\n12,%ld,VLong\r\n"
              "19,%s,VString\r\n29,%s,VString\r\n37,%d,VInt\r\n41,%6.2f,VFloat\r\n"
              "42,%-15s,VString\r\n43,%-20.20s,VString\r\n44,%c,VChar\r\n46,%7.2f,VFloat\r\n"
              "47,%7.2f,VFloat\r\n48,%7.2f,VFloat\r\n49,%7.2f,VFloat\r\n50,%6.2f,VFloat\r\n"
              "51,%5.2f,VFloat\r\n52,%s,VString\r\n53,%s,VString\r\n56,%s,VString\r\n"
              "57,%ld,VLong\r\n61,%8.2f,VFloat\r\n62,%8.2f,VFloat\r\n63,%8.2f,VFloat\r\n"
              "64,%8.2f,VFloat\r\n65,%8.2f,VFloat\r\n66,%8.2f,VFloat\r\n67,%8.2f,VFloat\r\n"
              "68,%d,VInt\r\n70,%8.2f,VFloat\r\n73,%6.2f,VFloat\r\n");
    // With this file in the test's directory, printSO follows it instead of the built-in form. A
    // caret in a quoted row is the place of a field, and the numbers behind the row name the
    // fields in order. Both files must be written before print() is called.
    dir.write("SO.DEF",
              "#LENGTH 40\r\n"
              "#HEADER\r\n"
              "\"SERVICE ORDER for ^                      page ^   \",9,37\r\n"
              "&COMPRESSED\r\n"
              "\"Date ^          Customer ^       phone ^        \",29,12,19\r\n"
              "&RELEASE\r\n"
              "#ITEM\r\n"
              "\"^ ^               ^                    ^^       ^       ^       ^      ^\",68,42,"
              "43,44,41,46,47,48,50,73\r\n"
              "#SERIAL\r\n"
              "\"      unit ^                stock no ^     \",56,57\r\n"
              "#FOOTER\r\n"
              "\"Tax+GST ^        Total ^        \",61,62\r\n"
              "\"Cash ^        Check ^        Charge ^        Account ^        \",63,64,65,66\r\n"
              "\"Paid ^        Balance ^        \",70,67\r\n");
    auto so = sample();
    SOJobStructure& job = addJob(*so, "Sam", "Hums", "Replaced the fuse", 1.5f);
    addPart(job, "FUSE", "Fuse 2A", 2, 1.5f);
    addPart(job, "TR-5", "Spare transceiver", 1, 10, 2);
    const std::string text = print(*so);
    expectGolden("so_layout.txt", text);
    // Labour is a line of its own; the last part is printed once.
    EXPECT_NE(std::string::npos, text.find("Labor           Labor")) << text;
    // Counts each occurrence of the description, because a plain find would not notice a part that
    // is printed a second time.
    std::size_t count = 0;
    for (std::size_t at = text.find("Spare transceiver"); at != std::string::npos;
         at = text.find("Spare transceiver", at + 1))
        ++count;
    EXPECT_EQ(1u, count) << text;
    // 40 rows less the footer's 3 less 6: the blank rows stop at row 31.
    const std::vector<std::string> rows = reportLines(text);
    // Rows 0 to 30 come before the footer and its three rows follow: 31 + 3 = 34. The first footer
    // row holds tax and GST together, 7 + 5 = 12.00.
    ASSERT_EQ(34u, rows.size()) << text;
    EXPECT_EQ(0u, rows[31].find("Tax+GST    12.00")) << text;
}

// A part or unit taken off at completion is neither billed nor printed; the layout's part count
// leaves it out as well.
TEST_F(SOPrintTest, WhatWasTakenOffIsNotPrinted) {
    dir.write("FORMAT.DEF", "68,%d,VInt\r\n");
    // No #ITEM section, so the footer's count is the one trace of the parts in this layout.
    dir.write("SO.DEF", "#HEADER\r\n\"head\"\r\n#FOOTER\r\n\"parts ^\",68\r\n");
    auto so = sample();
    SOJobStructure& job = addJob(*so, "Sam", "", "", 0);
    addPart(job, "FUSE", "Fuse 2A", 2, 1.5f);
    // The flag is set after addPart has computed the totals, as is the deleted mark of the unit
    // below.
    addPart(job, "KNOB", "Volume knob", 1, 4).removed = 1;
    TLineItem& set = addPart(job, "TR-5", "Spare transceiver", 1, 10, 2);
    (*set.serials->at(1))->deleted = 1;
    // Brings the totals in line with the two marks set since the last addPart.
    SOFunc::computeJobTotals(job);
    const std::string layout = print(*so);
    // Counts lines, not pieces: FUSE and TR-5 make 2, while their quantities would add up to 3.
    // KNOB is left out.
    EXPECT_TRUE(hasRow(layout, "parts 2")) << layout;
    // Without the layout file the same SO prints in the built-in form, which shows codes and
    // serial numbers.
    std::remove(dir.file("SO.DEF").c_str());
    const std::string text = print(*so);
    EXPECT_NE(std::string::npos, text.find("     FUSE ")) << text;
    EXPECT_EQ(std::string::npos, text.find("KNOB")) << text;
    EXPECT_NE(std::string::npos, text.find("Serial #: SN-101")) << text;
    EXPECT_EQ(std::string::npos, text.find("SN-102")) << text;
}

// The mark of a part line: taxable parts of an SO that is not tax exempt; the labour line
// after it has none.
TEST_F(SOPrintTest, ThePartMarkFollowsTaxableAndExempt) {
    dir.write("FORMAT.DEF", "42,%s,VString\r\n44,%c,VChar\r\n");
    // A field covers the blanks behind its caret rather than pushing them along. The bracket is
    // six columns after the first caret, so FUSE leaves two blanks and Labor leaves one.
    dir.write("SO.DEF", "#ITEM\r\n\"^     [^]\",42,44\r\n#FOOTER\r\n\"end\"\r\n");
    struct Case {
        uint8_t flags, exempt;
        const char* row;
    } cases[] = {{kTaxable, 0, "FUSE  [*]"}, {kTaxable, 1, "FUSE  [ ]"}, {0, 0, "FUSE  [ ]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto so = sample();
        so->header().taxExempt = c.exempt;
        // The one hour produces the labour line, which is checked along with the part's own.
        SOJobStructure& job = addJob(*so, "Sam", "", "", 1);
        addPart(job, "FUSE", "Fuse 2A", 1, 1).taxFlags = c.flags;
        const std::string text = print(*so);
        EXPECT_TRUE(hasRow(text, c.row)) << text;
        // Holds in all three cases, so the star of the part before it must not carry over to the
        // labour line.
        EXPECT_TRUE(hasRow(text, "Labor [ ]")) << text;
    }
}

}  // namespace
