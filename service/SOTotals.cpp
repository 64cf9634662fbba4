#include "service/SOFunc.h"
#include "storage/FileServices.h"
#include "storage/TLineItem.h"

namespace {

// A product stored as a 4-byte float, then rounded to cents.
float roundedProduct(float a, float b) {
    float value = a * b;
    FileServices::roundMoney(value);
    return value;
}

}  // namespace

// Labour stays out of the bases: the labour flags alone tax it, once per SO.
void SOFunc::computeJobTotals(SOJobStructure& job) {
    job.partsPrice = 0;
    job.partsCost = 0;
    job.taxableBase = 0;
    job.gstBase = 0;
    const LIDCollection* parts = job.parts();
    if (parts == nullptr) return;
    for (uint16_t i = 0; i < parts->count(); ++i) {
        const TLineItem& line = **parts->at(i);
        if (line.removed != 0) continue;  // a deleted part is not billed
        job.partsCost += roundedProduct(line.now, line.cost);
        const float price = roundedProduct(line.now, line.price);
        job.partsPrice += price;
        if (line.taxFlags & 1) job.taxableBase += price;
        if (line.taxFlags & 2) job.gstBase += price;
    }
}

// A tax-exempt customer pays no tax and a store without GST charges none, as on invoices.
void SOFunc::computeTotals() {
    TSOHeader& h = header();
    float labour = 0, parts = 0, taxable = 0, gstBase = 0, sublet = 0, disposal = 0;
    for (uint16_t i = 0; i < jobs().count(); ++i) {
        const SOJobStructure& job = **jobs().at(i);
        labour += job.labourHours * h.labourRate;
        parts += job.partsPrice;
        taxable += job.taxableBase;
        gstBase += job.gstBase;
        sublet += job.subletCharge;
        disposal += job.disposalCharge;
    }
    const bool gstCharged = h.noGst == 0;
    const bool taxCharged = h.taxExempt == 0;
    const float gstRate = h.gstRate / 100.0f;
    const float taxRate = h.localTaxRate / 100.0f;
    const float labourBase = h.pickupCharge + labour + h.deliveryCharge;

    h.gst = gstCharged ? roundedProduct(gstRate, gstBase) : 0.0f;
    const float g = h.taxOnGst != 0 ? h.gst : 0.0f;
    h.tax = taxCharged ? roundedProduct(taxRate, taxable + g) : 0.0f;
    float g2 = 0;
    if (gstCharged && (h.labourFlags & 2)) {
        g2 = roundedProduct(labourBase, gstRate);
        h.gst += g2;
    }
    if (taxCharged && (h.labourFlags & 1))
        h.tax += roundedProduct(labourBase + (h.taxOnGst != 0 ? g2 : 0.0f), taxRate);
    h.subtotal = h.pickupCharge + (parts + labour) + h.deliveryCharge + sublet + disposal;
}
