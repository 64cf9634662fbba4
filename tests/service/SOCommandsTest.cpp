// New SO, Edit SO, Complete SO and Reprint played on the script display over a temporary data
// directory; the files are read back afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/CustKeys.h"
#include "service/SOFunc.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/RegionLock.h"
#include "storage/TARTransaction.h"
#include "storage/TLineItem.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ReportFiles.h"
#include "tests/support/StepDisplay.h"

using namespace sotest;

namespace {

using childprocs::exitOf;
using childprocs::inChild;

constexpr uint8_t kTaxableAndGst = 3;

// Today as the stored date fields hold it, eight digits with the year first. The buffer has a
// ninth place for the terminating zero.
std::string today() {
    char key[9];
    FileServices::todayKey(key);
    return key;
}

class SOCommandsTest : public ServiceTest {
  protected:
    // These rates serve the service orders entered through the dialogs. seedSO sets the same rates
    // in its header itself, so both kinds come to the same totals.
    SOCommandsTest() {
        configRecord->localTaxRate = 7;
        configRecord->gstRate = 5;
        configRecord->gstApplies = 1;
    }

    // An open SO of one job with one part RADIO at 100.00, taxed 7 % and 5 % GST: the header
    // offset.
    int32_t seedSO(int32_t number, int32_t customer, const char* date, float prepaid = 0,
                   uint8_t beingEdited = 0) {
        // Writes a complete service order without any dialog. The order of steps counts: the job
        // totals feed the header totals, the header is written with them, and the offset that the
        // write returns goes into the index keys.
        Session s;
        s.so.clearHeader();
        TSOHeader& h = s.so.header();
        h.soNumber = number;
        h.customerNumber = customer;
        h.localTaxRate = 7;
        h.gstRate = 5;
        h.prepaid = prepaid;
        // A value of 1 plays a workstation that stopped in the middle of an edit.
        h.beingEdited = beingEdited;
        setFieldText(h.soDate, date);
        setFieldText(h.dateDue, date);
        auto line = part("RADIO", 1);
        line->price = 100;
        line->taxFlags = kTaxableAndGst;
        std::vector<std::unique_ptr<TLineItem>> lines;
        lines.push_back(std::move(line));
        addJob(s, 0, std::move(lines));
        SOFunc::computeJobTotals(s.job(0));
        s.so.computeTotals();
        // Offset 0 asks for a new record at the end of the file; the answer is where it was put.
        const int32_t at = s.so.writeInfo(s.info, 0);
        s.so.addInfoKey(number, at);
        // The order gets two keys: one in SOINFO.IDX for all orders on file and one in SO_OUT.IDX
        // for those still open. Completion removes the second.
        s.so.addOutstandingKey(number, at);
        // Saving the jobs also allocates their parts in stock, which is why radio().allocated is 1
        // after one seeded order when the code is on file.
        EXPECT_EQ(1, s.so.saveJobs(s.jobs, s.items));
        return at;
    }

    // Plays one command against a script. The SOFunc is destroyed before finish(), so what its
    // destruction does is over when the result is judged and the files are read.
    void run(void (SOFunc::*command)(), std::vector<std::string> script) {
        start(std::move(script));
        {
            SOFunc so(nullptr);
            (so.*command)();
        }
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }

