#include "storage/RecordFileUi.h"

namespace {

class SilentProgress final : public ProgressUi {
  public:
    int16_t checkCancel() override { return 0; }
    int16_t showMessage(const char*) override { return 0; }
};

// Without a screen nobody can answer: give up on a failed open, keep out of a record that
// another workstation edits, and run long loops to their end.
class DefaultUi final : public RecordFileUi {
  public:
    bool retryOpen() override { return false; }
    bool continueEditInUse() override { return false; }
    std::unique_ptr<ProgressUi> openProgress(const std::string&) override {
        return std::make_unique<SilentProgress>();
    }
    std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string&) override {
        return std::make_unique<SilentProgress>();
    }
};

DefaultUi defaultUi;
RecordFileUi* installed = &defaultUi;

}  // namespace

RecordFileUi& recordFileUi() {
    return *installed;
}

void setRecordFileUi(RecordFileUi* ui) {
    installed = ui ? ui : &defaultUi;
}
