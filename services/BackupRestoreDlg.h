#pragma once

#include <cstdint>

#include "services/kzFormDialog.h"

// Backup or Restore, on drive A or B.
class BackupRestoreDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = 5091;
    static constexpr int16_t driveA = 102;
    static constexpr int16_t driveB = 103;
    static constexpr int16_t backup = 104;
    static constexpr int16_t restore = 105;

    // Runs modally; read drive and function after OK.
    BackupRestoreDlg(Window* parent, int templateId);

    int16_t drive = driveA;
    int16_t function = backup;
};
