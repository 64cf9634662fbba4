#pragma once

#include <string>
#include <vector>

#include "storage/TUser.h"

// The dialogs and messages of the user commands. The program answers with its dialogs over the
// main window; tests answer with scripted replies.
class EmpUi {
  public:
    virtual ~EmpUi() = default;

    // ID Entry (kind 0 "ID to Edit:", 1 "ID to Delete:", 2 "ID to Select:", 3 "ID to Reset:"),
    // starting with text; OK replaces text with what was entered (true).
    virtual bool askId(int kind, std::string& text) = 0;
    // ID Selection over lines; OK puts the chosen line into chosen (true).
    virtual bool chooseId(const std::vector<std::string>& lines, std::string& chosen) = 0;
    // Password Entry (kind 0 current, 1 new, 2 confirm); OK fills text (true).
    virtual bool askPassword(int kind, std::string& text) = 0;
    // Login with id preset; OK fills id and password as entered (true).
    virtual bool askLogin(std::string& id, std::string& password) = 0;
    // User Information over record with the ID and name texts; OK: true with the texts as
    // entered, the manager flag and the permission words stored in record.
    virtual bool editUser(TUser& record, std::string& id, std::string& name) = 0;

    // Error box (caption "Error", stop icon).
    virtual void error(const std::string& text) = 0;
    // "The item entered does not exist." and "There are no matches for the criteria entered.".
    virtual void reportNotFound() = 0;
    virtual void reportNoMatches() = 0;
    // "Unable to open required file." (its answer is ignored by the callers that use this).
    virtual void reportOpenFailure() = 0;
    // "Confirm deletion of Employee: ID" with OK and Cancel; OK -> true.
    virtual bool confirmDelete(const std::string& id) = 0;
};
