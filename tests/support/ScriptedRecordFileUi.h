#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"
#include "tests/support/TempDir.h"

// Record-file questions answered by a test instead of a person.
namespace recordtest {

// A data directory of its own for each test; the path record points at it meanwhile.
class DataDir : public TempDir {
  public:
    DataDir() {
        std::memcpy(saved_, pathRecord->dataDirectory, sizeof saved_);
        setFieldText(pathRecord->dataDirectory, path());
    }
    ~DataDir() { std::memcpy(pathRecord->dataDirectory, saved_, sizeof saved_); }

  private:
    char saved_[sizeof pathRecord->dataDirectory];
};

struct ScriptedProgress : ProgressUi {
    std::function<int16_t()> onStep;
    int16_t checkCancel() override { return onStep ? onStep() : 0; }
    int16_t showMessage(const char*) override { return checkCancel(); }
};

// Answers the questions from a script and records what was asked.
class ScriptedUi : public RecordFileUi {
  public:
    std::deque<bool> retryAnswers;  // empty: Cancel
    std::deque<bool> lockAnswers;   // empty: Cancel
    std::deque<bool> editAnswers;   // empty: No
    std::function<void()> beforeRetryAnswer;
    std::function<int16_t()> onProgressStep;  // 1 cancels
    int retryQuestions = 0;
    int lockQuestions = 0;
    int editQuestions = 0;
    std::vector<std::string> damageReports;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressWithoutCancel;

    bool retryOpen() override {
        ++retryQuestions;
        if (beforeRetryAnswer) beforeRetryAnswer();
        if (retryAnswers.empty()) return false;
        const bool answer = retryAnswers.front();
        retryAnswers.pop_front();
        return answer;
    }
    bool retryLock() override {
        ++lockQuestions;
        if (lockAnswers.empty()) return false;
        const bool answer = lockAnswers.front();
        lockAnswers.pop_front();
        return answer;
    }
    void reportDamage(const std::string& text) override { damageReports.push_back(text); }
    bool continueEditInUse() override {
        ++editQuestions;
        if (editAnswers.empty()) return false;
        const bool answer = editAnswers.front();
        editAnswers.pop_front();
        return answer;
    }
    std::unique_ptr<ProgressUi> openProgress(const std::string& title) override {
        progressTitles.push_back(title);
        auto progress = std::make_unique<ScriptedProgress>();
        progress->onStep = [this] { return onProgressStep ? onProgressStep() : int16_t(0); };
        return progress;
    }
    // A window without Cancel still steps, so a script can act at each record.
    std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string& title) override {
        progressWithoutCancel.push_back(title);
        auto progress = std::make_unique<ScriptedProgress>();
        progress->onStep = [this] {
            if (onProgressStep) onProgressStep();
            return int16_t(0);
        };
        return progress;
    }
};

}  // namespace recordtest
