// Two workstations (processes) receiving units into one data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "inventory/SerialFunc.h"
#include "storage/Env.h"
#include "storage/RegionLock.h"
#include "tests/inventory/SerialFixture.h"
#include "tests/support/ProgramWaits.h"
#include "tests/support/ShortWaits.h"

using namespace invtest;

namespace {

// Forks processes that receive serial units into one data directory, then checks in the parent
// that stock numbers stay distinct and that the units have their index entries. The first test
// lets two children compete freely; the second fixes the moment of the clash with two pipes and a
// replaced lock call. That call gets no context argument, so it shares its pipe ends and progress
// flags with the test through globals. Children end through _exit, so the test state copied by
// fork is not torn down a second time.
std::string fileOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Receives count units, one at a time, as a child process; exits with 0 on success.
[[noreturn]] void receiveInChild(const char* prefix, int count) {
    ProgramWaits waits;
    ScopedEnv env(waits);
    for (int i = 0; i < count; ++i) {
        const std::string serial = prefix + std::to_string(i);
        SortedSerialItems units(2, 2);
        units.insert(new TSerialStruct("TV", serial.c_str()));
        SerialFunc f(nullptr);
        if (f.updateSerials(units, kReceiving, 0) != 1) ::_exit(1);
    }
    ::_exit(0);
}

// Record 0 is not a received unit, so the check starts at 1. An index entry pairs the number's key
// with the unit's byte offset, 98 bytes a record: unit 2 must be keyed at 196.
void expectEveryUnitKeyedOnce(const std::vector<TSerialStruct>& file, const Entries& numbers) {
    std::set<int32_t> seen;
    for (std::size_t n = 1; n < file.size(); ++n) {
        const int32_t number = file[n].stockNumber;
        EXPECT_TRUE(seen.insert(number).second) << "number given twice";
        const auto entry = std::find(numbers.begin(), numbers.end(),
                                     std::make_pair(numberKey(number), int32_t(n * 98)));
        EXPECT_NE(numbers.end(), entry) << "unit " << n << " without its STOCKNUM.IDX entry";
    }
}

using SerialRaceTest = SerialFixture;

TEST_F(SerialRaceTest, TwoWorkstationsReceivingAtOnceGetDistinctNumbers) {
    sharedMode = true;
    seed({});
    const pid_t first = ::fork();
    // The prefixes keep the serials apart, P0 to P14 and Q0 to Q14, while both children draw on
    // the same run of stock numbers.
    if (first == 0) receiveInChild("P", 15);
    const pid_t second = ::fork();
    if (second == 0) receiveInChild("Q", 15);
    int status = 0;
    ASSERT_EQ(first, ::waitpid(first, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));
    ASSERT_EQ(second, ::waitpid(second, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));

    const std::vector<TSerialStruct> file = units();
    ASSERT_EQ(31u, file.size());
    expectEveryUnitKeyedOnce(file, entries("STOCKNUM.IDX"));
    // The lookup above would miss surplus entries; the counts show that 30 units left exactly 30.
    EXPECT_EQ(30u, entries("STOCKNUM.IDX").size());
    EXPECT_EQ(30u, entries("CDSERIAL.IDX").size());
}

// Another workstation takes the number this one was about to key: the unit gets the next free
// number instead of staying without its STOCKNUM.IDX entry.
int toChild = -1;
int fromChild = -1;
bool stockNumberLocked = false;
// Limits the signal to one: the child answers once, so a second read would wait forever.
bool interfered = false;

bool interferingTryLock(int fd, off_t start, off_t length, bool shared) {
    const std::string file = fileOf(fd);
    if (endsWith(file, "/STOCKNUM.IDX")) stockNumberLocked = true;
    // The slash keeps CDSERIAL.IDX from matching. The child finishes its whole receipt before this
    // process asks for the SERIAL.IDX lock.
    if (!interfered && stockNumberLocked && endsWith(file, "/SERIAL.IDX")) {
        interfered = true;
        char byte = 'g';
        EXPECT_EQ(1, ::write(toChild, &byte, 1));
        EXPECT_EQ(1, ::read(fromChild, &byte, 1));
    }
    return regionlock::tryLock(fd, start, length,
                               shared ? regionlock::Kind::Shared : regionlock::Kind::Exclusive);
}

bool plainUnlock(int fd, off_t start, off_t length) {
    return regionlock::unlock(fd, start, length);
}

TEST_F(SerialRaceTest, ANumberTakenMeanwhileIsReplacedByTheNextFreeOne) {
    sharedMode = true;
    placeholder(41);
    seed({});
    int go[2], done[2];
    ASSERT_EQ(0, ::pipe(go));
    ASSERT_EQ(0, ::pipe(done));
    // The pipes exist before the fork so that both sides share them; the replaced lock call is set
    // after it, so the child locks normally.
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        ShortWaits waits;
        ScopedEnv env(waits);
        SortedSerialItems units(2, 2);
        units.insert(new TSerialStruct("TV", "OTHER"));
        SerialFunc f(nullptr);
        const int16_t result = f.updateSerials(units, kReceiving, 0);
        if (::write(done[1], &byte, 1) != 1) ::_exit(2);
        ::_exit(result == 1 ? 0 : 1);
    }
    toChild = go[1];
    fromChild = done[0];
    const IndexLockCalls calls{interferingTryLock, plainUnlock};
    setIndexLockCalls(&calls);
    auto received = line({unit("TV", "MINE")});
    SerialFunc f(nullptr);
    EXPECT_EQ(1, f.updateSerials(*received, kReceiving, 0));
    setIndexLockCalls(nullptr);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(interfered);

    const std::vector<TSerialStruct> file = units();
    ASSERT_EQ(3u, file.size());
    EXPECT_EQ("MINE", fieldText(file[1].serialNumber));
    EXPECT_EQ(43, +file[1].stockNumber);
    EXPECT_EQ(42, +file[2].stockNumber);
    // MINE was appended first, at 98, but the child keyed 42 while it waited. MINE therefore holds
    // 43, and OTHER, at 196, holds 42.
    EXPECT_EQ((Entries{{"00000041", 0}, {"00000042", 196}, {"00000043", 98}}),
              entries("STOCKNUM.IDX"));
}

}  // namespace
