/*
 * Points currentUser at a value-initialised static TUser, so it starts out non-null.
 */
#include "storage/TUser.h"

namespace {
TUser loggedIn{};
}  // namespace

TUser* currentUser = &loggedIn;
