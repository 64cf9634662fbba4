#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ResourceScript.h"
#include "resources/Resources.h"
#include "shell/MenuTable.h"

namespace {

struct Item {
    int id;
    std::string popup;
    std::string text;
};

// The items of a menu in order, each with its popup path joined by '|'.
void collect(const std::vector<MenuItemTemplate>& items, const std::string& path,
             std::vector<Item>& out) {
    for (const MenuItemTemplate& item : items) {
        if (item.isPopup())
            collect(item.items, path.empty() ? item.text : path + "|" + item.text, out);
        else
            out.push_back({item.separator ? 0 : item.id, path, item.separator ? "" : item.text});
    }
}

class MenuResource : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto parsed = ResourceSet::parse(embeddedResources(), &error);
        ASSERT_TRUE(parsed) << error;
        resources = std::move(*parsed);
    }
    ResourceSet resources;
};

TEST_F(MenuResource, MenuHoldsExactlyTheTableItemsInOrder) {
    const MenuTemplate* menu = resources.menu(75);
    ASSERT_NE(menu, nullptr);
    std::vector<Item> items;
    collect(menu->items, "", items);
    std::vector<Item> expected;
    for (const MenuCommand& c : menuCommands())
        if (c.popup) expected.push_back({c.id, c.popup, c.text ? c.text : ""});
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].popup, expected[i].popup);
        EXPECT_EQ(items[i].text, expected[i].text);
    }
}

TEST_F(MenuResource, HintsAreTheStringsOfTheirIds) {
    for (const MenuCommand& c : menuCommands()) {
        if (c.id == 0) continue;
        SCOPED_TRACE(c.id);
        const auto text = resources.string(c.id, 99);
        if (c.hint) {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, c.hint);
        } else {
            EXPECT_FALSE(text.has_value());
        }
    }
}

TEST_F(MenuResource, AcceleratorsAreHelpAndExit) {
    const AcceleratorTable* table = resources.accelerators(75);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->entries.size(), 2u);
    EXPECT_EQ(table->entries[0].command, 99);
    EXPECT_EQ(table->entries[1].command, 50);
}

}  // namespace
