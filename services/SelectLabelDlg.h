#pragma once

#include <cstdint>

#include "services/ServicesResources.h"
#include "services/kzFormDialog.h"

// The label sheet: one label across or three across.
class SelectLabelDlg : public kzFormDialog {
  public:
    static constexpr int16_t helpContextId = HELP_SELECT_LABEL;
    static constexpr int16_t oneAcross = ID_LABEL_ONE_ACROSS;
    static constexpr int16_t threeAcross = ID_LABEL_THREE_ACROSS;

    // Runs modally; read layout after OK.
    SelectLabelDlg(Window* parent, int templateId);

    int16_t layout = oneAcross;
};
