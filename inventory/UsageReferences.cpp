#include "inventory/UsageReferences.h"

#include <array>
#include <cstddef>

namespace usage {
namespace {

std::array<SerialScanFn, 2>& serialScans() {
    static std::array<SerialScanFn, 2> scans;
    return scans;
}

std::array<CodeScanFn, 4>& codeScans() {
    static std::array<CodeScanFn, 4> scans;
    return scans;
}

std::array<CodeQuestionFn, 2>& codeQuestions() {
    static std::array<CodeQuestionFn, 2> questions;
    return questions;
}

CodeRenameFn& purchaseOrderRename() {
    static CodeRenameFn rename;
    return rename;
}

}  // namespace

void registerScan(SerialScan scan, SerialScanFn answer) {
    serialScans()[std::size_t(scan)] = std::move(answer);
}

void registerScan(CodeScan scan, CodeScanFn answer) {
    codeScans()[std::size_t(scan)] = std::move(answer);
}

void registerQuestion(CodeQuestion question, CodeQuestionFn answer) {
    codeQuestions()[std::size_t(question)] = std::move(answer);
}

void registerPurchaseOrderRename(CodeRenameFn answer) {
    purchaseOrderRename() = std::move(answer);
}

int16_t ask(CodeQuestion question, Window* owner, std::string_view code) {
    const CodeQuestionFn& answer = codeQuestions()[std::size_t(question)];
    return answer ? answer(owner, code) : int16_t(-1);
}

int16_t renameOnPurchaseOrders(Window* owner, std::string_view from, std::string_view to) {
    return purchaseOrderRename() ? purchaseOrderRename()(owner, from, to) : int16_t(-1);
}

int16_t ask(SerialScan scan, Window* owner, SortedSerialItems& units) {
    const SerialScanFn& answer = serialScans()[std::size_t(scan)];
    return answer ? answer(owner, units) : int16_t(-1);
}

int16_t ask(CodeScan scan, Window* owner, CDSummaryDCollection& codes) {
    const CodeScanFn& answer = codeScans()[std::size_t(scan)];
    return answer ? answer(owner, codes) : int16_t(-1);
}

void clearScans() {
    serialScans() = {};
    codeScans() = {};
    codeQuestions() = {};
    purchaseOrderRename() = {};
}

}  // namespace usage
