// Two workstations (processes) adding vendors and purchase orders in one data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "inventory/POFunc.h"
#include "storage/Env.h"
#include "storage/TLineItem.h"
#include "tests/inventory/CodeFixture.h"
#include "tests/support/ChildProcesses.h"

using namespace invtest;

namespace {

using childprocs::exitOf;
using childprocs::inChild;

using PORaceTest = CodeFixture;

TEST_F(PORaceTest, TwoSavesAtOnceGetDistinctNumbersAndOffsets) {
    sharedMode = true;
    const std::vector<int32_t> at = seedCodes({stockCode("A")});
    const auto save = [](int) {
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        auto* line = new TLineItem;
        setFieldText(line->code, "A");
        line->ordered = 1;
        po.lines().insert(line);
        return po.savePO();
    };
    const pid_t first = inChild(100, save);
    const pid_t second = inChild(100, save);
    EXPECT_EQ(0, exitOf(first));
    EXPECT_EQ(0, exitOf(second));

    const std::vector<TPOHeader> headers = readRecords<TPOHeader>(dir.file("POINFO.DAT"));
    ASSERT_EQ(201u, headers.size());
    const Entries numbers = indexEntries(dir.file("POINFO.IDX"), 0);
    const Entries outstanding = indexEntries(dir.file("PO_OUT.IDX"), 0);
    ASSERT_EQ(200u, numbers.size());
    EXPECT_EQ(numbers, outstanding);
    for (std::size_t n = 1; n < headers.size(); ++n) {
        const std::pair<std::string, int32_t> entry{numberKey(headers[n].poNumber),
                                                    int32_t(n * 318)};
        EXPECT_NE(numbers.end(), std::find(numbers.begin(), numbers.end(), entry))
            << "header " << n << " without its key";
    }
    const std::vector<TPOItem> items = readRecords<TPOItem>(dir.file("POITEMS.DAT"));
    ASSERT_EQ(201u, items.size());
    const Entries lines = indexEntries(dir.file("POITEM.IDX"));
    for (std::size_t n = 1; n < items.size(); ++n) {
        const std::pair<std::string, int32_t> entry{numberKey(items[n].poNumber), int32_t(n * 111)};
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), entry))
            << "item " << n << " without its key";
    }
    EXPECT_EQ(200, codeAt(at[0]).onOrder);
}

// While a new PO's lines are saved and posted its header's place stays locked: a second
// workstation that opens the PO meanwhile waits, and then finds every line. The save is held in
// its postings by the last code's record, which the test locks; the workstations are two
// handles of this process, whose locks conflict as two processes' do.
TEST_F(PORaceTest, ANewPOStaysLockedUntilItsLinesArePosted) {
    sharedMode = true;
    const std::vector<int32_t> at = seedCodes({stockCode("A"), stockCode("B"), stockCode("C")});
    CodeFunc clerk(nullptr);
    const int codes = clerk.openDataFile(FileServices::kReadWrite);
    ASSERT_EQ(at[2], clerk.lockRecord(codes, at[2]));

    // At the save's first wait for C, the other workstation tries to open the new PO.
    struct OpenMeanwhile : Env {
        CodeFunc* clerk;
        int codes;
        int32_t c;
        bool tried = false, lockedOut = false;
        void delayMilliseconds(int) override {
            if (tried) return;
            tried = true;
            RecordFile<TPOHeader> headers(POFunc::kHeaderFile);
            if (headers.open(FileServices::kReadWrite) > 0) lockedOut = !headers.lock(318);
            clerk->unlockRecord(codes, c);
        }
    } meanwhile;
    meanwhile.clerk = &clerk;
    meanwhile.codes = codes;
    meanwhile.c = at[2];
    {
        const ScopedEnv env(meanwhile);
        POFunc po(nullptr);
        setFieldText(po.header().vendorCode, "ACME");
        for (const char* code : {"A", "B", "C"}) {
            auto* line = new TLineItem;
            setFieldText(line->code, code);
            line->ordered = 2;
            po.lines().insert(line);
        }
        ASSERT_EQ(1, po.savePO());
    }
    clerk.closeDataFile();
    EXPECT_TRUE(meanwhile.tried);
    EXPECT_TRUE(meanwhile.lockedOut);
    POFunc other(nullptr);
    ASSERT_EQ(1, other.loadItems(1));
    EXPECT_EQ(3u, other.lines().count());
    EXPECT_EQ(2.0f, codeAt(at[2]).onOrder);
}

TEST_F(PORaceTest, TwoNewVendorsOfOneCodeAddOne) {
    sharedMode = true;
    const auto add = [](int) {
        RecordFile<TVendor> file(VendorFunc::kFile);
        if (file.open(FileServices::kReadWrite) <= 0) return -1;
        setFieldText(file.record().code, "ACME");
        const int32_t added = file.append(VendorFunc::kIndexes);
        file.close();
        return added >= 0 ? 1 : -1;  // 0: the code was taken meanwhile
    };
    const pid_t first = inChild(1, add);
    const pid_t second = inChild(1, add);
    EXPECT_EQ(0, exitOf(first));
    EXPECT_EQ(0, exitOf(second));
    const std::vector<TVendor> vendors = readRecords<TVendor>(dir.file("VENDOR.DAT"));
    ASSERT_EQ(2u, vendors.size());
    EXPECT_EQ((Entries{{"ACME", 613}}), indexEntries(dir.file("VENDOR.IDX"), 0));
}

}  // namespace
