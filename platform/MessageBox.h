#pragma once

#include <string_view>

#include "platform/DisplayState.h"

class Window;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// A modal message box. Answers the button pressed: IdOk, IdCancel, IdYes, IdNo, IdRetry,
// IdAbort or IdIgnore. Closing the box answers IdCancel where there is a Cancel button,
// else the single or negative button (IdOk, IdNo). It does not change currentHelpContext.
class MessageBox {
  public:
    static int show(Window* owner, std::string_view text, std::string_view caption, MsgIcon icon,
                    MsgButtons buttons);
};
