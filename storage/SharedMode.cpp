/*
 * Holds one program-wide flag, which is false at start.
 */
#include "storage/FileServices.h"

bool sharedMode = false;
