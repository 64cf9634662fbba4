#pragma once

#include <memory>

#include "shell/EmpUi.h"

class Window;

// The user dialogs over the window layer, owned by owner.
std::unique_ptr<EmpUi> makeDialogEmpUi(Window* owner);
