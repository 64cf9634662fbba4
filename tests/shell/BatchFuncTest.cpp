// Batch processing: which steps run, in which order, from the dialogs' choices; each owner's
// operation is a recorder here, the start-up run goes through the real ones.
#include "shell/BatchFunc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sales/InvoiceFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/Collections.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"

namespace {

using Names = std::vector<std::string>;

// The order is the expected running order, since the tests compare it with ran as a sequence.
// Moving a name here changes what they demand.
const Names kVerifications = {
    "verifyInvoices", "verifyOrders",  "verifyPOs", "verifyCodes",         "verifyCustomers",
    "verifySerials",  "verifyVendors", "verifyAR",  "verifyServiceOrders", "verifyUsers"};

// Replaces each operation by one that appends a name to ran, so a test compares the whole sequence
// of calls. The members at the end choose what some operations return, which lets a test play a
// cancelled dialog or a failed sum.
class BatchFuncTest : public ScriptedProgramTest {
  protected:
    BatchFuncTest() {
        BatchOperations& o = operations;
        // Builds an operation that logs its name and returns 1. It keeps only the pointer to the
        // name, which is fine for the string literals passed below.
        const auto record = [this](const char* name) {
            return [this, name](Window*) {
                ran.push_back(name);
                return int16_t(1);
            };
        };
        o.verifyInvoices = record("verifyInvoices");
        o.verifyOrders = record("verifyOrders");
        o.verifyPOs = record("verifyPOs");
        o.verifyCodes = record("verifyCodes");
        o.verifyCustomers = record("verifyCustomers");
        o.verifySerials = record("verifySerials");
        o.verifyVendors = record("verifyVendors");
        o.verifyAR = record("verifyAR");
        o.verifyServiceOrders = record("verifyServiceOrders");
        o.verifyUsers = record("verifyUsers");
        o.purgeCodes = record("purgeCodes");
        o.purgeCustomers = record("purgeCustomers");
        o.purgeVendors = record("purgeVendors");
        o.purgeSerials = record("purgeSerials");
        o.packInvoices = record("packInvoices");
        o.packOrders = record("packOrders");
        o.packPOs = record("packPOs");
        o.packCodes = record("packCodes");
        o.packCustomers = record("packCustomers");
        o.packSerials = record("packSerials");
        o.packVendors = record("packVendors");
        o.packAR = record("packAR");
        // The logged name is shorter than the member's here, as it is for serviceOrderAllocations
        // below; expected lists must use the logged one.
        o.packServiceOrders = record("packSOs");
        o.validateOnOrder = record("validateOnOrder");
        o.validateSerials = record("validateSerials");
        o.orderAllocations = [this](Window*, CDSummaryDCollection&) {
            ran.push_back("orderAllocations");
            // Read when the operation runs, not when it is set up, so a test can change orderSum
            // between runs.
            return orderSum;
        };
        o.serviceOrderAllocations = [this](Window*, CDSummaryDCollection&) {
            ran.push_back("soAllocations");
            return soSum;
        };
        o.setAllocated = [this](Window*, CDSummaryDCollection&) {
            ran.push_back("setAllocated");
            return int16_t(1);
        };
        o.printer = [this](Window*) -> std::unique_ptr<zAbstractPrinterDisplay> {
            ran.push_back("printer");
            // Null stands for a cancelled print dialog. The name is logged before this check, so
            // ran shows that the question was asked even when no printer came back.
            if (!printerChosen) return nullptr;
            return std::make_unique<zAbstractPrinterDisplay>();
        };
        // Works in two stages: asking for the month is logged at once, and the returned function
        // logs the report when it is called later. The two names can therefore stand far apart in
        // ran. A null function means that the month was cancelled.
        o.askMonthReport = [this](Window*) -> BatchOperations::MonthReport {
            ran.push_back("askMonth");
            if (!monthChosen) return nullptr;
            return [this](zAbstractPrinterDisplay&) { ran.push_back("mtdSalesReport"); };
        };
        o.stockReport = [this](Window*, zAbstractPrinterDisplay&) { ran.push_back("stockReport"); };
    }

    // Runs one menu run over the script.
    int runMenu(std::vector<std::string> script) {
        // Emptied first, so a test that runs the menu several times compares only the latest run.
        ran.clear();
        start(std::move(script));
        // A new BatchFunc for each run, so choices kept in the object cannot reach the next one.
        BatchFunc(nullptr, operations).run(0);
        return finish();
    }

