// Stock code changes that meet a serial unit another workstation holds locked, played on the
// script display: Cancel at the lock message leaves the code, its units and every reference as
// they were (the purge leaves that code and goes on); Retry goes on with the change.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "inventory/SerialFunc.h"
#include "sales/InvoiceFunc.h"
#include "sales/SalesCommands.h"
#include "service/SOFunc.h"
#include "service/ServiceReferences.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFile.h"
#include "storage/SOJobStructure.h"
#include "storage/TLineItem.h"
#include "storage/TSerialStruct.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/ledger/SmallStore.h"
#include "tests/ledger/StoreRecords.h"
#include "tests/support/HeldLock.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ScriptedRecordFileUi.h"

namespace {

using namespace smallstore;

std::set<std::string> codesOfLiveUnits() {
    std::set<std::string> codes;
    for (const TSerialStruct& u : records(kSerials))
        if (u.deleted == 0) codes.insert(std::string(fieldText(u.stockCode)));
    return codes;
}

std::string invoicedCodes() {
    std::string codes;
    for (const TInvoiceItem& i : records(kInvoiceItemFile))
        codes += std::string(fieldText(i.stockCode)) + " ";
    return codes;
}

const char* const kLockMessage = "expect message Unable to obtain required file lock.";

// The small store made settled, with two codes more. U: serialized, its two units in stock,
// on no document. P: not serialized, nothing on hand, two units in stock: the purge takes it
// with its units.
struct Store {
    Places at;
    int32_t uAt = 0, pAt = 0;
    std::set<int32_t> uUnits, pUnits;
};

class UnitLockTest : public ScriptedProgramTest {
  protected:
    recordtest::ScriptedUi ui;
    ScopedRecordFileUi uiGuard{ui};
    Store store;
    Places& at = store.at;

    void SetUp() override {
        sharedMode = true;
        registerSalesUsageAnswers();
        registerPurchaseOrderAnswers();
        registerServiceAnswers();
        CodeFunc::registerJournalKinds();
        at = make({true, false});
        store.uAt = put(kCodes, code("U", 2, 0, 0, 1));
        store.uUnits = putUnits("U");
        store.pAt = put(kCodes, code("P", 0, 0, 0));
        for (const char* serial : {"SN5", "SN6"}) {
            TSerialStruct unit("P", serial);
            unit.stockNumber = serial[2] - '0';
            store.pUnits.insert(put(kSerials, unit));
        }
        ASSERT_EQ(1, CodeFunc(nullptr).verifyIndex());
        ASSERT_EQ(1, SerialFunc(nullptr).verifyIndexes());
        ASSERT_EQ("", checkLedger(dir.path(), {}));
    }

