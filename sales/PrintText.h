#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sales/PrintBlocks.h"
#include "services/DocumentText.h"
#include "services/RuntimeFormat.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/FileServices.h"
#include "storage/TCustomer.h"
#include "storage/TLineItem.h"
#include "storage/TextField.h"

// The texts the built-in document layouts share.
namespace printtext {

inline constexpr int16_t kNotesWidth = 60;
inline constexpr int16_t kNotesColumn = 10;
inline constexpr int16_t kRight = 2;
inline constexpr int16_t kCentred = 4;
inline constexpr uint8_t kTaxable = 0x01;

using doctext::format;
using doctext::quoted;
using doctext::text;

using printblocks::cityLine;
using printblocks::customerName;

// The rows of an address block from row 9 at the column; street 2 only when not empty.
inline void printBlock(zAbstractPrinterDisplay& display, int16_t column,
                       std::initializer_list<std::string> rows) {
    int16_t row = 9;
    std::size_t n = 0;
    for (const std::string& line : rows) {
        const bool street2 = n++ == 2;
        if (street2 && line.empty()) continue;
        display.printAt(column, row++, line.c_str());
    }
}

// The customer's names, addresses, number, phone and fax: variables 10 to 17, 19 and 22 to 27.
inline void setCustomerVariables(RuntimeFormat& layout, const TCustomer& c) {
    doctext::setCustomerVariables(layout, c);
    layout.setString(13, text(fieldText(c.shipStreet1)).c_str());
    layout.setString(14, text(fieldText(c.shipStreet2)).c_str());
    layout.setString(15, text(fieldText(c.shipCity)).c_str());
    layout.setString(16, text(fieldText(c.shipState)).c_str());
    layout.setString(17, text(fieldText(c.shipZip)).c_str());
    layout.setString(22, text(fieldText(c.fax)).c_str());
}

inline float money(float value) {
    return doctext::round2(value);
}

inline void setPriceVariables(RuntimeFormat& layout, const TLineItem& line, float quantity) {
    const float list = line.prices[0];
    const float sale = line.prices[1];
    layout.setFloat(46, list);
    layout.setFloat(47, sale);
    const float listExtended = money(list * quantity);
    const float saleExtended = money(sale * quantity);
    layout.setFloat(48, listExtended);
    layout.setFloat(49, saleExtended);
    layout.setFloat(50, money(listExtended - saleExtended));
    float percent = 0;
    if (list != 0) {
        const float share = (list - sale) / list;
        percent = money(share * 100.0f);
    }
    layout.setFloat(51, percent);
    layout.setString(52, text(fieldText(line.manufacturer)).c_str());
    layout.setString(53, text(fieldText(line.model)).c_str());
}

// What each page header stores: the customer's shipping and mailing city lines (18, 28), the
// date (29) and the page number (37).
inline void setPageVariables(RuntimeFormat& layout, const TCustomer& c, int16_t page,
                             const char* date) {
    layout.setInt(37, page);
    layout.setString(29, date);
    layout.setString(
        18, cityLine(fieldText(c.shipCity), fieldText(c.shipState), fieldText(c.shipZip)).c_str());
    layout.setString(
        28, cityLine(fieldText(c.mailCity), fieldText(c.mailState), fieldText(c.mailZip)).c_str());
}

// Rows 8 to 19 of a document's page header: the ship-to block (the document's alternate
// address when it has one, else the customer's shipping address), the customer's phone, the
// bill-to block, the PO, terms, salesperson, reference and ship via, and the heading between
// two rules.
template <class Header>
void printParties(zAbstractPrinterDisplay& display, const Header& h, const TCustomer& c,
                  bool alternate, const char* heading) {
    display.printAt(0, 8, "Ship To:");
    display.printAt(40, 8, "Bill To:");
    const std::string name = customerName(c);
    if (alternate) {
        printBlock(display, 0,
                   {text(fieldText(h.altName)), text(fieldText(h.altStreet1)),
                    text(fieldText(h.altStreet2)),
                    cityLine(fieldText(h.altCity), fieldText(h.altState), fieldText(h.altZip))});
    } else {
        printBlock(display, 0,
                   {name, text(fieldText(c.shipStreet1)), text(fieldText(c.shipStreet2)),
                    cityLine(fieldText(c.shipCity), fieldText(c.shipState), fieldText(c.shipZip))});
    }
    printBlock(display, 40,
               {name, text(fieldText(c.mailStreet1)), text(fieldText(c.mailStreet2)),
                cityLine(fieldText(c.mailCity), fieldText(c.mailState), fieldText(c.mailZip))});
    const std::string phone(fieldText(c.phone));
    if (!phone.empty() && phone[0] >= '0' && phone[0] <= '9') display.printAt(0, 13, phone.c_str());

    display.printLine(
        15,
        format(" Cust PO#: %-15.15s  Terms: %-15.15s  Salesperson: %s",
               text(fieldText(h.customerPo)).c_str(), text(fieldText(h.terms)).c_str(),
               text(fieldText(h.salesperson)).c_str())
            .c_str(),
        0);
    display.printLine(
        16,
        format("Reference: %-15.15s  ShipVia: %s", text(fieldText(h.reference)).c_str(),
               text(fieldText(h.shipVia)).c_str())
            .c_str(),
        0);
    const std::string rule(80, '-');
    display.printLine(17, rule.c_str(), 0);
    display.printLine(18, heading, 0);
    display.printLine(19, rule.c_str(), 0);
}

// A page header's customer and document variables: 10 to 17, 19, 22 to 27 (the customer), 30
// to 35 and 38 (the document).
template <class Header>
void setHeaderVariables(RuntimeFormat& layout, const Header& h, const TCustomer& c) {
    setCustomerVariables(layout, c);
    const auto put = [&layout](int number, std::string_view value) {
        layout.setString(number, text(value).c_str());
    };
    put(30, fieldText(h.customerPo));
    put(31, fieldText(h.reference));
    put(32, fieldText(h.terms));
    put(33, fieldText(h.shipVia));
    put(34, fieldText(h.salesperson));
    layout.setLong(35, h.number);
    layout.setFloat(38, h.taxRate);
}

}  // namespace printtext
