#pragma once

// Workstations for the crash tests: one that ends itself at a point of the journal, and the
// start of the next one.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "inventory/CodeFunc.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/TextField.h"
#include "tests/support/ShortWaits.h"

namespace crashpoints {

// The exit status of a workstation that reached its fault point.
inline constexpr int kEnded = 99;

// Runs the save in a workstation of its own that ends itself at the journal's point n: true
// when it ended there, false when the save finished first.
inline bool endedAt(long n, const std::function<int()>& save) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("KV_FAULT_POINT", std::to_string(n).c_str(), 1);
        ShortWaits waits;
        ScopedEnv env(waits);
        if (!journal::open(false)) ::_exit(2);
        ::_exit(save() == 1 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kEnded) << status;
    return WEXITSTATUS(status) == kEnded;
}

// The next workstation's start: whatever a save left is finished.
inline void start() {
    ASSERT_TRUE(journal::open(false));
    EXPECT_EQ(1, journal::recoverOrphans());
    journal::close();
}

struct StockCode {
    const char* code;
    float onHand;
    uint8_t serialized = 0;
};

// COUNT.DAT with the codes, keyed.
inline void makeStockCodes(std::initializer_list<StockCode> all) {
    CodeFunc codes(nullptr);
    const int handle = codes.openDataFile(FileServices::kReadWrite);
    codes.openIndex();
    for (const StockCode& c : all) {
        codes.clearRecord();
        setFieldText(codes.record().code, c.code);
        codes.record().onHand = c.onHand;
        codes.record().serialized = c.serialized;
        codes.addKey(c.code, codes.writeRecord(handle, 0));
    }
    codes.closeIndex();
    codes.closeDataFile();
}

}  // namespace crashpoints
