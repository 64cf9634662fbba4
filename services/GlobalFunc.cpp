/*
 * Asks and tells the user things through message boxes and turns the button pressed into a small
 * result code. Texts are either formatted here or loaded from the string resources, and both kinds
 * reach the screen through ask(). The methods keep no state of their own; callers reach them
 * through the globalFunc pointer.
 */
#include "services/GlobalFunc.h"

#include <cstdarg>
#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/zApp.h"
#include "platform/zFormDialog.h"
#include "services/ServicesResources.h"

namespace {
// The pointer below takes this address as a constant, so it is already set while the globals of
// other files are being constructed.
GlobalFunc defaultGlobalFunc;

// Printing a null pointer with %s is undefined, so the names from callers pass through here first.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Formats with one of this file's own formats; arguments are texts only.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass only measures, the second writes into a string of that length. For
// "Confirm void of this %s" with "Invoice" the length is 28.
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    // The first vsnprintf uses up its argument list, so it gets a copy and the second pass the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    // A negative length means that formatting failed, and the result is an empty text.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra one is for the closing null, which lands on the string's own terminator.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}

// Without an application object there are no resources to load from, so the text is empty.
std::string message(int stringId) {
    return zApp::exists() ? zApp::instance().loadString(stringId, kMaxStringLength) : std::string();
}

int ask(Window* owner, const std::string& text, const char* caption, MsgIcon icon,
        MsgButtons buttons) {
    return MessageBox::show(owner, text, caption, icon, buttons);
}

// The icon is Information unless the caller passes another.
void notify(Window* owner, int stringId, MsgIcon icon = MsgIcon::Information) {
    ask(owner, message(stringId), "Message", icon, MsgButtons::Ok);
}
}  // namespace

GlobalFunc* globalFunc = &defaultGlobalFunc;

// Whatever comes back other than IdOk counts as a refusal.
int16_t GlobalFunc::confirmDelete(Window* owner, const char* kind, const char* name) {
    const std::string text = format("Confirm deletion of %s: %s", orEmpty(kind), orEmpty(name));
    return ask(owner, text, "Confirmation", MsgIcon::Question, MsgButtons::OkCancel) == IdOk ? 1
                                                                                             : -1;
}

int16_t GlobalFunc::confirmVoid(Window* owner, const char* kind) {
    const std::string text = format("Confirm void of this %s", orEmpty(kind));
    return ask(owner, text, "Confirmation", MsgIcon::Question, MsgButtons::OkCancel) == IdOk ? 1
                                                                                             : -1;
}

// Refusal is 0 here but -1 in confirmDelete and confirmVoid. Since -1 is also true in an if,
// results must be compared with 1.
int16_t GlobalFunc::confirmRenameMerge(Window* owner, const char* kind, const char* from,
                                       const char* to) {
    const std::string text =
        format("Confirm rename/merge of %s %s to %s.", orEmpty(kind), orEmpty(from), orEmpty(to));
    return ask(owner, text, "Confirmation", MsgIcon::Question, MsgButtons::OkCancel) == IdOk ? 1
                                                                                             : 0;
}

int16_t GlobalFunc::confirmEditInUse(Window* owner) {
    return ask(owner, message(STR_EDIT_IN_USE), "Confirmation", MsgIcon::Stop, MsgButtons::YesNo) ==
                   IdYes
               ? 1
               : -1;
}

// The box has Yes and No buttons, so the answer is compared with IdYes, not IdOk.
int16_t GlobalFunc::confirmNewCode(Window* owner, const char* kind, const char* code) {
    const std::string text =
        format("The %s: %s, does not exist.  Is this a new Code?", orEmpty(kind), orEmpty(code));
    return ask(owner, text, "Confirmation", MsgIcon::Question, MsgButtons::YesNo) == IdYes ? 1 : -1;
}

// The 1 means that the user does want to cancel, so the caller should abandon its work on 1 and
// carry on with 0.
int16_t GlobalFunc::confirmCancel(Window* owner) {
    return ask(owner, "Cancel this function?", "Confirmation", MsgIcon::Question,
               MsgButtons::YesNo) == IdYes
               ? 1
               : 0;
}

void GlobalFunc::reportNotFound(Window* owner) {
    notify(owner, STR_NOT_FOUND);
}
void GlobalFunc::reportAlreadyExists(Window* owner) {
    notify(owner, STR_ALREADY_EXISTS);
}
// The one notice of this group that shows the Stop icon.
void GlobalFunc::reportSameTarget(Window* owner) {
    notify(owner, STR_SAME_TARGET, MsgIcon::Stop);
}
void GlobalFunc::reportNoMatches(Window* owner) {
    notify(owner, STR_NO_MATCHES);
}
void GlobalFunc::reportNotRenamed(Window* owner) {
    notify(owner, STR_NOT_RENAMED);
}
void GlobalFunc::reportInUseCannotDelete(Window* owner) {
    notify(owner, STR_IN_USE_NO_DELETE);
}
void GlobalFunc::reportCannotModify(Window* owner) {
    notify(owner, STR_CANNOT_MODIFY);
}
void GlobalFunc::reportCannotVoid(Window* owner) {
    notify(owner, STR_CANNOT_VOID);
}

// The sentence says "are", so what should be a plural, as in "The dates entered are reversed."
void GlobalFunc::reportReversed(Window* owner, const char* what) {
    ask(owner, format("The %s entered are reversed.", orEmpty(what)), "Confirmation", MsgIcon::Stop,
        MsgButtons::Ok);
}

// Only shows the text; comparing the two numbers is up to the caller.
void GlobalFunc::reportSequenceRefused(Window* owner) {
    ask(owner, "The new number must be greater than the current next number.", "Error",
        MsgIcon::Stop, MsgButtons::Ok);
}

// Every answer but Retry becomes IdCancel, so a caller can repeat the open while it gets IdRetry
// and give up otherwise.
int16_t GlobalFunc::reportOpenFailure(Window* owner) {
    return ask(owner, "Unable to open required file.", "Error", MsgIcon::Exclamation,
               MsgButtons::RetryCancel) == IdRetry
               ? IdRetry
               : IdCancel;
}

// Answers the same way as reportOpenFailure, so both can drive the same kind of retry loop.
int16_t GlobalFunc::reportLockFailure(Window* owner) {
    return ask(owner, "Unable to obtain required file lock.", "Error", MsgIcon::Exclamation,
               MsgButtons::RetryCancel) == IdRetry
               ? IdRetry
               : IdCancel;
}

void GlobalFunc::showDialog(zFormDialog* dialog, int16_t modal) {
    if (dialog == nullptr) return;
    // Done before showing, so that the dialog appears in its final place.
    centreWindow(dialog);
    if (modal != 0) {
        // The result of exec() is not passed on; the caller has to ask the dialog itself.
        dialog->exec();
    } else {
        dialog->showModeless();
    }
}

void GlobalFunc::centreWindow(Window* window) {
    // A null window is ignored.
    if (window != nullptr) window->centre();
}
