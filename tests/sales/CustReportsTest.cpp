// The customer reports over small data directories: the gathering and its criteria, the zip
// code count and the customer list against golden report files, the export's bytes, the
// mailing labels read back from their PDF and the purchase history. After a meant change of a
// report, KV_UPDATE_GOLDEN=1 ctest --test-dir build -R CustReports rewrites the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "platform/zPrinterDisplay.h"
#include "sales/CustKeys.h"
#include "sales/CustReports.h"
#include "sales/SalesResources.h"
#include "services/zAbstractPrinterDisplay.h"
#include "services/zLabelDisplay.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/TConfig.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ProgressFaults.h"
#include "tests/support/ReportFiles.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/ToolOutput.h"

using recordtest::cancelAtStep;
using recordtest::ScriptedUi;

namespace {

// The defaults let a test name just the fields it is about. Designated initializers must follow
// the order of declaration, so moving a field here breaks calls such as {.last, .zip, .number,
// .street2}.
struct Customer {
    std::string last = "", first = "", zip = "", city = "Springfield", state = "IL";
    int32_t number = 0;  // 0: the next number
    std::string street1 = "1 Main St", street2 = "", phone = "555-123-4567";
};

// Takes the text apart at CR LF pairs and drops the pairs. Blank lines stay as empty strings, so
// an index into the result counts them too. Text after the last CR LF is not returned:
// "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

// Takes the left side by value, so appending leaves the caller's vector as it was. playExport uses
// it to put a test's own steps after the common ones.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The search goes on one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One item line for addInvoice. The code is a borrowed pointer, which the string literals passed
// by the tests outlive.
struct Line {
    const char* code;
    float quantity, price;
};

// An invoice saved with its keys.
void addInvoice(int32_t number, int32_t customer, const char* date, std::vector<Line> lines) {
    InvoiceFunc f(nullptr);
    // Both files and their indexes are opened before anything is written, because the records and
    // their keys are written in turn below.
    const int headers = f.openHeaderFile(FileServices::kReadWrite);
    const int items = f.openItemFile(FileServices::kReadWrite);
    f.openIndexes();
    f.clearHeader();
    f.header().number = number;
    f.header().customerNumber = customer;
    setFieldText(f.header().date, date);
    // The header is written before its keys, since the keys are made with the value the write
    // returns.
    const int32_t at = f.writeHeader(headers, 0);
    // A failed ASSERT returns from this helper alone and the calling test goes on. It also needs a
    // function returning void, which is why addInvoice gives nothing back.
    ASSERT_GT(at, 0);
    ASSERT_EQ(1, f.addHeaderKeys(number, date, at));
    for (const Line& l : lines) {
        // Cleared for each line, so that no value of the line before is carried into the next
        // record.
        f.clearItem();
        f.item().number = number;
        setFieldText(f.item().stockCode, l.code);
        f.item().quantity = l.quantity;
        f.item().unitPrice = l.price;
        const int32_t itemAt = f.writeItem(items, 0);
        ASSERT_GT(itemAt, 0);
        ASSERT_EQ(1, f.addItemKey(number, itemAt));
    }
    f.closeIndexes();
    f.closeItemFile();
    f.closeHeaderFile();
}

// Whether some line of the text holds both parts.
bool onOneLine(const std::string& text, const char* a, const char* b) {
    std::size_t start = 0;
    // The last piece has no line feed after it: end is then npos, substr takes the rest of the
    // text, and the piece is still checked before the loop condition ends the search. For "a b\nc"
    // the pieces are "a b" and "c". The start computed from npos is not used again.
    for (std::size_t end = 0; end != std::string::npos; start = end + 1) {
        end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
}

// Shared ground for the report tests: it writes customers straight to the data files, runs one
// part of CustReports on them and returns the outcome as text. The derived fixtures add scripted
// dialogs where a whole command is played.
class CustReportsTest : public ScriptedProgramTest {
  protected:
    CustReportsTest() : env_(day_), ui_(scriptedUi) {
        // An empty script is enough for tests that call the report methods directly. Tests that go
        // through dialogs call start again with their own steps, and the records added before that
        // call stay in place.
        start({});
        setFieldText(configRecord->companyName, "Corner Radio");
    }

    // Writes a live customer with its keys, as New Customer leaves it: its number.
    static int32_t add(const Customer& spec) {
        // EXPECT is used throughout, not ASSERT, because this function returns a value and ASSERT
        // can only stand in a void one.
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, spec.last);
        setFieldFull(c.firstName, spec.first);
        setFieldFull(c.shipStreet1, spec.street1);
        setFieldFull(c.shipStreet2, spec.street2);
        setFieldFull(c.shipCity, spec.city);
        setFieldFull(c.shipState, spec.state);
        setFieldFull(c.shipZip, spec.zip);
        setFieldFull(c.phone, spec.phone);
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        // The number must be in the record before append, which writes the record together with
        // its keys. In a fresh directory the numbers run 1, 2, 3 in the order of the calls, and
        // many tests below count on that.
        c.number = spec.number != 0 ? spec.number : cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }

    // The gathered customers as "number name", in list order.
    std::vector<std::string> gathered(int16_t sort, const char* customerBegin = "",
                                      const char* customerEnd = "", const char* zipBegin = "",
                                      const char* zipEnd = "") {
        CustReports reports(nullptr);
        CriteriaFunc::setBound(reports.criteria.customerBegin, customerBegin);
        CriteriaFunc::setBound(reports.criteria.customerEnd, customerEnd);
        CriteriaFunc::setBound(reports.criteria.zipBegin, zipBegin);
        CriteriaFunc::setBound(reports.criteria.zipEnd, zipEnd);
        // The order of the result comes from the list, which is built with the sort; the criteria
        // here carry just the four bounds.
        CustomerList list(sort);
        EXPECT_EQ(1, reports.gatherCustomers(list));
        std::vector<std::string> out;
        // The number stands first so that a test can read it back with std::stoi, which stops at
        // the blank after it.
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(std::to_string(list[i].number) + " " +
                          std::string(trimmed(fieldText(list[i].name))));
        return out;
    }

    // Runs print between startDoc and endDoc on a device that writes to a file, then returns the
    // file's text. The lambdas passed in return void, so a failed ASSERT in one leaves just the
    // lambda, and endDoc is still reached.
    template <class Print>
    std::string report(Print print) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The device has a block of its own, so it is destroyed before the file is read back
            // and nothing it may still hold is missed.
            zAbstractPrinterDisplay device;
            device.outputToFile(nullptr, createReportFile(path), path.c_str());
            device.startDoc("Customer Report");
            print(device);
            device.endDoc();
        }
        return readReportFile(path);
    }

    std::string zipReport() {
        return report([](zAbstractPrinterDisplay& d) {
            CustReports reports(nullptr);
            EXPECT_EQ(1, reports.printZipCounts(d));
        });
    }

    // The customer list as the command prints it after the criteria.
    std::string customerList(int16_t sort, const char* zipBegin = "", const char* zipEnd = "") {
        return report([&](zAbstractPrinterDisplay& d) {
            CustReports reports(nullptr);
            // The sort goes into the criteria as well as into the list, so that the two agree when
            // the report is printed.
            reports.criteria.sortOrder = sort;
            CriteriaFunc::setBound(reports.criteria.zipBegin, zipBegin);
            CriteriaFunc::setBound(reports.criteria.zipEnd, zipEnd);
            CustomerList list(sort);
            ASSERT_EQ(1, reports.gatherCustomers(list));
            EXPECT_EQ(1, reports.printCustomerList(d, list));
        });
    }

    // Hides the support function of the same name and fixes the golden folder, so a test gives
    // just the file name.
    static void expectGolden(const char* name, const std::string& text) {
        invtest::expectGolden(name, text, "tests/sales/golden");
    }

    // Must stay declared before ui_, which is constructed from it. Members are built in order of
    // declaration and destroyed in reverse, so ui_ is gone before the object it was given.
    ScriptedUi scriptedUi;

  private:
    // Declared before env_ for the same reason: env_ takes it in the constructor. It also makes
    // default dates in the dialogs predictable, such as the 06/03/2026 expected by a purchase
    // history test.
    invtest::FixedDay day_;
    ScopedEnv env_;
    ScopedRecordFileUi ui_;
};

