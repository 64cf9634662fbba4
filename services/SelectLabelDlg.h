#pragma once

#include <cstdint>

#include "services/kzFormDialog.h"

// The label sheet: one label across (101) or three across (102).
class SelectLabelDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = 5035;
    static constexpr int16_t oneAcross = 101;
    static constexpr int16_t threeAcross = 102;

    // Runs modally; read layout after OK.
    SelectLabelDlg(Window* parent, int templateId);

    int16_t layout = oneAcross;
};
