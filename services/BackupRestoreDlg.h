#pragma once

#include <cstdint>

#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// Backup or Restore, on drive A or B.
class BackupRestoreDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = HELP_BACKUP_RESTORE;
    static constexpr int16_t driveA = ID_BACKUP_DRIVE_A;
    static constexpr int16_t driveB = ID_BACKUP_DRIVE_B;
    static constexpr int16_t backup = ID_BACKUP_BACKUP;
    static constexpr int16_t restore = ID_BACKUP_RESTORE;

    // Runs modally; read drive and function after OK.
    BackupRestoreDlg(Window* parent, int templateId);

    int16_t drive = driveA;
    int16_t function = backup;
};
