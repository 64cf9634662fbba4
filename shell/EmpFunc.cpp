/*
 * Runs the user commands and the login over ID.DAT and its single index ID.IDX, both reached
 * through users_. record() is the shared buffer: finding a user fills it, the dialogs edit it in
 * place and the password functions read or encode into it, so the order of calls matters and a
 * copy is taken where a later read would replace it. Commands on an existing user first get an
 * offset from selectUser or findKey, then change the record inside a rewrite or between beginEdit
 * and saveEdit or cancelEdit. Index keys are changed separately, in an order that keeps a user
 * findable when a write fails. Plain passwords are wiped after use.
 */
#include "shell/EmpFunc.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/MessageBox.h"
#include "services/GlobalFunc.h"
#include "shell/EmpDialogs.h"
#include "shell/InitialPassword.h"
#include "shell/Password.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"

namespace {

std::string idOf(const TUser& user) {
    return std::string(fieldText(user.userId));
}

}  // namespace

// Gives the file name and the places of the beingEdited and deleted words, which the record file
// handles itself.
const RecordFileSpec<TUser> EmpFunc::kFile{"ID.DAT", offsetof(TUser, beingEdited),
                                           offsetof(TUser, deleted)};
// Keys are unique and consist of the ID alone; the record number passed to the lambda is ignored.
const IndexSpec<TUser> EmpFunc::kIndexes[1] = {
    {"ID.IDX", KeyIndex::kUniqueKeys, [](const TUser& user, int32_t) { return idOf(user); }},
};

EmpFunc::EmpFunc(Window* owner) : owner_(owner) {}

// Folds every result that is not a positive offset into -1, so a lock failure looks like an
// unknown ID. newUser calls findOther itself because it has to tell the two apart.
int32_t EmpFunc::findKey(const std::string& id) {
    const int32_t offset = users_.findOther(kIndexes[0], id);
    return offset > 0 ? offset : -1;
}

void EmpFunc::error(const std::string& text) {
    MessageBox::show(owner_, text, "Error", MsgIcon::Stop, MsgButtons::Ok);
}

// Asks the user only when the record is marked as being edited; an unmarked record passes without
// a question.
bool EmpFunc::beingEditedAllows() {
    return !users_.isBeingEdited() || recordFileUi().continueEditInUse();
}

bool EmpFunc::encodePassword(const std::string& text) {
    return password::encode(record(), text);
}

bool EmpFunc::passwordMatches(const TUser& record, const std::string& text) {
    return password::matches(record, text);
}

bool EmpFunc::newPasswordAllowed(const std::string& text) {
    // Only the last character counts: "abc1" is refused, "1abc" and an empty text pass. The cast
    // is needed because isdigit is undefined for negative char values.
    return text.empty() || !std::isdigit(static_cast<unsigned char>(text.back()));
}

std::string EmpFunc::pickLine(const TUser& user) {
    char line[80];
    // The ID is padded and cut to exactly 16 characters, so the name starts in column 17 and
    // pickUser can take the ID back from the front. The precision also keeps snprintf from reading
    // past 16 bytes of userId.
    std::snprintf(line, sizeof line, "%-*.*s %s", 16, 16, user.userId,
                  std::string(fieldText(user.userName)).c_str());
    return line;
}

int16_t EmpFunc::askId(int kind, std::string& text) {
    return IDEntryDlg(owner_, kind, text).exec() == IdOk ? 1 : -1;
}

