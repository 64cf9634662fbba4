// A record marked as being edited by a workstation that was then killed: the bulk changes go on
// over the mark and clear it, while the mark of a workstation still editing keeps them away.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "inventory/VendorFunc.h"
#include "sales/CustFunc.h"
#include "sales/OrderFunc.h"
#include "sales/SalesCommands.h"
#include "service/ServiceReferences.h"
#include "storage/FileServices.h"
#include "storage/RecordFile.h"
#include "storage/TSerialStruct.h"
#include "storage/TStockCode.h"
#include "storage/TextField.h"
#include "tests/ledger/SmallStore.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/ShortWaits.h"
#include "tests/support/TempDir.h"

namespace {

using namespace smallstore;

// COUNT.DAT with its marks, as the stock code commands open it.
const RecordFileSpec<TStockCode> kMarkedCodes{"COUNT.DAT", offsetof(TStockCode, beingEdited),
                                              offsetof(TStockCode, deleted)};
// SERIAL.DAT with its marks, as Edit Serial opens it.
const RecordFileSpec<TSerialStruct> kMarkedUnits{"SERIAL.DAT", offsetof(TSerialStruct, beingEdited),
                                                 offsetof(TSerialStruct, deleted)};

// Looks the code up through the index, for a record whose offset is not among the Places that make
// returns.
int32_t keyedCode(const std::string& name) {
    CodeFunc codes(nullptr);
    codes.openIndex();
    const int32_t at = codes.findCode(name);
    codes.closeIndex();
    return at;
}

// Reads a record as it lies in the file, opened for reading only, and returns a copy made before
// the file is closed. The checks are EXPECTs because an ASSERT cannot be used in a function that
// returns a value.
template <class T>
T stored(const RecordFileSpec<T>& spec, int32_t at) {
    RecordFile<T> file(spec);
    EXPECT_GT(file.open(FileServices::kRead), 0);
    EXPECT_EQ(1, file.read(at));
    const T record = file.record();
    file.close();
    return record;
}

// Marks the record at an offset through the edit protocol and calls hold while the edit runs.
using Marker = std::function<void(int32_t at, const std::function<void()>& hold)>;

// The returned marker keeps a reference to the spec, not a copy, so the spec must outlive it; the
// ones used below live as long as the program.
template <class T>
Marker editOf(const RecordFileSpec<T>& spec) {
    return [&spec](int32_t at, const std::function<void()>& hold) {
        RecordFile<T> file(spec);
        // hold runs while the file object is still alive and the edit is under way. If the record
        // cannot be marked, hold is not called and the marker simply returns.
        if (file.beginEdit(at) == 1) hold();
    };
}

// A workstation in a process of its own that has marked a record and is editing it.
class Editor {
  public:
    // Returns once the child has either marked the record or given up. The child sends one byte
    // through the pipe when the mark is in place, so the test does not have to guess how long that
    // takes.
    Editor(const Marker& mark, int32_t at) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // Set in the child, before it tries to mark the record.
            ShortWaits waits;
            ScopedEnv env(waits);
            mark(at, [&] {
                // After reporting, the child sleeps without end inside the edit, so that the mark
                // stays. It gets to the exit below only if the marking or the write failed.
                if (::write(ready[1], "m", 1) == 1)
                    for (;;) ::pause();
            });
            ::_exit(1);
        }
        ::close(ready[1]);
        char byte = 0;
        // The read waits for the byte or for the end of the pipe. The parent has closed its own
        // writing end first; otherwise a child that ended without marking would leave it waiting
        // forever. No byte means not marked.
        marked_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    // Ends an editor that is still running at the end of its round, so that no sleeping process is
    // left behind.
    ~Editor() { kill(); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool marked() const { return marked_; }
    // Ends it as a power cut would: nothing of its program runs after.
    void kill() {
        // Needed before the signal: kill with pid -1 would reach every process that the user may
        // signal, and with 0 the whole process group.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        // Waiting makes sure the process is gone when this returns, and a change made next no
        // longer meets a running editor.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Makes a second call, such as the destructor's after a kill in the test, do nothing.
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool marked_ = false;
};

// Runs in shared mode with shortened waits, so a change that meets a running editor gives up soon.
class LeftOverMarkTest : public ::testing::Test {
  protected:
    ProgramState state;
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    ShortWaits waits;
    ScopedEnv env{waits};

    void SetUp() override {
        sharedMode = true;
        registerSalesUsageAnswers();
        registerPurchaseOrderAnswers();
        registerServiceAnswers();
    }
};

// One bulk change over a record another workstation marked.
struct Case {
    const char* name;
    // Passed on to make. The first three cases use the store that is not settled, the others the
    // settled one.
    bool settled;  // the store of smallstore::make
    // The record the editor marks.
    std::function<int32_t(const Places&)> place;
    Marker mark;
    // Gets the offset of the marked record, though most changes find their records themselves and
    // ignore it.
    std::function<void(int32_t at)> change;
    // Whether the change went through (and cleared the mark where it wrote the record).
    std::function<void(int32_t at, bool changed)> check;
};

// In each case changed picks the expected outcome: the new value with the mark cleared, or the old
// value with the mark still at 1.
const Case kCases[] = {
    {"an order's customer merged", false, [](const Places& p) { return p.orderAt; },
     editOf(kOrderFile),
     [](int32_t) { OrderFunc(nullptr).changeCustomer(kCustomer, kOtherCustomer); },
     [](int32_t at, bool changed) {
         const TOrderHeader h = stored(kOrderFile, at);
         EXPECT_EQ(changed ? kOtherCustomer : kCustomer, h.customerNumber);
         EXPECT_EQ(changed ? 0 : 1, h.beingEdited);
     }},
    {"an order's lines' stock code renamed", false, [](const Places& p) { return p.orderAt; },
     editOf(kOrderFile), [](int32_t) { OrderFunc(nullptr).renameStockCode("A", "Z"); },
     [](int32_t, bool changed) {
         // The mark is on the order's header, but the stock code is in its line, so the check
         // reads the first line, one record length into the file. A marked header must keep its
         // lines from being renamed too.
         EXPECT_EQ(changed ? "Z" : "A",
                   std::string(fieldText(stored(kOrderItemFile, sizeof(TOrderItem)).stockCode)));
     }},
    {"a stock code renamed", false, [](const Places& p) { return p.codeAt; }, editOf(kMarkedCodes),
     [](int32_t at) {
         // The leading false asks for a rename, which keeps the record and gives it the new code.
         // The merge below passes true, and the record of A ends up deleted.
         CodeFunc(nullptr).changeCode({false, at, "A", "Z"});
     },
     [](int32_t at, bool changed) {
         const TStockCode c = stored(kCodes, at);
         EXPECT_EQ(changed ? "Z" : "A", std::string(fieldText(c.code)));
         EXPECT_EQ(changed ? 0 : 1, c.beingEdited);
     }},
    {"a stock code merged", true, [](const Places& p) { return p.codeAt; }, editOf(kMarkedCodes),
     [](int32_t at) {
         CodeFunc(nullptr).changeCode({true, at, "A", "B"});
     },
     [](int32_t at, bool changed) {
         const TStockCode c = stored(kCodes, at);
         EXPECT_EQ(changed ? 1 : 0, c.deleted);
         EXPECT_EQ(changed ? 0 : 1, c.beingEdited);
     }},
    {"a stock code purged", true, [](const Places&) { return keyedCode("B"); },
     editOf(kMarkedCodes), [](int32_t) { CodeFunc(nullptr).purge(); },
     [](int32_t at, bool changed) {
         const TStockCode c = stored(kCodes, at);
         EXPECT_EQ(changed ? 1 : 0, c.deleted);
         EXPECT_EQ(changed ? 0 : 1, c.beingEdited);
     }},
    {"a customer purged", true,
     [](const Places&) {
         // A customer that the store's documents do not use, since one in use could not show
         // whether the mark alone kept the purge away.
         TCustomer c{};
         c.number = 9;
         setFieldText(c.lastName, "Brown");
         const int32_t at = put(kCustomerFile, c);
         // put stores the record without keys; the verification adds them, so that the purge can
         // find the customer.
         EXPECT_EQ(1, CustFunc(nullptr).verifyIndexes());
         return at;
     },
     editOf(kCustomerFile), [](int32_t) { CustFunc(nullptr).purge(); },
     [](int32_t at, bool changed) {
         const TCustomer c = stored(kCustomerFile, at);
         EXPECT_EQ(changed ? 1 : 0, c.deleted);
         EXPECT_EQ(changed ? 0 : 1, c.beingEdited);
     }},
    {"a vendor purged", true,
     [](const Places&) {
         // The vendor is added like the customer above: stored first, then keyed by the
         // verification.
         TVendor v{};
         setFieldText(v.code, "ACME");
         const int32_t at = put(VendorFunc::kFile, v);
         EXPECT_EQ(1, VendorFunc(nullptr).verifyIndexes());
         return at;
     },
     editOf(VendorFunc::kFile), [](int32_t) { VendorFunc(nullptr).purge(); },
     [](int32_t at, bool changed) {
         const TVendor v = stored(VendorFunc::kFile, at);
         EXPECT_EQ(changed ? 1 : 0, v.deleted);
         EXPECT_EQ(changed ? 0 : 1, v.beingEdited);
     }},
    {"a serial unit purged", true,
     [](const Places&) {
         // Sold on an invoice no longer on file.
         TSerialStruct unit("S", "SN9");
         unit.stockNumber = 9;
         // No invoice 77 is in the store, which makes the unit one that the purge takes.
         unit.invoiceNumber = 77;
         const int32_t at = put(kSerials, unit);
         EXPECT_EQ(1, SerialFunc(nullptr).verifyIndexes());
         return at;
     },
     editOf(kMarkedUnits), [](int32_t) { SerialFunc(nullptr).purgeSerials(); },
     [](int32_t at, bool changed) {
         const TSerialStruct u = stored(kMarkedUnits, at);
         EXPECT_EQ(changed ? 1 : 0, u.deleted);
         EXPECT_EQ(changed ? 0 : 1, u.beingEdited);
     }},
    {"a purchase order purged from history", true,
     [](const Places&) {
         TPOHeader po{};
         po.poNumber = 9;
         // Completed and dated 20260101, before the 20261231 given to purgeBefore, so that only
         // the mark can keep it.
         po.completed = 1;
         setFieldText(po.dateCreated, "20260101");
         const int32_t at = put(POFunc::kHeaderFile, po);
         EXPECT_EQ(1, POFunc(nullptr).verifyIndexes());
         return at;
     },
     editOf(POFunc::kHeaderFile), [](int32_t) { POFunc(nullptr).purgeBefore("20261231"); },
     [](int32_t at, bool changed) {
         const TPOHeader h = stored(POFunc::kHeaderFile, at);
         // Purging from history sets purged, where the other purges set deleted.
         EXPECT_EQ(changed ? 1 : 0, h.purged);
         EXPECT_EQ(changed ? 0 : 1, h.beingEdited);
     }},
};

TEST_F(LeftOverMarkTest, AKilledEditorsMarkGivesWayAndARunningOnesKeepsTheRecord) {
    for (const Case& c : kCases) {
        // Both rounds do the same, apart from whether the editor is still alive when the change
        // runs. That alone decides whether the mark counts.
        for (const bool killed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (killed ? ", editor killed" : ", editor running"));
            const TempDir dir;
            usePaths(dir.path(), dir.path());
            // A new store for each round, since the change of the round before may have gone
            // through. The record is placed before the editor starts, as the editor needs its
            // offset.
            const int32_t at = c.place(make({c.settled, true}));
            ASSERT_GT(at, 0);
            // Declared after dir, so the editor is ended before the directory it works in is
            // removed.
            Editor editor(c.mark, at);
            // Without a mark in place the change would go through in both rounds and prove nothing
            // about left-over marks.
            ASSERT_TRUE(editor.marked());
            if (killed) editor.kill();
            c.change(at);
            // killed is handed on as changed: the change is expected to go through exactly when
            // the editor is dead.
            c.check(at, killed);
        }
    }
}

}  // namespace