// A plain TEST without the fixture, as the list is filled by hand and no data files are needed.
TEST(CustomerListOrder, EqualKeysKeepTheOrderTheyCameInAndTheListPassesTheCollectionLimit) {
    CustomerList list(kOrderByZip);
    const int32_t count = kMaxCollectionSlots + 100;
    for (int32_t n = 1; n <= count; ++n) {
        PoolPtr<TCustSummaryItem> item = takeCustSummaryItem();
        item->number = n;
        setFieldText(item->zip, n % 2 == 0 ? "20000" : "10000");
        // The item is moved into the list, so it must be filled completely before this call.
        ASSERT_TRUE(list.add(std::move(item)));
    }
    ASSERT_EQ(std::size_t(count), list.size());
    // The odd numbers under 10000 first, each group rising.
    EXPECT_EQ(1, list[0].number);
    EXPECT_EQ(3, list[1].number);
    // These positions hold for an odd count. With a count of 5 the odd numbers 1, 3, 5 take places
    // 0 to 2, the number 2 comes at 5 / 2 + 1 = 3, and the last place holds 4, which is count - 1.
    EXPECT_EQ(2, list[std::size_t(count / 2 + 1)].number);
    EXPECT_EQ(count - 1, list[std::size_t(count - 1)].number);
    // Changing the order sorts the items already in the list, so the odd and even numbers are
    // mixed again.
    list.setOrder(kOrderByNumber);
    EXPECT_EQ(1, list[0].number);
    EXPECT_EQ(2, list[1].number);
}

