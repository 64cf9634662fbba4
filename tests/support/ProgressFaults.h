#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/ScriptedRecordFileUi.h"

// Progress steps that stop a long walk part-way, for the tests of what such a stop leaves.
namespace recordtest {

// Cancels at the given progress step (1 = the first).
inline std::function<int16_t()> cancelAtStep(int step) {
    auto count = std::make_shared<int>(0);
    return [count, step] { return int16_t(++*count >= step ? 1 : 0); };
}

// The descriptor through which this process has the file open, or -1.
inline int openHandleOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == path) return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A progress step that at the given step cancels or, with failWrite, leaves the handle that
// has the file open able to read but not to write, as a failing disk would.
inline std::function<int16_t()> stopAtStep(int step, bool failWrite, const std::string& path) {
    auto count = std::make_shared<int>(0);
    return [=] {
        if (++*count != step) return int16_t(0);
        if (!failWrite) return int16_t(1);
        const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::dup2(readOnly, openHandleOf(path));
        ::close(readOnly);
        return int16_t(0);
    };
}

// A progress step that at the given step leaves the handle that has the file open unable to
// read it, as a failing disk would: the reads after it fail with an error.
inline std::function<int16_t()> failReadsAtStep(int step, const std::string& path) {
    auto count = std::make_shared<int>(0);
    return [=] {
        if (++*count != step) return int16_t(0);
        const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ::dup2(writeOnly, openHandleOf(path));
        ::close(writeOnly);
        return int16_t(0);
    };
}

// The answer of question asked while the reads of the file at path fail from its first
// progress step on, with ui taking the record-file questions.
inline int16_t askWhileReadsFail(ScriptedUi& ui, const std::string& path,
                                 const std::function<int16_t()>& question) {
    const ScopedRecordFileUi scoped(ui);
    ui.onProgressStep = failReadsAtStep(1, path);
    const int16_t answer = question();
    ui.onProgressStep = nullptr;
    return answer;
}

}  // namespace recordtest
