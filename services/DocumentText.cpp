/*
 * Fills the customer variables of a document layout from a customer record, the texts through one
 * small helper and the customer number as a long.
 */
#include "services/DocumentText.h"

#include "services/RuntimeFormat.h"
#include "storage/TCustomer.h"
#include "storage/TextField.h"

namespace doctext {

void setCustomerVariables(RuntimeFormat& layout, const TCustomer& c) {
    // A string_view need not end in a null, so text() makes a terminated copy for setString.
    const auto put = [&layout](int number, std::string_view value) {
        layout.setString(number, text(value).c_str());
    };
    put(10, fieldText(c.firstName));
    put(11, fieldText(c.lastName));
    layout.setLong(12, c.number);
    put(19, fieldText(c.phone));
    put(23, fieldText(c.mailStreet1));
    put(24, fieldText(c.mailStreet2));
    put(25, fieldText(c.mailCity));
    put(26, fieldText(c.mailState));
    put(27, fieldText(c.mailZip));
}

}  // namespace doctext
