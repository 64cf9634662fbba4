// The service-order reports on the report device in file mode, over SOs saved as the service
// order commands save them. After a meant change, write the golden files again with
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build -R SOReportsTest.Golden
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sales/CustKeys.h"
#include "service/SOReports.h"
#include "service/ServiceResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TCustomer.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace sotest;

namespace {

// Shortens the calls by fixing the directory of the golden files.
void expectGolden(const char* name, const std::string& text) {
    invtest::expectGolden(name, text, "tests/service/golden");
}

// One job of a fixture SO.
struct JobSpec {
    // Counts from 0; the reports print one more, so number 29 appears as "Job #30".
    int16_t number = 0;
    uint8_t warranty = 0;
    uint8_t completed = 0;
    std::string indications;
    std::string work;
    float hours = 0;
    // The unique_ptrs make JobSpec movable but not copyable. Vectors of it are therefore created
    // with their size and filled in place, not written as a braced list, and are passed on with
    // std::move.
    std::vector<std::unique_ptr<TLineItem>> lines;
};

// A line from part() with the amounts the sales and warranty reports need. Price and cost are per
// piece.
std::unique_ptr<TLineItem> priced(const char* code, float quantity, float price, float cost,
                                  uint8_t taxFlags, int16_t serialized = 0) {
    auto line = part(code, quantity, serialized);
    line->price = price;
    line->cost = cost;
    line->taxFlags = taxFlags;
    return line;
}

// Saves SOs to the test's files first, then runs the reports over them. addSOJobs writes any SO,
// addSO is the short form for one job, buildStore sets up the shared data of the golden files, and
// report() returns the printed text.
class SOReportsTest : public ServiceTest {
  protected:
    SOReportsTest() {
        setFieldText(configRecord->companyName, "Corner Radio");
        // A fixed day keeps the current date from changing the reports between runs, which the
        // golden files could not stand.
        Env::install(&day_);
        // The application object gives the column headings of the string table.
        start({});
    }

    // An SO of the given jobs saved as the commands save it.
    void addSOJobs(int32_t number, std::vector<JobSpec> specs, uint8_t status,
                   const char* completed = "", int32_t customer = 0, uint8_t taxExempt = 0,
                   uint8_t noGst = 0) {
        // Each SO is saved through a session of its own, in this order: header, its record, its
        // keys, then jobs with their lines.
        Session s;
        s.so.clearHeader();
        TSOHeader& h = s.so.header();
        h.soNumber = number;
        h.status = status;
        h.customerNumber = customer;
        h.taxExempt = taxExempt;
        // With the 5 percent GST below, a taxable 10.00 gives 1.00 tax and 0.50 GST, the figures
        // that SalesTotalsFollowTheTaxFlagsAndSerialCosts expects.
        h.localTaxRate = 10;
        h.noGst = noGst;
        h.gstRate = 5;
        h.labourRate = 40;
        setFieldText(h.completionDate, completed);
        setFieldText(h.manufacturer, "ACME");
        setFieldText(h.model, "X100");
        setFieldText(h.serialNumber, "SN1");
        // Written with slashes, unlike the other dates of the header, which are stored as year,
        // month, day.
        setFieldText(h.purchaseDate, "01/15/1994");
        setFieldText(h.soDate, "19950301");
        setFieldText(h.dateDue, "19950305");
        // The header must be filled in by now, because this writes it. The returned position goes
        // into the keys.
        const int32_t at = s.so.writeInfo(s.info, 0);
        s.so.addInfoKey(number, at);
        // Status 0 is an open SO. It gets a second key among the outstanding ones, while a
        // completed SO is reached through its number alone.
        if (status == 0) s.so.addOutstandingKey(number, at);
        for (JobSpec& spec : specs) {
            addJob(s, spec.number, std::move(spec.lines));
            // Takes the last job as the one just added. The callers give job numbers in rising
            // order; keep that when adding specs.
            SOJobStructure& job = **s.so.jobs().at(s.so.jobs().count() - 1);
            job.warranty = spec.warranty;
            job.completed = spec.completed;
            job.labourHours = spec.hours;
            setFieldText(job.jobCode, "REPAIR");
            setFieldText(job.technician, "Tom");
            setFieldText(job.indications, spec.indications);
            setFieldText(job.workPerformed, spec.work);
        }
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with an SO whose jobs are not saved.
        ASSERT_EQ(1, s.so.saveJobs(s.jobs, s.items));
    }