    TSOHeader soAt(int32_t offset) const { return recordAt<TSOHeader>("SOINFO.DAT", offset); }
    // The transactions in file order, without record 0, which holds no posting. A missing
    // ACCOUNT.DAT counts as no postings, so a test can ask before anything was posted.
    std::vector<TARTransaction> postings() const {
        if (!dir.exists("ACCOUNT.DAT")) return {};
        std::vector<TARTransaction> all = records<TARTransaction>("ACCOUNT.DAT");
        all.erase(all.begin());
        return all;
    }
    // Reads the first record after record 0, so RADIO has to be the first code a test seeds.
    TStockCode radio() const { return recordAt<TStockCode>("COUNT.DAT", sizeof(TStockCode)); }
};

// The menu reaches each command: its first dialog, then Cancel.
TEST_F(SOCommandsTest, TheMenuRunsTheFourCommands) {
    // The open-order list, dialog 1076, comes up for completion, while editing and reprinting both
    // start with dialog 1091 and differ in its text 101.
    ASSERT_EQ(0,
              play({"expect dialog 1124", "click 1", "menu 191", "expect dialog 1010", "click 2",
                    "menu 192", "expect dialog 1091", "expect text 101 SO to Edit:", "click 2",
                    "menu 193", "expect dialog 1076", "click 2", "menu 197", "expect dialog 1091",
                    "expect text 101 SO to Select:", "click 2", "key Alt+X"}))
        << transcript();
}

// The customer, the header and an empty job list, then the deposit question.
std::vector<std::string> newSOScript(std::vector<std::string> deposit, bool printed = true) {
    // The steps shared by the tests that get as far as the deposit question. The caller adds the
    // answer and what follows from it. With printed set, the print dialog is expected last and
    // cancelled; without it the script ends with the caller's steps, for commands that stop early
    // or print in their own way.
    std::vector<std::string> script = {"expect dialog 1010",
                                       "set 101 #1",
                                       "click 1",
                                       "expect dialog 1075",
                                       "expect text 105 ########",
                                       "set 105 01/15/1994",
                                       "click 1",
                                       "expect dialog 1083",
                                       "click 94",
                                       "expect message Take a deposit against this service order?"};
    script.insert(script.end(), deposit.begin(), deposit.end());
    if (printed) script.insert(script.end(), {"expect dialog 9200", "click 2"});
    return script;
}

TEST_F(SOCommandsTest, NewSOWithADepositPostsItOnceDatedToday) {
    addCustomer("Lopez");
    // Leaves out the usual cancelled print dialog, because this order is really printed by the
    // steps added below.
    std::vector<std::string> script = newSOScript(
        {"answer Yes", "expect dialog 1094", "set 101 20", "set 102 5.50", "click 1"}, false);
    script.insert(script.end(), {"expect dialog 9200", "click 1"});
    run(&SOFunc::newSO, script);
    EXPECT_TRUE(transcriptHas("print \"SO Printing\" 1 page")) << transcript();
    // A header has 590 bytes and record 0 takes the first place, so the first order is at 590, the
    // second at 1180.
    const TSOHeader h = soAt(590);
    EXPECT_EQ(1, h.soNumber);
    EXPECT_EQ(1, h.customerNumber);
    // The deposit is the sum of the tenders: 20.00 in cash and 5.50 by check.
    EXPECT_EQ(25.5f, h.prepaid);
    // The order is dated today, not with the 01/15/1994 typed into edit 105.
    EXPECT_EQ(today(), fieldText(h.soDate));
    EXPECT_EQ(0, h.beingEdited);
    EXPECT_EQ((Entries{{"00000001", 590}}), keys("SO_OUT.IDX", 0));
    EXPECT_EQ((Entries{{"00000001", 590}}), keys("SOINFO.IDX", 0));

    const std::vector<TARTransaction> all = postings();
    ASSERT_EQ(1u, all.size());
    const TARTransaction& t = all[0];
    EXPECT_EQ(6, t.type);
    EXPECT_EQ(1, t.number);
    EXPECT_EQ(1, t.customerNumber);
    // A deposit is posted as a negative amount, since it lowers what the customer owes. Its
    // tenders stay positive.
    EXPECT_EQ(-25.5f, t.amount);
    EXPECT_EQ(20.0f, t.cash);
    EXPECT_EQ(5.5f, t.check);
    EXPECT_EQ(0.0f, t.charge);
    // Subtotal and taxes stay zero, as nothing is billed yet; they come with the completion's own
    // transaction.
    EXPECT_EQ(0.0f, t.subtotal);
    EXPECT_EQ(0.0f, t.tax);
    EXPECT_EQ(0.0f, t.gst);
    EXPECT_EQ(today(), fieldText(t.date));
    EXPECT_EQ(today(), fieldText(t.secondDate));
    EXPECT_EQ("", fieldText(t.text));
}

TEST_F(SOCommandsTest, NewSOWithoutADepositPostsNothing) {
    addCustomer("Lopez");
    // An order numbered 4 is on file, so the new one must become 5, and its header is the second
    // after record 0.
    seedSO(4, 1, "19950301");
    run(&SOFunc::newSO, newSOScript({"answer No"}));
    const TSOHeader h = soAt(2 * 590);
    EXPECT_EQ(5, h.soNumber);
    EXPECT_EQ(0.0f, h.prepaid);
    EXPECT_TRUE(postings().empty());
}

// With no job entered, Cancel ends the command without asking "Cancel this function?". That
// question comes in the tests where the list holds a job.
TEST_F(SOCommandsTest, NewSOCancelledInTheJobListWritesNothing) {
    addCustomer("Lopez");
    run(&SOFunc::newSO, {"expect dialog 1010", "set 101 #1", "click 1", "expect dialog 1075",
                         "set 105 01/15/1994", "click 1", "expect dialog 1083", "click 2"});
    // The file is not even created, so entering the header alone touches nothing on disk.
    EXPECT_FALSE(dir.exists("SOINFO.DAT"));
    EXPECT_TRUE(postings().empty());
}

// Subtotal 100.00, tax 7.00, GST 5.00 and 20.00 prepaid: the dialog takes the prepaid off the
// balance it shows, the SO and its posting do not.
TEST_F(SOCommandsTest, CompletionStoresAndPostsTheBalanceWithoutThePrepaid) {
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301", 20);
    // The seeded order has set one RADIO aside, which completion has to release again.
    EXPECT_EQ(1.0f, radio().allocated);
    // The dialog shows 112 - 20 - 100 = -8.00, with the prepaid taken off.
    run(&SOFunc::completeSO, {"expect dialog 1076", "expect text 101 1", "click 1",
                              "expect dialog 1083", "click 94", "expect dialog 1031", "set 104 100",
                              "expect text 108 -8.00", "click 1", "expect dialog 9200", "click 2"});
    // The question about change goes by the balance without the prepaid, 112 - 100 = 12, which is
    // not negative. So it is not asked, although the dialog shows -8.00.
    EXPECT_FALSE(transcriptHas("change returned")) << transcript();
    const TSOHeader h = soAt(at);
    EXPECT_EQ(1, h.status);
    EXPECT_EQ(0, h.beingEdited);
    EXPECT_EQ(100.0f, h.cashTendered);
    EXPECT_EQ(12.0f, h.balance);
    EXPECT_EQ(today(), fieldText(h.completionDate));
    // A completed order is no longer outstanding and loses its SO_OUT.IDX key.
    EXPECT_TRUE(keys("SO_OUT.IDX", 0).empty());
    const std::vector<TARTransaction> all = postings();
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(6, all[0].type);
    // The posting carries the same 12.00 as the header. The deposit reaches the account by its own
    // transaction, so taking the 20.00 off here would count it twice.
    EXPECT_EQ(12.0f, all[0].amount);
    EXPECT_EQ(100.0f, all[0].cash);
    EXPECT_EQ(100.0f, all[0].subtotal);
    EXPECT_EQ(7.0f, all[0].tax);
    EXPECT_EQ(5.0f, all[0].gst);
    EXPECT_EQ(today(), fieldText(all[0].date));
    // The part left stock and its allocation.
    EXPECT_EQ(4.0f, radio().onHand);
    EXPECT_EQ(0.0f, radio().allocated);
}

// 120 in cash against 112 gives a balance of -8. With Yes the 8 goes back to the customer: cash
// 112 and balance 0. With No it remains as a credit: cash 120 and balance -8, posted as such.
TEST_F(SOCommandsTest, ChangeReturnedComesOffTheCash) {
    struct Case {
        const char* answer;
        float cash, balance;
    } cases[] = {{"Yes", 112, 0}, {"No", 120, -8}};
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new order for each answer, since the first one is completed by then and gone from the
        // open list. It is the sole open one, so OK picks it.
        const int32_t at = seedSO(++number, 1, "19950301");
        run(&SOFunc::completeSO,
            {"expect dialog 1076", "click 1", "expect dialog 1083", "click 94",
             "expect dialog 1031", "set 104 120", "click 1",
             "expect message Treat balance of -8.00 as change returned?",
             std::string("answer ") + c.answer, "expect dialog 9200", "click 2"});
        const TSOHeader h = soAt(at);
        EXPECT_EQ(c.cash, h.cashTendered);
        EXPECT_EQ(c.balance, h.balance);
        // The ledger grows with each case, so the latest posting is the one to compare.
        EXPECT_EQ(c.balance, postings().back().amount);
    }
}

