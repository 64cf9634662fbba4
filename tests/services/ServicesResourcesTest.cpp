/*
 * Checks that the embedded resources hold what the services code uses, and that its help topics
 * can be read. Each test parses the resources anew and stops if that fails.
 */
#include "services/ServicesResources.h"

#include <gtest/gtest.h>

#include "platform/Help.h"
#include "platform/ResourceScript.h"
#include "resources/Resources.h"

namespace {
TEST(ServicesResourcesTest, EveryTemplateStringControlAndTopicUsedExists) {
    std::string error;
    const auto resources = ResourceSet::parse(embeddedResources(), &error);
    ASSERT_TRUE(resources.has_value()) << error;
    for (const std::string& missing : findMissingResources(*resources, kServicesResourceUses)) {
        // Each absent entry is a failure of its own, so one run names them all.
        ADD_FAILURE() << missing;
    }
    for (const std::string& repeated : findRepeatedControlIds(*resources)) {
        ADD_FAILURE() << repeated;
    }
}

TEST(ServicesResourcesTest, HelpTopicsHaveATitleAndAText) {
    std::string error;
    const auto resources = ResourceSet::parse(embeddedResources(), &error);
    ASSERT_TRUE(resources.has_value()) << error;
    for (const ResourceUse& use : kServicesResourceUses) {
        // The table mixes kinds of resources; just the help topics have a title and a text to look
        // at.
        if (use.kind != ResourceKind::HelpTopic) continue;
        SCOPED_TRACE(use.id);
        const auto topic = findHelpTopic(*resources, use.id);
        ASSERT_TRUE(topic.has_value());
        EXPECT_FALSE(topic->title.empty());
        EXPECT_GT(topic->text.size(), 40u);
    }
}
}  // namespace