    // The store of the golden reports.
    void buildStore() {
        // The quantities are larger than what the SOs below use. TV is the one serialized code.
        TStockCode a = stockCode("A", 20), b = stockCode("B", 20), t = stockCode("T", 20),
                   n = stockCode("N", 20), tv = stockCode("TV", 5);
        setFieldText(a.description, "Fuse 2A");
        setFieldText(b.description, "Drive belt");
        setFieldText(t.description, "Tape head");
        setFieldText(n.description, "Knob");
        setFieldText(tv.description, "Portable TV");
        for (TStockCode* c : {&a, &b, &t, &n, &tv}) setFieldText(c->manufacturer, "PARTCO");
        setFieldText(a.category, "ELEC");
        setFieldText(a.model, "F2");
        tv.serialized = 1;
        seedCodes({a, b, t, n, tv});
        TSerialStruct u1 = unit("TV", "TV-001", 53, 1), u2 = unit("TV", "TV-002", 53, 1);
        u1.stockNumber = 101;
        // The two units cost 30 and 35, together 65, while the sales line for them has a cost of
        // 0. A cost of 65 in a report can therefore come only from the units.
        u1.cost = 30;
        u2.stockNumber = 102;
        u2.cost = 35;
        // The offsets come back in the order of the units, and the set of SO 53 relies on that
        // when it pairs them by index.
        const std::vector<int32_t> units = seedUnits({u1, u2});
        const int32_t smith = addCustomer("SMITH", "ANN");
        const int32_t jones = addCustomer("JONES", "BOB");

        std::vector<JobSpec> open42(1);
        open42[0].indications = "No picture";
        open42[0].lines.push_back(priced("A", 2, 1.5f, 0.5f, 1));
        addSOJobs(42, std::move(open42), 0, "", smith);
        // An open SO with one job completed and one not, so the list has to show the state of each
        // job and not just that of the SO.
        std::vector<JobSpec> open43(2);
        open43[0].indications = "Hums";
        open43[0].completed = 1;
        open43[0].lines.push_back(priced("A", 3, 1.5f, 0.5f, 1));
        open43[1].number = 1;
        open43[1].indications = "Belt slips";
        open43[1].lines.push_back(priced("B", 1, 4, 2, 1));
        addSOJobs(43, std::move(open43), 0, "", jones);
        // Long enough to run over the end of a page within a single SO: 29 jobs of three rows and
        // one of two make 89 rows.
        std::vector<JobSpec> open44(30);
        for (int16_t j = 0; j < 30; ++j) {
            open44[j].number = j;
            // Three rows each; the last job's text has no blank and takes two rows of 90.
            const std::string word = "job" + std::to_string(j + 1) + std::string(50, 'w');
            open44[j].indications =
                j == 29 ? std::string(180, 'z') : word + " " + word + " " + word;
        }
        addSOJobs(44, std::move(open44), 0, "", smith);

        std::vector<JobSpec> taxable(1);
        // Flags of 3 make this line taxable and the next one, with 0, non-taxable: 10.00 against 2
        // x 20 = 40.00.
        taxable[0].lines.push_back(priced("T", 1, 10, 4, 3));
        taxable[0].lines.push_back(priced("N", 2, 20, 5, 0));
        addSOJobs(50, std::move(taxable), 1, "19950315", jones);
        std::vector<JobSpec> exempt(1);
        // The same flags of 3 as in SO 50, but the SO is tax exempt, so the line's flags alone do
        // not decide.
        exempt[0].lines.push_back(priced("T", 1, 30, 4, 3));
        addSOJobs(51, std::move(exempt), 1, "19950315", jones, 1);
        std::vector<JobSpec> noGst(1);
        noGst[0].lines.push_back(priced("T", 2, 40, 4, 3));
        // Dated the 20th: in the month's report, but outside the daily report of the 15th.
        addSOJobs(52, std::move(noGst), 1, "19950320", smith, 0, 1);
        std::vector<JobSpec> warranty(4);
        for (int16_t j = 0; j < 4; ++j) {
            warranty[j].number = j;
            // The third job is no warranty job, though it sits between others that are. The
            // warranty report has to choose by job, not by SO.
            warranty[j].warranty = j == 2 ? 0 : 1;
            warranty[j].completed = 1;
            warranty[j].hours = 1.5f;
            warranty[j].indications = "Dead set, job " + std::to_string(j + 1);
            warranty[j].work = "Replaced parts";
        }
        warranty[0].lines.push_back(priced("A", 1, 1.5f, 0.5f, 1));
        // The set's two units, as the parts dialog chose them: their costs make its serial cost.
        auto set = priced("TV", 2, 100, 0, 1, 1);
        for (std::size_t u = 0; u < units.size(); ++u) {
            // A copy for the line, since the list takes a raw pointer and u1 and u2 are locals
            // that end with this function.
            auto* chosen = new TSerialStruct(u == 0 ? u1 : u2);
            // Ties the copy to the unit saved by seedUnits.
            chosen->loadedOffset = units[u];
            set->serials->insert(chosen);
        }
        warranty[1].lines.push_back(std::move(set));
        warranty[2].lines.push_back(priced("N", 1, 20, 5, 0));
        warranty[3].lines.push_back(priced("B", 1, 4, 2, 1));
        addSOJobs(53, std::move(warranty), 1, "19950315", smith);
    }
    // Both ends belong to the range, so the same date twice means one day. The dates must be in
    // the stored form, such as 19950315.
    static void range(SOReports& r, const char* begin, const char* end) {
        setFieldText(r.criteria.dateBegin, begin);
        setFieldText(r.criteria.dateEnd, end);
    }