TEST_F(SOCommandsTest, CancelInThePaymentLeavesTheSOOpenAndFree) {
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301");
    const std::string before = dir.read("SOINFO.DAT");
    run(&SOFunc::completeSO, {"expect dialog 1076", "click 1", "expect dialog 1083", "click 94",
                              "expect dialog 1031", "set 104 50", "click 2"});
    // The whole file is compared, so the mark set during the command has to be cleared again and
    // no total may have changed.
    EXPECT_EQ(before, dir.read("SOINFO.DAT"));
    EXPECT_EQ(0, soAt(at).status);
    EXPECT_EQ(0, soAt(at).beingEdited);
    EXPECT_EQ(1u, keys("SO_OUT.IDX", 0).size());
    EXPECT_TRUE(postings().empty());
    // The order is still open, so its part stays allocated.
    EXPECT_EQ(1.0f, radio().allocated);
}

// Without the stock file the parts cannot leave stock: the SO stays open and free, with nothing
// posted.
TEST_F(SOCommandsTest, CompletionWithoutTheStockFileLeavesTheSOOpen) {
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301");
    std::filesystem::remove(dir.file("COUNT.DAT"));
    // A directory in place of the file cannot be opened for writing, and no new file can be made
    // under that name.
    std::filesystem::create_directory(dir.file("COUNT.DAT"));
    const std::string before = dir.read("SOINFO.DAT");
    // Paid exactly, 112 of 112, so no question about change comes between the payment and the
    // stock update.
    run(&SOFunc::completeSO, {"expect dialog 1076", "click 1", "expect dialog 1083", "click 94",
                              "expect dialog 1031", "set 104 112", "click 1"});
    EXPECT_EQ(before, dir.read("SOINFO.DAT"));
    EXPECT_EQ(0, soAt(at).status);
    // The key in the open list has to remain, so that the order can be completed once the stock
    // file is back.
    EXPECT_EQ(1u, keys("SO_OUT.IDX", 0).size());
    EXPECT_TRUE(postings().empty());
}