int16_t EmpFunc::pickUser(std::string& text) {
    // Drops the closing '?': "JO?" searches for "JO", and "?" alone gives an empty prefix that
    // matches all IDs.
    const std::string prefix = text.empty() ? text : text.substr(0, text.size() - 1);
    if (users_.open(FileServices::kRead) <= 0) return 0;
    std::vector<std::string> lines;
    bool cancelled = false;
    {
        // The inner block ends the index access and the progress window before the file is closed
        // and the selection dialog opens.
        KeyIndex ids(kIndexes[0]);
        KeyEntry at;
        if (ids.locate(prefix, at) == KeyIndex::kEnd) {
            users_.close();
            globalFunc->reportNoMatches(owner_);
            return 0;
        }
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        // Starts with kFound so that the entry located above is handled before next() moves on; a
        // negative result ends the loop.
        for (int16_t rc = KeyIndex::kFound; rc >= 0; rc = ids.next(at)) {
            if (users_.readEntry(kIndexes[0], at) != 1) continue;
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            // Compares only the length of the prefix. With "JO", JOAN gives 0 and is listed, while
            // KIM gives a positive value and ends the search, as the index runs in ID order.
            const int order = std::strncmp(record().userId, prefix.c_str(), prefix.size());
            if (order > 0) break;
            if (order == 0) lines.push_back(pickLine(record()));
        }
    }
    users_.close();
    if (cancelled) return 0;
    SelectIDDlg dlg(owner_, lines);
    if (dlg.exec() != IdOk) return 0;
    // Takes the ID from the front of the line and removes its padding, so that it can be looked up
    // and compared like a typed one.
    text = trimmed(dlg.chosen().substr(0, kUserIdMax));
    return 1;
}

// Repeats until an ID is found and returns its offset, with the ID in text. A cancelled entry or a
// '?' search without a choice ends with -1.
int32_t EmpFunc::selectUser(int kind, std::string& text) {
    for (;;) {
        if (askId(kind, text) != 1) return -1;
        if (!text.empty() && text.back() == '?' && pickUser(text) != 1) return -1;
        const int32_t offset = findKey(text);
        if (offset >= 0) return offset;
        globalFunc->reportNotFound(owner_);
    }
}

int16_t EmpFunc::askPassword(int kind, std::string& text) {
    // The entry goes into a local string first, so a cancel leaves the caller's text alone. The
    // old text is wiped before the assignment, which might otherwise leave its characters behind
    // in memory.
    std::string entered;
    const bool ok = PasswordEntryDlg(owner_, kind, entered).exec() == IdOk;
    if (ok) {
        wipe(text);
        text = entered;
    }
    wipe(entered);
    return ok ? 1 : -1;
}

void EmpFunc::passwordIncorrect() {
    error("The password entered is incorrect, cannot continue.");
}

int16_t EmpFunc::checkPassword(const std::string& id, const std::string& password) {
    if (users_.open(FileServices::kRead) <= 0) {
        globalFunc->reportOpenFailure(owner_);
        return -1;
    }
    // The file can be closed right after the search because record() keeps the user found. An
    // unknown ID and a wrong password both give -1, so login shows the same message for them.
    const int32_t offset = users_.find(kIndexes[0], id);
    users_.close();
    if (offset <= 0 || !passwordMatches(record(), password)) return -1;
    if (record().passwordForm == password::kLegacyForm) rewriteSalted(offset, password);
    return 1;
}

// Stores a password that just matched a legacy record in the salted form, unless the record
// changed meanwhile. A failure changes nothing: the login goes on with the record as it matched.
void EmpFunc::rewriteSalted(int32_t offset, const std::string& password) {
    // Kept because the rewrite works in the same buffer, and login copies record() to currentUser
    // afterwards.
    const TUser matched = record();
    int16_t rewritten = -1;
    if (users_.open(FileServices::kReadWrite) > 0) {
        rewritten = users_.rewrite(offset, [&](TUser& now) {
            // The record must still be the one that matched: same ID, not deleted, legacy form,
            // same stored password. encodePassword stands last so that nothing is altered unless
            // all of these hold.
            return idOf(now) == idOf(matched) && !now.deleted &&
                   now.passwordForm == password::kLegacyForm && now.password == matched.password &&
                   encodePassword(password);
        });
        users_.close();
    }
    if (rewritten != 1) record() = matched;
}