    // A saved SO of one job of the lines.
    void addSO(int32_t number, std::vector<std::unique_ptr<TLineItem>> lines, uint8_t status,
               const char* completed = "", int32_t customer = 0, uint8_t taxExempt = 0,
               uint8_t noGst = 0) {
        // One job with number 0, not under warranty and not completed, even if the SO itself has
        // status 1.
        std::vector<JobSpec> one(1);
        one[0].lines = std::move(lines);
        addSOJobs(number, std::move(one), status, completed, customer, taxExempt, noGst);
    }

    // Runs the body between startDoc and endDoc and returns what was written. Each call makes new
    // SOReports, so a date range set in one body does not carry over to the next report.
    template <class Body>
    std::string report(Body body) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The device is gone at the end of this block, before the file is read. The reports
            // object is declared after it and so is destroyed first.
            auto device = std::make_unique<zAbstractPrinterDisplay>();
            device->outputToFile(nullptr, createReportFile(path), path.c_str());
            SOReports reports(nullptr);
            device->startDoc("SO Report");
            body(reports, *device);
            device->endDoc();
        }
        return readReportFile(path);
    }
    static std::vector<std::string> lines(const std::string& text) { return reportLines(text); }
    // Matches a whole row, so a wrong column fails even when the words are right.
    static bool hasLine(const std::string& text, const std::string& wanted) {
        for (const std::string& l : lines(text))
            if (l == wanted) return true;
        return false;
    }

    // The rows of each page: from its header's first row (headerRow rows above "Page: ") to the
    // next page's.
    static std::vector<int> pageLengths(const std::string& text, int headerRow) {
        // Page titles at rows 3 and 63 of 80 rows, with a headerRow of 3, give starts 0 and 60,
        // and so the lengths 60 and 20.
        const std::vector<std::string> all = lines(text);
        std::vector<int> starts;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind("Page: ", 0) == 0) starts.push_back(int(i) - headerRow);
        // The end of the text closes the last page. Without any page row this is the sole entry
        // and the result is empty, so callers check the number of pages before they look at the
        // lengths.
        starts.push_back(int(all.size()));
        std::vector<int> lengths;
        for (std::size_t p = 0; p + 1 < starts.size(); ++p)
            lengths.push_back(starts[p + 1] - starts[p]);
        return lengths;
    }

  private:
    // Installed by address in the constructor, so it is a member and lasts through the test body.
    invtest::FixedDay day_;
};

