#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/EmpUi.h"
#include "storage/TUser.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFile.h"

class Window;

// The user file (ID.DAT with ID.IDX) and every command on it: login, Change Your Password, the
// user administration commands, Verify Indexes for users and the pack. Made for one command or
// one login and deleted after it. Each file and index is opened and closed within the operation.
class EmpFunc {
  public:
    // The dialogs are shown over owner.
    explicit EmpFunc(Window* owner);
    // Dialogs and messages through ui (tests).
    explicit EmpFunc(EmpUi& ui);
    ~EmpFunc();
    EmpFunc(const EmpFunc&) = delete;
    EmpFunc& operator=(const EmpFunc&) = delete;

    // File layer: ID.DAT through the record file of this object (one handle at a time), ID.IDX
    // through its index descriptor.
    void clearRecord();
    int openFile(int16_t mode);
    void closeFile();
    int16_t createFile();
    int16_t openIndex();
    int16_t closeIndex();
    int16_t readRecord(int32_t offset);
    int32_t writeRecord(int32_t offset);
    int32_t lockRecord(int32_t offset);
    int16_t unlockRecord(int32_t offset);
    int32_t findKey(const std::string& id);
    int16_t addKey(const std::string& id, int32_t offset);
    int16_t deleteKey(const std::string& id, int32_t offset);

    // Passwords.
    bool encodePassword(const std::string& text);
    static bool passwordMatches(const TUser& record, const std::string& text);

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
    // Appends the record buffer as a new user under the lock at the end of ID.DAT: 1 added, 0
    // when its ID is already a key (nothing written), -1 when the file failed (no key left).
    int16_t appendUser();

    TUser& record() { return record_; }

  private:
    explicit EmpFunc(std::unique_ptr<EmpUi> ui);

    // Opens ID.DAT read/write, locks the record at offset and reads it: 1, or -1 with
    // everything released.
    int16_t lockAndRead(int32_t offset);
    void release(int32_t offset);
    bool beingEditedAllows();
    void rewriteSalted(int32_t offset, const std::string& password);

    std::unique_ptr<EmpUi> ownUi_;
    EmpUi& ui_;
    TUser record_{};
    RecordFile file_;
    IndexDescriptor index_{};
    bool indexOpen_ = false;
    std::string loginId_;
};
