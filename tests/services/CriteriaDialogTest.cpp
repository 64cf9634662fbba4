/*
 * Plays the criteria dialogs from scripts and checks the values they propose and the bounds they
 * hand back. The clock is fixed, so proposed dates are known texts. Each test starts one script
 * covering all its dialogs, opens them in the same order, and ends by checking that the script was
 * played through. CriteriaFunc returns bounds as YYYYMMDD, while the range dialogs keep dates as
 * they were entered.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "services/CriteriaDialogs.h"
#include "services/CriteriaFunc.h"
#include "storage/Env.h"
#include "tests/support/ScriptedProgram.h"

namespace {
// March 15, 1998, noon local time.
struct March15 : Env {
    // tm_year counts from 1900 and tm_mon from 0, so 98 and 2 mean March 1998. With tm_isdst at
    // -1, mktime works out daylight saving itself.
    std::time_t now() override {
        std::tm t{};
        t.tm_year = 98, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 12, t.tm_isdst = -1;
        return std::mktime(&t);
    }
};

// The clock is declared before env, which refers to it, so it is built earlier and destroyed
// later.
class CriteriaDialogs : public ::testing::Test {
  protected:
    // Runs even when a test breaks off before expectPlayed, so the script does not stay active.
    void TearDown() override { scripted_.stop(); }
    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), programResources());
    }
    std::string transcript() const { return scripted_.transcript(); }
    // Belongs after the last dialog, since the script can only have passed once its steps are used
    // up.
    void expectPlayed() { EXPECT_EQ(ScriptDisplay::Passed, scripted_.finish()) << transcript(); }

    ProgramState state_;
    March15 clock;
    ScopedEnv env{clock};
    ScriptedApp scripted_;
};

TEST_F(CriteriaDialogs, MonthCoversEveryDayOfIt) {
    start({"expect dialog 1047", "expect text 101 03/1998", "set 101 02/1998", "click 1"});
    CriteriaFunc criteria;
    EXPECT_EQ(1, criteria.askMonth());
    expectPlayed();
    EXPECT_STREQ("19980201", criteria.dateBegin);
    // The end is day 31 whatever the month. 19980231 is no real date, but as text it sorts after
    // 19980228 and before 19980301, so the range takes in exactly February.
    EXPECT_STREQ("19980231", criteria.dateEnd);
    EXPECT_EQ(1, criteria.inDateRange("19980228"));
    EXPECT_EQ(0, criteria.inDateRange("19980301"));
}

TEST_F(CriteriaDialogs, DateQuestionsProposeTheirDefaults) {
    // The steps follow the calls below: today, the same day a year earlier, then the three ranges.
    // Range 0 proposes today to today, 1 the first of the month to today, and 2 the first of the
    // year to today.
    start({"expect dialog 1048", "expect text 101 03/15/1998", "click 1", "expect dialog 1048",
           "expect text 101 03/15/1997", "click 1", "expect dialog 1045",
           "expect text 103 03/15/1998", "expect text 104 03/15/1998", "click 1",
           "expect dialog 1045", "expect text 103 03/01/1998", "expect text 104 03/15/1998",
           "click 1", "expect dialog 1045", "expect text 103 01/01/1998", "set 104 02/01/1998",
           "click 1"});
    CriteriaFunc criteria;
    EXPECT_EQ(1, criteria.askDate());
    EXPECT_STREQ("19980315", criteria.dateBegin);
    EXPECT_STREQ("19980315", criteria.dateEnd);
    EXPECT_EQ(1, criteria.askDateWithDefault(1));
    EXPECT_STREQ("19970315", criteria.dateBegin);
    EXPECT_STREQ("19970315", criteria.dateEnd);
    EXPECT_EQ(1, criteria.askDateRange(0));
    EXPECT_STREQ("19980315", criteria.dateBegin);
    EXPECT_EQ(1, criteria.askDateRange(1));
    EXPECT_STREQ("19980301", criteria.dateBegin);
    EXPECT_STREQ("19980315", criteria.dateEnd);
    EXPECT_EQ(1, criteria.askDateRange(2));
    EXPECT_STREQ("19980101", criteria.dateBegin);
    // Only the end was typed over; the proposed begin of January 1 was accepted.
    EXPECT_STREQ("19980201", criteria.dateEnd);
    expectPlayed();
}

TEST_F(CriteriaDialogs, CancelLeavesTheRangesAsTheyWere) {
    // The first dialog is cancelled after a date was typed, so an entry that leaked through would
    // replace the bounds set below.
    start({"set 101 01/01/2000", "click 2", "click 2", "click 2"});
    CriteriaFunc criteria;
    CriteriaFunc::setBound(criteria.dateBegin, "19900101");
    CriteriaFunc::setBound(criteria.dateEnd, "19901231");
    EXPECT_EQ(-1, criteria.askDate());
    EXPECT_EQ(-1, criteria.askMonth());
    EXPECT_EQ(-1, criteria.askDateRange(2));
    EXPECT_STREQ("19900101", criteria.dateBegin);
    EXPECT_STREQ("19901231", criteria.dateEnd);
    expectPlayed();
}

TEST_F(CriteriaDialogs, RangeDialogsCollectBoundsAndSort) {
    start({"expect dialog 1054", "expect text 103 01/01/1998", "expect text 104 03/15/1998",
           "set 105 ab?", "set 116 xy?", "radio 154", "click 1", "expect dialog 1115", "radio 157",
           "set 111 SAM", "click 1", "expect dialog 1058", "set 113 10000", "click 2"});
    {
        // The constructor runs the dialog to its end, so the result and fields can be read
        // straight away.
        POCriteriaDlg dialog(nullptr, 1054);
        EXPECT_EQ(IdOk, dialog.result());
        // The stock code comes back in capitals while the vendor text keeps its letter case.
        EXPECT_EQ("AB?", dialog.codeBegin);
        EXPECT_EQ("xy?", dialog.vendorEnd);
        EXPECT_EQ(154, dialog.sort);
        EXPECT_EQ("01/01/1998", dialog.dateBegin);
    }
    {
        // Sort 154 goes in as an argument and the script picks 157, so the choice of the user must
        // win.
        SalesCriteriaDlg dialog(nullptr, 1115, 0, 154);
        EXPECT_EQ(IdOk, dialog.result());
        EXPECT_EQ(157, dialog.sort);
        EXPECT_EQ("SAM", dialog.salespersonBegin);
    }
    {
        CustCriteriaDlg dialog(nullptr, 1058);
        EXPECT_EQ(IdCancel, dialog.result());
        // No sort button was clicked here, so 153 is the one the dialog started with.
        EXPECT_EQ(153, dialog.sort);
    }
    expectPlayed();
}
}  // namespace
