#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Control;
class TLineItem;

// The pieces of stock label printing that need no window (CodeFunc runs the dialogs).

// The list box text of a label line: code in 16, description in 31, the number of labels.
std::string formatLabelListEntry(const TLineItem& line);
// Puts text into the list box at index (past the end: last).
void insertLabelListEntry(Control& list, std::string_view text, int index);
// The text printed in the bar-code face: "*CODE*" for "3 of 9 Barcode", "ACODEB" for
// "Codabar", empty for any other kind.
std::string barcodeText(std::string_view kind, const TLineItem& line);
// The last line of a label: the sale price, and the list price before it when the sale price
// is below it.
std::string labelPriceText(const TLineItem& line);
// The labels a line prints: its quantity held to 0 to 65,535 (what the quantity dialog can
// show), a fraction counting as one more.
int32_t labelCount(const TLineItem& line);
