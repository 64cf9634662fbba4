#include <gtest/gtest.h>

#include <string>

#include "sales/ARPaymentDialogs.h"
#include "storage/TextField.h"
#include "tests/sales/SalesFixture.h"

namespace {

class ARPaymentsTest : public SalesTest {};

TEST_F(ARPaymentsTest, CustomerBalanceShowsNameNumberAndBalance) {
    TCustomer customer{};
    setFieldFull(customer.lastName, "Smith");
    setFieldFull(customer.firstName, "Ann");
    customer.number = 42;
    start({"expect dialog 1068", "expect text 101 Smith, Ann  (#42)",
           "expect text 102 Current Balance = -12.50", "click 1"});
    CustomerBalanceDlg dialog(nullptr, customer, -12.5f);
    EXPECT_EQ(dialog.result(), IdOk);
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
}

}  // namespace
