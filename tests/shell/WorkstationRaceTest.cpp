// Two workstations (child processes) on one data directory at once: the index verifications
// and the recalculation INVOICE.DAT asks for at start-up.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/ARLedger.h"
#include "sales/InvoiceFunc.h"
#include "service/SOFunc.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

// Forks two child processes onto the fixture's directory, lets them start at the same moment, and
// reads the files back in the parent to count what they wrote. Shared mode is switched on for
// every test of the class.
class WorkstationRaceTest : public ScriptedProgramTest {
  protected:
    WorkstationRaceTest() { sharedMode = true; }

    // Runs body in two processes released together; each exit status.
    static std::pair<int, int> together(const std::function<int()>& body) {
        // The pipe serves as a starting gate. Nobody writes to it, so each child blocks in read
        // until the last write end is closed, which the parent does once both children exist. A
        // child must first close its own copy of the write end, or it would wait for itself for
        // ever.
        int start[2];
        EXPECT_EQ(0, ::pipe(start));
        std::vector<pid_t> children;
        for (int i = 0; i < 2; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                char go = 0;
                // End of file, a result of 0, is the signal to start; anything else ends the child
                // with 100. Leaving through _exit skips destructors and exit handlers, so the
                // fixture's teardown runs only in the parent.
                if (::read(start[0], &go, 1) != 0) ::_exit(100);
                ::_exit(body());
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);  // releases both
        int statuses[2] = {};
        // These are raw wait statuses in the order the children were started; exitCode turns them
        // into comparable numbers.
        for (int i = 0; i < 2; ++i) ::waitpid(children[i], &statuses[i], 0);
        return {statuses[0], statuses[1]};
    }

    // Each (key, offset) of the index with how often it is there.
    static std::map<std::pair<std::string, int32_t>, int> entries(const char* file) {
        KeyIndex keys(file, KeyIndex::kEqualKeys);
        std::map<std::pair<std::string, int32_t>, int> all;
        KeyEntry e;
        // Counting each pair, rather than collecting a set, is what makes a twin entry visible: it
        // raises the count to 2.
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
            ++all[{e.key, e.offset}];
        return all;
    }

    static void expectOnceEach(const char* file, std::size_t records) {
        SCOPED_TRACE(file);
        const auto all = entries(file);
        // The map size shows up missing or extra pairs, and the count of each pair shows up twins;
        // neither check covers the other.
        EXPECT_EQ(records, all.size());
        for (const auto& [entry, times] : all)
            EXPECT_EQ(1, times) << entry.first << " at " << entry.second;
    }
};

// Writes the data file alone, without its index. A failed ASSERT returns from this helper only,
// and the calling test goes on.
template <class T>
void putAll(const RecordFileSpec<T>& spec, const std::vector<T>& records) {
    RecordFile<T> file(spec);
    ASSERT_GT(file.open(FileServices::kReadWrite), 0);
    for (const T& record : records) {
        file.record() = record;
        ASSERT_GT(file.write(0), 0);
    }
    file.close();
}

const RecordFileSpec<SOJobStructure> kJobs{"SOJOB.DAT"};

// A normal exit gives its own code. A child ended by a signal gives 200 or more, for instance 209
// for signal 9, so it cannot pass for success.
int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + status;
}