    template <class Run>
    void played(std::vector<std::string> script, Run run) {
        start(std::move(script));
        run();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    }
};

// One command over a unit another workstation holds: its questions up to the lock message,
// what follows Cancel there, and the state once it went through (done) or not.
struct Case {
    const char* name;
    std::function<int32_t(const Store&)> heldUnit;
    std::vector<std::string> questions;
    std::vector<std::string> afterCancel;
    std::function<void()> run;
    std::function<void(const Store&, bool done)> check;
};

std::vector<std::string> renameQuestions(const std::string& target) {
    return {"expect dialog 1000",
            "set 103 S",
            "click 1",
            "expect dialog 1000",
            "set 103 " + target,
            "click 1",
            "expect message Confirm rename/merge of Stock Code S to " + target + ".",
            "answer OK",
            kLockMessage};
}

const std::vector<std::string> kNotRenamed = {
    "expect message Not all references were modified; Item not Renamed/Merged.", "answer OK"};

// The units of each code are locked in the order of their offsets: the unit held is the last,
// so that a lock was had already when the user gives up.
const Case kCases[] = {
    {"delete",
     [](const Store& t) { return *t.uUnits.rbegin(); },
     {"expect dialog 1000", "set 103 U", "click 1",
      "expect message Confirm deletion of Stock Code: U", "answer OK", kLockMessage},
     {},
     [] { CodeFunc(nullptr).deleteCode(); },
     [](const Store& t, bool done) {
         expectWholeOrGone(t.uAt, "U", t.uUnits, 7);
         EXPECT_EQ(done, storedCode(t.uAt).deleted != 0);
     }},
    {"rename", [](const Store& t) { return t.at.soldUnitAt; }, renameQuestions("T"), kNotRenamed,
     [] { CodeFunc(nullptr).renameCode(); },
     [](const Store& t, bool done) {
         const std::string held = done ? "T" : "S";
         EXPECT_EQ(held, std::string(fieldText(storedCode(t.at.serialCodeAt).code)));
         EXPECT_EQ(t.at.serialCodeAt, keyedCode(held));
         EXPECT_EQ("A " + held + " ", invoicedCodes());
         EXPECT_EQ((std::set<std::string>{held, "P", "U"}), codesOfLiveUnits());
     }},
    {"merge", [](const Store& t) { return t.at.soldUnitAt; }, renameQuestions("B"), kNotRenamed,
     [] { CodeFunc(nullptr).mergeCodes(); },
     [](const Store& t, bool done) {
         EXPECT_EQ(done, storedCode(t.at.serialCodeAt).deleted != 0);
         EXPECT_EQ(done ? 0 : t.at.serialCodeAt, keyedCode("S"));
         const std::string held = done ? "B" : "S";
         EXPECT_EQ("A " + held + " ", invoicedCodes());
         EXPECT_EQ((std::set<std::string>{held, "P", "U"}), codesOfLiveUnits());
     }},
    // B, nothing on hand and on no line, goes either way.
    {"purge",
     [](const Store& t) { return *t.pUnits.rbegin(); },
     {kLockMessage},
     {},
     [] { CodeFunc(nullptr).purge(); },
     [](const Store& t, bool done) {
         expectWholeOrGone(t.pAt, "P", t.pUnits, 6);
         EXPECT_EQ(done, storedCode(t.pAt).deleted != 0);
         EXPECT_EQ(0, keyedCode("B"));
     }},
};

TEST_F(UnitLockTest, CancelAtAUnitsLockLeavesTheCodeItsUnitsAndReferencesAsTheyWere) {
    const Snapshot made(dir);
    ASSERT_TRUE(journal::open(false));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        made.restore();
        const Snapshot before(dir);
        {
            LockHeldForOneRound other(dir.file("SERIAL.DAT"), c.heldUnit(store),
                                      sizeof(TSerialStruct));
            ASSERT_TRUE(other.held());
            other.holdForever();
            std::vector<std::string> script = c.questions;
            script.push_back("answer Cancel");
            script.insert(script.end(), c.afterCancel.begin(), c.afterCancel.end());
            played(script, c.run);
        }
        c.check(store, false);
        if (std::string(c.name) != "purge") {
            EXPECT_EQ(std::vector<std::string>{}, before.changed());
        }
        EXPECT_EQ("", checkLedger(dir.path(), {}));
        // Nothing was left for another workstation to finish.
        EXPECT_EQ(1, journal::recoverOrphans());
        const std::vector<std::string> changed = before.changed();
        EXPECT_EQ(0, std::count(changed.begin(), changed.end(), "SERIAL.DAT"));
    }
}

TEST_F(UnitLockTest, RetryAtAUnitsLockGoesOnWithTheChange) {
    const Snapshot made(dir);
    ASSERT_TRUE(journal::open(false));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        made.restore();
        {
            LockHeldForOneRound other(dir.file("SERIAL.DAT"), c.heldUnit(store),
                                      sizeof(TSerialStruct));
            ASSERT_TRUE(other.held());
            std::vector<std::string> script = c.questions;
            script.push_back("answer Retry");
            played(script, c.run);
        }
        c.check(store, true);
        EXPECT_EQ("", checkLedger(dir.path(), {}));
    }
}

