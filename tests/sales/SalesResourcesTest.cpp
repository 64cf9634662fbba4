/*
 * Checks the program's resources against the tables of what the sales dialogs and reports use.
 * Each test loads the resource set, hands it to findMissingResources with one table and expects an
 * empty list back. Comparing with an empty vector, not just testing for emptiness, makes a failure
 * print the entries that were found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ResourceUses.h"
#include "sales/SalesResources.h"
#include "tests/support/ScriptedProgram.h"

namespace {

TEST(SalesResources, EveryTemplateControlAndTopicTheCustomerDialogsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kSalesResourceUses), std::vector<std::string>{});
    // This check takes the whole resource set and no table, so one call here covers the dialogs of
    // the other tests too.
    EXPECT_EQ(findRepeatedControlIds(resources), std::vector<std::string>{});
}

TEST(SalesResources, EveryTemplateControlAndTopicTheInvoiceDialogsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kInvoiceResourceUses), std::vector<std::string>{});
}

TEST(SalesResources, EveryTemplateControlAndTopicTheOrderDialogsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kOrderResourceUses), std::vector<std::string>{});
}

TEST(SalesResources, EveryTemplateControlAndTopicTheShippingDialogsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kShippingResourceUses), std::vector<std::string>{});
}

TEST(SalesResources, EveryTemplateControlAndTopicThePaymentDialogsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kPaymentResourceUses), std::vector<std::string>{});
}

TEST(SalesResources, EveryHeadingTheSalesReportsUseExists) {
    const ResourceSet resources = programResources();
    EXPECT_EQ(findMissingResources(resources, kSalesReportResourceUses),
              std::vector<std::string>{});
}

}  // namespace