// Verifying at once, the two workstations give each record its missing entry once.
TEST_F(WorkstationRaceTest, VerifyingAtOnceLeavesNoTwinEntry) {
    constexpr int kRecords = 150;
    std::vector<TARTransaction> postings(kRecords);
    std::vector<TInvoiceItem> lines(kRecords);
    std::vector<SOJobStructure> jobs(kRecords);
    // The records share numbers on purpose: five customers in rotation, three lines for each
    // invoice and two jobs for each order. The three lines of one invoice also have the same stock
    // code, so an entry must be told apart by its offset as well.
    for (int i = 0; i < kRecords; ++i) {
        postings[i].customerNumber = 1 + i % 5;
        postings[i].type = arledger::kPayment;
        postings[i].number = i + 1;
        setFieldText(postings[i].date, "20261217");
        lines[i].number = 1 + i / 3;
        setFieldText(lines[i].stockCode, "A");
        jobs[i].soNumber = 1 + i / 2;
        jobs[i].jobNumber = int16_t(i % 2);
    }
    putAll(kAccountFile, postings);
    putAll(kInvoiceItemFile, lines);
    putAll(kJobs, jobs);
    // With no index on disk, every entry counted later must come from the two verifications.
    for (const char* gone : {"CUSTACCT.IDX", "INVITEMS.IDX", "SOJOB.IDX"})
        ASSERT_FALSE(dir.exists(gone)) << gone;

    // The body runs after the fork, so each process has its own ui object. The first verification
    // that fails stops the chain and makes the child exit with 1.
    const auto [a, b] = together([] {
        recordtest::ScriptedUi ui;
        ScopedRecordFileUi scoped(ui);
        const bool verified = ARFunc(nullptr).verifyIndexes() == 1 &&
                              InvoiceFunc(nullptr).verifyIndexes() == 1 &&
                              SOFunc(nullptr).verifyIndexes() == 1;
        return verified ? 0 : 1;
    });
    EXPECT_EQ(0, exitCode(a));
    EXPECT_EQ(0, exitCode(b));
    expectOnceEach("CUSTACCT.IDX", kRecords);
    expectOnceEach("INVITEMS.IDX", kRecords);
    expectOnceEach("SOJOB.IDX", kRecords);
}

// Two workstations started together on a request without ACCOUNT.DAT: the first runs the
// verifications and the recalculation, the other waits and finds the request done, so each
// invoice has one transaction and its credit one adjustment.
TEST_F(WorkstationRaceTest, StartingTogetherRecalculatesOnce) {
    constexpr int kInvoices = 40;
    for (int n = 0; n < kInvoices; ++n) {
        InvoiceFunc f(nullptr);
        f.clearHeader();
        f.header().customerNumber = 1 + n % 3;
        auto* line = new TLineItem;
        setFieldText(line->code, "A");
        line->now = 1;
        line->price = float(10 + n);
        f.lines().insert(line);
        f.computeTotals(0, 0, 0, 0, 0, 1);
        f.header().subtotal = f.subtotal;
        f.header().balance = f.total;
        // Each run posts the credit again as an adjustment: a second run shows.
        f.header().creditTotal = 1;
        ASSERT_EQ(1, f.saveNewInvoice(kInvoiceMode));
    }
    // The invoices stay while the account file and its indexes go, so every transaction counted
    // below was posted during the two runs.
    for (const char* gone : {"ACCOUNT.DAT", "CUSTACCT.IDX", "ACCTDATE.IDX", "TRNSACT.IDX"})
        std::remove(dir.file(gone).c_str());
    std::string invoices = dir.read("INVOICE.DAT");
    // Bytes 4 to 7 carry the request. The last check of the test expects them to be zero again,
    // which shows that it was cleared after being served.
    invoices.replace(4, 4, "\xFE\xFF\xFF\xFF");
    dir.write("INVOICE.DAT", invoices);

    const auto [a, b] = together([this] {
        return play({"expect dialog 1124", "click 1", "key Alt+X"});
    });
    EXPECT_EQ(0, exitCode(a));
    EXPECT_EQ(0, exitCode(b));

    std::map<int32_t, int> posted;
    int adjustments = 0;
    RecordFile<TARTransaction> accounts(kAccountFile);
    ASSERT_GT(accounts.open(FileServices::kRead), 0);
    // Counting starts at record 1, so record 0 takes no part in the totals.
    for (int32_t n = 1; n < accounts.recordCount(); ++n) {
        ASSERT_EQ(1, accounts.read(accounts.offsetOf(n)));
        if (accounts.record().type == arledger::kInvoice) ++posted[accounts.record().number];
        if (accounts.record().type == arledger::kAdjustment) ++adjustments;
    }
    accounts.close();
    ASSERT_EQ(std::size_t(kInvoices), posted.size());
    for (const auto& [number, times] : posted) EXPECT_EQ(1, times) << "invoice " << number;
    // Each of the 40 invoices has one credit, so a single recalculation gives 40 adjustments and a
    // second one would give 80.
    EXPECT_EQ(kInvoices, adjustments);
    EXPECT_EQ(std::string(4, '\0'), dir.read("INVOICE.DAT").substr(4, 4));
}

}  // namespace
