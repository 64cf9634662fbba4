// Purchase-order saves ended at each point of the journal, then finished by the next
// workstation: the PO whole or absent, the stock and the serial units posted once.
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "inventory/POFunc.h"
#include "storage/FileServices.h"
#include "storage/KeyIndex.h"
#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"
#include "tests/e2e/store_day/LedgerCheck.h"
#include "tests/ledger/CrashPoints.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedRecordFileUi.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kStart = 10;
// A and B plain, S serialized (its on hand is its units in stock).
const char* const kCodes[] = {"A", "B", "S"};

class POSaveCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        sharedMode = true;
        POFunc::registerJournalKinds();
        crashpoints::makeStockCodes({{"A", kStart}, {"B", kStart}, {"S", 0, 1}});
        ASSERT_EQ(1, newPO());  // every file there before the first crash
    }

    // A PO of 4 A, 6 B and 2 S.
    static int newPO() {
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        const float ordered[] = {4, 6, 2};
        for (int n = 0; n < 3; ++n) {
            auto* line = new TLineItem;
            setFieldText(line->code, kCodes[n]);
            line->ordered = ordered[n];
            line->cost = 3;
            line->serialized = kCodes[n][0] == 'S' ? 1 : 0;
            po.lines().insert(line);
        }
        return po.savePO();
    }

    static int32_t lastNumber() {
        KeyIndex numbers(POFunc::kHeaderIndexes[0]);
        KeyEntry e;
        return numbers.last(e) == KeyIndex::kFound ? std::atoi(e.key.c_str()) : -1;
    }

    // The last PO opened as the commands open it, its lines loaded; its offset.
    static int32_t openLast(POFunc& po, bool edit) {
        const int32_t number = lastNumber();
        const int32_t at = po.findPO(number);
        if (at <= 0 || (edit && po.headerFile().beginEdit(at) != 1)) return -1;
        return po.loadItems(number) == 1 ? at : -1;
    }

    // Gives each line of the last PO a quantity ordered of its own and saves it as Edit PO
    // does; round tells the quantities apart, so that every round writes.
    static int editLast(int round) {
        // A round ended before its plan leaves the PO marked by a workstation gone: the user
        // goes on with it.
        recordtest::ScriptedUi ui;
        ui.editAnswers = {true};
        const ScopedRecordFileUi scoped(ui);
        POFunc po(nullptr);
        const int32_t at = openLast(po, true);
        if (at <= 0) return -1;
        for (uint16_t n = 0; n < po.lines().count(); ++n)
            (**po.lines().at(n)).ordered = float(5 + n + round % 2);
        po.finishChange(POFunc::kEditedPO, at, false);
        return 1;
    }

    static int voidLast() {
        POFunc po(nullptr);
        const int32_t at = openLast(po, false);
        if (at <= 0) return -1;
        po.finishChange(POFunc::kVoidedPO, at, false);
        return 1;
    }

    // Two units of S to a line.
    static void giveUnits(TLineItem& line, int& serial) {
        line.serials = std::make_unique<SortedSerialItems>(50, 50);
        for (int u = 0; u < 2; ++u) {
            const std::string number = "SN" + std::to_string(++serial);
            line.serials->insert(new TSerialStruct("S", number.c_str()));
        }
        line.now = 2;
    }

    // Receives what is still due on the last PO, S as two units, as Receive PO does.
    static int receiveLast(int& serial) {
        POFunc po(nullptr);
        const int32_t at = openLast(po, true);
        if (at <= 0) return -1;
        po.receiveAll();
        for (uint16_t n = 0; n < po.lines().count(); ++n) {
            TLineItem& line = **po.lines().at(n);
            if (line.serialized == 1) giveUnits(line, serial);
        }
        return po.finishReceipt(POFunc::kReceivedPO, at);
    }

    // 1 A, 2 B and two units of S received without a PO.
    static int receiveDirectly(int& serial) {
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        for (int n = 0; n < 3; ++n) {
            auto* line = new TLineItem;
            setFieldText(line->code, kCodes[n]);
            line->ordered = POFunc::kDirectReceivingMarker;
            line->cost = 3;
            line->serialized = kCodes[n][0] == 'S' ? 1 : 0;
            line->now = float(n + 1);
            if (line->serialized == 1) giveUnits(*line, serial);
            po.lines().insert(line);
        }
        return po.finishReceipt(POFunc::kDirectlyReceived, 0);
    }

    static std::map<std::string, float> onHand() {
        std::map<std::string, float> all;
        CodeFunc codes(nullptr);
        const int handle = codes.openDataFile(FileServices::kRead);
        codes.openIndex();
        for (const char* code : kCodes)
            all[code] = codes.readByCode(handle, code) == 1 ? codes.record().onHand : -1;
        codes.closeIndex();
        codes.closeDataFile();
        return all;
    }

    // What the stock holds when each quantity received on the POs was posted once, and direct
    // receipts of 1 A and 2 B each.
    LedgerTable expectedStock() const {
        LedgerTable table;
        table.onHand = {{"A", kStart + float(directReceipts)},
                        {"B", kStart + 2.0f * float(directReceipts)}};
        RecordFile<TPOItem> items(POFunc::kItemFile);
        items.openOnce(FileServices::kRead);
        for (int32_t n = 1; n < items.recordCount(); ++n) {
            if (items.read(items.offsetOf(n)) != 1) continue;
            const std::string code(fieldText(items.record().stockCode));
            if (code != "S") table.onHand[code] += items.record().quantityReceived;
        }
        return table;
    }

    // Each round judged by the ledger check.
    void endAtEveryPoint(const std::function<int()>& save,
                         const std::function<int()>& prepare = {}) {
        crashpoints::everyPoint(
            save, prepare, [this] { EXPECT_EQ("", checkLedger(dir.path(), expectedStock())); });
    }

    // Each PO purged with its key and its items' marks and keys, or none of them: the first PO
    // that is neither, or empty.
    static std::string purgedWhole() {
        std::multimap<int32_t, int32_t> itemKeys;  // number -> item offset
        KeyIndex keys(POFunc::kItemIndexes[0]);
        KeyEntry e;
        for (int16_t rc = keys.first(e); rc == KeyIndex::kFound; rc = keys.next(e))
            itemKeys.insert({std::atoi(e.key.c_str()), e.offset});
        RecordFile<TPOItem> items(POFunc::kItemFile);
        items.openOnce(FileServices::kRead);
        RecordFile<TPOHeader> headers(POFunc::kHeaderFile);
        headers.openOnce(FileServices::kRead);
        KeyIndex numbers(POFunc::kHeaderIndexes[0]);
        for (int32_t n = 1; n < headers.recordCount(); ++n) {
            if (headers.read(headers.offsetOf(n)) != 1) continue;
            const TPOHeader h = headers.record();
            const bool purged = h.purged == 1;
            const std::string named = "PO " + std::to_string(h.poNumber);
            if ((numbers.find(numberKey(h.poNumber), e) == KeyIndex::kFound) == purged)
                return named + (purged ? " purged but keyed" : " neither purged nor keyed");
            if (purged && itemKeys.count(h.poNumber) != 0) return named + ": an item keyed";
            for (int32_t i = 1; i < items.recordCount(); ++i) {
                if (items.read(items.offsetOf(i)) != 1 || items.record().poNumber != h.poNumber)
                    continue;
                if ((items.record().removed == 1) != purged) return named + ": an item's mark";
            }
        }
        return {};
    }

    ProgramState state;
    TempDir dir;
    int directReceipts = 0;
};

