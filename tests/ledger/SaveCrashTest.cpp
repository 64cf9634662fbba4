// A save ended at each point of the journal, then finished by the next workstation: the ledger
// check passes with the document whole or absent and every posting made once.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "sales/InvoiceFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/TInvoice.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ProgramWaits.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int32_t kCustomer = 7;
constexpr float kStart = 1000;
const char* const kCodes[] = {"A", "B", "C"};

class SaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        InvoiceFunc::registerJournalKinds();
        crashpoints::makeStockCodes({{"A", kStart}, {"B", kStart}, {"C", kStart}});
        ASSERT_EQ(1, newInvoice(1));  // every file there before the first crash
    }

    // An invoice of a line of each code on account; quantity below 0 makes it a return.
    static int newInvoice(float quantity) {
        InvoiceFunc invoice(nullptr);
        invoice.clearHeader();
        invoice.returnMode = quantity < 0 ? 1 : 0;
        TInvoiceHeader& h = invoice.header();
        h.customerNumber = kCustomer;
        h.noGst = 1;
        for (const char* code : kCodes) {
            auto* line = new TLineItem;
            setFieldText(line->code, code);
            line->now = quantity;
            line->price = 2;
            invoice.lines().insert(line);
        }
        invoice.computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, nullptr);
        h.subtotal = invoice.subtotal;
        h.balance = invoice.subtotal;
        return invoice.saveNewInvoice(kInvoiceMode);
    }

    // Changes the first or the last invoice as Edit Invoice and Void Invoice do after their
    // dialogs: an edit gives its first line the quantity, a void clears every line.
    static int change(bool last, float quantity, bool voiding) {
        InvoiceFunc invoice(nullptr);
        invoice.openIndexes();
        const int32_t number = last ? invoice.lastNumber() : firstNumber();
        const int32_t at = invoice.findInvoice(number);
        invoice.closeIndexes();
        const int headers = invoice.openHeaderFile(FileServices::kRead);
        if (at <= 0 || headers <= 0) return -1;
        const bool read = invoice.readHeader(headers, at) == 1;
        invoice.closeHeaderFile();
        const int items = invoice.openItemFile(FileServices::kReadWrite);
        if (!read || items <= 0 || invoice.readItems(items, number) != 1) return -1;
        TInvoiceHeader& h = invoice.header();
        if (voiding) {
            invoice.voidLines();
            h.subtotal = h.tax = h.gst = h.balance = 0;
        } else {
            (**invoice.lines().at(0)).now = quantity;
            invoice.computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0);
            h.subtotal = invoice.subtotal;
            h.balance = invoice.owingBalance();
        }
        invoice.updateSerialCosts();
        invoice.finishChange(at, voiding);
        return 1;
    }

    // A workstation that saves invoices until it is killed.
    static pid_t savingWorkstation() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Waits for a lock as the program does: a lock given up leaves a posting out, with
            // its message shown to nobody here.
            ProgramWaits waits;
            ScopedEnv env(waits);
            if (!journal::open(false)) ::_exit(2);
            for (;;)
                if (newInvoice(2) != 1) ::_exit(1);
        }
        return pid;
    }

    // The next workstation's start.
    static void start() { crashpoints::start(); }

    static int32_t firstNumber() {
        KeyIndex numbers(kInvoiceIndexes[0]);
        KeyEntry e;
        for (int16_t rc = numbers.first(e); rc == KeyIndex::kFound; rc = numbers.next(e))
            if (e.offset != 0) return std::atoi(e.key.c_str());
        return -1;
    }

    static int invoiceCount() { return crashpoints::invoiceCount(); }

    // What the stock holds when every keyed item was posted once.
    static LedgerTable expectedStock() {
        LedgerTable table;
        for (const char* code : kCodes) table.onHand[code] = kStart;
        return crashpoints::invoicedStock(table);
    }

    // Ends the save at each of its points in turn until it finishes without reaching one. The
    // save adds (1), keeps (0) or takes away (-1) an invoice, or does nothing.
    void endAtEveryPoint(const std::function<int()>& save, int change = 1,
                         const std::function<int()>& prepare = {}) {
        crashpoints::everyPointCounted(save, change, invoiceCount, prepare, [this] {
            EXPECT_EQ("", checkLedger(dir.path(), expectedStock()));
        });
    }

    ProgramState state;
    TempDir dir;
};

TEST_F(SaveCrashTest, ANewInvoiceEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return newInvoice(2); });
}

TEST_F(SaveCrashTest, AReturnEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return newInvoice(-1); });
}

TEST_F(SaveCrashTest, AnEditEndedAnywhereIsFinishedOnce) {
    // Each round changes the quantity, so that every round writes, of an invoice that later
    // transactions of its account follow.
    int round = 0;
    endAtEveryPoint([&round] { return change(false, float(3 + round % 2), false); }, 0,
                    [&round] { return ++round % 4 == 1 ? newInvoice(2) : 1; });
}

TEST_F(SaveCrashTest, AVoidEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return change(true, 0, true); }, -1, [] { return newInvoice(2); });
}

TEST_F(SaveCrashTest, TwoWorkstationsKilledAtRandomLeaveTheLedgerWhole) {
    std::mt19937 random(49);
    // Waits until the workstations have saved that many more invoices between them; false when
    // one of them ended by itself (a save that failed) instead.
    const auto awaitSaves = [](int more, std::initializer_list<pid_t> running) {
        const int target = invoiceCount() + more;
        while (invoiceCount() < target) {
            for (const pid_t pid : running) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    ADD_FAILURE() << "a workstation ended by itself, status " << status;
                    return false;
                }
            }
            ::usleep(1000);
        }
        return true;
    };
    // Ends a workstation as a power cut would; false when it had ended by itself.
    const auto killed = [](pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        ADD_FAILURE() << "a workstation ended by itself, status " << status;
        return false;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t first = savingWorkstation();
        const pid_t second = savingWorkstation();
        const bool saved = awaitSaves(3, {first, second});
        ::usleep(useconds_t(random() % 2000));
        if (!killed(first) || !saved) {
            killed(second);
            break;
        }
        // The other goes on, finishing what the first left when it meets it.
        const bool finished = awaitSaves(2, {second});
        ::usleep(useconds_t(random() % 2000));
        if (!killed(second) || !finished) break;
        start();
        EXPECT_EQ("", checkLedger(dir.path(), expectedStock()));
        if (HasFailure()) break;
    }
}

}  // namespace
