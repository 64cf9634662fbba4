#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TVendor.h"

// The dialogs of the vendor commands. Each is built, run with exec() and read by VendorFunc.

// Vendor Code Entry: the prompt of the mode; OK stores the code typed (upper case, required).
class VendorEntryDlg : public kzFormDialog {
  public:
    VendorEntryDlg(Window* parent, int mode, std::string& code);
};

// Vendor Information Entry over a copy of the record: OK stores every edit into entered and the
// box into mailingIsShipping; the Notes button writes the record's notes at once.
class VendorDlg : public kzFormDialog {
  public:
    VendorDlg(Window* parent, TVendor& record);
    const TVendor& entered() const { return entered_; }
    bool mailingIsShipping() const { return mailingIsShipping_ == 1; }

  private:
    void onNotes();

    TVendor& record_;
    TVendor entered_;
    int16_t mailingIsShipping_;
};

// Vendor Selection over the lines, the first selected; a double click is OK.
class SelectVendorDlg : public kzFormDialog {
  public:
    SelectVendorDlg(Window* parent, const std::vector<std::string>& lines);
    std::string chosen();
};