// A rename a workstation left unfinished, settled by the next while another holds a unit:
// Cancel leaves the save in the journal with nothing more written, and a later start
// finishes it.
TEST_F(UnitLockTest, ALeftRenameMeetingAHeldUnitStaysForALaterStart) {
    const int32_t codeAt = at.serialCodeAt;
    const std::string units = dir.read("SERIAL.DAT");
    // Ended with its plan in the journal, before its first write.
    ASSERT_TRUE(crashpoints::endedAt(2, [&] {
        return CodeFunc(nullptr).changeCode({false, codeAt, "S", "T"}) == CodeFunc::kCodeChanged
                   ? 1
                   : -1;
    }));
    ASSERT_TRUE(units == dir.read("SERIAL.DAT"));
    ASSERT_TRUE(journal::open(false));
    const Snapshot left(dir);
    {
        LockHeldForOneRound other(dir.file("SERIAL.DAT"), at.soldUnitAt, sizeof(TSerialStruct));
        ASSERT_TRUE(other.held());
        other.holdForever();
        played({kLockMessage, "answer Cancel"}, [] { EXPECT_EQ(-1, journal::recoverOrphans()); });
    }
    EXPECT_EQ(std::vector<std::string>{}, left.changed());
    EXPECT_EQ(1, journal::recoverOrphans());
    EXPECT_EQ("T", std::string(fieldText(storedCode(codeAt).code)));
    EXPECT_EQ("A T ", invoicedCodes());
    EXPECT_EQ((std::set<std::string>{"T", "P", "U"}), codesOfLiveUnits());
    EXPECT_EQ("", checkLedger(dir.path(), {}));
}

}  // namespace