TEST_F(CustReportsTest, EveryCustomerIsGatheredAlsoWithEqualNamesOrZipsInWalkOrder) {
    // The order of these calls sets the numbers: Davis is 1, Cole 2, Adams 3, the first John Smith
    // 4, Baker 5 and the second John Smith 6.
    add({.last = "Davis", .first = "Eve", .zip = "20000"});
    add({.last = "Cole", .first = "Al", .zip = "10001"});
    add({.last = "Adams", .first = "Bo", .zip = "10001"});
    add({.last = "Smith", .first = "John", .zip = "30000"});
    add({.last = "Baker", .first = "Cy", .zip = "10001"});
    add({.last = "Smith", .first = "John", .zip = "05000"});
    EXPECT_EQ((std::vector<std::string>{
                  "3 Adams                         Bo", "5 Baker                         Cy",
                  "2 Cole                          Al", "1 Davis                         Eve",
                  "6 Smith                         John", "4 Smith                         John"}),
              gathered(kOrderByName));
    // CUSTNAME.IDX gives an equal key newest first; by zip, the three of 10001 come in the
    // walk's name order.
    const std::vector<std::string> byZip = gathered(kOrderByZip);
    std::vector<int32_t> numbers;
    for (const std::string& line : byZip) numbers.push_back(std::stoi(line));
    // Zip 05000 gives 6. Then 10001 gives Adams 3, Baker 5 and Cole 2, followed by 20000 with 1
    // and 30000 with 4. Sorting by number within a zip would have given 2, 3, 5 instead.
    EXPECT_EQ((std::vector<int32_t>{6, 3, 5, 2, 1, 4}), numbers);
}

TEST_F(CustReportsTest, CriteriaBoundsArePrefixesWithAQuestionMarkAndOpenWhenEmpty) {
    add({.last = "Adams", .zip = "10001"});
    add({.last = "Baker", .zip = "10500"});
    add({.last = "Bakerson", .zip = "20000"});
    add({.last = "Cole", .zip = "11000"});
    add({.last = "Davis", .zip = ""});
    struct Case {
        const char *customerBegin, *customerEnd, *zipBegin, *zipEnd;
        std::vector<int32_t> numbers;
    };
    // With a question mark just the characters before it are compared, so the end "Baker?" still
    // admits Bakerson and the end "C?" admits Cole. Customer 5 has no zip and sorts before all the
    // others: the begin "1?" shuts him out, while the end "10001" keeps him.
    const Case cases[] = {
        {"", "", "", "", {1, 2, 3, 4, 5}},
        {"B?", "C?", "", "", {2, 3, 4}},
        // A whole bound compares whole texts: "Bakerson" is after "Baker".
        {"Baker", "Baker", "", "", {2}},
        {"", "Baker?", "", "", {1, 2, 3}},
        {"", "", "10?", "10?", {1, 2}},
        {"", "", "1?", "", {1, 2, 3, 4}},
        {"", "", "", "10001", {1, 5}},
        {"C?", "", "", "", {4, 5}},
    };
    for (const Case& c : cases) {
        // Names the bounds in a failure message, as all cases run through the same check.
        SCOPED_TRACE(std::string(c.customerBegin) + "|" + c.customerEnd + "|" + c.zipBegin + "|" +
                     c.zipEnd);
        std::vector<int32_t> numbers;
        for (const std::string& line :
             gathered(kOrderByName, c.customerBegin, c.customerEnd, c.zipBegin, c.zipEnd))
            numbers.push_back(std::stoi(line));
        EXPECT_EQ(c.numbers, numbers);
    }
}

TEST_F(CustReportsTest, CancelWhileGatheringGivesNoList) {
    add({.last = "Adams"});
    add({.last = "Baker"});
    // The second step is the second customer, so the Cancel comes when one has already been
    // gathered. The result is -1 even so, not a partial success.
    scriptedUi.onProgressStep = cancelAtStep(2);
    CustReports reports(nullptr);
    CustomerList list(kOrderByName);
    EXPECT_EQ(-1, reports.gatherCustomers(list));
    EXPECT_EQ((std::vector<std::string>{"Processing Report"}), scriptedUi.progressTitles);
}

TEST_F(CustReportsTest, ZipCountGivesTheShareOfEachZipAndPutsSmallOnesInOther) {
    for (int i = 0; i < 10; ++i) add({.last = "Big" + std::to_string(i), .zip = "60601"});
    // City and state are emptied here because Customer fills them in by default; without this the
    // report would have a place to show for 10001.
    for (int i = 0; i < 3; ++i)
        add({.last = "Small" + std::to_string(i), .zip = "10001", .city = "", .state = ""});
    add({.last = "Nozip1"});
    add({.last = "Nozip2"});
    expectGolden("zip-count.txt", zipReport());
    // Counting and printing each open a progress window of their own, in this order.
    EXPECT_EQ((std::vector<std::string>{"Processing Report", "Printing Report"}),
              scriptedUi.progressTitles);
}

