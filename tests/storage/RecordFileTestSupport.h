#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/RecordFile.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"
#include "tests/support/TempDir.h"

namespace recordtest {

#pragma pack(push, 1)
// A record shaped like the owners' ones: a code key, a group that several records share, the
// two marks and a running quantity.
struct TItem {
    char code[16];
    char group[11];
    uint8_t beingEdited;
    float quantity;
    char name[31];
    uint8_t open;  // listed in the outstanding index while 1
    uint8_t deleted;
    char filler[3];
};
#pragma pack(pop)
static_assert(sizeof(TItem) == 68);
static_assert(offsetof(TItem, code) == 0 && offsetof(TItem, beingEdited) == 27 &&
              offsetof(TItem, deleted) == 64);

inline const RecordFileSpec<TItem> kItemFile{"ITEMS.DAT", offsetof(TItem, beingEdited),
                                             offsetof(TItem, deleted)};

// The code index (one key per live record) and the outstanding index (records whose open flag
// is set, keyed by group, equal keys allowed), as owners declare theirs.
inline const IndexSpec<TItem> kItemIndexes[] = {
    {"ITEMS.IDX", KeyIndex::kUniqueKeys,
     [](const TItem& r, int32_t) { return std::string(fieldText(r.code)); }},
    {"ITEMOPEN.IDX", KeyIndex::kEqualKeys,
     [](const TItem& r, int32_t) { return std::string(fieldText(r.group)); },
     [](const TItem& r) { return r.open == 1; }},
};

// A record's key in an index whose keys do not depend on the offset.
inline std::string keyOf(const IndexSpec<TItem>& spec, const TItem& record) {
    return spec.key(record, 0);
}

inline TItem item(const char* code, const char* group = "", float quantity = 0, uint8_t deleted = 0,
                  uint8_t open = 0) {
    TItem record{};
    setFieldText(record.code, code);
    setFieldText(record.group, group);
    record.quantity = quantity;
    record.deleted = deleted;
    record.open = open;
    return record;
}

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
    std::deque<bool> editAnswers;   // empty: No
    std::function<void()> beforeRetryAnswer;
    std::function<int16_t()> onProgressStep;  // 1 cancels
    int retryQuestions = 0;
    int editQuestions = 0;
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

// The raw records of a file, header included.
inline std::vector<TItem> readAll(const std::string& path) {
    std::vector<TItem> records;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return records;
    TItem record;
    while (std::fread(&record, sizeof record, 1, f) == 1) records.push_back(record);
    std::fclose(f);
    return records;
}

inline void writeAll(const std::string& path, const std::vector<TItem>& records) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(records.data(), sizeof(TItem), records.size(), f);
    std::fclose(f);
}

inline TItem header() {
    TItem record{};
    const float version = 4.0f;
    std::memcpy(&record, &version, sizeof version);
    return record;
}

}  // namespace recordtest