// The open SOs are listed as text: SO 10 before SO 9. OK on an empty list ends the command.
TEST_F(SOCommandsTest, TheOpenSOListSortsAsTextAndAnEmptyListEndsTheCommand) {
    run(&SOFunc::completeSO, {"expect dialog 1076", "click 1"});
    // The empty list ends the command silently, without a message.
    EXPECT_FALSE(transcriptHas("message")) << transcript();

    addCustomer("Lopez");
    seedSO(9, 1, "19950301");
    seedSO(10, 1, "19950301");
    const std::string before = dir.read("SOINFO.DAT");
    // OK is not tied to a selection by the script: the first line is the one shown, and that is
    // order 10, because "1" sorts before "9".
    run(&SOFunc::completeSO,
        {"expect dialog 1076", "expect text 101 10       Lopez", "click 1", "expect dialog 1083",
         "click 2", "expect message Cancel this function?", "answer Yes"});
    // Even a completion that was cancelled after the list leaves the header file as it was, byte
    // for byte.
    EXPECT_EQ(before, dir.read("SOINFO.DAT"));
}

TEST_F(SOCommandsTest, ANumberNotOnFileIsAskedAgain) {
    addCustomer("Lopez");
    seedSO(1, 1, "19950301");
    {
        // A placeholder of the number sequence names no SO.
        SOFunc so(nullptr);
        so.openIndexes();
        // Offset 0 is the place of record 0, so a key that leads there is no order. Without a
        // check of the offset, 76 would pass as found.
        so.addInfoKey(76, 0);
        so.closeIndexes();
    }
    // After either refusal the dialog comes up again, and it takes Cancel to leave. 77 has no key
    // at all, while 76 has a key but no order.
    run(&SOFunc::editSO,
        {"expect dialog 1091", "expect text 101 SO to Edit:", "set 102 77", "click 1",
         "expect message The item entered does not exist.", "answer OK", "expect dialog 1091",
         "set 102 76", "click 1", "expect message The item entered does not exist.", "answer OK",
         "expect dialog 1091", "click 2"});
}

TEST_F(SOCommandsTest, AQuestionMarkListsTheSOsOfTheDateRange) {
    addCustomer("Lopez");
    seedSO(1, 1, "19950301");
    // Dated today, so that it falls into the range the date dialog offers when accepted unchanged;
    // the order of 1995 lies outside.
    seedSO(2, 1, today().c_str());
    const std::string before = dir.read("SOINFO.DAT");
    // The dump step writes the list into the transcript. The check below needs it to see that
    // order 1 is missing.
    run(&SOFunc::editSO,
        {"expect dialog 1091", "set 102 ?", "click 1", "expect dialog 1045", "click 1",
         "expect dialog 1076", "expect text 101 2        Lopez", "dump", "click 2"});
    EXPECT_FALSE(transcriptHas("\"1        Lopez")) << transcript();
    // Listing and then cancelling marks no order as being edited.
    EXPECT_EQ(before, dir.read("SOINFO.DAT"));
}

// A workstation that ended while editing left the byte set: No leaves the file as it was.
TEST_F(SOCommandsTest, AnSOMarkedAsBeingEditedAsksFirst) {
    addCustomer("Lopez");
    // The last argument leaves beingEdited set with no program behind it.
    const int32_t at = seedSO(1, 1, "19950301", 0, 1);
    const std::string before = dir.read("SOINFO.DAT");
    run(&SOFunc::editSO, {"expect dialog 1091", "set 102 1", "click 1",
                          "expect message currently being edited", "answer No"});
    // After No the byte is still set, so the next user is asked the same question.
    EXPECT_EQ(before, dir.read("SOINFO.DAT"));

    // Yes goes on; Cancel in the job list clears the byte and keeps the stored totals.
    run(&SOFunc::editSO,
        {"expect dialog 1091", "set 102 1", "click 1", "expect message currently being edited",
         "answer Yes", "expect dialog 1083", "click 2", "expect message Cancel this function?",
         "answer Yes"});
    const TSOHeader h = soAt(at);
    // Yes takes over the left-over mark, and ending the edit clears it, even though the edit
    // itself is cancelled.
    EXPECT_EQ(0, h.beingEdited);
    EXPECT_EQ(100.0f, h.subtotal);
    EXPECT_EQ(0, h.status);
}

// The job list shows totals computed again; Cancel must not store them over the SO's own.
TEST_F(SOCommandsTest, EditSOCancelledKeepsTheStoredTotals) {
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301");
    std::string bytes = dir.read("SOINFO.DAT");
    TSOHeader h = soAt(at);
    // The stored subtotal is made to differ from the 100.00 that the part adds up to. If both were
    // equal, writing the computed totals back would go unnoticed.
    h.subtotal = 90;
    // Patched into the bytes at the header's own offset, so these same bytes serve as the expected
    // file below.
    std::memcpy(bytes.data() + at, &h, sizeof h);
    dir.write("SOINFO.DAT", bytes);
    run(&SOFunc::editSO, {"expect dialog 1091", "set 102 1", "click 1", "expect dialog 1083",
                          "click 2", "expect message Cancel this function?", "answer Yes"});
    EXPECT_EQ(bytes, dir.read("SOINFO.DAT"));
}