int16_t EmpFunc::login() {
    for (;;) {
        // loginId_ survives a failed attempt, so the next dialog shows the ID again with an empty
        // password.
        std::string id = loginId_, password;
        if (LoginDlg(owner_, id, password).exec() != IdOk) {
            wipe(password);
            return -1;
        }
        loginId_ = id;
        const int16_t checked = checkPassword(id, password);
        wipe(password);
        if (checked == 1) {
            *currentUser = record();
            return 1;
        }
        error("The ID or password entered are invalid, please try again.");
    }
}

// Current, new and confirmed password in turn; a wrong current password asks it again, a new
// one ending in a digit asks that again, a confirmation that differs starts over.
bool EmpFunc::askNewPassword(std::string& fresh) {
    std::string current, confirm;
    // The step is both the prompt kind and the choice of answer: 0 current, 1 new, 2 confirm.
    // Reaching 3 means all were accepted; a cancel breaks out earlier and gives false.
    int step = 0;
    while (step < 3) {
        std::string& answer = step == 0 ? current : step == 1 ? fresh : confirm;
        if (askPassword(step, answer) != 1) break;
        if (step == 0 && !passwordMatches(record(), current)) {
            passwordIncorrect();
        } else if (step == 1 && !newPasswordAllowed(fresh)) {
            error("Last character in the password must be an alpha character.");
        } else if (step == 2 && confirm != fresh) {
            passwordIncorrect();
            step = 0;
        } else {
            ++step;
        }
    }
    wipe(current);
    wipe(confirm);
    return step == 3;
}

void EmpFunc::changePassword() {
    const std::string id(fieldText(currentUser->userId));
    // Without a logged-in user the ID is empty and there is no record to change.
    if (id.empty()) return;
    const int32_t offset = findKey(id);
    // A successful beginEdit must be ended by saveEdit or cancelEdit, as both branches below do.
    if (offset < 0 || users_.beginEdit(offset) != 1) return;
    std::string fresh;
    if (askNewPassword(fresh)) {
        users_.saveEdit(offset, [&](TUser&) {
            encodePassword(fresh);
            return true;
        });
    } else {
        users_.cancelEdit(offset);
    }
    wipe(fresh);
}

int16_t EmpFunc::verifyIndex() {
    return users_.verify("Verifying ID Index", kIndexes);
}

int16_t EmpFunc::pack() {
    return users_.pack("Packing Users", kIndexes);
}

int16_t EmpFunc::editUserDialog() {
    return EmpDlg(owner_, record()).run() == IdOk ? 1 : -1;
}

void EmpFunc::passwordFailed() {
    error("Unable to create the password.");
}

// A user that could not be saved is said so, and the dialog comes back with what was entered.
void EmpFunc::newUser() {
    // Cleared once, before the loop, so that a repeated dialog still shows what was entered.
    users_.clear();
    for (;;) {
        if (editUserDialog() != 1) return;
        // An index held too long by another workstation is not a taken ID.
        int32_t found;
        // Repeats the search while the index is locked and the user chooses Retry. After Cancel,
        // found stays kLockFailed and leads to the "was not saved" message.
        while ((found = users_.findOther(kIndexes[0], idOf(record()))) ==
                   RecordFileBase::kLockFailed &&
               globalFunc->reportLockFailure(owner_) == IdRetry) {
        }
        if (found == RecordFileBase::kNotFound) {
            std::string initial = initialPassword();
            const bool encoded = encodePassword(initial);
            wipe(initial);
            if (!encoded) {
                passwordFailed();
                return;
            }
            const int16_t appended = appendUser();
            if (appended == 1) return;
            // A positive value sends this case to the "already exists" message below; any other
            // failure of the append leaves found unchanged.
            if (appended == 0) found = 1;  // taken meanwhile
        }
        if (found > 0) {
            error("The User ID entered already exists.");
        } else {
            error("User " + idOf(record()) + " was not saved.");
        }
    }
}

