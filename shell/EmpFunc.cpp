#include "shell/EmpFunc.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "shell/InitialPassword.h"
#include "shell/Password.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TDataPaths.h"
#include "storage/TextField.h"

namespace {

std::string idOf(const TUser& user) {
    return std::string(fieldText(user.userId));
}

bool endsWithDigit(const std::string& text) {
    return !text.empty() && text.back() >= '0' && text.back() <= '9';
}

const RecordFileSpec<TUser> kUserFile{"ID.DAT", offsetof(TUser, beingEdited),
                                      offsetof(TUser, deleted)};

}  // namespace

EmpFunc::EmpFunc(EmpUi& ui) : ui_(ui), file_(kUserFile), record_(file_.record()) {}

EmpFunc::EmpFunc(std::unique_ptr<EmpUi> ui)
    : ownUi_(std::move(ui)), ui_(*ownUi_), file_(kUserFile), record_(file_.record()) {}

EmpFunc::~EmpFunc() {
    closeIndex();
}

// ---- file layer -------------------------------------------------------------------------------

void EmpFunc::clearRecord() {
    std::memset(&record_, 0, sizeof record_);
}

int16_t EmpFunc::createFile() {
    return file_.createHeader();
}

int EmpFunc::openFile(int16_t mode) {
    return file_.open(mode);
}

void EmpFunc::closeFile() {
    file_.close();
}

int16_t EmpFunc::openIndex() {
    if (indexOpen_) return 1;
    const std::string path = dataPath("ID.IDX");
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        indexOpen(path, index_, 0);
    else
        indexCreate(path, index_, 0);
    indexOpen_ = true;
    return 1;
}

int16_t EmpFunc::closeIndex() {
    if (indexOpen_) indexClose(index_);
    indexOpen_ = false;
    return 1;
}

int16_t EmpFunc::readRecord(int32_t offset) {
    return file_.read(offset);
}

int32_t EmpFunc::writeRecord(int32_t offset) {
    return file_.write(offset);
}

int32_t EmpFunc::lockRecord(int32_t offset) {
    return FileServices::lockRecord(file_.handle(), offset, sizeof(TUser));
}

int16_t EmpFunc::unlockRecord(int32_t offset) {
    return FileServices::unlockRecord(file_.handle(), offset, sizeof(TUser));
}

int32_t EmpFunc::findKey(const std::string& id) {
    openIndex();
    IndexEntry entry{};
    setIndexKey(entry, id);
    const int16_t found = indexFind(entry, index_);
    closeIndex();
    return found == 1 ? entry.recordOffset : -1;
}

int16_t EmpFunc::addKey(const std::string& id, int32_t offset) {
    openIndex();
    IndexEntry entry{};
    setIndexKey(entry, id);
    entry.recordOffset = offset;
    const int16_t added = indexAdd(entry, index_);
    indexFlush(index_);
    return added == 1 ? 1 : -1;
}

int16_t EmpFunc::deleteKey(const std::string& id, int32_t offset) {
    openIndex();
    IndexEntry entry{};
    setIndexKey(entry, id);
    entry.recordOffset = offset;
    const int16_t removed = indexDelete(entry, index_);
    indexFlush(index_);
    return removed == 1 ? 1 : -1;
}

int16_t EmpFunc::lockAndRead(int32_t offset) {
    if (openFile(FileServices::kReadWrite) <= 0) return -1;
    if (lockRecord(offset) != offset) {
        closeFile();
        return -1;
    }
    if (readRecord(offset) != 1) {
        release(offset);
        return -1;
    }
    return 1;
}

void EmpFunc::release(int32_t offset) {
    unlockRecord(offset);
    closeFile();
}

bool EmpFunc::beingEditedAllows() {
    return record_.beingEdited != 1 || recordFileUi().continueEditInUse();
}

// ---- passwords --------------------------------------------------------------------------------

bool EmpFunc::encodePassword(const std::string& text) {
    return password::encode(record_, text);
}

bool EmpFunc::passwordMatches(const TUser& record, const std::string& text) {
    return password::matches(record, text);
}

// ---- asking for users -------------------------------------------------------------------------

int16_t EmpFunc::askId(int kind, std::string& text) {
    std::string entered = text;
    if (!ui_.askId(kind, entered)) return -1;
    text = trimmed(entered);
    return 1;
}

