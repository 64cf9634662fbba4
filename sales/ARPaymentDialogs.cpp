#include "sales/ARPaymentDialogs.h"

#include <cstdio>
#include <string>

#include "sales/SalesResources.h"
#include "services/GlobalFunc.h"
#include "storage/TextField.h"

CustomerBalanceDlg::CustomerBalanceDlg(Window* parent, const TCustomer& customer, float balance)
    : kzFormDialog(parent, DLG_CUSTOMER_BALANCE, HELP_CUSTOMER_BALANCE) {
    const std::string last(fieldText(customer.lastName));
    const std::string first(fieldText(customer.firstName));
    char text[160];
    std::snprintf(text, sizeof text, "%s, %s  (#%ld)", last.c_str(), first.c_str(),
                  long(customer.number));
    setStatic(ID_BALANCE_NAME, text);
    std::snprintf(text, sizeof text, "Current Balance = %.2f", double(balance));
    setStatic(ID_BALANCE_AMOUNT, text);
    globalFunc->showDialog(this, 1);
}