// The lock of the end of ID.DAT or of ID.IDX held too long asks Retry or Cancel.
int16_t EmpFunc::appendUser() {
    for (;;) {
        // Opens and closes the file on each attempt, so it is not held open while the Retry
        // question waits.
        if (users_.open(FileServices::kReadWrite) <= 0) return -1;
        const int32_t added = users_.append(kIndexes);
        users_.close();
        if (added > 0) return 1;
        // From append, kNotFound means that the unique index refused the ID because it is already
        // there.
        if (added == RecordFileBase::kNotFound) return 0;
        if (added != RecordFileBase::kLockFailed ||
            globalFunc->reportLockFailure(owner_) != IdRetry)
            return -1;
    }
}

void EmpFunc::editUser() {
    std::string text;
    const int32_t offset = selectUser(0, text);
    if (offset < 0 || users_.beginEdit(offset) != 1) return;
    // Remembered before the dialog edits record(), since it is the key still in the index.
    const std::string foundAs = idOf(record());
    for (;;) {
        if (editUserDialog() != 1) {
            users_.cancelEdit(offset);
            return;
        }
        // A changed ID that another user has, also one taken while the dialog was open: the
        // dialog again, without a word.
        const std::string id = idOf(record());
        if (id != foundAs && findKey(id) >= 0) continue;
        // 0 means the new ID was taken during the save and brings the dialog back; both success
        // and other failures end the command.
        if (saveEditedUser(offset, foundAs) != 0) return;
    }
}

// For a rename from AL to BO, key BO is added, the record is written, then key AL is removed. If
// the write fails, BO is taken out again and AL still leads to the unchanged record. Returns 1
// when saved, 0 when the new ID is taken, -1 for other failures.
int16_t EmpFunc::saveEditedUser(int32_t offset, const std::string& foundAs) {
    const TUser edited = record();
    const bool renamed = idOf(edited) != foundAs;
    int16_t keyAdded = 1;
    const int16_t saved = users_.saveEdit(offset, [&](TUser& now) {
        now = edited;
        if (renamed) keyAdded = users_.addKeys(kIndexes, offset);
        return keyAdded == 1;
    });
    // Puts the entered values back, so a repeated dialog shows them and the key handling below
    // works with the new ID.
    record() = edited;
    if (saved == 1) {
        // The old key is removed by its text because record() now holds the new ID.
        if (renamed) KeyIndex(kIndexes[0]).remove(foundAs, offset);
        return 1;
    }
    // The record was not written: the new key, when added, goes again.
    if (renamed && keyAdded == 1) users_.removeKeys(kIndexes, offset);
    return renamed && keyAdded == 0 ? 0 : -1;
}

void EmpFunc::deleteUser() {
    std::string text;
    const int32_t offset = selectUser(1, text);
    if (offset < 0 || users_.open(FileServices::kReadWrite) <= 0) return;
    // The checks and the confirmation run inside the rewrite, on the record as just read;
    // returning false leaves it unwritten.
    const int16_t deleted = users_.rewrite(offset, [&](TUser& user) {
        // Another workstation may have changed the user since it was found.
        if (user.deleted || idOf(user) != text || !beingEditedAllows()) return false;
        if (globalFunc->confirmDelete(owner_, "Employee", text.c_str()) != 1) return false;
        user.deleted = 1;
        return true;
    });
    users_.close();
    // The key goes only after the deleted mark was written, so a refused or failed delete leaves
    // the user findable.
    if (deleted == 1) users_.removeKeys(kIndexes, offset);
}

void EmpFunc::resetPassword() {
    std::string text;
    const int32_t offset = selectUser(3, text);
    if (offset < 0 || users_.open(FileServices::kReadWrite) <= 0) return;
    // Starts as true so that a refusal before the encoding, such as a changed ID, is not reported
    // as a password failure.
    bool encoded = true;
    users_.rewrite(offset, [&](TUser& user) {
        if (user.deleted || idOf(user) != text || !beingEditedAllows()) return false;
        std::string initial = initialPassword();
        encoded = encodePassword(initial);
        wipe(initial);
        return encoded;
    });
    users_.close();
    if (!encoded) passwordFailed();
}