TEST_F(CustReportsTest, ZipCountTakesCityAndStateFromTheFirstCustomerHavingThem) {
    for (int i = 0; i < 4; ++i)
        add({.last = "C" + std::to_string(i),
             .zip = "60601",
             .city = i == 0 ? "" : "City" + std::to_string(i),
             .state = i < 2 ? "" : "ST" + std::to_string(i)});
    const std::vector<std::string> lines = reportLines(zipReport());
    // City and state are looked for separately. C0 has neither, C1 has just City1, and C2 is the
    // first with a state, so the line joins City1 with ST2 although no single customer has both.
    // All four customers share the zip, hence 100.00.
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(),
                        "4          100.00    60601          City1                    ST2"));
}

// Four customers for each of 45 zips make 180. The z * 4 + i in the name runs from 0 to 179, so no
// two customers have the same name.
TEST_F(CustReportsTest, FortyFiveZipsGoOnToASecondPage) {
    for (int z = 0; z < 45; ++z)
        for (int i = 0; i < 4; ++i)
            add({.last = "C" + std::to_string(z * 4 + i),
                 .zip = std::to_string(10000 + z),
                 .city = "Town" + std::to_string(z),
                 .state = "ST"});
    expectGolden("zip-count-two-pages.txt", zipReport());
}

TEST_F(CustReportsTest, CancelWhileCountingLeavesTheZipsOutAndWhilePrintingStopsThem) {
    for (int z = 0; z < 3; ++z)
        for (int i = 0; i < 4; ++i)
            add({.last = "C" + std::to_string(z * 4 + i), .zip = std::to_string(10000 + z)});
    // There are twelve customers, so the fifth step falls in the counting. Four customers of 10000
    // have been met by then, yet no zip line is printed: the report still comes out, with its
    // heading and an Other line of zero.
    scriptedUi.onProgressStep = cancelAtStep(5);
    std::vector<std::string> lines = reportLines(zipReport());
    // Eight lines of heading and the Other line. The size is asserted because the next check
    // indexes the last of them.
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("0                 0.00           Other", lines[8]);
    // Twelve steps of counting, then the first zip line and the Cancel before the second.
    scriptedUi.onProgressStep = cancelAtStep(14);
    lines = reportLines(zipReport());
    ASSERT_EQ(10u, lines.size());
    // rfind with position 0 returns 0 just when the line begins with the text, which leaves the
    // city and state after it unchecked. The share is taken of all twelve customers: 4 / 12 gives
    // 33.33.
    EXPECT_EQ(0u, lines[8].rfind("4          33.33    10000", 0)) << lines[8];
    EXPECT_EQ("0                 0.00           Other", lines[9]);
}

TEST_F(CustReportsTest, CustomerListByZipListsAllOfAZipAndBreaksBeforeRowSeventy) {
    // The numbers are set by hand and run against the names: Smith is 42, Able 43. The three also
    // differ in their address and phone lines, as one has a second street line and another has no
    // phone.
    add({.last = "Smith", .zip = "60601", .number = 42, .street2 = "Suite 4"});
    add({.last = "Able", .first = "Ann", .zip = "60601", .number = 43});
    add({.last = "Zed", .first = "Zoe", .zip = "60601", .number = 44, .phone = ""});
    // Starting at 10 keeps the suffix at two digits, so Name10 to Name30 sort as text in the same
    // order as their numbers.
    for (int i = 0; i < 21; ++i)
        add({.last = "Name" + std::to_string(10 + i),
             .first = "F",
             .zip = std::to_string(70000 + i),
             .number = 100 + i});
    expectGolden("customer-list-by-zip.txt", customerList(kOrderByZip, "", "?"));
    // The printing shows its progress in a window without a Cancel button, which the scripted
    // interface records in a list of its own.
    EXPECT_EQ((std::vector<std::string>{"Printing Report"}), scriptedUi.progressWithoutCancel);
}

