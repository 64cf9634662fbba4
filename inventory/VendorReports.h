#pragma once

#include <cstdint>

#include "inventory/VendorFunc.h"
#include "storage/Collections.h"

class zAbstractPrinterDisplay;

// The vendor list (commands 163 by code, 164 by name) and Verify Vendors (161).
class VendorReports : public VendorFunc {
  public:
    explicit VendorReports(Window* owner) : VendorFunc(owner) {}

    int16_t printVendorList(int16_t command);
    void printByCode() { printVendorList(kByCode); }
    void printByName() { printVendorList(kByName); }

    // Copies of the live vendors into the collection: 1, or -1 when VENDOR.DAT cannot be opened.
    int16_t loadVendors(VIDCollection& vendors);
    // Two seven-row blocks side by side per band of eight rows, under the page heading.
    int16_t printVendors(zAbstractPrinterDisplay& output, VIDCollection& vendors, int16_t command);
    // The heading rows of the page (ending the page before it first); the first free row.
    int16_t printHeader(zAbstractPrinterDisplay& output, int16_t page, int16_t command);

    static constexpr int16_t kByCode = 163;
    static constexpr int16_t kByName = 164;
};