TEST_F(POSaveCrashTest, ANewPOEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return newPO(); });
}

TEST_F(POSaveCrashTest, AnEditEndedAnywhereIsFinishedOnce) {
    int round = 0;
    endAtEveryPoint([&round] { return editLast(round); },
                    [&round] { return ++round % 4 == 1 ? newPO() : 1; });
}

TEST_F(POSaveCrashTest, AVoidEndedAnywhereIsFinishedOnce) {
    endAtEveryPoint([] { return voidLast(); }, [] { return newPO(); });
}

TEST_F(POSaveCrashTest, AReceiptEndedAnywhereIsFinishedOnce) {
    int serial = 0;
    endAtEveryPoint([&serial] { return receiveLast(serial); },
                    [&serial] {
                        serial += 100;  // the units of a round ended early are never entered again
                        return newPO();
                    });
}

// Each round a PO made and received in full, then every completed PO purged.
TEST_F(POSaveCrashTest, APurgeEndedAnywhereLeavesEachPOWholeOrPurged) {
    int serial = 0;
    crashpoints::everyPoint(
        [] {
            POFunc(nullptr).purgeBefore("99991231");
            return 1;
        },
        [&serial] {
            serial += 100;
            return newPO() == 1 && receiveLast(serial) == 1 ? 1 : -1;
        },
        [this] {
            EXPECT_EQ("", checkLedger(dir.path(), expectedStock()));
            EXPECT_EQ("", purgedWhole());
        });
}

TEST_F(POSaveCrashTest, ADirectReceiptEndedAnywhereIsFinishedOnce) {
    // Whole or absent: A and B move together, each by its quantity, and S's units are its on
    // hand (the ledger check).
    int serial = 0;
    std::map<std::string, float> before;
    crashpoints::everyPoint(
        [&serial] { return receiveDirectly(serial); },
        [&] {
            serial += 100;
            before = onHand();
            return 1;
        },
        [&] {
            const std::map<std::string, float> after = onHand();
            const float a = after.at("A") - before.at("A"), b = after.at("B") - before.at("B");
            EXPECT_TRUE((a == 0 && b == 0) || (a == 1 && b == 2)) << a << " " << b;
            if (a == 1) ++directReceipts;
            EXPECT_EQ("", checkLedger(dir.path(), expectedStock()));
        });
}

}  // namespace