// Needs no files or settings, so it runs without the fixture.
TEST(SOReportWrap, BreaksAtTheLastBlankWithinNinetyElseCuts) {
    // An empty text gives one empty row, not an empty list.
    EXPECT_EQ(std::vector<std::string>{""}, wrapReportText("", 90));
    // Exactly two full rows; no empty third row may follow.
    const std::string solid(180, 'x');
    EXPECT_EQ((std::vector<std::string>{std::string(90, 'x'), std::string(90, 'x')}),
              wrapReportText(solid, 90));
    // Only a leading blank in the first 91 characters: the rest is cut, not looped on.
    const std::string leading = " " + std::string(100, 'y');
    EXPECT_EQ((std::vector<std::string>{" " + std::string(89, 'y'), std::string(11, 'y')}),
              wrapReportText(leading, 90));
    // The blank at position 85 is the last one that fits. It stays in front of the next row
    // instead of being dropped.
    const std::string words = std::string(85, 'a') + " " + std::string(10, 'b');
    EXPECT_EQ((std::vector<std::string>{std::string(85, 'a'), " " + std::string(10, 'b')}),
              wrapReportText(words, 90));
}

// Both calls return 1 although there is nothing to list: an empty report is not a failure.
TEST_F(SOReportsTest, NoOpenSOsPrintNothingForTheListAndAZeroTotalForParts) {
    seedCodes({stockCode("A", 10)});
    const std::string open = report(
        [](SOReports& r, zAbstractPrinterDisplay& o) { EXPECT_EQ(1, r.printOutstanding(o)); });
    // Blanks, line ends and form feeds are allowed; any other character would mean a title or row
    // was printed.
    EXPECT_EQ(std::string::npos, open.find_first_not_of(" \n\f"));
    const std::string parts =
        report([](SOReports& r, zAbstractPrinterDisplay& o) { EXPECT_EQ(1, r.printParts(o)); });
    // 111 blanks and 21 characters end the row at column 132.
    EXPECT_TRUE(hasLine(parts, std::string(111, ' ') + "Totals:          0.00")) << parts;
    EXPECT_NE(std::string::npos, parts.find("Service Order Parts Allocations"));
}

TEST_F(SOReportsTest, OpenSOListsItsRowAndJobs) {
    seedCodes({stockCode("A", 10)});
    const int32_t smith = addCustomer("SMITH", "ANN");
    // An SO without any part must still be listed, with its job.
    std::vector<std::unique_ptr<TLineItem>> none;
    addSO(42, std::move(none), 0, "", smith);
    const std::string text = report(
        [](SOReports& r, zAbstractPrinterDisplay& o) { EXPECT_EQ(1, r.printOutstanding(o)); });
    // The stored 19950301 and 19950305 come out as month, day and year with slashes. The name is
    // put together from the customer record that the SO refers to by number.
    EXPECT_TRUE(hasLine(text,
                        "42       SMITH, ANN                               ACME                    "
                        "       X100       SN1                03/01/1995 03/05/1995"))
        << text;
    EXPECT_TRUE(hasLine(text, "     Job #1    Open")) << text;
}

// Quantities 2 and 3 of A must merge into one row of 5.00. The 7 of B belong to a completed SO and
// may appear neither as a row nor in the total.
TEST_F(SOReportsTest, ACodeOnTwoOpenSOsIsListedOnceWithTheSum) {
    TStockCode a = stockCode("A", 10);
    setFieldText(a.description, "Fuse");
    seedCodes({a, stockCode("B", 10)});
    addSO(1, parts({{"A", 2}}), 0);
    addSO(2, parts({{"A", 3}}), 0);
    addSO(3, parts({{"B", 7}}), 1, "19950315");
    const std::string text =
        report([](SOReports& r, zAbstractPrinterDisplay& o) { EXPECT_EQ(1, r.printParts(o)); });
    int rows = 0;
    for (const std::string& l : lines(text)) {
        // The two blanks keep out rows that merely begin with a word in A.
        if (l.rfind("A  ", 0) == 0) {
            ++rows;
            // The quantity fills the last nine columns, right-aligned.
            EXPECT_EQ("     5.00", l.substr(l.size() - 9));
            EXPECT_NE(std::string::npos, l.find("Fuse"));
        }
        EXPECT_NE(0u, l.rfind("B  ", 0)) << "a completed SO's part is not allocated";
    }
    EXPECT_EQ(1, rows);
    EXPECT_TRUE(hasLine(text, std::string(111, ' ') + "Totals:          5.00")) << text;
}

