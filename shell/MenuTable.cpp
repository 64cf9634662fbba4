#include "shell/MenuTable.h"

#include "shell/Commands.h"

#include <algorithm>
#include <iterator>

namespace {

// clang-format off
const MenuCommand kCommands[] = {
    {129, "&Sales", "&Invoice", "Creat a new customer invoice", &TUser::createInvoices, nullptr},
    {130, "&Sales", "&Returns", "Return items previously invoiced", &TUser::processReturns, nullptr},
    {133, "&Sales", "Edit I&nvoice", "Edit a completed invoice", &TUser::editInvoices, nullptr},
    {212, "&Sales", "Void Invoice", "Void a completed invoice", &TUser::voidInvoices, nullptr},
    {0, "&Sales", nullptr, nullptr, nullptr, nullptr},
    {128, "&Sales", "&Order", "Create a new customer sales order", &TUser::createOrders, nullptr},
    {131, "&Sales", "&Edit Order", "Edit an outstanding customer salesorder", &TUser::editOrders, nullptr},
    {132, "&Sales", "&Ship Order", "Ship items from an outstanding customer sales order", &TUser::shipOrders, nullptr},
    {213, "&Sales", "Void Order", "Void an outstanding customer sales order", &TUser::voidOrders, nullptr},
    {0, "&Sales", nullptr, nullptr, nullptr, nullptr},
    {50, "&Sales", "E&xit", "Exit Korvane", nullptr, commands::exitProgram},
    {97, "&Inventory", "&Clone", "Create a new stock code with the contents of an existing code", &TUser::modifyCodes, nullptr},
    {111, "&Inventory", "&Delete", "Delete an unused stock code", &TUser::modifyCodes, nullptr},
    {102, "&Inventory", "&Edit", "Edit an existing stock code", &TUser::modifyCodes, nullptr},
    {134, "&Inventory", "Edit &Serial", "Edit the information of a specific serialized item", &TUser::modifyCodes, nullptr},
    {226, "&Inventory", "&Labels", "Print barcode labels for merchandise", nullptr, nullptr},
    {107, "&Inventory", "&Merge", "Combine two stock codes into one", &TUser::modifyCodes, nullptr},
    {101, "&Inventory", "&New", "Add a new stock code into the system", &TUser::addCodes, nullptr},
    {109, "&Inventory", "&Query", "Retrieve information about a specific stock code", &TUser::queryCodes, nullptr},
    {106, "&Inventory", "&Rename", "Rename a stock code", &TUser::modifyCodes, nullptr},
    {110, "&Inventory", "&Undelete", "Recover deleted stock codes", &TUser::modifyCodes, nullptr},
    {124, "&PO", "&Direct Receiving", "Receive items into stock without a purchase order", &TUser::receivePOs, nullptr},
    {122, "&PO", "&Edit", "Edit a purchase order", &TUser::createEditPOs, nullptr},
    {121, "&PO", "&New", "Create a new purchase order manually", &TUser::createEditPOs, nullptr},
    {144, "&PO", "&Online Creation", "Create purchase orders using the on-line purchase order system", &TUser::createEditPOs, nullptr},
    {123, "&PO", "&Receiving", "Receive items into stock from an outstanding purchase order", &TUser::receivePOs, nullptr},
    {214, "&PO", "Void", "Void an outstanding purchase order", &TUser::createEditPOs, nullptr},
    {112, "&Cust", "&Edit", "Edit customer information", nullptr, nullptr},
    {113, "&Cust", "&Delete", "Delete a customer with no history", nullptr, nullptr},
    {114, "&Cust", "&Merge", "Combine two customers into one", nullptr, nullptr},
    {115, "&Cust", "&New", "Add a new customer into the system", nullptr, nullptr},
    {116, "&Cust", "&Undelete", "Recover deleted customers", nullptr, nullptr},
    {117, "&Vendor", "&Edit", "Edit vendor information", &TUser::editVendors, nullptr},
    {118, "&Vendor", "&Delete", "Delete a vendor with no history", &TUser::editVendors, nullptr},
    {120, "&Vendor", "&New", "Add a new vendor into the system", &TUser::createVendors, nullptr},
    {173, "&AR", "&Statment Processing", "Create statements for customers with non-zero balances", &TUser::processStatements, nullptr},
    {182, "&AR", "&Payments", "Receive a payment and apply to outstanding transactions", &TUser::paymentsAdjustments, nullptr},
    {196, "&AR", "&Adjust Account", "Make adjustments to outstanding transactions", &TUser::paymentsAdjustments, nullptr},
    {181, "&AR", "Customer &Balance", "Retrieve the current balance of a customer", &TUser::viewCustomerBalance, nullptr},
    {183, "&User", "&New User", "Add a new user id to the system", &TUser::addEditUsers, commands::users},
    {186, "&User", "&Reset Password", "Reset a users login password to a known value", &TUser::addEditUsers, commands::users},
    {184, "&User", "&Edit User", "Edit the security information for a specific user id", &TUser::addEditUsers, commands::users},
    {187, "&User", "Change &Your Password", "Change your login password", &TUser::addEditUsers, commands::users},
    {185, "&User", "&Delete User", "Remove a user id from the system", &TUser::addEditUsers, commands::users},
    {234, "&User", "&Logoff", "Log the current user out of Korvane and allow another to log in", nullptr, commands::logoff},
    {191, "S&ervice", "&New SO", "Create a new service order", &TUser::createServiceOrders, nullptr},
    {192, "S&ervice", "&Edit SO", "Edit an open service order", &TUser::editServiceOrders, nullptr},
    {193, "S&ervice", "&Complete SO", "Complete and invoice an open service order", &TUser::completeServiceOrders, nullptr},
    {236, "&Reports|&AR", "&Account History", "Print an account history report for a specific customer.", nullptr, nullptr},
    {172, "&Reports|&AR", "&Revenue Report", "Print a report of the monetary receipts for a given period of time", &TUser::arReports, nullptr},
    {218, "&Reports|&AR", "&Balance Report", "Print a report of all customers that have a non-zero balance", &TUser::arReports, nullptr},
    {237, "&Reports|&AR", "&Transaction History", "Print an transaction history report for a specific customer.", nullptr, nullptr},
    {166, "&Reports|&Customer", "Customer &List", "Print a report of all customers in the system", &TUser::customerReports, nullptr},
    {167, "&Reports|&Customer", "Zip Code &Count", "Print a list of the zip codes in which your customers reside", &TUser::customerReports, nullptr},
    {168, "&Reports|&Customer", "&Purchases", "Display a detailed listing of a customers purchases", &TUser::customerReports, nullptr},
    {169, "&Reports|&Customer", "S&ummary Purchases", "Display a summary listing of a customer purchases", &TUser::customerReports, nullptr},
    {170, "&Reports|&Customer|&Export", "Customer E&xport", "Export your customer list to a comma delimited format", &TUser::customerReports, nullptr},
    {229, "&Reports|&Customer|&Export", "&Sales Based Export", "Export customers to a comma delimited format based upon sales data", nullptr, nullptr},
    {171, "&Reports|&Customer|&Mailing Labels", "&Mailing Labels", "Print mailing lables", &TUser::customerReports, nullptr},
    {231, "&Reports|&Customer|&Mailing Labels", "&Sales Based Labels", "Print mailing labels based upon sales data", nullptr, nullptr},
    {126, "&Reports|&Inventory", "Stock By &Code", "Print a report of all stock codes in the system, sorted by stock code", &TUser::inventoryReports, nullptr},
    {138, "&Reports|&Inventory", "&Discount List", "Print a sorted discount price list of selected stock codes", &TUser::inventoryReports, nullptr},
    {230, "&Reports|&Inventory", "&Margin List", "Print a selective list of stock code profit margins", nullptr, nullptr},
    {139, "&Reports|&Inventory", "&Overstock", "Print a list of overstocked items", &TUser::inventoryReports, nullptr},
    {140, "&Reports|&Inventory", "&Reorder", "Print a list of items that require reordering", &TUser::inventoryReports, nullptr},
    {141, "&Reports|&Inventory", "Price &List", "Print a sorted price list of selected stock codes (includes only list and sale prices)", &TUser::inventoryReports, nullptr},
    {142, "&Reports|&Inventory", "&Serialized", "Print a selective list of serialized items currently in stock", &TUser::inventoryReports, nullptr},
    {154, "&Reports|&PO's", "&Reprint PO", "Reprint a purchase order", &TUser::poReports, nullptr},
    {174, "&Reports|&PO's", "&Backorder", "Print a list of items currently on order", &TUser::poReports, nullptr},
    {175, "&Reports|&PO's", "&Summary History", "Print a summary list of items ordered for a given period of time", &TUser::poReports, nullptr},
    {176, "&Reports|&PO's", "&Detailed History", "Print a list of items ordered for a given period of time", &TUser::poReports, nullptr},
    {136, "&Reports|&Order", "&Reprint Order", "Reprint a customer sales order", &TUser::orderReports, nullptr},
    {177, "&Reports|&Order", "&Outstanding", "Print a list of items on outstanding sales orders", &TUser::orderReports, nullptr},
    {178, "&Reports|&Order", "&Summary History", "Print a summary list of sales order items for a given period of time", &TUser::orderReports, nullptr},
    {179, "&Reports|&Order", "&Detailed History", "Print a list of sales order items for a given period of time", &TUser::orderReports, nullptr},
    {163, "&Reports|&Vendor", "Vendors by &Code", "Print a list of vendors sorted by thier code", &TUser::vendorReports, nullptr},
    {164, "&Reports|&Vendor", "Vendors by &Name", "Print a list of vendors sorted by thier company name", &TUser::vendorReports, nullptr},
    {137, "&Reports|&Sales", "&Reprint Invoice", "Reprint an invoice", &TUser::salesReports, nullptr},
    {145, "&Reports|&Sales", "Summary D&aily", "Display summary sales information for a single day", &TUser::salesReports, nullptr},
    {146, "&Reports|&Sales", "Summary Mo&nth to Date", "Display summary month-to-date information", &TUser::salesReports, nullptr},
    {147, "&Reports|&Sales", "&Daily Sales", "Print a detailed sales listing for a single day", &TUser::salesReports, nullptr},
    {148, "&Reports|&Sales", "&MTD Sales", "Print a detailed month-to-date sales listing ", &TUser::salesReports, nullptr},
    {149, "&Reports|&Sales", "Cus&tom Summary", "Print a custom summary sales report", &TUser::salesReports, nullptr},
    {206, "&Reports|&Sales", "C&ustom Sales", "Print a custom detailed sales report", &TUser::salesReports, nullptr},
    {227, "&Reports|&Sales", "Sales Anal&ysis", "Print a sales profit analysis report", &TUser::salesReports, nullptr},
    {197, "&Reports|S&ervice", "&Reprint Service Order", "Reprint a service order", &TUser::serviceReports, nullptr},
    {198, "&Reports|S&ervice", "&Open Service Orders", "Print a list of currently open service orders", &TUser::serviceReports, nullptr},
    {199, "&Reports|S&ervice", "&Parts Allocated", "Print a list of parts allocated to open service orders", &TUser::serviceReports, nullptr},
    {207, "&Reports|S&ervice", "&Warranty Jobs", "Print a list of warranty jobs and parts used for a given period of time", &TUser::serviceReports, nullptr},
    {0, "&Reports|S&ervice", nullptr, nullptr, nullptr, nullptr},
    {208, "&Reports|S&ervice", "Summary D&aily", "Display summary service order sales information for a single day", &TUser::serviceReports, nullptr},
    {209, "&Reports|S&ervice", "Summary Mo&nth to Date", "Display summary month-to-date service order sales information ", &TUser::serviceReports, nullptr},
    {210, "&Reports|S&ervice", "&Daily Sales", "Print a detailed service order sales listing for a single day", &TUser::serviceReports, nullptr},
    {211, "&Reports|S&ervice", "&MTD Sales", "Print a detailed month-to-date service order sales listing", &TUser::serviceReports, nullptr},
    {194, "&Options", "&Batch Processing", "Batch process index verification, quantity validation, storage reclaimation...", &TUser::batchProcessing, nullptr},
    {232, "&Options", "Backup/&Restore", "Make a back up or restore Korvane data", nullptr, commands::backupRestore},
    {103, "&Options|&Customization", "&Company Information", "Customize Korvane for your company", &TUser::customization, commands::customization},
    {104, "&Options|&Customization", "&Disclaimer Lines", "Edit the invoice disclaimer lines", &TUser::customization, commands::customization},
    {105, "&Options|&Customization", "Default &Values", "Set preferences and default values for the program", &TUser::customization, commands::customization},
    {203, "&Options|&Customization", "S&ervice Order Defaults", "Set preferences and default values for the service order section", &TUser::customization, commands::customization},
    {217, "&Options|&Customization", "&Security", "Turn user security on or off", &TUser::customization, commands::customization},
    {180, "&Options", "&Data Location", "Change the location where Korvane stores information", nullptr, commands::customization},
    {150, "&Options|&Number Sequence", "&Invoice", "Set the next invoice number", &TUser::numberSequences, nullptr},
    {151, "&Options|&Number Sequence", "&Order", "Set the next sales order number", &TUser::numberSequences, nullptr},
    {152, "&Options|&Number Sequence", "&PO", "Set the next purchase order number", &TUser::numberSequences, nullptr},
    {153, "&Options|&Number Sequence", "&Stock Number", "Set the next stock number", &TUser::numberSequences, nullptr},
    {219, "&Options|&Number Sequence", "S&ervice Order", "Set the next service order number", &TUser::numberSequences, nullptr},
    {225, "&Options|&Purge History", "&Accounts", "Delete outdated customer account history", &TUser::purgeHistory, nullptr},
    {220, "&Options|&Purge History", "&Invoices", "Delete outdated invoice history", &TUser::purgeHistory, nullptr},
    {221, "&Options|&Purge History", "&Customer Orders", "Delete outdated sales order history", &TUser::purgeHistory, nullptr},
    {222, "&Options|&Purge History", "&POs", "Delete outdated purchase order history", &TUser::purgeHistory, nullptr},
    {223, "&Options|&Purge History", "&Serice Orders", "Delete outdated service order history", &TUser::purgeHistory, nullptr},
    {155, "&Options|&Verify Indexes", "&Invoice", "Verify the invoice indexes", nullptr, nullptr},
    {156, "&Options|&Verify Indexes", "&Order", "Verify the sales order indexes", nullptr, nullptr},
    {157, "&Options|&Verify Indexes", "&PO", "Verify the purchase order indexes", nullptr, nullptr},
    {158, "&Options|&Verify Indexes", "Stock &Codes", "Verify the stock code indexes", nullptr, nullptr},
    {159, "&Options|&Verify Indexes", "C&ustomers", "Verify the customer indexes", nullptr, nullptr},
    {160, "&Options|&Verify Indexes", "&Serialized", "Verify the serialized item indexes", nullptr, nullptr},
    {161, "&Options|&Verify Indexes", "&Vendors", "Verify the vendor indexes", nullptr, nullptr},
    {162, "&Options|&Verify Indexes", "&A.R.", "Verify the customer account indexes", nullptr, nullptr},
    {205, "&Options|&Verify Indexes", "S&ervice Orders", "Verify the service order indexes", nullptr, nullptr},
    {233, "&Options|&Verify Indexes", "Use&rs", "Verify the user indexes", nullptr, commands::users},
    {127, "&Options", "&File Viewer", "View a text file", nullptr, commands::fileViewer},
    {0, "&Options", nullptr, nullptr, nullptr, nullptr},
    {99, "&Options", "&Help", "Access the help system", nullptr, commands::help},
    {119, nullptr, nullptr, nullptr, &TUser::editVendors, nullptr},
    {125, nullptr, nullptr, nullptr, nullptr, nullptr},
    {143, nullptr, nullptr, nullptr, &TUser::inventoryReports, nullptr},
    {200, nullptr, nullptr, "Print an inventory stock value report (On hand and RMA quantities)", &TUser::inventoryReports, nullptr},
    {204, nullptr, nullptr, nullptr, nullptr, nullptr},
    {188, nullptr, nullptr, nullptr, &TUser::createRMAs, commands::notYetFunctional},
    {189, nullptr, nullptr, nullptr, &TUser::createRMAs, commands::notYetFunctional},
    {190, nullptr, nullptr, nullptr, &TUser::editRMAs, commands::notYetFunctional},
    {224, nullptr, nullptr, "Delete outdated RMA history", &TUser::purgeHistory, nullptr},
    {235, nullptr, nullptr, nullptr, nullptr, commands::about},
};
// clang-format on

}  // namespace

std::span<const MenuCommand> menuCommands() {
    return kCommands;
}

const MenuCommand* findMenuCommand(int16_t id) {
    if (id == 0) return nullptr;
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const MenuCommand& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

void applyRights(const TUser& user, const std::function<void(int16_t id, bool on)>& enableItem) {
    for (const MenuCommand& c : kCommands)
        if (c.right) enableItem(c.id, true);
    if (user.manager != 0) return;
    for (const MenuCommand& c : kCommands)
        if (c.right && permission(user, c.right) == 0) enableItem(c.id, false);
}

bool commandAllowed(const TUser& user, int16_t id) {
    const MenuCommand* c = findMenuCommand(id);
    return !c || !c->right || user.manager != 0 || permission(user, c->right) != 0;
}
