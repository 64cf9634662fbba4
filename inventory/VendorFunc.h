#pragma once

#include <cstdint>
#include <string>

#include "storage/RecordFile.h"
#include "storage/TVendor.h"

class Window;

// VENDOR.DAT with VENDOR.IDX (unique, the code as stored) and the vendor commands: New, Edit,
// Delete, the prompt, pick list and selection of purchase orders, verification, pack and purge.
// Each operation opens what it uses and closes it before it returns.
class VendorFunc {
  public:
    static const RecordFileSpec<TVendor> kFile;
    static const IndexSpec<TVendor> kIndexes[1];

    // Prompt modes of askVendorCode.
    enum Mode { kNew = 0, kEdit = 1, kDelete = 2, kSource = 3, kTarget = 4, kSelect = 5 };

    explicit VendorFunc(Window* owner);

    TVendor& record() { return vendors_.record(); }
    void clearRecord() { vendors_.clear(); }
    Window* owner() const { return owner_; }

    // The offset of the live vendor with the code, -1 when there is none (or the index lock was
    // not had).
    int32_t findKey(const std::string& code);
    // Reads the live vendor of the code into the buffer: its offset, or -1 (the buffer cleared).
    int32_t readByCode(const std::string& code);

    // Asking for vendors. The code is the caller's buffer.
    int16_t askVendorCode(int mode, std::string& code);
    int16_t pickVendor(std::string& code);
    int32_t promptVendor(int mode, std::string& code);
    int16_t selectVendor(std::string& code);
    // The vendor dialog on the buffer: 1 on OK with the fields stored, -1 on Cancel.
    int16_t runVendorDialog();

    // Commands 120, 117, 118, 119.
    int16_t newVendor(std::string& code);
    void newVendorCommand() {
        std::string code;
        newVendor(code);
    }
    void editVendor();
    void deleteVendor();
    void mergeVendors() {}

    // Maintenance: command 161 and the batch run.
    int16_t verifyIndexes();
    int16_t pack();
    void purge();

  private:
    // Writes the edited fields (all, or the notes alone) clearing the mark; asks Retry/Cancel
    // while the record lock cannot be had and tells the user when the changes were lost.
    void saveEditedVendor(int32_t offset, const TVendor& edited, bool notesOnly);

    Window* owner_;
    RecordFile<TVendor> vendors_{kFile};
};

// The vendor dialog's fields into the record, as OK stores them: the texts trimmed, the phones
// as typed, the shipping block over the mailing block when mailingIsShipping.
void storeVendorFields(TVendor& record, const TVendor& entered, bool mailingIsShipping);
// Whether "Mailing = Shipping" starts checked: only when no mailing field holds text.
bool mailingStartsAsShipping(const TVendor& record);