// Another workstation holds the end of SOINFO.DAT: the user is asked, and Cancel writes nothing.
TEST_F(SOCommandsTest, NewSOWhoseHeaderLockIsRefusedAsksAndCancelWritesNothing) {
    addCustomer("Lopez");
    // Creates the files beforehand, so SOINFO.DAT already holds record 0 and the next header goes
    // to 590.
    SOFunc(nullptr).createFiles();
    shareDataDirectory();
    const int other = ::open(dir.file("SOINFO.DAT").c_str(), O_RDWR | O_CLOEXEC);
    // Locks the 590 bytes after the end of the file, the place of the next header. The lock lasts
    // until the descriptor is closed after the run.
    ASSERT_TRUE(regionlock::tryLock(other, 590, 590));
    // Retry meets the same lock, so the message comes a second time. Cancel then ends the command
    // before printing.
    run(&SOFunc::newSO,
        newSOScript({"answer Yes", "expect dialog 1094", "set 101 20", "click 1",
                     "expect message Unable to obtain required file lock.", "answer Retry",
                     "expect message Unable to obtain required file lock.", "answer Cancel"},
                    false));
    ::close(other);
    // The file still has record 0 alone. The deposit had been entered by then, but it is not
    // posted without a saved order.
    EXPECT_EQ(590u, dir.read("SOINFO.DAT").size());
    EXPECT_TRUE(keys("SOINFO.IDX", 0).empty());
    EXPECT_TRUE(keys("SO_OUT.IDX", 0).empty());
    EXPECT_TRUE(postings().empty());
}

// SOINFO.DAT cannot grow: the keys just added are taken back and the user is told.
TEST_F(SOCommandsTest, AHeaderThatCannotBeWrittenTakesItsKeysBack) {
    addCustomer("Lopez");
    // Five orders make SOINFO.DAT 3540 bytes long. It has to be larger than the index for the size
    // limit set below.
    for (int32_t n = 1; n <= 5; ++n) seedSO(n, 1, "19950301");
    const Entries info = keys("SOINFO.IDX", 0);
    const Entries open = keys("SO_OUT.IDX", 0);
    // The limit holds for each file the process writes. With a smaller index the keys can still be
    // added, and it is the header that fails.
    ASSERT_LT(std::filesystem::file_size(dir.file("SOINFO.IDX")),
              std::filesystem::file_size(dir.file("SOINFO.DAT")));

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Set to the present size of the header file, so that rewriting it works and growing it does
    // not.
    limit.rlim_cur = std::filesystem::file_size(dir.file("SOINFO.DAT"));
    // By default this signal ends the process when the limit is passed. Ignored, the write fails
    // with an error that the program can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    run(&SOFunc::newSO,
        newSOScript(
            {"answer No", "expect message Service order 6 could not be saved.", "answer OK"},
            false));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Both the limit and the signal handling belong to the whole process and would otherwise carry
    // over into later tests.
    std::signal(SIGXFSZ, previous);
    // The keys of order 6 were written before the header failed, so equal indexes show that they
    // were removed from both files.
    EXPECT_EQ(info, keys("SOINFO.IDX", 0));
    EXPECT_EQ(open, keys("SO_OUT.IDX", 0));
    // Record 0 and five orders: no part of the sixth header is left behind.
    EXPECT_EQ(6u * 590, dir.read("SOINFO.DAT").size());
}