TEST_F(SOReportsTest, SalesTotalsFollowTheTaxFlagsAndSerialCosts) {
    seedCodes({stockCode("T", 10), stockCode("N", 10), stockCode("S", 10)});
    auto taxed = part("T", 1);
    taxed->price = 10;
    taxed->taxFlags = 3;
    auto plain = part("N", 1);
    plain->price = 20;
    std::vector<std::unique_ptr<TLineItem>> first;
    first.push_back(std::move(taxed));
    first.push_back(std::move(plain));
    addSO(1, std::move(first), 1, "19950315");
    auto exempt = part("T", 1);
    exempt->price = 30;
    exempt->taxFlags = 3;
    std::vector<std::unique_ptr<TLineItem>> second;
    second.push_back(std::move(exempt));
    // Tax exempt and without GST: its 30.00 joins the 20.00 of the plain line as non-taxable,
    // which makes the 50 below.
    addSO(2, std::move(second), 1, "19950315", 0, 1, 1);
    // Out of the range, and open: never counted.
    addSO(3, parts({{"N", 5}}), 1, "19950316");
    addSO(4, parts({{"N", 5}}), 0);

    SOReports reports(nullptr);
    setFieldText(reports.criteria.dateBegin, "19950315");
    setFieldText(reports.criteria.dateEnd, "19950315");
    // With a null device the engine only fills the totals. Quantity is 1 + 1 + 1 = 3, so the fives
    // of SOs 3 and 4 are left out.
    ASSERT_EQ(1, reports.salesEngine(nullptr, CM_REPORTS_SERVICE_SUMMARY_DAILY));
    EXPECT_FLOAT_EQ(10, reports.totals.taxable);
    EXPECT_FLOAT_EQ(50, reports.totals.nonTaxable);
    EXPECT_FLOAT_EQ(1, reports.totals.tax);
    EXPECT_FLOAT_EQ(0.5f, reports.totals.gst);
    EXPECT_FLOAT_EQ(3, reports.totals.quantity);

    // Runs the same object again over a day without SOs. The totals must start from zero on each
    // run, or those of the 15th would still be there.
    setFieldText(reports.criteria.dateBegin, "19950320");
    setFieldText(reports.criteria.dateEnd, "19950320");
    ASSERT_EQ(1, reports.salesEngine(nullptr, CM_REPORTS_SERVICE_SUMMARY_DAILY));
    EXPECT_FLOAT_EQ(0, reports.totals.gross());
    EXPECT_FLOAT_EQ(0, reports.totals.cost);
}

TEST_F(SOReportsTest, MonthTitleAndTotalsRows) {
    seedCodes({stockCode("N", 10)});
    // Two pieces at 20 sell for 40.00 and cost 10.00, which leaves 30.00. In the totals row the
    // 2.00 is the quantity, and both taxes are zero because the line is not taxable.
    auto plain = part("N", 2);
    plain->price = 20;
    plain->cost = 5;
    std::vector<std::unique_ptr<TLineItem>> lines1;
    lines1.push_back(std::move(plain));
    addSO(7, std::move(lines1), 1, "19950310");
    const std::string text = report([](SOReports& r, zAbstractPrinterDisplay& o) {
        setFieldText(r.criteria.dateBegin, "19950301");
        setFieldText(r.criteria.dateEnd, "19950331");
        EXPECT_EQ(1, r.salesEngine(&o, CM_REPORTS_SERVICE_MTD_SALES));
    });
    // The title takes its month from the date range, not from the current day.
    EXPECT_NE(std::string::npos, text.find("MTD SO Sales Report for 03/1995")) << text;
    EXPECT_TRUE(
        hasLine(text, std::string(51, ' ') + "Totals:" + std::string(10, ' ') +
                          "     40.00      2.00      0.00      0.00       10.00       30.00"))
        << text;
    EXPECT_TRUE(hasLine(text, std::string(34, ' ') + "Total Non-Taxable Sales:" +
                                  std::string(8, ' ') + "       40.00"))
        << text;
}