int16_t EmpFunc::pickUser(std::string& text) {
    const std::string prefix = text.empty() ? text : text.substr(0, text.size() - 1);
    if (openFile(FileServices::kRead) <= 0) return 0;
    openIndex();
    IndexEntry entry{};
    setIndexKey(entry, prefix);
    if (indexLocate(entry, index_) == -2) {
        closeIndex();
        closeFile();
        ui_.reportNoMatches();
        return 0;
    }
    std::vector<std::string> lines;
    bool cancelled = false;
    {
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        for (int16_t at = 1; at >= 0; at = indexNext(entry, index_)) {
            if (readRecord(entry.recordOffset) != 1 || record_.deleted) continue;
            if (progress && progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            const int order = std::strncmp(record_.userId, prefix.c_str(), prefix.size());
            if (order > 0) break;
            if (order < 0) continue;
            char line[80];
            std::snprintf(line, sizeof line, "%-*.*s %s", 16, 16, record_.userId,
                          std::string(fieldText(record_.userName)).c_str());
            lines.emplace_back(line);
        }
    }
    closeIndex();
    closeFile();
    if (cancelled) return 0;
    std::string chosen;
    if (!ui_.chooseId(lines, chosen)) return 0;
    text = trimmed(chosen.substr(0, kUserIdMax));
    return 1;
}

int32_t EmpFunc::selectUser(int kind, std::string& text) {
    for (;;) {
        if (askId(kind, text) != 1) return -1;
        if (!text.empty() && text.back() == '?' && pickUser(text) != 1) return -1;
        const int32_t offset = findKey(text);
        if (offset >= 0) return offset;
        ui_.reportNotFound();
    }
}

int16_t EmpFunc::askPassword(int kind, std::string& text) {
    std::string entered;
    if (!ui_.askPassword(kind, entered)) return -1;
    wipe(text);
    text = trimmed(entered);
    wipe(entered);
    return 1;
}

void EmpFunc::passwordIncorrect() {
    ui_.error("The password entered is incorrect, cannot continue.");
}

// ---- login ------------------------------------------------------------------------------------

int16_t EmpFunc::checkPassword(const std::string& id, const std::string& password) {
    const int32_t offset = findKey(id);
    if (offset < 0) return -1;
    if (openFile(FileServices::kRead) <= 0) {
        ui_.reportOpenFailure();
        return -1;
    }
    const int16_t read = readRecord(offset);
    closeFile();
    if (read != 1) return -1;
    // A key left behind by a failed delete or rename must not open the door.
    if (record_.deleted || idOf(record_) != id) return -1;
    if (!passwordMatches(record_, password)) return -1;
    if (record_.passwordForm == password::kLegacyForm) rewriteSalted(offset, password);
    return 1;
}

// Stores a password that just matched a legacy record in the salted form. A failure changes
// nothing: the login goes on with the record as it matched.
void EmpFunc::rewriteSalted(int32_t offset, const std::string& password) {
    const TUser matched = record_;
    if (lockAndRead(offset) == 1) {
        const bool same = idOf(record_) == idOf(matched) && !record_.deleted &&
                          record_.passwordForm == password::kLegacyForm &&
                          record_.password == matched.password;
        const bool written = same && encodePassword(password) && writeRecord(offset) == offset;
        release(offset);
        if (written) return;
    }
    record_ = matched;
}

int16_t EmpFunc::login() {
    for (;;) {
        std::string id = loginId_, password;
        if (!ui_.askLogin(id, password)) {
            wipe(password);
            return -1;
        }
        loginId_ = id;
        const int16_t checked = checkPassword(id, password);
        wipe(password);
        if (checked == 1) {
            *currentUser = record_;
            return 1;
        }
        ui_.error("The ID or password entered are invalid, please try again.");
    }
}

void EmpFunc::changePassword() {
    const std::string id(fieldText(currentUser->userId));
    if (id.empty()) return;
    const int32_t offset = findKey(id);
    if (offset < 0) return;
    if (file_.beginEdit(offset) != 1) return;

    bool changed = false;
    std::string current, fresh, confirm;
    for (bool asking = true; asking;) {
        if (askPassword(0, current) != 1) break;
        if (!passwordMatches(record_, current)) {
            passwordIncorrect();
            continue;
        }
        for (;;) {
            if (askPassword(1, fresh) != 1) {
                asking = false;
                break;
            }
            if (endsWithDigit(fresh)) {
                ui_.error("Last character in the password must be an alpha character.");
                continue;
            }
            if (askPassword(2, confirm) != 1) {
                asking = false;
                break;
            }
            if (confirm != fresh) {
                passwordIncorrect();
                break;  // the questions start again at the current password
            }
            changed = true;
            asking = false;
            break;
        }
    }
    wipe(current);
    wipe(confirm);
    if (changed)
        file_.saveEdit(offset, [&](TUser&) { return encodePassword(fresh); });
    else
        file_.cancelEdit(offset);
    wipe(fresh);
}

// ---- verification and pack --------------------------------------------------------------------

namespace {
const IndexSpec<TUser> kUserIndex[] = {
    {"ID.IDX", KeyIndex::kUniqueKeys, [](const TUser& user, int32_t) { return idOf(user); }},
};
}  // namespace

int16_t EmpFunc::verifyIndex() {
    closeIndex();
    return file_.verify("Verifying ID Index", kUserIndex);
}

int16_t EmpFunc::pack() {
    closeIndex();
    return file_.pack("Packing Users", kUserIndex);
}

// ---- administration ---------------------------------------------------------------------------

int16_t EmpFunc::editUserDialog() {
    std::string id(fieldText(record_.userId)), name(fieldText(record_.userName));
    if (!ui_.editUser(record_, id, name)) return -1;
    // The record keeps at most 15 characters; blanks typed around the ID are not part of it.
    setFieldText(record_.userId, trimmed(id).substr(0, kUserIdMax));
    setFieldText(record_.userName, name);
    return 1;
}

void EmpFunc::newUser() {
    clearRecord();
    for (;;) {
        if (editUserDialog() != 1) return;
        if (findKey(idOf(record_)) < 0) {
            std::string initial = initialPassword();
            const bool encoded = encodePassword(initial);
            wipe(initial);
            if (!encoded) return;
            if (appendUser() != 0) return;
        }
        ui_.error("The User ID entered already exists.");
    }
}

int16_t EmpFunc::appendUser() {
    const std::string id = idOf(record_);
    if (openFile(FileServices::kReadWrite) <= 0) return -1;
    const int32_t offset = lockRecord(0);
    if (offset < 0) {
        closeFile();
        return -1;
    }
    // The key goes in first: of two workstations adding one ID at once only one gets it, and
    // the other writes no record. A record that cannot be written takes its key back.
    int16_t result = 0;
    if (addKey(id, offset) == 1) {
        result = 1;
        if (writeRecord(offset) != offset) {
            deleteKey(id, offset);
            result = -1;
        }
    }
    closeIndex();
    release(offset);
    return result;
}

void EmpFunc::editUser() {
    std::string text;
    const int32_t offset = selectUser(0, text);
    if (offset < 0) return;
    if (file_.beginEdit(offset) != 1) return;
    const std::string foundAs = idOf(record_);

    bool saved = false;
    for (;;) {
        if (editUserDialog() != 1) break;
        const std::string id = idOf(record_);
        if (id != foundAs && findKey(id) >= 0) continue;
        saved = true;
        break;
    }
    if (!saved) {
        file_.cancelEdit(offset);
        return;
    }
    const TUser edited = record_;
    if (file_.saveEdit(offset, [&](TUser& now) {
            now = edited;
            return true;
        }) != 1)
        return;
    const std::string id = idOf(record_);
    if (id != foundAs) {
        deleteKey(foundAs, offset);
        addKey(id, offset);
        closeIndex();
    }
}

void EmpFunc::deleteUser() {
    std::string text;
    const int32_t offset = selectUser(1, text);
    if (offset < 0) return;
    if (lockAndRead(offset) != 1) return;
    if (!beingEditedAllows() || !ui_.confirmDelete(text)) return release(offset);
    record_.deleted = 1;
    const bool written = writeRecord(offset) == offset;
    release(offset);
    if (!written) return;
    deleteKey(idOf(record_), offset);
    closeIndex();
}

void EmpFunc::resetPassword() {
    std::string text;
    const int32_t offset = selectUser(3, text);
    if (offset < 0) return;
    if (lockAndRead(offset) != 1) return;
    if (!beingEditedAllows()) return release(offset);
    std::string initial = initialPassword();
    if (encodePassword(initial)) writeRecord(offset);
    wipe(initial);
    release(offset);
}
