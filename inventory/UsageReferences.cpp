/*
 * Keeps one slot per question for a function supplied from outside and forwards each question to
 * it. Registering overwrites the slot, asking calls what it holds, and an empty slot gives -1, so
 * registration has to come before the questions. The slots last as long as the program and are
 * shared by all callers until replaced or emptied by clearScans.
 */
#include "inventory/UsageReferences.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace usage {
namespace {

// The static is built at first use, so a registration made during another file's static
// initialisation finds it ready. Enum values index the array directly: a third SerialScan needs a
// larger array.
std::array<SerialScanFn, 2>& serialScans() {
    static std::array<SerialScanFn, 2> scans;
    return scans;
}

std::array<CodeScanFn, 3>& codeScans() {
    static std::array<CodeScanFn, 3> scans;
    return scans;
}

std::array<CodeHolderAnswers, 4>& codeHolders() {
    static std::array<CodeHolderAnswers, 4> holders;
    return holders;
}

OpenServiceOrdersFn& openOrdersAnswer() {
    static OpenServiceOrdersFn answer;
    return answer;
}

}  // namespace

void registerCodeHolder(CodeHolder holder, CodeHolderAnswers answers) {
    // All four answers are replaced together; a member left empty makes just that question give
    // -1.
    codeHolders()[std::size_t(holder)] = std::move(answers);
}

int16_t codeInUse(CodeHolder holder, Window* owner, std::string_view code) {
    const auto& answer = codeHolders()[std::size_t(holder)].inUse;
    return answer ? answer(owner, code) : kCodeNotChecked;
}

int16_t canRenameCode(CodeHolder holder, Window* owner, std::string_view code) {
    const auto& answer = codeHolders()[std::size_t(holder)].canRename;
    return answer ? answer(owner, code) : int16_t(-1);
}

int16_t renameCode(CodeHolder holder, Window* owner, std::string_view from, std::string_view to) {
    const auto& answer = codeHolders()[std::size_t(holder)].rename;
    return answer ? answer(owner, from, to) : int16_t(-1);
}

int16_t documentHoldsBoth(CodeHolder holder, Window* owner, std::string_view a,
                          std::string_view b) {
    const auto& answer = codeHolders()[std::size_t(holder)].holdsBoth;
    return answer ? answer(owner, a, b) : kCodeNotChecked;
}

void registerScan(SerialScan scan, SerialScanFn answer) {
    serialScans()[std::size_t(scan)] = std::move(answer);
}

void registerScan(CodeScan scan, CodeScanFn answer) {
    codeScans()[std::size_t(scan)] = std::move(answer);
}

int16_t ask(SerialScan scan, Window* owner, SortedSerialItems& units) {
    const SerialScanFn& answer = serialScans()[std::size_t(scan)];
    return answer ? answer(owner, units) : int16_t(-1);
}

int16_t ask(CodeScan scan, Window* owner, CDSummaryDCollection& codes) {
    const CodeScanFn& answer = codeScans()[std::size_t(scan)];
    return answer ? answer(owner, codes) : int16_t(-1);
}

void registerOpenServiceOrders(OpenServiceOrdersFn answer) {
    openOrdersAnswer() = std::move(answer);
}

int16_t openServiceOrders(Window* owner, std::vector<int32_t>& numbers) {
    numbers.clear();
    const OpenServiceOrdersFn& answer = openOrdersAnswer();
    if (!answer || answer(owner, numbers) != 1) return -1;
    // Sorted here, so an answer may deliver its numbers in any order; duplicates stay. After -1
    // the list may be empty or partly filled and must not be relied on.
    std::sort(numbers.begin(), numbers.end());
    return 1;
}

void clearScans() {
    openOrdersAnswer() = {};
    serialScans() = {};
    codeScans() = {};
    codeHolders() = {};
}

}  // namespace usage
