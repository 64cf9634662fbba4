/*
 * Provides the storage behind currentUser, zero-initialised until a login overwrites it.
 */
#include "shell/TUser.h"

namespace {
TUser loggedIn{};
}  // namespace

TUser* currentUser = &loggedIn;
