/*
 * Checks the embedded resources against the controls, templates and help topics the report code
 * asks for. The resources are parsed afresh in each test, and the names of absent entries come
 * back as a list that must be empty, so a failure prints them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/Resources.h"
#include "services/ReportResources.h"

namespace {
TEST(ReportResources, EveryTemplateControlAndTopicExists) {
    std::string error;
    auto resources = ResourceSet::parse(embeddedResources(), &error);
    // A failed parse leaves no resource set to search, so the test ends here with the parser's
    // message.
    ASSERT_TRUE(resources) << error;
    EXPECT_EQ(std::vector<std::string>{}, findMissingResources(*resources, kReportResourceUses));
    EXPECT_EQ(std::vector<std::string>{}, findRepeatedControlIds(*resources));
}

TEST(ReportResources, RangeDialogsHaveTheirBoundsAndSortButtons) {
    std::string error;
    auto resources = ResourceSet::parse(embeddedResources(), &error);
    ASSERT_TRUE(resources) << error;
    struct Case {
        int dialog;
        std::vector<int> controls;
    };
    // Each entry gives a dialog template and the controls it must contain, apart from buttons 1
    // and 2, which are added to each dialog below.
    const std::vector<Case> cases = {
        {1046, {105, 106, 107, 108, 109, 110, 150, 151, 152}},
        {1066, {105, 106, 107, 108, 109, 110}},
        {1054, {103, 104, 105, 106, 107, 108, 109, 110, 115, 116, 150, 154}},
        {1058, {101, 102, 113, 114, 153, 155}},
        {1050, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 150, 151, 152}},
        {1115, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 154, 157}},
        {1122, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 153, 155}},
        {1045, {103, 104}},
        {1047, {101}},
        {1048, {101}},
    };
    // The uses of all dialogs are gathered before one search, so a single failure lists everything
    // that is absent.
    std::vector<ResourceUse> uses;
    for (const Case& c : cases) {
        for (int id : c.controls) uses.push_back({ResourceKind::Control, id, "criteria", c.dialog});
        uses.push_back({ResourceKind::Control, 1, "criteria", c.dialog});
        uses.push_back({ResourceKind::Control, 2, "criteria", c.dialog});
    }
    EXPECT_EQ(std::vector<std::string>{}, findMissingResources(*resources, uses));
}
}  // namespace