// The deposit that cannot reach the account is told, and the SO stays saved.
TEST_F(SOCommandsTest, ADepositThatCannotBePostedIsTold) {
    addCustomer("Lopez");
    {
        // Opening for reading and writing creates ACCOUNT.DAT with its record 0, so the first
        // posting would go to the second record, which is locked below.
        ARFunc account(nullptr);
        ASSERT_GT(account.openDataFile(FileServices::kReadWrite), 0);
        account.closeDataFile();
    }
    shareDataDirectory();
    const int other = ::open(dir.file("ACCOUNT.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(regionlock::tryLock(other, sizeof(TARTransaction), sizeof(TARTransaction)));
    // The print dialog is still expected after the message, since the order itself was saved and
    // can be printed.
    run(&SOFunc::newSO,
        newSOScript({"answer Yes", "expect dialog 1094", "set 101 20", "click 1",
                     "expect message Unable to obtain required file lock.", "answer Cancel",
                     "expect message Service order 1 was saved but could not be posted to the "
                     "customer's account.",
                     "answer OK"}));
    ::close(other);
    // The header stays on file although the posting failed: the order is saved first and not taken
    // back.
    EXPECT_EQ(1, soAt(590).soNumber);
    EXPECT_TRUE(postings().empty());
}

TEST_F(SOCommandsTest, EditSOSavesTheJobsAndClearsTheByte) {
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301");
    // Button 94 saves the job list at once. An open order has no payment or posting to follow, so
    // the script ends there.
    run(&SOFunc::editSO,
        {"expect dialog 1091", "set 102 1", "click 1", "expect dialog 1083", "click 94"});
    const TSOHeader h = soAt(at);
    EXPECT_EQ(0, h.beingEdited);
    EXPECT_EQ(100.0f, h.subtotal);
    // The saved order is still open and has one key there, not a second one for the edit.
    EXPECT_EQ(1u, keys("SO_OUT.IDX", 0).size());
}

// Another workstation sees the mark as a running edit while the job list is open, and as a
// left-over one once the edit saved or was cancelled (its program still running).
TEST_F(SOCommandsTest, EditSOHoldsItsMarkOnlyWhileTheJobListIsOpen) {
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301");
    shareDataDirectory();
    // The specification names the place of the mark in the record, which lets isEditedNow tell a
    // running edit from a byte left behind.
    static const RecordFileSpec<TSOHeader> kHeaders{"SOINFO.DAT", offsetof(TSOHeader, beingEdited)};
    RecordFile<TSOHeader> other(kHeaders);
    // Opens, reads and closes for each question, as a second workstation would, so no state of an
    // earlier look is reused.
    const auto editedNow = [&] {
        EXPECT_GT(other.open(FileServices::kRead), 0);
        EXPECT_EQ(1, other.read(at));
        const bool now = other.isEditedNow(at);
        other.close();
        return now;
    };
    // 94 saves and 2 cancels, and both ways of ending have to release the mark.
    for (const int end : {94, 2}) {
        SCOPED_TRACE(end == 94 ? "saved" : "cancelled");
        TestDisplay steps;
        zApp stepApp(steps, programResources());
        bool whileOpen = false;
        steps.then([](const ScreenState&) { return setTextEvent(102, "1"); });
        steps.then([](const ScreenState&) { return clickEvent(1); });
        // This step runs while the job list is on the screen, the one moment at which the edit
        // counts as running. The button is pressed after the look.
        steps.then([&](const ScreenState&) {
            whileOpen = editedNow();
            return clickEvent(end);
        });
        // Only Cancel brings a question, so saving must not have this step: it would stay unplayed
        // and steps.done() would be false.
        if (end == 2) steps.then([](const ScreenState&) { return clickEvent(IdYes); });
        // The editor lives on to the end of the round. That the mark is free afterwards is thus
        // due to editSO ending, not to the object being destroyed.
        SOFunc editor(nullptr);
        editor.editSO();
        EXPECT_TRUE(steps.done());
        EXPECT_TRUE(whileOpen);
        EXPECT_EQ(0, soAt(at).beingEdited);
        ASSERT_GT(other.open(FileServices::kReadWrite), 0);
        ASSERT_EQ(1, other.read(at));
        // Sets the byte again by hand. If the editor still held its mark, isEditedNow would take
        // this for a running edit; false shows that only a left-over byte remains.
        other.record().beingEdited = 1;
        ASSERT_EQ(at, other.write(at));
        other.close();
        EXPECT_FALSE(editedNow());
        ASSERT_GT(other.open(FileServices::kReadWrite), 0);
        ASSERT_EQ(1, other.read(at));
        // Cleared for the next round, which has no step for the question that a marked order
        // brings up.
        other.record().beingEdited = 0;
        ASSERT_EQ(at, other.write(at));
        other.close();
    }
}

TEST_F(SOCommandsTest, ReprintToAFile) {
    addCustomer("Lopez");
    seedSO(1, 1, "19950301");
    const std::string path = dir.file("SO1.RPT");
    // Radio 103 sends the report to a file, and dialog 9211 asks for its path.
    run(&SOFunc::reprintSO, {"expect dialog 1091", "expect text 101 SO to Select:", "set 102 1",
                             "click 1", "expect dialog 1026", "radio 103", "click 1",
                             "expect dialog 9211", "set 101 " + path, "click 1"});
    const std::string text = readReportFile(path);
    // The number is set right in its field and the lines end with a carriage return and line feed,
    // so the text is searched as it stands in the file.
    EXPECT_NE(std::string::npos, text.find("Service Order #:        1\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\r\nLopez    ")) << text;
    EXPECT_NE(std::string::npos, text.find("     RADIO")) << text;
    EXPECT_NE(std::string::npos, text.find(std::string(61, ' ') + "Balance:")) << text;
}

// An SO without jobs reprints with its header and totals; the last SO on file, so no later
// SO's jobs give the job index a key after its own.
TEST_F(SOCommandsTest, AnSOWithoutJobsReprints) {
    addCustomer("Lopez");
    seedSO(1, 1, "19950301");
    {
        // Written without jobs and without a key in SO_OUT.IDX. Reprinting has to find the order
        // through SOINFO.IDX alone and cope with an empty job list.
        Session s;
        s.so.clearHeader();
        s.so.header().soNumber = 2;
        s.so.header().customerNumber = 1;
        setFieldText(s.so.header().soDate, "19950302");
        const int32_t at = s.so.writeInfo(s.info, 0);
        s.so.addInfoKey(2, at);
    }
    const std::string path = dir.file("SO2.RPT");
    run(&SOFunc::reprintSO,
        {"expect dialog 1091", "set 102 2", "click 1", "expect dialog 1026", "radio 103", "click 1",
         "expect dialog 9211", "set 101 " + path, "click 1"});
    const std::string text = readReportFile(path);
    EXPECT_NE(std::string::npos, text.find("Service Order #:        2\r\n")) << text;
    // The totals are printed as zeros and not left out.
    EXPECT_NE(std::string::npos, text.find("Total Parts:     0.00")) << text;
    EXPECT_EQ(std::string::npos, text.find("Job #1")) << text;
}

// The deposit and the completion paid by each tender: the prepaid, the stored balance and the
// transactions carry every tender.
TEST_F(SOCommandsTest, DepositsAndCompletionsByCheckAndCard) {
    // The three tenders are followed by the position of the edit in the deposit dialog: 101 cash,
    // 102 check, 103 card. In each case the other two have to stay zero.
    struct Case {
        const char* tender;  // the edit of the deposit and payment dialogs
        float cash, check, card;
    } cases[] = {{"101", 30, 0, 0}, {"102", 0, 30, 0}, {"103", 0, 0, 30}};
    seedCodes({stockCode("RADIO", 10)});
    addCustomer("Lopez");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tender);
        std::vector<std::string> script = {"expect dialog 1010",
                                           "set 101 #1",
                                           "click 1",
                                           "expect dialog 1075",
                                           "click 1",
                                           "expect dialog 1083",
                                           "click 94",
                                           "expect message Take a deposit against this service "
                                           "order?",
                                           "answer Yes",
                                           "expect dialog 1094"};
        script.push_back(std::string("set ") + c.tender + " 30");
        script.insert(script.end(), {"click 1", "expect dialog 9200", "click 2"});
        run(&SOFunc::newSO, script);
        const TARTransaction deposit = postings().back();
        // The number comes from the posting. The orders are written one after another behind
        // record 0, so order n is at 590 * n.
        const int32_t so = deposit.number;
        const TSOHeader made = soAt(590 * so);
        EXPECT_EQ(30.0f, made.prepaid);
        // Whatever the tender, the deposit lowers the account by 30.00.
        EXPECT_EQ(-30.0f, deposit.amount);
        EXPECT_EQ((std::vector<float>{c.cash, c.check, c.card}),
                  (std::vector<float>{deposit.cash, deposit.check, deposit.charge}));
    }
    // Each SO completed: one part RADIO at 100.00 (7 % tax, 5 % GST) paid 60.00 with one tender
    // (the payment dialog's edits are 104 cash, 105 check, 106 card).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tender);
        // The last digit of the edit gives the number, 11 to 13, clear of the orders 1 to 3 made
        // above.
        const int32_t at = seedSO(10 + int32_t(c.tender[2] - '0'), 1, "19950301");
        // The payment dialog has its edits three higher: 101 becomes 104, 102 becomes 105 and 103
        // becomes 106.
        const std::string edit = std::to_string(std::atoi(c.tender) + 3);
        // The orders of the first loop are still open and in the list, so the line has to be
        // selected by its text.
        run(&SOFunc::completeSO,
            {"expect dialog 1076",
             "select 101 " + std::to_string(soAt(at).soNumber) + "       Lopez", "click 1",
             "expect dialog 1083", "click 94", "expect dialog 1031", "set " + edit + " 60",
             "expect text 108 52.00", "click 1", "expect dialog 9200", "click 2"});
        const TSOHeader h = soAt(at);
        // The cases hold 30 and the payment is 60, hence the factor of two.
        EXPECT_EQ((std::vector<float>{2 * c.cash, 2 * c.check, 2 * c.card}),
                  (std::vector<float>{h.cashTendered, h.checkTendered, h.cardTendered}));
        // 112 less the 60 paid, since these orders have no prepaid.
        EXPECT_EQ(52.0f, h.balance);
        const TARTransaction t = postings().back();
        EXPECT_EQ(h.soNumber, t.number);
        EXPECT_EQ(52.0f, t.amount);
        EXPECT_EQ((std::vector<float>{h.cashTendered, h.checkTendered, h.cardTendered}),
                  (std::vector<float>{t.cash, t.check, t.charge}));
    }
}

