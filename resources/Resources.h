#pragma once

#include <span>

#include "platform/EmbeddedFiles.h"

// korvane.rc, the resource scripts it includes and the help topics under help/.
std::span<const EmbeddedFile> embeddedResources();
