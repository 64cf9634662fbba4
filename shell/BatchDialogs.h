#pragma once

#include "services/kzFormDialog.h"

class BatchFunc;

// Batch Processing: each button opens its option dialog over this one, as often as wanted.
class BatchSetupDlg : public kzFormDialog {
  public:
    BatchSetupDlg(Window* parent, BatchFunc& batch);
};

// The option dialogs: check boxes bound to the batch's flags (OK stores, Cancel leaves).
class BatchIndexDlg : public kzFormDialog {
  public:
    BatchIndexDlg(Window* parent, BatchFunc& batch);
};
class BatchDeadDlg : public kzFormDialog {
  public:
    BatchDeadDlg(Window* parent, BatchFunc& batch);
};
class BatchPackDlg : public kzFormDialog {
  public:
    BatchPackDlg(Window* parent, BatchFunc& batch);
};
class BatchReportDlg : public kzFormDialog {
  public:
    BatchReportDlg(Window* parent, BatchFunc& batch);
};
class BatchValidationDlg : public kzFormDialog {
  public:
    BatchValidationDlg(Window* parent, BatchFunc& batch);
};