// A completed SO edited (a delivery charge of 10.00 added): its balance and its completion
// transaction follow, the deposit's transaction stays, and the customer's balance with them.
TEST_F(SOCommandsTest, EditingACompletedSOMovesItsBalanceAndTransaction) {
    seedCodes({stockCode("RADIO", 5)});
    addCustomer("Lopez");
    const int32_t at = seedSO(1, 1, "19950301", 20);
    {
        // seedSO stores the prepaid in the header but posts nothing, so the deposit's transaction
        // is made here. It puts the account at -20.
        ARDocument deposit;
        deposit.customerNumber = 1;
        deposit.date = "19950301";
        deposit.number = 1;
        deposit.cash = 20;
        deposit.balance = -20;
        ASSERT_EQ(1, ARFunc(nullptr).postServiceOrder(deposit));
    }
    run(&SOFunc::completeSO,
        {"expect dialog 1076", "click 1", "expect dialog 1083", "click 94", "expect dialog 1031",
         "set 104 100", "click 1", "expect dialog 9200", "click 2"});
    // 112 less 100 in cash. The rest of the test builds on this balance.
    ASSERT_EQ(12.0f, soAt(at).balance);
    {  // The deposit's TRNSACT.IDX entry given back by a verification: it comes first now.
        // Deposit and completion share one key, as both are of the same type and number. Removing
        // and adding the deposit's entry puts it in front, so an edit that took the first entry
        // found would change the deposit instead of the completion.
        KeyIndex transactions("TRNSACT.IDX", KeyIndex::kEqualKeys);
        const std::string key = arledger::transactionKey(arledger::kServiceOrder, 1);
        ASSERT_EQ(KeyIndex::kFound, transactions.remove(key, sizeof(TARTransaction)));
        ASSERT_EQ(KeyIndex::kFound, transactions.add(key, sizeof(TARTransaction)));
        KeyEntry first;
        ASSERT_EQ(KeyIndex::kFound, transactions.find(key, first));
        ASSERT_EQ(int32_t(sizeof(TARTransaction)), first.offset);
    }
    // Button 95 opens the header dialog from the job list, and edit 108 takes the delivery charge.
    run(&SOFunc::editSO,
        {"expect dialog 1091", "set 102 1", "click 1", "expect dialog 1083", "click 95",
         "expect dialog 1075", "set 108 10", "click 1", "expect dialog 1083", "click 94"});
    const TSOHeader h = soAt(at);
    EXPECT_EQ(1, h.status);
    EXPECT_EQ(110.0f, h.subtotal);
    // The charge is not taxed: 110 + 7 + 5 - 100 = 22.
    EXPECT_EQ(22.0f, h.balance);
    const std::vector<TARTransaction> all = postings();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(-20.0f, all[0].amount);
    EXPECT_EQ(22.0f, all[1].amount);
    EXPECT_EQ(110.0f, all[1].subtotal);
    // The running balance of the account follows the change: -20 from the deposit plus 22.
    EXPECT_EQ(2.0f, all[1].balance);
    // The part left stock on completion, and saving the edit must not take it again.
    EXPECT_EQ(4.0f, radio().onHand);  // taken from stock once
}

