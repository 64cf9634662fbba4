#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "resources/Resources.h"
#include "shell/MenuTable.h"

namespace {

std::string shellScript() {
    for (const EmbeddedFile& f : embeddedResources())
        if (std::string_view(f.name) == "shell.rc")
            return {reinterpret_cast<const char*>(f.data), f.size};
    return {};
}

struct Item {
    int id;
    std::string popup;
    std::string text;
};

// The items of menu 75 in order, with their popup path joined by '|'.
std::vector<Item> menuItems(const std::string& script) {
    std::vector<Item> items;
    std::istringstream in(script);
    std::string line;
    bool inMenu = false;
    std::vector<std::string> popups;
    int depth = 0;
    const std::regex popup(R"re(^\s*POPUP\s+"([^"]*)"\s*$)re");
    const std::regex item(R"re(^\s*MENUITEM\s+"([^"]*)",\s*(\d+)\s*$)re");
    const std::regex separator(R"re(^\s*MENUITEM\s+SEPARATOR\s*$)re");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!inMenu) {
            inMenu = line == "75 MENU";
            continue;
        }
        if (std::regex_match(line, m, popup)) {
            popups.push_back(m[1]);
        } else if (std::regex_match(line, m, item) || std::regex_match(line, separator)) {
            std::string path;
            for (const auto& p : popups) path += (path.empty() ? "" : "|") + p;
            if (m.size() == 3 && std::regex_match(line, item))
                items.push_back({std::stoi(m[2]), path, m[1]});
            else
                items.push_back({0, path, ""});
        } else if (line.find("BEGIN") != std::string::npos) {
            ++depth;
        } else if (line.find("END") != std::string::npos) {
            if (--depth == 0) break;
            popups.pop_back();
        }
    }
    return items;
}

std::map<int, std::string> strings(const std::string& script) {
    std::map<int, std::string> table;
    const std::regex entry(R"re(^\s*(\d+),\s*"([^"]*)"\s*$)re");
    std::istringstream in(script);
    std::string line;
    bool inTable = false;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line == "STRINGTABLE") inTable = true;
        if (inTable && line == "END") inTable = false;
        if (inTable && std::regex_match(line, m, entry)) table[std::stoi(m[1])] = m[2];
    }
    return table;
}

TEST(MenuResource, MenuHoldsExactlyTheTableItemsInOrder) {
    const auto items = menuItems(shellScript());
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

TEST(MenuResource, HintsAreTheStringsOfTheirIds) {
    const auto table = strings(shellScript());
    for (const MenuCommand& c : menuCommands()) {
        if (c.id == 0) continue;
        SCOPED_TRACE(c.id);
        const auto it = table.find(c.id);
        if (c.hint) {
            ASSERT_NE(it, table.end());
            EXPECT_EQ(it->second, c.hint);
        } else {
            EXPECT_EQ(it, table.end());
        }
    }
}

TEST(MenuResource, AcceleratorsAreHelpAndExit) {
    const std::string script = shellScript();
    EXPECT_NE(
        script.find(
            "75 ACCELERATORS\nBEGIN\n    VK_F1, 99, VIRTKEY\n    \"X\", 50, VIRTKEY, ALT\nEND"),
        std::string::npos);
}

}  // namespace
