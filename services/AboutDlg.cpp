/*
 * Shows the program version in a modal dialog, with all the work done in the constructor.
 */
#include "services/AboutDlg.h"

#include <cstdio>

#include "services/GlobalFunc.h"
#include "services/ServicesResources.h"
#include "storage/ProgramVersion.h"

AboutDlg::AboutDlg(Window* parent, int templateId)
    : kzFormDialog(parent, templateId, helpContextId) {
    char version[32];
    // Two decimals are kept, so 4 shows as 4.00.
    std::snprintf(version, sizeof version, "Version %.2f", static_cast<double>(programVersion));
    setStatic(ID_ABOUT_VERSION, version);
    setFocus(1);
    globalFunc->showDialog(this, 1);
}
