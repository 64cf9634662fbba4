#pragma once

#include <string>
#include <vector>

#include "services/kzFormDialog.h"
#include "storage/TUser.h"

// The dialogs of the user commands. Each is built, run with exec() and read by EmpFunc.

// ID Entry: the prompt of the kind (0 "ID to Edit:", 1 "ID to Delete:", 2 "ID to Select:",
// 3 "ID to Reset:"); OK stores the ID typed, without the blanks around it, into text.
class IDEntryDlg : public kzFormDialog {
  public:
    IDEntryDlg(Window* parent, int kind, std::string& text);
};

// ID Selection over the lines, the first selected; a double click is OK.
class SelectIDDlg : public kzFormDialog {
  public:
    SelectIDDlg(Window* parent, const std::vector<std::string>& lines);
    std::string chosen();
};

// Password Entry: the prompt of the kind (0 current, 1 new, 2 confirm); OK stores the password
// typed, without the blanks around it, into text.
class PasswordEntryDlg : public kzFormDialog {
  public:
    PasswordEntryDlg(Window* parent, int kind, std::string& text);
};

// The login: the ID shown as given, the password empty; OK stores both as typed.
class LoginDlg : public kzFormDialog {
  public:
    LoginDlg(Window* parent, std::string& id, std::string& password);
};

// User Information over a user record: OK stores the ID (without the blanks around it), the
// name and the manager box into it; the permission buttons open the dialogs that store their
// words into it at once.
class EmpDlg : public kzFormDialog {
  public:
    EmpDlg(Window* parent, TUser& record);
    // exec(), then the manager box into the record on OK.
    int run();

  protected:
    // An ID of blanks only keeps the dialog open, with a message.
    bool okCheck() override;

  private:
    TUser& record_;
    int16_t manager_;  // the record's word lies off its alignment
};