// Two workstations saving 20 SOs each at once: every number once, every key on its own
// record, and the shared code allocated exactly the parts of all forty.
TEST_F(SOCommandsTest, TwoWorkstationsSavingAtOnceShareNoNumber) {
    // Set before the files are made and the processes started, so that both children work with
    // shared files.
    sharedMode = true;
    seedCodes({stockCode("RADIO", 100)});
    // Makes one order with one job and one part and saves it without dialogs. It answers 1 only if
    // both the header and its jobs were saved, so an order without its jobs counts as a failure.
    const auto save = [](int i) {
        SOFunc so(nullptr);
        so.clearHeader();
        so.header().customerNumber = 1 + i;
        auto* job = new SOJobStructure();
        auto parts = std::make_unique<SortedLineItems>(10, 10, 150);
        auto* line = new TLineItem();
        setFieldText(line->code, "RADIO");
        line->now = 1;
        // The line goes into the part list, the list into the job and the job into the SOFunc, so
        // nothing is deleted here.
        parts->insert(line);
        job->setParts(std::move(parts));
        so.jobs().insert(job);
        bool jobsSaved = false;
        return so.saveNewSO(jobsSaved) > 0 && jobsSaved ? 1 : 0;
    };
    // The first child is not waited for before the second starts, so their saves can overlap.
    const pid_t first = inChild(20, save);
    const pid_t second = inChild(20, save);
    EXPECT_EQ(0, exitOf(first));
    EXPECT_EQ(0, exitOf(second));

    const Entries info = keys("SOINFO.IDX", 0);
    ASSERT_EQ(40u, info.size());
    std::set<int32_t> offsets;
    // The keys come back sorted, so entry n - 1 has to be order n. This proves 1 to 40 without a
    // gap or a double.
    for (int32_t n = 1; n <= 40; ++n) {
        const auto& [key, offset] = info[std::size_t(n - 1)];
        EXPECT_EQ(numberKey(n), key);
        // The record behind the key has to carry the same number, which fails if one process wrote
        // over the other's header.
        EXPECT_EQ(n, soAt(offset).soNumber);
        offsets.insert(offset);
    }
    // A set keeps equal offsets once, so 40 of them mean 40 separate records.
    EXPECT_EQ(40u, offsets.size());
    EXPECT_EQ(info, keys("SO_OUT.IDX", 0));
    std::map<int32_t, int> jobsOf;
    for (const auto& [key, offset] : keys("SOJOB.IDX"))
        ++jobsOf[recordAt<SOJobStructure>("SOJOB.DAT", offset).soNumber];
    EXPECT_EQ(40u, jobsOf.size());
    // One job for each order: none lost and none saved under the other workstation's number.
    for (const auto& [so, count] : jobsOf) EXPECT_EQ(1, count) << so;
    // One part for each of the forty orders. Updates of the shared stock record that overwrote one
    // another would leave less.
    EXPECT_EQ(40.0f, radio().allocated);
}

}  // namespace
