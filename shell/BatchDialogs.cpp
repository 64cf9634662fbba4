/*
 * Lets the user choose what a batch run does, without running any of it. The setup dialog opens
 * the option dialogs, and these bind their check boxes directly to the flags of one BatchFunc,
 * passed along by reference. That object must therefore outlive the dialogs; its run method opens
 * the setup dialog and reads the flags once it has ended with OK.
 */
#include "shell/BatchDialogs.h"

#include "shell/BatchFunc.h"
#include "shell/ShellResources.h"

// Each click builds a new option dialog that is gone when exec returns. The choices last between
// openings because they are kept in the batch's flags and not in the dialog.
BatchSetupDlg::BatchSetupDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_SETUP, HELP_BATCH_SETUP) {
    onClick(ID_BATCH_INDEX, [this, &batch] { BatchIndexDlg(this, batch).exec(); });
    onClick(ID_BATCH_DEAD, [this, &batch] { BatchDeadDlg(this, batch).exec(); });
    onClick(ID_BATCH_PACK, [this, &batch] { BatchPackDlg(this, batch).exec(); });
    onClick(ID_BATCH_REPORT, [this, &batch] { BatchReportDlg(this, batch).exec(); });
    onClick(ID_BATCH_VALIDATION, [this, &batch] { BatchValidationDlg(this, batch).exec(); });
}

// resetFlags sets these flags to 1, so a verification is left out only when the user clears its
// box.
BatchIndexDlg::BatchIndexDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_INDEX, HELP_BATCH_INDEX) {
    bindCheck(ID_BATCH_VERIFY_INVOICES, batch.verifyInvoices);
    bindCheck(ID_BATCH_VERIFY_ORDERS, batch.verifyOrders);
    bindCheck(ID_BATCH_VERIFY_POS, batch.verifyPOs);
    bindCheck(ID_BATCH_VERIFY_CODES, batch.verifyCodes);
    bindCheck(ID_BATCH_VERIFY_CUSTOMERS, batch.verifyCustomers);
    bindCheck(ID_BATCH_VERIFY_SERIALS, batch.verifySerials);
    bindCheck(ID_BATCH_VERIFY_VENDORS, batch.verifyVendors);
    bindCheck(ID_BATCH_VERIFY_AR, batch.verifyAR);
    bindCheck(ID_BATCH_VERIFY_SERVICE_ORDERS, batch.verifyServiceOrders);
    bindCheck(ID_BATCH_VERIFY_USERS, batch.verifyUsers);
}

// These flags start at 0, so nothing is purged unless it is ticked here. Purges run after the
// verifications and before the packs.
BatchDeadDlg::BatchDeadDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_DEAD, HELP_BATCH_DEAD) {
    bindCheck(ID_BATCH_PURGE_CODES, batch.purgeCodes);
    bindCheck(ID_BATCH_PURGE_CUSTOMERS, batch.purgeCustomers);
    bindCheck(ID_BATCH_PURGE_VENDORS, batch.purgeVendors);
    bindCheck(ID_BATCH_PURGE_SERIALS, batch.purgeSerials);
}

// The order of the boxes has no effect on the run, which follows the step table in BatchFunc:
// there the account is packed before the service orders.
BatchPackDlg::BatchPackDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_PACK, HELP_BATCH_PACK) {
    bindCheck(ID_BATCH_PACK_INVOICES, batch.packInvoices);
    bindCheck(ID_BATCH_PACK_ORDERS, batch.packOrders);
    bindCheck(ID_BATCH_PACK_POS, batch.packPOs);
    bindCheck(ID_BATCH_PACK_CODES, batch.packCodes);
    bindCheck(ID_BATCH_PACK_CUSTOMERS, batch.packCustomers);
    bindCheck(ID_BATCH_PACK_SERIALS, batch.packSerials);
    bindCheck(ID_BATCH_PACK_VENDORS, batch.packVendors);
    bindCheck(ID_BATCH_PACK_AR, batch.packAR);
    bindCheck(ID_BATCH_PACK_SERVICE_ORDERS, batch.packServiceOrders);
}

// Either flag makes run ask for a printer, and the monthly sales report asks for its month first.
// A refusal sets the flag back to 0.
BatchReportDlg::BatchReportDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_REPORT, HELP_BATCH_REPORT) {
    bindCheck(ID_BATCH_STOCK_REPORT, batch.stockReport);
    bindCheck(ID_BATCH_MTD_SALES, batch.mtdSalesReport);
}

// The allocated quantities are not in the step table; they are handled on their own after the
// other two validations.
BatchValidationDlg::BatchValidationDlg(Window* parent, BatchFunc& batch)
    : kzFormDialog(parent, DLG_BATCH_VALIDATION, HELP_BATCH_VALIDATION) {
    bindCheck(ID_BATCH_VALIDATE_ALLOCATED, batch.validateAllocated);
    bindCheck(ID_BATCH_VALIDATE_ON_ORDER, batch.validateOnOrder);
    bindCheck(ID_BATCH_VALIDATE_SERIALS, batch.validateSerials);
}
