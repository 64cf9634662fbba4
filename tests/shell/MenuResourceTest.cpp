/*
 * Holds the menu resource, its hint strings, its accelerators and the command tables against one
 * hand-written list. The fixture parses the embedded resources before each test. The menu tree is
 * flattened by a recursive walk into rows of id, popup path and text, which are compared with the
 * list one by one; the ids in the list also look up the hint strings and must match those in the
 * command tables. A command added to the menu therefore has to be added to the command tables and
 * to this list as well, or a test fails.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ResourceScript.h"
#include "resources/Resources.h"
#include "shell/MenuTable.h"
#include "shell/ShellResources.h"

namespace {

// Menu 75 as the program shows it, item by item in menu order (separators have id 0), then the
// commands that only the handler knows, with the status-line hint of each.
struct Expected {
    // Not unique in the list, as separators share 0; the tests that look something up by id skip
    // those rows.
    int id;
    // The path tells apart items with the same text: &Invoice stands under &Sales, under &Number
    // Sequence and under &Verify Indexes.
    const char* popup;  // "&Reports|&Customer|&Export"; nullptr: no menu item
    // Null for a separator, and for a command without a menu item. The '&' marks the mnemonic
    // letter and is part of the compared text, as it is in the popup path.
    const char* text;
    // Independent of the popup: 200 and 224 have a hint although they have no menu item.
    const char* hint;  // the string of the id; nullptr: none
};

// clang-format off
const Expected kMenu[] = {
    {129, "&Sales", "&Invoice", "Creat a new customer invoice"},
    {130, "&Sales", "&Returns", "Return items previously invoiced"},
    {133, "&Sales", "Edit I&nvoice", "Edit a completed invoice"},
    {212, "&Sales", "Void Invoice", "Void a completed invoice"},
    {0, "&Sales", nullptr, nullptr},
    {128, "&Sales", "&Order", "Create a new customer sales order"},
    {131, "&Sales", "&Edit Order", "Edit an outstanding customer salesorder"},
    {132, "&Sales", "&Ship Order", "Ship items from an outstanding customer sales order"},
    {213, "&Sales", "Void Order", "Void an outstanding customer sales order"},
    {0, "&Sales", nullptr, nullptr},
    {50, "&Sales", "E&xit", "Exit Korvane"},
    {97, "&Inventory", "&Clone", "Create a new stock code with the contents of an existing code"},
    {111, "&Inventory", "&Delete", "Delete an unused stock code"},
    {102, "&Inventory", "&Edit", "Edit an existing stock code"},
    {134, "&Inventory", "Edit &Serial", "Edit the information of a specific serialized item"},
    {226, "&Inventory", "&Labels", "Print barcode labels for merchandise"},
    {107, "&Inventory", "&Merge", "Combine two stock codes into one"},
    {101, "&Inventory", "&New", "Add a new stock code into the system"},
    {109, "&Inventory", "&Query", "Retrieve information about a specific stock code"},
    {106, "&Inventory", "&Rename", "Rename a stock code"},
    {110, "&Inventory", "&Undelete", "Recover deleted stock codes"},
    {124, "&PO", "&Direct Receiving", "Receive items into stock without a purchase order"},
    {122, "&PO", "&Edit", "Edit a purchase order"},
    {121, "&PO", "&New", "Create a new purchase order manually"},
    {144, "&PO", "&Online Creation", "Create purchase orders using the on-line purchase order system"},
    {123, "&PO", "&Receiving", "Receive items into stock from an outstanding purchase order"},
    {214, "&PO", "Void", "Void an outstanding purchase order"},
    {112, "&Cust", "&Edit", "Edit customer information"},
    {113, "&Cust", "&Delete", "Delete a customer with no history"},
    {114, "&Cust", "&Merge", "Combine two customers into one"},
    {115, "&Cust", "&New", "Add a new customer into the system"},
    {116, "&Cust", "&Undelete", "Recover deleted customers"},
    {117, "&Vendor", "&Edit", "Edit vendor information"},
    {118, "&Vendor", "&Delete", "Delete a vendor with no history"},
    {120, "&Vendor", "&New", "Add a new vendor into the system"},
    {173, "&AR", "&Statment Processing", "Create statements for customers with non-zero balances"},
    {182, "&AR", "&Payments", "Receive a payment and apply to outstanding transactions"},
    {196, "&AR", "&Adjust Account", "Make adjustments to outstanding transactions"},
    {181, "&AR", "Customer &Balance", "Retrieve the current balance of a customer"},
    {183, "&User", "&New User", "Add a new user id to the system"},
    {186, "&User", "&Reset Password", "Reset a users login password to a known value"},
    {184, "&User", "&Edit User", "Edit the security information for a specific user id"},
    {187, "&User", "Change &Your Password", "Change your login password"},
    {185, "&User", "&Delete User", "Remove a user id from the system"},
    {234, "&User", "&Logoff", "Log the current user out of Korvane and allow another to log in"},
    {191, "S&ervice", "&New SO", "Create a new service order"},
    {192, "S&ervice", "&Edit SO", "Edit an open service order"},
    {193, "S&ervice", "&Complete SO", "Complete and invoice an open service order"},
    {236, "&Reports|&AR", "&Account History", "Print an account history report for a specific customer."},
    {172, "&Reports|&AR", "&Revenue Report", "Print a report of the monetary receipts for a given period of time"},
    {218, "&Reports|&AR", "&Balance Report", "Print a report of all customers that have a non-zero balance"},
    {237, "&Reports|&AR", "&Transaction History", "Print an transaction history report for a specific customer."},
    {166, "&Reports|&Customer", "Customer &List", "Print a report of all customers in the system"},
    {167, "&Reports|&Customer", "Zip Code &Count", "Print a list of the zip codes in which your customers reside"},
    {168, "&Reports|&Customer", "&Purchases", "Display a detailed listing of a customers purchases"},
    {169, "&Reports|&Customer", "S&ummary Purchases", "Display a summary listing of a customer purchases"},
    {170, "&Reports|&Customer|&Export", "Customer E&xport", "Export your customer list to a comma delimited format"},
    {229, "&Reports|&Customer|&Export", "&Sales Based Export", "Export customers to a comma delimited format based upon sales data"},
    {171, "&Reports|&Customer|&Mailing Labels", "&Mailing Labels", "Print mailing lables"},
    {231, "&Reports|&Customer|&Mailing Labels", "&Sales Based Labels", "Print mailing labels based upon sales data"},
    {126, "&Reports|&Inventory", "Stock By &Code", "Print a report of all stock codes in the system, sorted by stock code"},
    {138, "&Reports|&Inventory", "&Discount List", "Print a sorted discount price list of selected stock codes"},
    {230, "&Reports|&Inventory", "&Margin List", "Print a selective list of stock code profit margins"},
    {139, "&Reports|&Inventory", "&Overstock", "Print a list of overstocked items"},
    {140, "&Reports|&Inventory", "&Reorder", "Print a list of items that require reordering"},
    {141, "&Reports|&Inventory", "Price &List", "Print a sorted price list of selected stock codes (includes only list and sale prices)"},
    {142, "&Reports|&Inventory", "&Serialized", "Print a selective list of serialized items currently in stock"},
    {154, "&Reports|&PO's", "&Reprint PO", "Reprint a purchase order"},
    {174, "&Reports|&PO's", "&Backorder", "Print a list of items currently on order"},
    {175, "&Reports|&PO's", "&Summary History", "Print a summary list of items ordered for a given period of time"},
    {176, "&Reports|&PO's", "&Detailed History", "Print a list of items ordered for a given period of time"},
    {136, "&Reports|&Order", "&Reprint Order", "Reprint a customer sales order"},
    {177, "&Reports|&Order", "&Outstanding", "Print a list of items on outstanding sales orders"},
    {178, "&Reports|&Order", "&Summary History", "Print a summary list of sales order items for a given period of time"},
    {179, "&Reports|&Order", "&Detailed History", "Print a list of sales order items for a given period of time"},
    {163, "&Reports|&Vendor", "Vendors by &Code", "Print a list of vendors sorted by thier code"},
    {164, "&Reports|&Vendor", "Vendors by &Name", "Print a list of vendors sorted by thier company name"},
    {137, "&Reports|&Sales", "&Reprint Invoice", "Reprint an invoice"},
    {145, "&Reports|&Sales", "Summary D&aily", "Display summary sales information for a single day"},
    {146, "&Reports|&Sales", "Summary Mo&nth to Date", "Display summary month-to-date information"},
    {147, "&Reports|&Sales", "&Daily Sales", "Print a detailed sales listing for a single day"},
    {148, "&Reports|&Sales", "&MTD Sales", "Print a detailed month-to-date sales listing "},
    {149, "&Reports|&Sales", "Cus&tom Summary", "Print a custom summary sales report"},
    {206, "&Reports|&Sales", "C&ustom Sales", "Print a custom detailed sales report"},
    {227, "&Reports|&Sales", "Sales Anal&ysis", "Print a sales profit analysis report"},
    {197, "&Reports|S&ervice", "&Reprint Service Order", "Reprint a service order"},
    {198, "&Reports|S&ervice", "&Open Service Orders", "Print a list of currently open service orders"},
    {199, "&Reports|S&ervice", "&Parts Allocated", "Print a list of parts allocated to open service orders"},
    {207, "&Reports|S&ervice", "&Warranty Jobs", "Print a list of warranty jobs and parts used for a given period of time"},
    {0, "&Reports|S&ervice", nullptr, nullptr},
    {208, "&Reports|S&ervice", "Summary D&aily", "Display summary service order sales information for a single day"},
    {209, "&Reports|S&ervice", "Summary Mo&nth to Date", "Display summary month-to-date service order sales information "},
    {210, "&Reports|S&ervice", "&Daily Sales", "Print a detailed service order sales listing for a single day"},
    {211, "&Reports|S&ervice", "&MTD Sales", "Print a detailed month-to-date service order sales listing"},
    {194, "&Options", "&Batch Processing", "Batch process index verification, quantity validation, storage reclaimation..."},
    {232, "&Options", "Backup/&Restore", "Make a back up or restore Korvane data"},
    {103, "&Options|&Customization", "&Company Information", "Customize Korvane for your company"},
    {104, "&Options|&Customization", "&Disclaimer Lines", "Edit the invoice disclaimer lines"},
    {105, "&Options|&Customization", "Default &Values", "Set preferences and default values for the program"},
    {203, "&Options|&Customization", "S&ervice Order Defaults", "Set preferences and default values for the service order section"},
    {217, "&Options|&Customization", "&Security", "Turn user security on or off"},
    {180, "&Options", "&Data Location", "Change the location where Korvane stores information"},
    {150, "&Options|&Number Sequence", "&Invoice", "Set the next invoice number"},
    {151, "&Options|&Number Sequence", "&Order", "Set the next sales order number"},
    {152, "&Options|&Number Sequence", "&PO", "Set the next purchase order number"},
    {153, "&Options|&Number Sequence", "&Stock Number", "Set the next stock number"},
    {219, "&Options|&Number Sequence", "S&ervice Order", "Set the next service order number"},
    {225, "&Options|&Purge History", "&Accounts", "Delete outdated customer account history"},
    {220, "&Options|&Purge History", "&Invoices", "Delete outdated invoice history"},
    {221, "&Options|&Purge History", "&Customer Orders", "Delete outdated sales order history"},
    {222, "&Options|&Purge History", "&POs", "Delete outdated purchase order history"},
    {223, "&Options|&Purge History", "&Serice Orders", "Delete outdated service order history"},
    {155, "&Options|&Verify Indexes", "&Invoice", "Verify the invoice indexes"},
    {156, "&Options|&Verify Indexes", "&Order", "Verify the sales order indexes"},
    {157, "&Options|&Verify Indexes", "&PO", "Verify the purchase order indexes"},
    {158, "&Options|&Verify Indexes", "Stock &Codes", "Verify the stock code indexes"},
    {159, "&Options|&Verify Indexes", "C&ustomers", "Verify the customer indexes"},
    {160, "&Options|&Verify Indexes", "&Serialized", "Verify the serialized item indexes"},
    {161, "&Options|&Verify Indexes", "&Vendors", "Verify the vendor indexes"},
    {162, "&Options|&Verify Indexes", "&A.R.", "Verify the customer account indexes"},
    {205, "&Options|&Verify Indexes", "S&ervice Orders", "Verify the service order indexes"},
    {233, "&Options|&Verify Indexes", "Use&rs", "Verify the user indexes"},
    {127, "&Options", "&File Viewer", "View a text file"},
    {0, "&Options", nullptr, nullptr},
    {99, "&Options", "&Help", "Access the help system"},
    {119, nullptr, nullptr, nullptr},
    {125, nullptr, nullptr, nullptr},
    {143, nullptr, nullptr, nullptr},
    {200, nullptr, nullptr, "Print an inventory stock value report (On hand and RMA quantities)"},
    {204, nullptr, nullptr, nullptr},
    {188, nullptr, nullptr, nullptr},
    {189, nullptr, nullptr, nullptr},
    {190, nullptr, nullptr, nullptr},
    {224, nullptr, nullptr, "Delete outdated RMA history"},
    {235, nullptr, nullptr, nullptr},
};
// clang-format on

struct Item {
    // 0 for a separator, whatever id the template carries, so that it equals the id in the
    // expected rows.
    int id;
    // Empty for an item that stands directly at the top level of the menu rather than in a popup.
    std::string popup;
    std::string text;
};

// The items of a menu in order, each with its popup path joined by '|'.
void collect(const std::vector<MenuItemTemplate>& items, const std::string& path,
             std::vector<Item>& out) {
    // Depth first and in the given order, so a nested popup's items come out at the place where
    // the popup stands: 170 and 229 in &Export come before 171 in &Mailing Labels.
    for (const MenuItemTemplate& item : items) {
        // A popup gives no row itself; its text just lengthens the path of the items below it.
        // Starting from an empty path, &Reports, then &Customer, then &Export give
        // "&Reports|&Customer|&Export". The empty path is treated apart so that the result does
        // not start with a '|'.
        if (item.isPopup())
            collect(item.items, path.empty() ? item.text : path + "|" + item.text, out);
        else
            out.push_back({item.separator ? 0 : item.id, path, item.separator ? "" : item.text});
    }
}

// Gives each test its own freshly parsed resource set, as googletest builds a new fixture object
// per test.
class MenuResource : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto parsed = ResourceSet::parse(embeddedResources(), &error);
        // A failed assertion here ends SetUp(), and googletest then skips the test body, so the
        // tests can use resources without asking whether the parse worked. The error text is
        // printed with the failure.
        ASSERT_TRUE(parsed) << error;
        resources = std::move(*parsed);
    }
    ResourceSet resources;
};

// Compares the two as lists, so place counts as well as content: an item moved within its popup
// fails, not just one added or removed.
TEST_F(MenuResource, MenuHoldsExactlyTheExpectedItemsInOrder) {
    const MenuTemplate* menu = resources.menu(MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    std::vector<Item> items;
    collect(menu->items, "", items);
    std::vector<Item> expected;
    // Rows without a popup are commands outside the menu and are left out. Separators do have a
    // popup, so they stay; their null text becomes an empty string, since a std::string cannot be
    // built from a null pointer, and collect() gives them the same.
    for (const Expected& e : kMenu)
        if (e.popup) expected.push_back({e.id, e.popup, e.text ? e.text : ""});
    // Fatal, because the loop indexes both vectors up to items.size(); with an extra menu item it
    // would read past the end of expected.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The position is traced rather than the id, which is 0 for several rows.
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].popup, expected[i].popup);
        EXPECT_EQ(items[i].text, expected[i].text);
    }
}

// Covers both kinds of row: a listed hint must exist and match to the last character, trailing
// blanks included, and a null hint means that no string with that id may exist. Commands outside
// the menu are checked too, so 200 must have its string and 119 must have none.
TEST_F(MenuResource, HintsAreTheStringsOfTheirIds) {
    for (const Expected& e : kMenu) {
        if (e.id == 0) continue;
        SCOPED_TRACE(e.id);
        const auto text = resources.string(e.id, 99);
        if (e.hint) {
            // Fatal, because an empty optional must not be dereferenced on the next line. A wrong
            // text, by contrast, is noted and the loop goes on.
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, e.hint);
        } else {
            EXPECT_FALSE(text.has_value());
        }
    }
}

// The joined command tables hold exactly the commands of menu 75 and the handler's own.
TEST_F(MenuResource, CommandTablesHoldEveryCommandOnce) {
    // Multisets keep repeats, so a command listed twice in the tables counts as two and the
    // comparison fails; a set would hide it. Order plays no part, so the tables may be arranged
    // differently from the menu.
    std::multiset<int> want, have;
    for (const Expected& e : kMenu)
        if (e.id != 0) want.insert(e.id);
    // Unlike the loop above, this one filters nothing: a table row with id 0 would land in have
    // but not in want and fail the test.
    for (const CommandRow& c : menuCommands()) have.insert(c.id);
    EXPECT_EQ(have, want);
}

// Every item of menu 75 reaches a component: no row of the joined tables is left without a
// handler (188-190 answer that they are not yet functional, as the program always has).
TEST_F(MenuResource, EveryMenuItemReachesAComponent) {
    const MenuTemplate* menu = resources.menu(MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    std::vector<Item> items;
    collect(menu->items, "", items);
    // Driven by the menu as it is in the resource, not by the expected list, so an item newly
    // added to the menu is covered without a change here. Commands that have no menu item are not
    // looked at.
    for (const Item& item : items) {
        if (item.id == 0) continue;
        // Set back to null for each item, so a match from the item before cannot stand in for a
        // missing one.
        const CommandRow* row = nullptr;
        // There is no early exit: if an id stood in the tables twice, the later row would win. The
        // test above fails on such repeats.
        for (const CommandRow& c : menuCommands())
            if (c.id == item.id) row = &c;
        // Fatal, because row is followed next. A null handler is just noted, so one run can list
        // several items that lack one.
        ASSERT_NE(row, nullptr) << item.id;
        EXPECT_NE(row->run, nullptr) << item.id << " " << item.popup << "|" << item.text;
    }
}

TEST_F(MenuResource, AcceleratorsAreHelpAndExit) {
    const AcceleratorTable* table = resources.accelerators(ACCEL_MAIN);
    ASSERT_NE(table, nullptr);
    // The count is checked before the entries are indexed. Their order matters too: 99, the &Help
    // item, comes first and 50, the E&xit item, second. The keys themselves are not compared.
    ASSERT_EQ(table->entries.size(), 2u);
    EXPECT_EQ(table->entries[0].command, 99);
    EXPECT_EQ(table->entries[1].command, 50);
}

}  // namespace
