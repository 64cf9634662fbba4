#pragma once

#include "services/kzFormDialog.h"
#include "storage/TCustomer.h"

// The balance inquiry's answer: the customer's name and number and the balance given, with
// OK alone. It runs in its constructor.
class CustomerBalanceDlg : public kzFormDialog {
  public:
    CustomerBalanceDlg(Window* parent, const TCustomer& customer, float balance);
};
