// The service-order totals as a table, and the header, job list, job, parts, deposit and
// payment dialogs played in-process on the script display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "platform/ResourceUses.h"
#include "platform/zFormDialog.h"
#include "sales/SalesResources.h"
#include "service/SODialogs.h"
#include "service/SOFunc.h"
#include "service/ServiceResources.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/service/ServiceFixture.h"

using namespace sotest;

namespace {

// Filled by position in the tables: {2, 10, 3, 0} is two units at 10.00, taxed both ways and not
// removed. The value 1 in taxFlags puts a line into the taxable base, the value 2 into the GST
// base.
struct PartCase {
    float quantity, price;
    uint8_t taxFlags, removed;
};

// Lines are coded P0, P1 and so on, so that no two in the sorted list share a code. Nothing is
// totalled here; a test that needs the sums calls computeJobTotals itself.
std::unique_ptr<SOJobStructure> job(std::vector<PartCase> lines, float hours = 0, float sublet = 0,
                                    float disposal = 0) {
    auto j = std::make_unique<SOJobStructure>();
    j->setParts(std::make_unique<SortedLineItems>(10, 10, 150));
    int n = 0;
    for (const PartCase& p : lines) {
        const std::string code = "P" + std::to_string(n++);
        auto line = part(code.c_str(), p.quantity);
        line->price = p.price;
        line->taxFlags = p.taxFlags;
        line->removed = p.removed;
        // release() ends the unique_ptr's hold, so the list has the pointer from here on and this
        // helper must not free it.
        j->parts()->insert(line.release());
    }
    j->labourHours = hours;
    j->subletCharge = sublet;
    j->disposalCharge = disposal;
    return j;
}

// The count is read before the insert, so the first job gets number 0 and the second 1; the job
// list shows them one higher.
void putJob(SOFunc& so, std::unique_ptr<SOJobStructure> j) {
    j->jobNumber = int16_t(so.jobs().count());
    so.jobs().insert(j.release());
}

// Totals take two steps: computeJobTotals sums one job's lines, then computeTotals adds labour and
// the header's charges and works out both taxes. At 7 percent tax and 5 percent GST, 20.00 of
// parts gives 1.40 and 1.00; with taxOnGst the GST is taxed too, 1.40 + 0.07 = 1.47.
TEST(SOTotals, TheTable) {
    // Rows are positional, so a new field has to be entered in every one. In the labour row, 20 of
    // parts, 2 hours at 30, 5 sublet and 1 disposal make 86. With three taxed parts the labour of
    // 30 is still taxed once, 2.10, not once per line.
    struct Case {
        const char* name;
        std::vector<PartCase> parts;
        float hours, sublet, disposal;
        float pickup, delivery;
        uint8_t labourFlags, taxOnGst, taxExempt, noGst;
        // taxExempt drops the tax but leaves the GST, 35 at 5 percent = 1.75. noGst drops the GST,
        // and taxOnGst then has nothing to add, 35 at 7 percent = 2.45. A removed line counts
        // nowhere.
        float partsPrice, subtotal, tax, gst;
    } cases[] = {
        {"taxable GST part", {{2, 10, 3, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 20, 1.40f, 1.00f},
        {"tax on GST", {{2, 10, 3, 0}}, 0, 0, 0, 0, 0, 0, 1, 0, 0, 20, 20, 1.47f, 1.00f},
        {"charges under both labour flags", {}, 0, 0, 0, 10, 5, 3, 0, 0, 0, 0, 15, 1.05f, 0.75f},
        {"the same with tax on GST", {}, 0, 0, 0, 10, 5, 3, 1, 0, 0, 0, 15, 1.10f, 0.75f},
        {"GST bit only", {{2, 10, 2, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 20, 0, 1.00f},
        {"labour, sublet, disposal", {{2, 10, 0, 0}}, 2, 5, 1, 0, 0, 0, 0, 0, 0, 20, 86, 0, 0},
        {"three parts tax labour once",
         {{1, 10, 1, 0}, {1, 10, 1, 0}, {1, 10, 1, 0}},
         1,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0,
         30,
         60,
         2.10f + 2.10f,
         0},
        {"tax exempt", {{2, 10, 3, 0}}, 0, 0, 0, 10, 5, 3, 1, 1, 0, 20, 35, 0, 1.75f},
        {"no GST", {{2, 10, 3, 0}}, 0, 0, 0, 10, 5, 3, 1, 0, 1, 20, 35, 2.45f, 0},
        {"a removed line",
         {{2, 10, 3, 0}, {1, 50, 3, 1}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         20,
         20,
         1.40f,
         1.00f},
    };
    for (const Case& c : cases) {
        SOFunc so(nullptr);
        TSOHeader& h = so.header();
        h.localTaxRate = 7;
        h.gstRate = 5;
        h.labourRate = 30;
        h.pickupCharge = c.pickup;
        h.deliveryCharge = c.delivery;
        h.labourFlags = c.labourFlags;
        h.taxOnGst = c.taxOnGst;
        h.taxExempt = c.taxExempt;
        h.noGst = c.noGst;
        // A row with neither parts nor hours gets no job, so its subtotal of 10 + 5 = 15 comes
        // from the header's charges alone, taxed by labourFlags.
        if (!c.parts.empty() || c.hours != 0) {
            auto j = job(c.parts, c.hours, c.sublet, c.disposal);
            SOFunc::computeJobTotals(*j);
            EXPECT_FLOAT_EQ(j->partsPrice, c.partsPrice) << c.name;
            putJob(so, std::move(j));
        }
        so.computeTotals();
        EXPECT_FLOAT_EQ(h.subtotal, c.subtotal) << c.name;
        // The comparison allows a few float steps, not a fraction of a cent, so the tax must come
        // out rounded: 15 at 7 percent plus tax on 0.75 of GST is 1.1025, and 1.10 is expected.
        EXPECT_FLOAT_EQ(h.tax, c.tax) << c.name;
        EXPECT_FLOAT_EQ(h.gst, c.gst) << c.name;
    }
}

// Rounding is done on the line's amount, not on the unit: 3 x 1.005 = 3.015 gives 3.02, where a
// rounded unit price would give 3.00 or 3.03. The cost goes the same way, 3 x 0.335 to 1.01. The 5
// hours enter neither base.
TEST(SOTotals, JobBasesFollowTheFlagsAndCostIsRounded) {
    auto j = job({{3, 1.005f, 1, 0}, {1, 4, 2, 0}}, 5);
    (*j->parts()->at(0))->cost = 0.335f;
    SOFunc::computeJobTotals(*j);
    EXPECT_FLOAT_EQ(j->taxableBase, 3.02f);
    EXPECT_FLOAT_EQ(j->gstBase, 4);
    EXPECT_FLOAT_EQ(j->partsCost, 1.01f);
}

// Both formats begin with a one-character slot, a star for a deleted job or removed part and a
// blank otherwise. A job shows its number plus one and the first 20 characters of its indications,
// padded when they are shorter. The scripts below select lines by these texts, so a changed width
// breaks them too.
TEST(SOLines, JobAndPartLineTexts) {
    SOJobStructure j;
    setFieldText(j.indications, "Replace belt and clean rollers");
    EXPECT_EQ(
        [&] {
            std::string t;
            SOFunc::formatJobLine(j, t);
            return t;
        }(),
        "  1   Replace belt and cle");
    j.deleted = 1;
    j.jobNumber = 2;
    setFieldText(j.indications, "");
    std::string text;
    SOFunc::formatJobLine(j, text);
    EXPECT_EQ(text, "* 3                       ");

    auto line = part("ABC", 2);
    setFieldText(line->description, "WIDGET");
    line->price = 45;
    line->removed = 1;
    SOFunc::formatPartLine(*line, text);
    EXPECT_EQ(text, "*ABC              WIDGET                         2.00     45.00");
}

TEST(SOLines, PricingLevels) {
    struct Case {
        int16_t level;
        float discount, price;
        const char* name;
    } cases[] = {
        {0, 0, 20, "Sale"},       {1, 0, 40, "Discount 1"}, {2, 10, 45, "Discount 2"},
        {3, 0, 60, "Discount 3"}, {4, 0, 10, "List"},       {7, 0, 20, ""},
    };
    for (const Case& c : cases) {
        SOFunc so(nullptr);
        so.customer().record().pricingLevel = c.level;
        so.customer().record().discountPercent = c.discount;
        TLineItem line;
        // The order is list, sale, then discounts 1 to 3. Level 0 therefore takes the second price
        // and level 4 the first; level 2 takes 50 less 10 percent, 45. An unknown level such as 7
        // falls back to the sale price and has an empty name.
        const float prices[5] = {10, 20, 40, 50, 60};
        std::copy(std::begin(prices), std::end(prices), line.prices);
        EXPECT_FLOAT_EQ(so.startingPartPrice(line), c.price) << c.level;
        EXPECT_STREQ(SOFunc::pricingLevelName(c.level), c.name);
    }
}

// Comparing with an empty list, rather than checking a flag, makes a failure print what is
// missing.
TEST(SOResources, EveryTemplateControlAndTopicTheDialogsUseExists) {
    EXPECT_EQ(findMissingResources(programResources(), kServiceDialogUses),
              std::vector<std::string>{});
}

class SODialogsTest : public ServiceTest {
  protected:
    // The whole script is handed over before run, because a dialog call returns only when the
    // script has closed the dialog. finish comes last and fails the test if the script did not
    // pass, with the transcript as the message.
    void play(std::vector<std::string> script, const std::function<void()>& run) {
        start(std::move(script));
        run();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
    // Stores a code the way the program's own lookup finds it, as a record plus an index entry.
    // Sale and second discount price are separate arguments so that a test can tell which of them
    // a dialog picked.
    void addCode(const char* code, const char* description, float sale, float discount2,
                 uint8_t taxFlags = 0) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.clearRecord();
        TStockCode& r = f.record();
        setFieldText(r.code, code);
        setFieldText(r.description, description);
        r.salePrice = sale;
        r.discount2 = discount2;
        r.taxFlags = taxFlags;
        r.onHand = 10;
        // writeRecord runs first, as the argument, and returns the offset that goes into the index
        // under the code.
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }
    // Built anew for each test, but scripts played one after another inside a test share it, so a
    // second dialog sees what the first one stored.
    SOFunc so{nullptr};
};

TEST_F(SODialogsTest, TheHeaderDialogShowsAndStoresItsFields) {
    setFieldText(so.customer().record().lastName, "Smith");
    setFieldText(so.customer().record().firstName, "Ann");
    setFieldText(so.header().dateDue, "20270105");
    so.header().labourRate = 30;
    int16_t result = 0;
    // The due date is kept as year, month, day and converted both ways: 20270105 shows as
    // 01/05/2027, and 03/15/2027 is stored as 20270315. The purchase date is stored as typed,
    // slashes included.
    play({"expect dialog 1075", "expect text 101 Smith, Ann", "expect text 106 01/05/2027",
          "expect text 111 30.00", "set 106 03/15/2027", "set 102 BOB", "set 120 ACME",
          "set 121 M-100", "set 103 SN1", "set 104 ALT", "set 105 02/01/2026",
          "set 110 Noisy when spinning", "set 111 42.50", "set 107 10", "set 108 5", "click 1"},
         [&] { result = so.runInfoDialog(); });
    EXPECT_EQ(result, 1);
    const TSOHeader& h = so.header();
    EXPECT_EQ(fieldText(h.dateDue), "20270315");
    EXPECT_EQ(fieldText(h.serviceRep), "BOB");
    EXPECT_EQ(fieldText(h.manufacturer), "ACME");
    EXPECT_EQ(fieldText(h.model), "M-100");
    EXPECT_EQ(fieldText(h.serialNumber), "SN1");
    EXPECT_EQ(fieldText(h.alternateId), "ALT");
    EXPECT_EQ(fieldText(h.purchaseDate), "02/01/2026");
    EXPECT_EQ(fieldText(h.notes), "Noisy when spinning");
    EXPECT_FLOAT_EQ(h.labourRate, 42.5f);
    EXPECT_FLOAT_EQ(h.pickupCharge, 10);
    EXPECT_FLOAT_EQ(h.deliveryCharge, 5);
}

// The untouched "########" of a new SO passes OK and stays; days that do not exist are refused
// with a message, in either date, before anything is stored.
TEST_F(SODialogsTest, TheHeaderDialogTakesItsDefaultAndRefusesImpossibleDates) {
    setFieldText(so.header().dateDue, "20270105");
    setFieldFull(so.header().purchaseDate, "########");
    int16_t result = 0;
    play({"expect dialog 1075", "expect text 105 ########", "set 102 BOB", "click 1"},
         [&] { result = so.runInfoDialog(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fieldText(so.header().purchaseDate), "########");
    EXPECT_EQ(fieldText(so.header().serviceRep), "BOB");

    const std::string refused = "expect message The date entered is not a valid date.";
    // Three tries in one call. Month 13 is refused; then the due date is good, 2028 being a leap
    // year, but 02/29/2027 is not; last, an empty purchase date passes. The due date typed on the
    // second try survives the refusal and is the one stored.
    play({"expect dialog 1075", "set 106 13/45/2026", "click 1", refused, "answer OK",
          "expect dialog 1075", "set 106 02/29/2028", "set 105 02/29/2027", "click 1", refused,
          "answer OK", "expect dialog 1075", "set 105 ", "set 102 ANN", "click 1"},
         [&] { result = so.runInfoDialog(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fieldText(so.header().dateDue), "20280229");
    EXPECT_EQ(fieldText(so.header().purchaseDate), "");
    EXPECT_EQ(fieldText(so.header().serviceRep), "ANN");
}

TEST_F(SODialogsTest, InsertAddsAJobAndOkKeepsTheTotalsCurrent) {
    so.header().labourRate = 30;
    int16_t result = 0;
    // Insert in the list opens the job dialog. Its amounts follow the typing before OK: 2 hours at
    // 30 show 60.00, and with 1 disposal and 5 sublet the total is 66.00.
    play({"expect dialog 1083", "expect text 102 0", "key Insert 104", "expect dialog 1084",
          "set 103 BELT", "set 104 JOE", "set 106 Replace belt and clean rollers", "set 107 Done",
          "check 102 on", "check 105 on", "set 109 2", "set 110 1", "set 111 5",
          "expect text 112 60.00", "expect text 115 66.00", "click 1", "expect dialog 1083",
          "select 104   1   Replace belt and cle", "click 94"},
         [&] { result = so.runMainDialog(); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(so.jobs().count(), 1);
    const SOJobStructure& j = **so.jobs().at(0);
    EXPECT_EQ(j.jobNumber, 0);
    EXPECT_EQ(fieldText(j.jobCode), "BELT");
    EXPECT_EQ(fieldText(j.technician), "JOE");
    EXPECT_EQ(fieldText(j.indications), "Replace belt and clean rollers");
    EXPECT_EQ(fieldText(j.workPerformed), "Done");
    EXPECT_EQ(j.warranty, 1);
    EXPECT_EQ(j.completed, 1);
    EXPECT_FLOAT_EQ(j.labourHours, 2);
    EXPECT_FLOAT_EQ(j.disposalCharge, 1);
    EXPECT_FLOAT_EQ(j.subletCharge, 5);
    // The test never calls computeTotals, so the main dialog must have brought the header up to
    // date.
    EXPECT_FLOAT_EQ(so.header().subtotal, 66);
}

TEST_F(SODialogsTest, DoubleClickEditsTheSelectedJob) {
    for (const char* text : {"first", "second"}) {
        auto j = job({});
        setFieldText(j->indications, text);
        putJob(so, std::move(j));
    }
    // The text after select may be just a part of the line: the list shows a number in front of
    // "second".
    play({"expect dialog 1083", "select 104 second", "dblclick 104", "expect dialog 1084",
          "expect text 106 second", "set 104 ANN", "click 1", "click 94"},
         [&] { so.runMainDialog(); });
    EXPECT_EQ(fieldText((*so.jobs().at(1))->technician), "ANN");
    EXPECT_EQ(fieldText((*so.jobs().at(0))->technician), "");
}

TEST_F(SODialogsTest, AStoredJobIsKeptANewOneIsDeletedAndTheRestRenumbered) {
    // An ownOffset of 501 stands for a job already on file, 0 for one not yet saved. This alone
    // decides whether Delete is refused or takes the job out at once, without a question.
    for (int32_t offset : {501, 0, 0}) {
        auto j = job({});
        j->ownOffset = offset;
        setFieldText(j->indications, ("job at " + std::to_string(offset)).c_str());
        putJob(so, std::move(j));
    }
    // Two jobs have offset 0 and would both read "job at 0"; renaming the last one lets the script
    // pick the middle one for certain.
    setFieldText((*so.jobs().at(2))->indications, "last");
    play({"expect dialog 1083", "key Delete 104",
          "expect message The item you have selected cannot be delete.", "answer OK",
          "expect dialog 1083", "select 104 job at 0", "key Delete 104", "select 104   2   last",
          "click 94"},
         [&] { so.runMainDialog(); });
    ASSERT_EQ(so.jobs().count(), 2);
    EXPECT_EQ((*so.jobs().at(0))->ownOffset, 501);
    EXPECT_EQ(fieldText((*so.jobs().at(1))->indications), "last");
    EXPECT_EQ((*so.jobs().at(1))->jobNumber, 1);
}

// An SO without jobs is given up without a question. With a job, No returns to the dialog and Yes
// ends it with the same -1.
TEST_F(SODialogsTest, CancelWithJobsAsksAndNoKeepsTheDialog) {
    int16_t result = 0;
    play({"expect dialog 1083", "click 2"}, [&] { result = so.runMainDialog(); });
    EXPECT_EQ(result, -1);
    putJob(so, job({}));
    play({"expect dialog 1083", "click 2", "expect message Cancel this function?", "answer No",
          "expect dialog 1083", "click 2", "answer Yes"},
         [&] { result = so.runMainDialog(); });
    EXPECT_EQ(result, -1);
}

TEST_F(SODialogsTest, TheJobTotalsFollowTheHoursAndCancelKeepsTheJob) {
    so.header().labourRate = 30;
    auto j = job({{2, 10, 0, 0}}, 2, 5, 1);
    SOFunc::computeJobTotals(*j);
    int16_t result = 0;
    // The total shown is 60 + 20 + 5 + 1 = 86, and a third hour makes it 116. That figure comes
    // from the dialog's fields: the job itself still has 2 hours after Cancel.
    play({"expect dialog 1084", "expect text 112 60.00", "expect text 113 20.00",
          "expect text 115 86.00", "set 109 3", "expect text 115 116.00", "click 2"},
         [&] { result = so.runJobDialog(*j); });
    EXPECT_EQ(result, -1);
    EXPECT_FLOAT_EQ(j->labourHours, 2);
}

TEST_F(SODialogsTest, PartsAreAddedPricedRefusedTwiceAndDeleted) {
    // The sale price of 60 differs from the second discount price of 50, so the 45.00 expected
    // below can only be level 2 less the customer's 10 percent.
    addCode("ABC", "WIDGET", 60, 50, 3);
    TCustomer& c = so.customer().record();
    c.pricingLevel = 2;
    c.discountPercent = 10;
    auto j = job({});
    j->jobNumber = 1;
    // Button 91 asks for a code, then opens the item dialog with the price filled in. The same
    // code a second time stops at the message and adds no line. Two units at 45.00 leave a parts
    // price of 90.
    play({"expect dialog 1085",
          "expect text 101 2",
          "expect text 120 Discount 2",
          "click 91",
          "expect dialog 1000",
          "set 103 ABC",
          "click 1",
          "expect dialog 1029",
          "expect text 112 45.00",
          "set 111 2",
          "click 1",
          "expect dialog 1085",
          "select 102 ABC              WIDGET                         2.00     45.00",
          "click 91",
          "expect dialog 1000",
          "set 103 ABC",
          "click 1",
          "expect message The code entered already exists.",
          "answer OK",
          "click 94"},
         [&] { so.runPartsDialog(*j); });
    ASSERT_EQ(j->parts()->count(), 1);
    EXPECT_FLOAT_EQ((*j->parts()->at(0))->now, 2);
    EXPECT_FLOAT_EQ(j->partsPrice, 90);
    EXPECT_FLOAT_EQ(j->taxableBase, 90);

    // This line was never saved, so Delete takes it out of the list altogether, and Cancel does
    // not bring it back.
    play({"expect dialog 1085", "key Delete 102", "expect message Confirm deletion of Item: ABC",
          "answer OK", "click 2"},
         [&] { so.runPartsDialog(*j); });
    EXPECT_EQ(j->parts()->count(), 0);
    EXPECT_FLOAT_EQ(j->partsPrice, 0);  // Cancel recomputed the job
}

TEST_F(SODialogsTest, AStoredPartShowsItsQuantityUnsignedAndDeleteToggles) {
    auto j = job({{-2, 10, 0, 0}});
    TLineItem& line = **j->parts()->at(0);
    // A nonzero offset marks the line as stored. Delete then just flags it removed, so that a
    // later save can still find it and undo its stock posting.
    line.itemOffset = 128;
    // Button 92 asks before it removes the line, restores it without asking, then asks again on
    // the third click, so the line ends up removed. It stays in the list but adds nothing to the
    // parts price.
    play({"expect dialog 1085", "click 90", "expect dialog 1029", "expect text 111 2.00", "click 2",
          "click 92", "expect message Confirm deletion of Item: P0", "answer OK", "select 102 *P0",
          "click 92", "expect dialog 1085", "select 102  P0", "click 92", "answer OK", "click 2"},
         [&] { so.runPartsDialog(*j); });
    ASSERT_EQ(j->parts()->count(), 1);
    EXPECT_EQ(line.removed, 1);
    EXPECT_FLOAT_EQ(line.now, -2);  // Cancel in the item dialog changed nothing
    EXPECT_FLOAT_EQ(j->partsPrice, 0);
}

// The tenders are summed and stored with the sign turned, 20 + 5.50 as a balance of -25.50. On
// Cancel the header passed in keeps its old values.
TEST_F(SODialogsTest, TheDepositIsACredit) {
    TSOHeader copy{};
    int16_t result = 0;
    play({"expect dialog 1094", "expect text 101 0.00", "set 101 20", "set 102 5.50", "click 1"},
         [&] { result = so.runDepositDialog(copy); });
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(copy.cashTendered, 20);
    EXPECT_FLOAT_EQ(copy.checkTendered, 5.5f);
    EXPECT_FLOAT_EQ(copy.cardTendered, 0);
    EXPECT_FLOAT_EQ(copy.balance, -25.5f);

    TSOHeader untouched{};
    play({"expect dialog 1094", "set 101 20", "click 2"},
         [&] { result = so.runDepositDialog(untouched); });
    EXPECT_EQ(result, -1);
    EXPECT_FLOAT_EQ(untouched.cashTendered, 0);
}

TEST_F(SODialogsTest, ThePaymentBalanceFollowsTheTenders) {
    TSOHeader h{};
    h.subtotal = 100;
    h.tax = 7;
    h.gst = 5;
    h.prepaid = 20;
    setFieldText(h.terms, "NET 30");
    float cash = 0, account = 0;
    std::string terms;
    // The taxes show as one sum, 7 + 5 = 12, and the total is 112. Less the 20 prepaid, 92 is due;
    // 50 in cash leaves 42, and 42 on account leaves nothing.
    play({"expect dialog 1031", "expect text 102 12.00", "expect text 103 112.00",
          "expect text 110 20.00", "expect text 108 92.00", "set 104 50", "expect text 108 42.00",
          "set 107 42", "expect text 108 0.00", "set 109 COD", "click 1"},
         [&] {
             // The dialog has been played by the time the constructor returns. Its amounts are
             // copied out here because the object ends with the lambda.
             SOPaidDlg dialog(nullptr, DLG_INVOICE_PAID, h);
             EXPECT_EQ(dialog.result(), IdOk);
             cash = dialog.amounts().cash;
             account = dialog.amounts().account;
             terms = dialog.amounts().terms;
         });
    EXPECT_FLOAT_EQ(cash, 50);
    EXPECT_FLOAT_EQ(account, 42);
    EXPECT_EQ(terms, "COD");
}

}  // namespace

namespace {

// The units marked removed in serial entry are not on the job.
TEST_F(SODialogsTest, ASerializedPartCountsItsOpenUnits) {
    // The line starts with quantity 5 and three units, A2 of them deleted. Closing the serial
    // dialog replaces the 5 with the 2 open units, and at the new price of 9 the parts come to 18.
    auto j = job({});
    auto line = part("SER", 5, 1);
    for (const char* serial : {"A1", "A2", "A3"})
        line->serials->insert(new TSerialStruct("SER", serial));
    (*line->serials->at(1))->deleted = 1;
    // Taken before release(), as the unique_ptr is empty afterwards; it stays good while the job's
    // list holds the line.
    TLineItem& held = *line;
    j->parts()->insert(line.release());
    play({"expect dialog 1085", "click 90", "expect dialog 1030", "set 112 9", "click 1",
          "expect dialog 1023", "click 94", "expect dialog 1085", "select 102 2.00", "click 94"},
         [&] { so.runPartsDialog(*j); });
    EXPECT_FLOAT_EQ(held.now, 2);
    EXPECT_FLOAT_EQ(held.price, 9);
    EXPECT_FLOAT_EQ(j->partsPrice, 18);
}

}  // namespace