// The reports share one store, built once. The first two take no dates; the others set their range
// in the body.
TEST_F(SOReportsTest, GoldenReportsOverOneStore) {
    buildStore();
    expectGolden("open_sos.txt", report([](SOReports& r, zAbstractPrinterDisplay& o) {
                     EXPECT_EQ(1, r.printOutstanding(o));
                 }));
    expectGolden("parts_allocated.txt", report([](SOReports& r, zAbstractPrinterDisplay& o) {
                     EXPECT_EQ(1, r.printParts(o));
                 }));
    expectGolden("warranty_jobs.txt", report([](SOReports& r, zAbstractPrinterDisplay& o) {
                     range(r, "19950301", "19950331");
                     EXPECT_EQ(1, r.printWarrantyJobs(o));
                 }));
    expectGolden("daily_sales.txt", report([](SOReports& r, zAbstractPrinterDisplay& o) {
                     // Covers SOs 50, 51 and 53. The month's report below adds SO 52 of the 20th.
                     range(r, "19950315", "19950315");
                     EXPECT_EQ(1, r.salesEngine(&o, CM_REPORTS_SERVICE_DAILY_SALES));
                 }));
    expectGolden("mtd_sales.txt", report([](SOReports& r, zAbstractPrinterDisplay& o) {
                     range(r, "19950301", "19950331");
                     EXPECT_EQ(1, r.salesEngine(&o, CM_REPORTS_SERVICE_MTD_SALES));
                 }));
}

TEST_F(SOReportsTest, NoRowAtOrPastThePageLimit) {
    buildStore();
    const std::string open = report(
        [](SOReports& r, zAbstractPrinterDisplay& o) { EXPECT_EQ(1, r.printOutstanding(o)); });
    const std::vector<int> listPages = pageLengths(open, 3);
    // Two pages are required, as a single one would say nothing about the break.
    ASSERT_EQ(2u, listPages.size());
    for (int rows : listPages) EXPECT_LE(rows, 75);
    // The 180 characters without a blank: two rows of 90.
    EXPECT_TRUE(hasLine(open, "     Job #30   Open           " + std::string(90, 'z')));
    EXPECT_TRUE(hasLine(open, std::string(30, ' ') + std::string(90, 'z')));

    std::vector<JobSpec> many(12);
    for (int16_t j = 0; j < 12; ++j) {
        many[j].number = j;
        many[j].warranty = 1;
        // Each text has 125 characters and so needs more than one row. Twelve such jobs are meant
        // to run over a page, with breaks falling inside a job's text.
        many[j].indications = std::string(60, 'i') + " " + std::string(60, 'i') + " end";
        many[j].work = std::string(60, 'w') + " " + std::string(60, 'w') + " end";
        many[j].lines.push_back(priced("A", 1, 1.5f, 0.5f, 1));
    }
    // Dated in April, while the store's completed SOs are all in March, so the range below picks
    // out this SO alone.
    addSOJobs(60, std::move(many), 1, "19950401");
    const std::string warranty = report([](SOReports& r, zAbstractPrinterDisplay& o) {
        range(r, "19950401", "19950430");
        EXPECT_EQ(1, r.printWarrantyJobs(o));
    });
    const std::vector<int> warrantyPages = pageLengths(warranty, 2);
    // At least two pages, or the limit of 55 would not have been put to the test. The page row is
    // two rows below the top of this report's header, against three for the open list.
    ASSERT_GE(warrantyPages.size(), 2u) << warranty;
    for (int rows : warrantyPages) EXPECT_LE(rows, 55) << warranty;
}

}  // namespace
