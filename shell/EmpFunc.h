#pragma once

#include <cstdint>
#include <string>

#include "storage/RecordFile.h"
#include "storage/TUser.h"

class Window;

// The user file (ID.DAT with ID.IDX) and every command on it: login, Change Your Password, the
// user administration commands, Verify Indexes for users and the pack. Made for one command or
// one login and deleted after it; each file is opened and closed within the operation.
//
// The example of a record owner: the file and its indexes are declared once (kFile, kIndexes),
// the record-file helper does the rest, dialogs are shown over the owner window.
class EmpFunc {
  public:
    static const RecordFileSpec<TUser> kFile;
    static const IndexSpec<TUser> kIndexes[1];  // ID.IDX: userId, no equal keys

    explicit EmpFunc(Window* owner);

    TUser& record() { return users_.record(); }

    // The offset of the live user with the ID, -1 when there is none (or it cannot be told).
    int32_t findKey(const std::string& id);

    // Passwords.
    bool encodePassword(const std::string& text);
    static bool passwordMatches(const TUser& record, const std::string& text);
    // A new password may not end in a digit (an empty one may be chosen).
    static bool newPasswordAllowed(const std::string& text);
    // The ID Selection line of a user: the ID in 16 columns, a blank, the name.
    static std::string pickLine(const TUser& user);

    // Asking for users.
    int16_t askId(int kind, std::string& text);
    int16_t pickUser(std::string& text);
    int32_t selectUser(int kind, std::string& text);
    int16_t askPassword(int kind, std::string& text);
    void passwordIncorrect();

    // Login and the commands.
    int16_t checkPassword(const std::string& id, const std::string& password);
    int16_t login();
    void changePassword();
    int16_t verifyIndex();
    // Compacts ID.DAT over its deleted records; no command runs it.
    int16_t pack();
    void newUser();
    void editUser();
    void deleteUser();
    void resetPassword();
    int16_t editUserDialog();
    // Appends the record buffer as a new user: 1 added, 0 when its ID is taken (nothing
    // written), -1 when the file failed (no key left). A lock held too long by another
    // workstation asks Retry or Cancel first.
    int16_t appendUser();
    // Writes the edited record in the buffer back at offset, where it was found under foundAs,
    // clearing its being-edited mark. A changed ID takes its new key first, under the record's
    // lock, and the old key goes only once the record is written. 1 saved; 0 when the new ID is
    // another live user's (nothing changed, the mark stays); -1 on a failure (no key moved).
    int16_t saveEditedUser(int32_t offset, const std::string& foundAs);

  private:
    void error(const std::string& text);
    // No secure random bytes for a password's salt.
    void passwordFailed();
    // The three questions of Change Your Password: true when a new password was confirmed.
    bool askNewPassword(std::string& fresh);
    // Under the record's lock: false when another workstation edits it and the user stops.
    bool beingEditedAllows();
    void rewriteSalted(int32_t offset, const std::string& password);

    Window* owner_;
    RecordFile<TUser> users_{kFile};
    std::string loginId_;
};
