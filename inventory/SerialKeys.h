#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/TSerialStruct.h"
#include "storage/TextField.h"

// The keys of the six serial-unit indexes, each built in one place:
//
//   SERIAL.IDX    serialNumber as stored                          equal keys allowed
//   CDSERIAL.IDX  stockCode padded to 15, serialNumber            equal keys allowed
//   STOCKNUM.IDX  stockNumber, 8 digits                           unique; placeholders at 0
//   SERINV.IDX    stockCode padded to 15, invoiceNumber, 8 digits equal keys allowed
//   SERRMA.IDX    stockCode padded to 15, rmaNumber, 8 digits     equal keys allowed
//   SERSO.IDX     soNumber, 8 digits, soJob, 3 digits, stockCode  equal keys allowed
namespace serialkeys {

inline constexpr std::size_t kCodeWidth = 15;

// The code left-aligned and padded with blanks to 15 characters ("%-*s", never cut).
inline std::string paddedCode(std::string_view code) {
    std::string key(code);
    if (key.size() < kCodeWidth) key.resize(kCodeWidth, ' ');
    return key;
}

inline std::string serial(std::string_view serialNumber) {
    return std::string(serialNumber);
}
inline std::string codeSerial(std::string_view code, std::string_view serialNumber) {
    return paddedCode(code) + std::string(serialNumber);
}
inline std::string stockNumber(int32_t number) {
    return numberKey(number);
}
// SERINV.IDX and SERRMA.IDX.
inline std::string codeDocument(std::string_view code, int32_t number) {
    return paddedCode(code) + numberKey(number);
}
inline std::string serviceOrder(int32_t soNumber, int16_t job, std::string_view code) {
    return numberKey(soNumber) + numberKey(job, 3) + std::string(code);
}

// The same from a unit's fields.
inline std::string serial(const TSerialStruct& unit) {
    return serial(fieldText(unit.serialNumber));
}
inline std::string codeSerial(const TSerialStruct& unit) {
    return codeSerial(fieldText(unit.stockCode), fieldText(unit.serialNumber));
}
inline std::string stockNumber(const TSerialStruct& unit) {
    return stockNumber(unit.stockNumber);
}
inline std::string invoice(const TSerialStruct& unit) {
    return codeDocument(fieldText(unit.stockCode), unit.invoiceNumber);
}
inline std::string rma(const TSerialStruct& unit) {
    return codeDocument(fieldText(unit.stockCode), unit.rmaNumber);
}
inline std::string serviceOrder(const TSerialStruct& unit) {
    return serviceOrder(unit.soNumber, unit.soJob, fieldText(unit.stockCode));
}

}  // namespace serialkeys
