#pragma once

#include <string>
#include <vector>

#include "services/kzFormDialog.h"

class POFunc;
class TLineItem;

// The dialogs of purchase-order entry. Each is built, run with exec() and read by POFunc.

// PO Number Entry: the prompt of the kind (1 edit, 2 void, 3 select); OK stores the text.
class POEntryDlg : public kzFormDialog {
  public:
    POEntryDlg(Window* parent, int kind, std::string& text);
};

// Purchase Order Selection over the lines, the first selected; a double click is OK.
class SelectOutstandingPODlg : public kzFormDialog {
  public:
    SelectOutstandingPODlg(Window* parent, const std::vector<std::string>& lines);
    std::string chosen();
};

// PO Item Information for a line: OK stores the quantity and the cost.
class POCreateItemDlg : public kzFormDialog {
  public:
    POCreateItemDlg(Window* parent, const TLineItem& line, float& quantity, float& cost);
};

// Purchase Order Creation/Editing over the PO's lines; the line buttons act at once.
class POCreateDlg : public kzFormDialog {
  public:
    POCreateDlg(Window* parent, POFunc& po);

  private:
    // Shows the lines again with the one at select chosen, the buttons and the total.
    void refresh(int select);
    void lineAction(int select);
    int selected();

    POFunc& po_;
};

// Online PO Creation over the proposed lines; the line buttons act at once.
class POOnlineDlg : public kzFormDialog {
  public:
    POOnlineDlg(Window* parent, POFunc& po);

  private:
    void onCommand(int action);

    POFunc& po_;
};

// The quantity, cost and vendor of an on-line line: on 1065 (Edit) with the line's stock
// figures, its vendor history and the Vendor button; on 1015 (Insert) only what that template
// holds. OK stores the three.
class POOnlineItemDlg : public kzFormDialog {
  public:
    POOnlineItemDlg(Window* parent, int resourceId, POFunc& po, const TLineItem& line,
                    float& quantity, float& cost, std::string& vendor);

  private:
    void onVendor();

    POFunc& po_;
    std::string& vendor_;
};