TEST_F(CustReportsTest, CustomerListPrintingIgnoresCancelAndSkipsCustomersGone) {
    add({.last = "Able", .first = "Ann", .zip = "1"});
    add({.last = "Baker", .first = "Bo", .zip = "2"});
    add({.last = "Cole", .first = "Cy", .zip = "3"});
    const std::string text = report([&](zAbstractPrinterDisplay& d) {
        CustReports reports(nullptr);
        reports.criteria.sortOrder = kOrderByName;
        CustomerList list(kOrderByName);
        ASSERT_EQ(1, reports.gatherCustomers(list));
        // Baker is deleted after the gathering; the printing's Cancel comes at once.
        {
            // Removing the number key is enough to make Baker gone for the printing, although the
            // list still holds the entry gathered earlier. The removal needs both the key and the
            // record position, so the position is looked up first.
            CustFunc gone(nullptr);
            const int32_t at = gone.file().find(kCustomerIndexes[1], custkeys::numberKey(2));
            ASSERT_GT(at, 0);
            KeyIndex numbers(kCustomerIndexes[1]);
            ASSERT_EQ(KeyIndex::kFound, numbers.remove(custkeys::numberKey(2), at));
        }
        // Set after the gathering on purpose: a Cancel at the first step would otherwise stop
        // gatherCustomers, which does heed it.
        scriptedUi.onProgressStep = cancelAtStep(1);
        EXPECT_EQ(1, reports.printCustomerList(d, list));
    });
    const std::vector<std::string> lines = reportLines(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(0u, lines[5].rfind("Able, Ann  (1)"));
    // Customers are printed side by side. Cole stands on the same line as Able, so a skipped
    // customer leaves no gap and the next one takes the place.
    EXPECT_NE(std::string::npos, lines[5].find("Cole, Cy  (3)")) << lines[5];
    EXPECT_EQ(std::string::npos, text.find("Baker"));
}

TEST_F(CustReportsTest, ExportLineQuotesEveryFieldAsStoredAndEndsInCrLf) {
    // Zeroed first, so the two second street lines, which are not set below, are empty.
    TCustomer c{};
    setFieldFull(c.lastName, std::string(31, 'L'));
    setFieldFull(c.firstName, "Ann");
    setFieldFull(c.shipStreet1, "12 Elm St");
    setFieldFull(c.shipCity, "Springfield");
    setFieldFull(c.shipState, "IL");
    setFieldFull(c.shipZip, "62701");
    setFieldFull(c.mailStreet1, "PO Box 9");
    setFieldFull(c.mailCity, "Shelbyville");
    setFieldFull(c.mailState, "IN");
    setFieldFull(c.mailZip, "62702");
    setFieldFull(c.fax, "217-555-0199");
    setFieldFull(c.contact, "Bob \"Shorty\" Jones");
    setFieldFull(c.phone, "217-555-0100");
    setFieldFull(c.extension, "12");
    setFieldFull(c.salesperson, "KIM");
    // The line has seventeen fields in a fixed order, which is not the order of the assignments
    // above: contact, phone and extension come before the fax. An empty field is still written as
    // a pair of quotes, so the later ones keep their column.
    EXPECT_EQ("\"" + std::string(31, 'L') +
                  "\",\"Ann\",\"12 Elm St\",\"\",\"Springfield\",\"IL\",\"62701\",\"PO Box 9\","
                  "\"\",\"Shelbyville\",\"IN\",\"62702\",\"Bob \"Shorty\" Jones\","
                  "\"217-555-0100\",\"12\",\"217-555-0199\",\"KIM\"\r\n",
              exportLine(c));
}

class CustExportTest : public CustReportsTest {
  protected:
    // Plays the Customer Export command with the criteria's sort, saving as name.
    void playExport(const std::string& path, std::vector<std::string> more = {},
                    const char* sortRadio = "153") {
        // The steps follow the dialogs in the order the command opens them: first the criteria,
        // then the name to save under. The steps in more come last, for questions and messages
        // that appear after the save dialog is accepted.
        start(std::vector<std::string>{"expect dialog 1058", std::string("radio ") + sortRadio,
                                       "click 1", "expect dialog 9211", "set 101 " + path,
                                       "click 1"} +
              more);
        CustReports(nullptr).customerExport();
        EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    }
};

TEST_F(CustExportTest, WritesOneLinePerCustomerInTheSortChosen) {
    add({.last = "Zed", .first = "Zoe", .zip = "10001", .phone = "555-000-0001"});
    add({.last = "Able", .first = "Ann", .zip = "20002", .phone = "555-000-0002"});
    playExport(dir.file("OUT.CSV"), {}, "155");
    // Zed comes first because the radio button 155 sorts by zip and 10001 is before 20002; by name
    // Able would lead.
    EXPECT_EQ(
        "\"Zed\",\"Zoe\",\"1 Main St\",\"\",\"Springfield\",\"IL\",\"10001\",\"\",\"\",\"\",\"\","
        "\"\",\"\",\"555-000-0001\",\"\",\"\",\"\"\r\n"
        "\"Able\",\"Ann\",\"1 Main St\",\"\",\"Springfield\",\"IL\",\"20002\",\"\",\"\",\"\",\"\","
        "\"\",\"\",\"555-000-0002\",\"\",\"\",\"\"\r\n",
        dir.read("OUT.CSV"));
    EXPECT_TRUE(transcriptHas("open dialog 9211 \"Save Export As\"")) << transcript();
}

TEST_F(CustExportTest, CancelWhileExportingLeavesTheFileEmpty) {
    add({.last = "Able"});
    add({.last = "Baker"});
    // Two gathering steps, then the Cancel before the first line.
    scriptedUi.onProgressStep = cancelAtStep(3);
    playExport(dir.file("OUT.CSV"));
    // The export file is created before the first line is due, so a Cancel at that point leaves it
    // behind with no content. The step count runs on from the gathering window into the exporting
    // one.
    EXPECT_TRUE(dir.exists("OUT.CSV"));
    EXPECT_EQ("", dir.read("OUT.CSV"));
    EXPECT_EQ((std::vector<std::string>{"Processing Report", "Exporting Customers"}),
              scriptedUi.progressTitles);
}

TEST_F(CustExportTest, AFileThatCannotBeCreatedOrWrittenIsReported) {
    add({.last = "Able"});
    // A name longer than the file system takes passes the dialog but cannot be created.
    playExport(dir.file(std::string(300, 'N')),
               {"expect message The export file could not be written.", "answer OK"});
    // On Linux /dev/full can be opened but each write to it fails for lack of space. That tests a
    // failing write, where the long name above tests a failing creation.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The device already exists, so the script first answers the question that this raises and
    // then expects the message.
    playExport("/dev/full",
               {"answer Yes", "expect message The export file could not be written.", "answer OK"});
}

// A customer who bought on three invoices is written once; two customers of one name and zip
// are both written, in number order; a customer who bought nothing is left out.
TEST_F(CustExportTest, SalesBasedExportByZipHasEachBuyerOnce) {
    // The numbers are 1 for Able, 2 and 3 for the twins and 4 for Zed. The invoices name the
    // buyers in another order, with the second twin before the first. Idle has the lowest zip and
    // would head the file if customers without an invoice were let in.
    const int32_t able = add({.last = "Able", .first = "Ann", .zip = "30000"});
    const int32_t twin1 = add({.last = "Twin", .first = "Tom", .zip = "20000"});
    const int32_t twin2 = add({.last = "Twin", .first = "Tom", .zip = "20000"});
    const int32_t zed = add({.last = "Zed", .zip = "10000"});
    add({.last = "Idle", .zip = "00001"});
    addInvoice(2, able, "20260110", {{"TAPE", 1, 1}});
    addInvoice(3, twin2, "20260111", {{"TAPE", 1, 1}});
    addInvoice(4, able, "20260112", {{"FUSE", 1, 1}, {"TAPE", 2, 1}});
    addInvoice(5, zed, "20260113", {{"FUSE", 1, 1}});
    addInvoice(6, twin1, "20260114", {{"FUSE", 1, 1}});
    addInvoice(7, able, "20260115", {{"FUSE", 1, 1}});
    start({"expect dialog 1122", "radio 155", "click 1", "expect dialog 9211",
           "set 101 " + dir.file("SALES.CSV"), "click 1"});
    CustReports(nullptr).salesBasedExport();
    ASSERT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    std::vector<std::string> names;
    const std::string text = dir.read("SALES.CSV");
    for (const std::string& line : reportLines(text))
        names.push_back(line.substr(0, line.find(",\"1 Main")));
    EXPECT_EQ((std::vector<std::string>{"\"Zed\",\"\"", "\"Twin\",\"Tom\"", "\"Twin\",\"Tom\"",
                                        "\"Able\",\"Ann\""}),
              names)
        << text;
}

class MailingLabelsTest : public CustReportsTest {
  protected:
    // The print folder is a static setting that outlives the fixture. It points into this test's
    // directory while the test runs, and the destructor sets it to empty again so that later tests
    // do not print there.
    MailingLabelsTest() { zPrinterDisplay::setPrintFolder(dir.file("print")); }
    ~MailingLabelsTest() override { zPrinterDisplay::setPrintFolder(""); }

    // The PDF's text of the labels printed with the layout radio button.
    std::string playLabels(const char* layoutRadio) {
        // Three dialogs in turn: the criteria, the label layout and the printer. The layout button
        // is the one choice that varies between calls.
        start({"expect dialog 1058", "click 1", "expect dialog 1113",
               std::string("radio ") + layoutRadio, "click 1", "expect dialog 9200", "click 1"});
        CustReports(nullptr).mailingLabels();
        EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
        return printedText();
    }
    std::string printedText() const {
        std::smatch match;
        // Kept in a variable because the match holds iterators into this string; searching a
        // temporary would leave them dangling.
        const std::string shown = transcript();
        // The path is taken from the print line of the transcript, where the dot stops at the end
        // of the line. The pattern wants exactly one page, so a longer printout finds no match and
        // gives an empty text.
        if (!std::regex_search(shown, match,
                               std::regex("print \"Mailing Labels\" 1 page -> (.*)\n")))
            return "";
        // The path is put in single quotes for the shell, so the test directory must not have a
        // single quote in its name.
        return commandOutput("pdftotext -layout '" + std::string(match[1]) + "' -");
    }
};

TEST_F(MailingLabelsTest, SalesBasedLabelsAreOneAcross) {
    if (!haveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    const int32_t able = add({.last = "Able", .first = "Ann", .zip = "10001"});
    add({.last = "Baker", .zip = "20002"});
    const int32_t cole = add({.last = "Cole", .first = "Cy", .zip = "30003"});
    addInvoice(2, able, "20260110", {{"TAPE", 1, 1}});
    addInvoice(3, cole, "20260111", {{"TAPE", 1, 1}});
    addInvoice(4, able, "20260112", {{"TAPE", 1, 1}});
    // No layout dialog is expected here, unlike in playLabels: the sales based command goes from
    // its criteria straight to the printer.
    start({"expect dialog 1122", "click 1", "expect dialog 9200", "click 1"});
    CustReports(nullptr).salesBasedLabels();
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    const std::string text = printedText();
    // Able has two invoices but gets one label. Baker has none and is left out.
    EXPECT_EQ(1u, occurrences(text, "Able, Ann")) << text;
    EXPECT_EQ(1u, occurrences(text, "Cole, Cy")) << text;
    EXPECT_EQ(0u, occurrences(text, "Baker")) << text;
    EXPECT_FALSE(onOneLine(text, "Able, Ann", "Cole, Cy")) << text;
}

TEST_F(MailingLabelsTest, OneAcrossAndThreeAcross) {
    if (!haveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    add({.last = "Able", .first = "Ann", .zip = "10001", .street2 = "Apt 2"});
    add({.last = "Baker", .zip = "20002"});
    add({.last = "Cole", .first = "Cy", .zip = "30003", .city = "Dover", .state = "DE"});
    for (const char* layout : {"101", "102"}) {
        SCOPED_TRACE(layout);
        const std::string text = playLabels(layout);
        // An empty text would fail all the counts below with little to go by, so the test stops
        // here and shows the transcript.
        ASSERT_FALSE(text.empty()) << transcript();
        EXPECT_EQ(1u, occurrences(text, "Able, Ann")) << text;
        EXPECT_EQ(1u, occurrences(text, "Apt 2")) << text;
        EXPECT_EQ(1u, occurrences(text, "Baker")) << text;
        // Without a first name the comma is left out as well.
        EXPECT_EQ(0u, occurrences(text, "Baker,")) << text;
        EXPECT_EQ(3u, occurrences(text, "1 Main St")) << text;
        EXPECT_EQ(1u, occurrences(text, "Dover, DE 30003")) << text;
        // Three across puts the three names on one line.
        EXPECT_EQ(std::string(layout) == "102", onOneLine(text, "Able, Ann", "Cole, Cy")) << text;
    }
}

class PurchaseHistoryTest : public CustReportsTest {
  protected:
    static void addCodes(std::vector<std::pair<const char*, const char*>> codes) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        for (const auto& [code, description] : codes) {
            f.clearRecord();
            setFieldText(f.record().code, code);
            setFieldText(f.record().description, description);
            // The write runs first, as an argument of addKey, and its result goes straight into
            // the key.
            f.addKey(code, f.writeRecord(h, 0));
        }
        f.closeIndex();
        f.closeDataFile();
    }

    std::vector<std::string> history(int16_t command, int32_t customer, const char* begin,
                                     const char* end) {
        CustReports reports(nullptr);
        setFieldText(reports.criteria.dateBegin, begin);
        setFieldText(reports.criteria.dateEnd, end);
        const bool detailed = command == CM_REPORTS_CUSTOMER_PURCHASES;
        // The order follows the command. By number the purchases stay apart by invoice and then by
        // code; by code those of several invoices add up to one line per code.
        SummaryCodeCollection purchases(100, 100, detailed ? kOrderByNumber : kOrderByCode, 0);
        EXPECT_EQ(1, reports.collectPurchases(purchases, customer));
        if (detailed) return CustReports::detailedHistoryLines(purchases);
        std::vector<std::string> lines;
        // The summary can fail and reports success as 1, whereas the detailed lines are returned
        // directly. The summary lines also carry the description found for the code.
        EXPECT_EQ(1, reports.summaryHistoryLines(purchases, lines));
        return lines;
    }
};

// INVITEMS.IDX gives the lines of an invoice newest first: the detailed line keeps the
// quantity and price of the first the walk meets.
TEST_F(PurchaseHistoryTest, TwoLinesOfACodeOnOneInvoiceAndInvoicesOutsideTheDates) {
    addCodes({{"TAPE", "Audio tape"}, {"FUSE", "Fuse 2A"}});
    // Invoices 10 and 13 are the two that count. Number 11 belongs to customer 8, 12 is dated one
    // day before the range used below and 14 one day after it.
    addInvoice(10, 7, "20260115", {{"TAPE", 2, 3.5f}, {"TAPE", 5, 3.25f}, {"FUSE", 1, 0.5f}});
    addInvoice(11, 8, "20260120", {{"TAPE", 9, 1}});
    addInvoice(12, 7, "20251231", {{"TAPE", 4, 1}});
    addInvoice(13, 7, "20260201", {{"FUSE", 3, 0.75f}});
    addInvoice(14, 7, "20260604", {{"FUSE", 6, 1}});
    EXPECT_EQ((std::vector<std::string>{
                  "10        01/15/2026  FUSE                   1.00      0.50",
                  "10        01/15/2026  TAPE                   5.00      3.25",
                  "13        02/01/2026  FUSE                   3.00      0.75",
              }),
              history(CM_REPORTS_CUSTOMER_PURCHASES, 7, "20260101", "20260603"));
    // Here both TAPE lines of invoice 10 count, 2 + 5 = 7, unlike in the detailed list. FUSE adds
    // up over two invoices, 1 + 3 = 4.
    EXPECT_EQ((std::vector<std::string>{
                  "FUSE              Fuse 2A                               4.00",
                  "TAPE              Audio tape                            7.00",
              }),
              history(CM_REPORTS_CUSTOMER_SUMMARY_PURCHASES, 7, "20260101", "20260603"));
}

TEST_F(PurchaseHistoryTest, InvoicesSixtyFiveThousandFiveHundredThirtySixApartKeepTheirLines) {
    addInvoice(5, 7, "20260110", {{"TAPE", 1, 2}});
    // 5 + 65536 is 65541, and the low sixteen bits of both numbers are 5. Were the number cut to
    // sixteen bits anywhere on the way, the two invoices would fall together.
    addInvoice(5 + 65536, 7, "20260111", {{"TAPE", 3, 4}});
    EXPECT_EQ((std::vector<std::string>{
                  "5         01/10/2026  TAPE                   1.00      2.00",
                  "65541     01/11/2026  TAPE                   3.00      4.00",
              }),
              history(CM_REPORTS_CUSTOMER_PURCHASES, 7, "20260101", "20260603"));
}

TEST_F(PurchaseHistoryTest, ACodeNoLongerOnFileShowsNoDescription) {
    addCodes({{"AAA", "First code"}, {"ZZZ", "Last code"}});
    // GONE sorts between the two codes on file, so a lookup that settled for a neighbouring key,
    // or kept the description of the line before, would show a wrong text here.
    addInvoice(10, 7, "20260115", {{"AAA", 1, 1}, {"GONE", 2, 1}, {"ZZZ", 1, 1}});
    EXPECT_EQ((std::vector<std::string>{
                  "AAA               First code                            1.00",
                  "GONE                                                    2.00",
                  "ZZZ               Last code                             1.00",
              }),
              history(CM_REPORTS_CUSTOMER_SUMMARY_PURCHASES, 7, "20260101", "20260603"));
}

TEST_F(PurchaseHistoryTest, ANumberWithoutACustomerShowsAnEmptyList) {
    // The invoice belongs to customer 7, so there is a purchase on file that must not appear for
    // 999.
    addInvoice(10, 7, "20260115", {{"AAA", 1, 1}});
    // The number sign in the entry asks for a customer by number. The dump puts the content of the
    // history dialog into the transcript, which gives the search for AAA below something to look
    // through.
    start({"expect dialog 1010", "set 101 #999", "click 1", "expect dialog 1045",
           "expect text 103 01/01/2026", "expect text 104 06/03/2026", "click 1",
           "expect dialog 1059", "dump", "click 2"});
    CustReports(nullptr).purchaseHistory(CM_REPORTS_CUSTOMER_PURCHASES);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
    EXPECT_EQ(std::string::npos, transcript().find("AAA")) << transcript();
}

TEST_F(PurchaseHistoryTest, TheChosenCustomersHistoryIsShownInItsDialog) {
    const int32_t ann = add({.last = "Able", .first = "Ann"});
    add({.last = "Baker"});
    addCodes({{"TAPE", "Audio tape"}});
    addInvoice(10, ann, "20260115", {{"TAPE", 2, 3.5f}, {"TAPE", 5, 3.25f}});
    // The summary command opens dialog 1107, where the detailed one opens 1059. The expected row
    // adds both TAPE lines, 2 + 5 = 7.00, and carries the description from the code file.
    start({"expect dialog 1010", "set 101 #" + std::to_string(ann), "click 1", "expect dialog 1045",
           "click 1", "expect dialog 1107",
           "expect text 101 TAPE              Audio tape                            7.00",
           "click 2"});
    CustReports(nullptr).purchaseHistory(CM_REPORTS_CUSTOMER_SUMMARY_PURCHASES);
    EXPECT_EQ(ScriptDisplay::Passed, finish()) << transcript();
}

}  // namespace