namespace {

using namespace smallstore;

// A line of one U at the price, holding its unit SN3 chosen from stock at unitAt.
TLineItem* lineOfUnit(int32_t unitAt, float price) {
    auto* line = new TLineItem;
    setFieldText(line->code, "U");
    line->now = 1;
    line->price = price;
    line->serialized = 1;
    line->serials = std::make_unique<SortedSerialItems>(10, 10);
    auto* unit = new TSerialStruct("U", "SN3");
    unit->loadedOffset = unitAt;
    line->serials->insert(unit);
    return line;
}

// An invoice of one line of U holding its unit SN3, chosen from stock.
int saveInvoiceOfUnit(int32_t unitAt) {
    InvoiceFunc invoice(nullptr);
    invoice.clearHeader();
    TInvoiceHeader& h = invoice.header();
    h.customerNumber = kCustomer;
    h.noGst = 1;
    invoice.lines().insert(lineOfUnit(unitAt, 2));
    invoice.computeTotals(h.taxExempt, h.taxRate, h.noGst, h.gstRate, h.taxOnGst, 0, nullptr);
    h.subtotal = invoice.subtotal;
    h.balance = invoice.subtotal;
    return invoice.saveNewInvoice(kInvoiceMode);
}

class InvoiceUnitLockTest : public UnitLockTest {
  protected:
    void SetUp() override {
        UnitLockTest::SetUp();
        InvoiceFunc::registerJournalKinds();
    }
    int32_t unitAt() const { return *store.uUnits.begin(); }
    int32_t invoiceOfUnit() const { return storedUnit(unitAt()).invoiceNumber; }
    static TSerialStruct storedUnit(int32_t at) {
        RecordFile<TSerialStruct> file(kSerials);
        EXPECT_GT(file.open(FileServices::kRead), 0);
        EXPECT_EQ(1, file.read(at));
        TSerialStruct unit = file.record();
        file.close();
        return unit;
    }
};

TEST_F(InvoiceUnitLockTest, CancelAtAUnitsLockLeavesTheInvoiceUnsaved) {
    ASSERT_TRUE(journal::open(false));
    const Snapshot before(dir);
    {
        LockHeldForOneRound other(dir.file("SERIAL.DAT"), unitAt(), sizeof(TSerialStruct));
        ASSERT_TRUE(other.held());
        other.holdForever();
        played({kLockMessage, "answer Cancel"},
               [this] { EXPECT_EQ(-1, saveInvoiceOfUnit(unitAt())); });
    }
    EXPECT_EQ(std::vector<std::string>{}, before.changed());
    EXPECT_EQ("", checkLedger(dir.path(), {}));
    EXPECT_EQ(1, journal::recoverOrphans());
}

TEST_F(InvoiceUnitLockTest, RetryAtAUnitsLockSavesTheInvoiceWithItsUnit) {
    ASSERT_TRUE(journal::open(false));
    {
        LockHeldForOneRound other(dir.file("SERIAL.DAT"), unitAt(), sizeof(TSerialStruct));
        ASSERT_TRUE(other.held());
        played({kLockMessage, "answer Retry"},
               [this] { EXPECT_EQ(1, saveInvoiceOfUnit(unitAt())); });
    }
    EXPECT_GT(invoiceOfUnit(), 1);
    EXPECT_EQ("A S U ", invoicedCodes());
    EXPECT_EQ("", checkLedger(dir.path(), {}));
}

// A save ended with its plan in the journal, settled by the next start while another holds the
// unit: Cancel keeps the save for later, and a later start finishes it.
TEST_F(InvoiceUnitLockTest, ALeftInvoiceMeetingAHeldUnitStaysForALaterStart) {
    ASSERT_TRUE(crashpoints::endedAt(2, [this] { return saveInvoiceOfUnit(unitAt()); }));
    ASSERT_TRUE(journal::open(false));
    const Snapshot left(dir);
    {
        LockHeldForOneRound other(dir.file("SERIAL.DAT"), unitAt(), sizeof(TSerialStruct));
        ASSERT_TRUE(other.held());
        other.holdForever();
        played({kLockMessage, "answer Cancel"}, [] { EXPECT_EQ(-1, journal::recoverOrphans()); });
    }
    EXPECT_EQ(std::vector<std::string>{}, left.changed());
    EXPECT_EQ(1, journal::recoverOrphans());
    EXPECT_GT(invoiceOfUnit(), 1);
    EXPECT_EQ("A S U ", invoicedCodes());
    EXPECT_EQ("", checkLedger(dir.path(), {}));
}

// A new SO of one job with the part U holding its unit SN3: its number, or -1.
int32_t saveSOOfUnit(int32_t unitAt) {
    SOFunc so(nullptr);
    so.clearHeader();
    so.header().customerNumber = kCustomer;
    auto* job = new SOJobStructure();
    job->jobNumber = 1;
    job->setParts(std::make_unique<SortedLineItems>(10, 10, 150));
    job->parts()->insert(lineOfUnit(unitAt, 5));
    so.jobs().insert(job);
    bool jobsSaved = false;
    const int32_t number = so.saveNewSO(jobsSaved);
    return number > 0 && jobsSaved ? number : -1;
}

TEST_F(InvoiceUnitLockTest, CancelOrRetryAtAUnitsLockInAServiceOrderSave) {
    SOFunc::registerJournalKinds();
    const Snapshot made(dir);
    ASSERT_TRUE(journal::open(false));
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "Retry" : "Cancel");
        made.restore();
        const Snapshot before(dir);
        int32_t number = 0;
        {
            LockHeldForOneRound other(dir.file("SERIAL.DAT"), unitAt(), sizeof(TSerialStruct));
            ASSERT_TRUE(other.held());
            if (!retry) other.holdForever();
            played({kLockMessage, retry ? "answer Retry" : "answer Cancel"},
                   [this, &number] { number = saveSOOfUnit(unitAt()); });
        }
        if (retry) {
            EXPECT_GT(number, 0);
            EXPECT_EQ(number, storedUnit(unitAt()).soNumber);
        } else {
            EXPECT_EQ(-1, number);
            EXPECT_EQ(std::vector<std::string>{}, before.changed());
            EXPECT_EQ(1, journal::recoverOrphans());
        }
        EXPECT_EQ("", checkLedger(dir.path(), {}));
    }
}

}  // namespace