    // The steps to open an option dialog and check (or clear) its boxes, then OK.
    static std::vector<std::string> options(int button, int dialog, const Names& boxes,
                                            const char* state = "on") {
        // options(103, 1080, {"104"}) gives "click 103", "expect dialog 1080", "check 104 on",
        // "click 1", "expect dialog 1077". It starts from the menu and ends there, so several
        // calls can be joined in a row.
        std::vector<std::string> s = {"click " + std::to_string(button),
                                      "expect dialog " + std::to_string(dialog)};
        for (const std::string& box : boxes) s.push_back("check " + box + " " + state);
        s.push_back("click 1");
        s.push_back("expect dialog 1077");
        return s;
    }
    static std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    static Names without(Names names, const Names& gone) {
        std::erase_if(names, [&](const std::string& n) {
            return std::find(gone.begin(), gone.end(), n) != gone.end();
        });
        return names;
    }
    // The boxes of dialog 1078. Clearing all of them leaves a run without verifications, so the
    // other steps can be tested alone.
    static const Names& allVerifyBoxes() {
        static const Names boxes = {"155", "156", "157", "158", "159",
                                    "160", "161", "162", "205", "233"};
        return boxes;
    }

    BatchOperations operations;
    Names ran;
    // Results of the two allocation sums: the tests use 1 for a complete sum and -1 for one that
    // failed.
    int16_t orderSum = 1;
    int16_t soSum = 1;
    bool printerChosen = true;
    bool monthChosen = true;
};

TEST_F(BatchFuncTest, TheAutomaticRunVerifiesEveryFileFamilyAndNothingElse) {
    // No script is started, since a run with 1 shows no menu and goes straight to the
    // verifications.
    BatchFunc(nullptr, operations).run(1);
    EXPECT_EQ(kVerifications, ran);
}

TEST_F(BatchFuncTest, OKWithoutOptionsRunsTheTenVerifications) {
    ASSERT_EQ(0, runMenu({"expect dialog 1077", "click 1"})) << transcript();
    EXPECT_EQ(kVerifications, ran);
}

TEST_F(BatchFuncTest, OnlyPackCodesPacksTheCodesAlone) {
    // The verifications are checked by default, so they have to be switched off before a pack can
    // run alone.
    const auto script = join({{"expect dialog 1077"},
                              options(101, 1078, allVerifyBoxes(), "off"),
                              options(103, 1080, {"104"}),
                              {"click 1"}});
    ASSERT_EQ(0, runMenu(script)) << transcript();
    EXPECT_EQ(Names{"packCodes"}, ran);
}

TEST_F(BatchFuncTest, EveryBoxRunsTheWholeOrder) {
    // The option dialogs are visited with pack before purge, yet the purges are expected first:
    // the running order is fixed and does not follow the order of the choices. Dialog 1078 is not
    // opened, as its boxes are already on.
    const auto script =
        join({{"expect dialog 1077"},
              options(103, 1080, {"101", "102", "103", "104", "105", "106", "107", "108", "109"}),
              options(102, 1079, {"101", "102", "103", "104"}),
              options(104, 1081, {"126", "148"}),
              options(105, 1092, {"101", "102", "105"}),
              {"click 1"}});
    ASSERT_EQ(0, runMenu(script)) << transcript();
    // Both questions come before the long steps, so the user is asked at the start, while the
    // reports themselves are printed at the very end.
    Names expected = {"askMonth", "printer"};
    expected.insert(expected.end(), kVerifications.begin(), kVerifications.end());
    for (const char* step :
         {"purgeCodes",    "purgeCustomers",  "purgeVendors",    "purgeSerials",
          "packInvoices",  "packOrders",      "packPOs",         "packCodes",
          "packCustomers", "packSerials",     "packVendors",     "packAR",
          "packSOs",       "validateOnOrder", "validateSerials", "orderAllocations",
          "soAllocations", "setAllocated",    "stockReport",     "mtdSalesReport"})
        expected.push_back(step);
    EXPECT_EQ(expected, ran);
}

TEST_F(BatchFuncTest, ACancelledPrintDialogDropsBothReportsOnly) {
    // The month is still asked first, but without a printer neither report can run. The
    // verifications and the chosen purge must not be affected.
    printerChosen = false;
    const auto script = join({{"expect dialog 1077"},
                              options(104, 1081, {"126", "148"}),
                              options(102, 1079, {"101"}),
                              {"click 1"}});
    ASSERT_EQ(0, runMenu(script)) << transcript();
    Names expected = {"askMonth", "printer"};
    expected.insert(expected.end(), kVerifications.begin(), kVerifications.end());
    expected.push_back("purgeCodes");
    EXPECT_EQ(expected, ran);
}

TEST_F(BatchFuncTest, ACancelledMonthStillPrintsTheStockReport) {
    // Only the month's report depends on this answer. The printer is still asked for, because the
    // stock report needs it.
    monthChosen = false;
    const auto script = join({{"expect dialog 1077"},
                              options(101, 1078, allVerifyBoxes(), "off"),
                              options(104, 1081, {"126", "148"}),
                              {"click 1"}});
    ASSERT_EQ(0, runMenu(script)) << transcript();
    EXPECT_EQ((Names{"askMonth", "printer", "stockReport"}), ran);
}

TEST_F(BatchFuncTest, CancelRunsNothingAndTheNextRunStartsFromTheDefaults) {
    // The choices are confirmed with OK in their own dialogs and only the menu is cancelled, so
    // they must be dropped with it: no step runs, not even the default verifications.
    const auto script = join({{"expect dialog 1077"},
                              options(103, 1080, {"104"}),
                              options(101, 1078, {"155"}, "off"),
                              {"click 2"}});
    ASSERT_EQ(0, runMenu(script)) << transcript();
    EXPECT_TRUE(ran.empty());
    // An option dialog cancelled keeps the flags as they were; the next run starts afresh.
    const auto next = join({{"expect dialog 1077", "click 103", "expect dialog 1080", "dump",
                             "check 104 on", "click 2", "expect dialog 1077"},
                            {"click 1"}});
    ASSERT_EQ(0, runMenu(next)) << transcript();
    // The line must end right after the label. A box left checked from the first run would not
    // match.
    EXPECT_NE(std::string::npos, transcript().find("check 104 \"Pack Codes\"\n")) << transcript();
    EXPECT_EQ(kVerifications, ran);
}

TEST_F(BatchFuncTest, AllocatedQuantitiesAreWrittenOnlyFromTwoCompleteSums) {
    struct Case {
        int16_t orders, serviceOrders;
        // A failed order sum stops the chain before the service orders are added up, and a failed
        // second sum stops it before writing. A partial sum would otherwise replace good
        // quantities with numbers that are too low.
        Names expected;
    } cases[] = {
        {1, 1, {"orderAllocations", "soAllocations", "setAllocated"}},
        {-1, 1, {"orderAllocations"}},
        {1, -1, {"orderAllocations", "soAllocations"}},
    };
    for (const Case& c : cases) {
        orderSum = c.orders;
        soSum = c.serviceOrders;
        const auto script = join({{"expect dialog 1077"},
                                  options(101, 1078, allVerifyBoxes(), "off"),
                                  options(105, 1092, {"101"}),
                                  {"click 1"}});
        ASSERT_EQ(0, runMenu(script)) << transcript();
        // The values are printed on failure because the loop has no other mark of which case was
        // running.
        EXPECT_EQ(c.expected, ran) << c.orders << " " << c.serviceOrders;
    }
}

// INVOICE.DAT's header asks for the run: the verifications, then the recalculation, and the
// request is cleared.
TEST_F(BatchFuncTest, AStartRequestedByTheInvoiceFileVerifiesThenRecalculates) {
    {
        // Saves one invoice with a single line of 1 at 10 through the real owner, so the file has
        // a valid header and the verifications have something to read. The block ends the
        // InvoiceFunc before the file is edited directly.
        InvoiceFunc f(nullptr);
        f.clearHeader();
        auto* line = new TLineItem;
        setFieldText(line->code, "A");
        line->now = 1;
        line->price = 10;
        f.lines().insert(line);
        // The totals must be computed before they are copied into the header, and the header
        // filled before the save.
        f.computeTotals(0, 0, 0, 0, 0, 1);
        f.header().subtotal = f.subtotal;
        f.header().balance = f.total;
        ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    }
    std::string invoices = dir.read("INVOICE.DAT");
    // Puts the request into the four bytes at offset 4. Four bytes replace four, so the records
    // behind the header do not move.
    invoices.replace(4, 4, "\xFE\xFF\xFF\xFF");
    dir.write("INVOICE.DAT", invoices);
    // Runs the program from its start, where the request is noticed. The script only answers the
    // opening dialog and leaves with Alt+X; it never opens the batch menu.
    ASSERT_EQ(0, play({"expect dialog 1124", "click 1", "key Alt+X"})) << transcript();
    const std::string t = transcript();
    // Each search starts where the previous title was found, so the titles must appear in this
    // order and not merely somewhere in the transcript. They are beginnings of the captions, as
    // the closing quote is left out of the search.
    std::size_t at = 0;
    for (const char* title :
         {"Verifying Invoice", "Verifying Order", "Verifying PO", "Verifying Code",
          "Verifying Customer", "Verifying Serial", "Verifying Vendor", "Verifying A",
          "Verifying SO", "Verifying ID", "Recalculating:"}) {
        const std::size_t found = t.find(std::string("open progress \"") + title, at);
        // Stops at the first missing title, since a failed search gives no position to continue
        // from.
        ASSERT_NE(std::string::npos, found) << title << "\n" << t;
        at = found;
    }
    const std::string bytes = dir.read("INVOICE.DAT");
    // Checked before the bytes are taken, because substr() throws when its start lies beyond the
    // end of the string.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(4, '\0'), bytes.substr(4, 4));
}

}  // namespace
