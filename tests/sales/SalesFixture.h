#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sales/ARFunc.h"
#include "sales/CustFunc.h"
#include "services/RecordFileUiImpl.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFileUi.h"
#include "storage/RegionLock.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/ShortWaits.h"
#include "tests/support/StepDisplay.h"

// 1995-03-01 noon, local time; lock waits are the program's own when asked (two workstations
// at once, which a loaded machine may keep from the processor for seconds), else none at all.
struct FixedDay : Env {
    bool waits = false;
    void delayMilliseconds(int milliseconds) override {
        if (waits) ::usleep(useconds_t(milliseconds) * 1000);
    }
    bool pauseLockPoll(int poll) override { return waits && pollAsTheProgramDoes(poll); }
    std::time_t now() override {
        std::tm day{};
        day.tm_year = 95;
        day.tm_mon = 2;
        day.tm_mday = 1;
        day.tm_hour = 12;
        day.tm_isdst = -1;
        return std::mktime(&day);
    }
};

// Another workstation holding [start, start + length) of a data file until it lets go or goes.
class OtherWorkstation {
  public:
    OtherWorkstation(const std::string& path, off_t start, off_t length)
        : fd_(::open(path.c_str(), O_RDWR)), start_(start), length_(length) {
        held_ = fd_ >= 0 && regionlock::tryLock(fd_, start, length);
    }
    ~OtherWorkstation() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    bool holds() const { return held_; }
    void letGo() {
        if (held_) regionlock::unlock(fd_, start_, length_);
        held_ = false;
    }

  private:
    int fd_;
    off_t start_, length_;
    bool held_ = false;
};

// The scripted-program fixture with the record-file questions asked through the real message
// boxes, and a display of steps that may act on the files between two inputs.
class SalesTest : public ScriptedProgramTest {
  protected:
    SalesTest() : scopedUi_(ui_) {}
    ~SalesTest() override {
        stepApp_.reset();
        Env::install(nullptr);
    }

    // The data directory shared with other workstations: every lock is taken, and a lock
    // attempt that fails waits a millisecond before the next instead of half a second.
    void shareDataDirectory() {
        sharedMode = true;
        Env::install(&shortWait_);
    }

    TestDisplay& startSteps() {
        stepApp_.reset();
        steps_ = std::make_unique<TestDisplay>();
        stepApp_ = std::make_unique<zApp>(*steps_, programResources());
        return *steps_;
    }

    // Another workstation runs other in a second process while this one runs here; both start
    // together. What other answered (0 to 254), or -1 when the second process failed.
    static int alongsideOtherWorkstation(const std::function<int()>& other,
                                         const std::function<void()>& here) {
        int start[2];
        if (::pipe(start) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            char go = 0;
            if (::read(start[0], &go, 1) != 1) ::_exit(255);
            ::_exit(other());
        }
        const bool started = child > 0 && ::write(start[1], "g", 1) == 1;
        if (started) here();
        int status = 0;
        if (child > 0) ::waitpid(child, &status, 0);
        ::close(start[0]);
        ::close(start[1]);
        return started && WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status)
                                                                          : -1;
    }

    // Record n of a record file as it is on disk (zeros past its end).
    template <class T>
    T storedRecord(const char* file, int32_t recordNumber) const {
        T record{};
        const std::string bytes = dir.read(file);
        if (bytes.size() >= (std::size_t(recordNumber) + 1) * sizeof(T))
            std::memcpy(&record, bytes.data() + std::size_t(recordNumber) * sizeof(T), sizeof(T));
        return record;
    }

    // Plays steps from the main window after the opening dialog, then leaves the program.
    int playCommand(std::vector<std::string> steps) {
        std::vector<std::string> script = {"expect dialog 1124", "click 1"};
        script.insert(script.end(), steps.begin(), steps.end());
        script.push_back("key Alt+X");
        return play(std::move(script));
    }

    // Writes a live customer with its keys, as a finished New Customer leaves it.
    static int32_t addCustomer(const std::string& last, const std::string& first = "",
                               const std::string& phone = "", const std::string& street = "") {
        CustFunc cust(nullptr);
        TCustomer& c = cust.record();
        setFieldFull(c.lastName, last);
        setFieldFull(c.firstName, first);
        setFieldFull(c.phone, phone);
        setFieldFull(c.shipStreet1, street);
        EXPECT_GT(cust.file().open(FileServices::kReadWrite), 0);
        c.number = cust.nextNumber();
        EXPECT_GT(cust.file().append(kCustomerIndexes), 0);
        cust.file().close();
        return c.number;
    }

    // Posts one transaction to the ledger: its offset, or -1.
    static int32_t post(int32_t customer, uint8_t type, int32_t number, const char* date,
                        float amount) {
        ARFunc ar(nullptr);
        TARTransaction& t = ar.record();
        t.customerNumber = customer;
        t.type = type;
        t.number = number;
        setFieldText(t.date, date);
        t.amount = amount;
        return ar.post();
    }

    // The entries of an index file, as "key@offset".
    std::vector<std::string> keys(const char* file) const {
        std::vector<std::string> entries;
        if (!dir.exists(file)) return entries;
        IndexDescriptor index{};
        indexOpen(dir.file(file), index, 1);
        IndexEntry e{};
        for (int16_t at = indexFirst(e, index); at == 1; at = indexNext(e, index))
            entries.push_back(std::string(e.key) + "@" + std::to_string(e.recordOffset));
        indexClose(index);
        return entries;
    }

  private:
    ShortWaits shortWait_;
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
    std::unique_ptr<TestDisplay> steps_;
    std::unique_ptr<zApp> stepApp_;
};
