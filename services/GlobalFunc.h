#pragma once

#include <cstdint>
#include <string>

#include "storage/FileServices.h"

class Window;
class zFormDialog;

// The one shared services object: the file, lock, text, money and date services of
// FileServices, plus the message boxes every command uses, the dialog runner and the
// Backup/Restore and File Viewer commands. Each message service takes the owner window first
// (null: no owner).
//
// Results: the confirmations answer 1 for the positive button and 0 or -1 for the other, as
// each says; callers test for 1 only.
class GlobalFunc : public FileServices {
  public:
    // "Confirm deletion of %s: %s"; OK 1, Cancel -1.
    int16_t confirmDelete(Window* owner, const char* kind, const char* name);
    // "Confirm void of this %s"; OK 1, Cancel -1.
    int16_t confirmVoid(Window* owner, const char* kind);
    // "Confirm rename/merge of %s %s to %s."; OK 1, Cancel 0.
    int16_t confirmRenameMerge(Window* owner, const char* kind, const char* from, const char* to);
    // String 5000, the error sign; Yes 1, No -1.
    int16_t confirmEditInUse(Window* owner);
    // "The %s: %s, does not exist.  Is this a new Code?"; Yes 1, No -1.
    int16_t confirmNewCode(Window* owner, const char* kind, const char* code);
    // "Cancel this function?"; Yes 1, No 0.
    int16_t confirmCancel(Window* owner);

    // Notices with an OK button: strings 5001 to 5008.
    void reportNotFound(Window* owner);
    void reportAlreadyExists(Window* owner);
    void reportSameTarget(Window* owner);
    void reportNoMatches(Window* owner);
    void reportNotRenamed(Window* owner);
    void reportInUseCannotDelete(Window* owner);
    void reportCannotModify(Window* owner);
    void reportCannotVoid(Window* owner);
    // "The %s entered are reversed."
    void reportReversed(Window* owner, const char* what);
    // A new next number that is not above the current one.
    void reportSequenceRefused(Window* owner);
    // "Unable to open required file." / "Unable to obtain required file lock.", Retry and
    // Cancel; answer 4 (Retry) or 2 (Cancel).
    int16_t reportOpenFailure(Window* owner);
    int16_t reportLockFailure(Window* owner);

    // Centres the dialog and shows it; with modal non-zero runs it until it ends.
    void showDialog(zFormDialog* dialog, int16_t modal);
    // Moves the window to the middle of the screen, keeping its size.
    void centreWindow(Window* window);

    // Backup/Restore command (232).
    void backupRestore(Window* owner);

    // File Viewer command (127): the open-file dialog, then viewFile. Defined with the report
    // output, in FileViewerCommand.cpp.
    void selectAndViewFile(Window* owner);
    // Opens a text viewer on path, titled with the path; it lives on after the call.
    // deleteOnClose non-zero removes the file when the viewer closes (reports shown on the
    // screen). Defined with the viewer, in zFileViewer.cpp.
    void viewFile(Window* owner, const char* path, int16_t deleteOnClose);
};

// Made at start-up; a default object serves until then (and in tests).
extern GlobalFunc* globalFunc;
