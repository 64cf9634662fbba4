/*
 * Stands in for the user dialogs and the record-file questions so that tests run without a
 * display. A test fills the queues before it calls the code; a dialog call takes the front entry
 * of its own queue, so order matters within one queue but not between queues. The calls also
 * record what they were asked, which the test reads afterwards. The file questions are answered
 * from plain flags instead and can repeat without running out.
 */
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/EmpUi.h"
#include "storage/RecordFileUi.h"

// Answers the user dialogs from queues; an empty queue answers Cancel. Every message shown is
// recorded.
class ScriptedEmpUi : public EmpUi {
  public:
    // With ok false the text is ignored and the caller's string keeps its value, as after Cancel.
    struct Reply {
        bool ok;
        std::string text;
    };
    struct LoginReply {
        bool ok;
        std::string id, password;
    };
    struct UserReply {
        bool ok;
        std::string id, name;
        // Applied to the record even when ok is false, so a test can change rights and then cancel
        // the dialog.
        std::function<void(TUser&)> rights;  // the manager box and permission dialogs
    };

    std::deque<Reply> ids, choices, passwords;
    std::deque<LoginReply> logins;
    std::deque<UserReply> users;
    std::deque<bool> deletions;
    std::vector<std::string> shown;               // every message, in order
    std::vector<int> idKinds, passwordKinds;      // the prompts asked
    std::vector<std::string> loginPresets;        // the ID shown in each login dialog
    std::vector<std::vector<std::string>> lists;  // every ID Selection's lines
    std::function<void()> duringUserDialog;       // runs while User Information is open

    bool askId(int kind, std::string& text) override {
        idKinds.push_back(kind);
        return take(ids, text);
    }
    bool chooseId(const std::vector<std::string>& lines, std::string& chosen) override {
        lists.push_back(lines);
        return take(choices, chosen);
    }
    bool askPassword(int kind, std::string& text) override {
        passwordKinds.push_back(kind);
        return take(passwords, text);
    }
    bool askLogin(std::string& id, std::string& password) override {
        // Saved before the reply overwrites id, so it holds what the caller offered.
        loginPresets.push_back(id);
        if (logins.empty()) return false;
        const LoginReply r = logins.front();
        logins.pop_front();
        if (r.ok) id = r.id, password = r.password;
        return r.ok;
    }
    bool editUser(TUser& record, std::string& id, std::string& name) override {
        // The hook is cleared before it runs, so it fires once and a dialog opened from inside it
        // does not run it again.
        if (duringUserDialog) std::exchange(duringUserDialog, nullptr)();
        if (users.empty()) return false;
        const UserReply r = users.front();
        users.pop_front();
        if (r.rights) r.rights(record);
        if (r.ok) id = r.id, name = r.name;
        return r.ok;
    }
    void error(const std::string& text) override { shown.push_back(text); }
    void reportNotFound() override { shown.push_back("The item entered does not exist."); }
    void reportNoMatches() override {
        shown.push_back("There are no matches for the criteria entered.");
    }
    void reportOpenFailure() override { shown.push_back("Unable to open required file."); }
    bool confirmDelete(const std::string& id) override {
        // Recorded even when no answer is queued, so the question can still be checked.
        shown.push_back("Confirm deletion of Employee: " + id);
        if (deletions.empty()) return false;
        const bool ok = deletions.front();
        deletions.pop_front();
        return ok;
    }

  private:
    static bool take(std::deque<Reply>& queue, std::string& text) {
        if (queue.empty()) return false;
        const Reply r = queue.front();
        queue.pop_front();
        if (r.ok) text = r.text;
        return r.ok;
    }
};

// Answers the record-file questions: Retry and the being-edited question from flags.
class ScriptedFileUi : public RecordFileUi {
  public:
    bool retry = false;
    bool continueEditing = true;
    int editQuestions = 0;
    int retries = 0;
    // With 2, two polls return 0 and the third cancels; 0 cancels at the first poll and -1 never
    // does.
    int cancelAfterChecks = -1;  // the progress window's Cancel, after that many polls

    bool retryOpen() override {
        ++retries;
        return retry;
    }
    bool continueEditInUse() override {
        ++editQuestions;
        return continueEditing;
    }
    std::unique_ptr<ProgressUi> openProgress(const std::string&) override {
        return std::make_unique<Progress>(cancelAfterChecks);
    }
    std::unique_ptr<ProgressUi> openProgressWithoutCancel(const std::string&) override {
        return std::make_unique<Progress>(-1);
    }

  private:
    struct Progress : ProgressUi {
        explicit Progress(int after) : left(after) {}
        int16_t checkCancel() override {
            // left falls to -1 on the cancelling poll and stays there, while cancelled keeps later
            // polls answering 1.
            if (left >= 0 && left-- == 0) cancelled = true;
            return cancelled ? 1 : 0;
        }
        int16_t showMessage(const char*) override { return 1; }
        int left;
        bool cancelled = false;
    };
};
