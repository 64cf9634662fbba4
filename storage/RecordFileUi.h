#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the record-file helper asks of the user. The windowing layer answers with its message
// boxes and progress window; tests answer with scripted replies.

// One long loop's progress window.
class ProgressUi {
  public:
    virtual ~ProgressUi() = default;
    // 1 once the user confirmed Cancel, else 0.
    virtual int16_t checkCancel() = 0;
    virtual int16_t showMessage(const char* text) = 0;
};

class RecordFileUi {
  public:
    virtual ~RecordFileUi() = default;
    // "Unable to open required file." Retry -> true, Cancel -> false.
    virtual bool retryOpen() = 0;
    // "Unable to obtain required file lock." Retry -> true, Cancel -> false.
    virtual bool retryLock() { return false; }
    // Tells the user what is wrong with a data file (its name, the record), to be answered OK.
    virtual void reportDamage(const std::string& text) { (void)text; }
    // The being-edited question: Yes -> true.
    virtual bool continueEditInUse() = 0;
    virtual std::unique_ptr<ProgressUi> openProgress(const std::string& title) = 0;
    // The window of a loop that always runs to its end: it offers no Cancel.
    virtual std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string& title) = 0;
};

// The one in force; the default answers Cancel and No and shows no progress.
RecordFileUi& recordFileUi();
// nullptr restores the default.
void setRecordFileUi(RecordFileUi* ui);

// Installs a RecordFileUi for the lifetime of the guard.
class ScopedRecordFileUi {
  public:
    explicit ScopedRecordFileUi(RecordFileUi& ui) : previous_(&recordFileUi()) {
        setRecordFileUi(&ui);
    }
    ~ScopedRecordFileUi() { setRecordFileUi(previous_); }
    ScopedRecordFileUi(const ScopedRecordFileUi&) = delete;
    ScopedRecordFileUi& operator=(const ScopedRecordFileUi&) = delete;

  private:
    RecordFileUi* previous_;
};
