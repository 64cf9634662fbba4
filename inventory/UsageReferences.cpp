#include "inventory/UsageReferences.h"

#include <array>
#include <cstddef>

namespace usage {
namespace {

std::array<SerialScanFn, 2>& serialScans() {
    static std::array<SerialScanFn, 2> scans;
    return scans;
}

std::array<CodeScanFn, 3>& codeScans() {
    static std::array<CodeScanFn, 3> scans;
    return scans;
}

}  // namespace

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

void clearScans() {
    serialScans() = {};
    codeScans() = {};
}

}  // namespace usage
