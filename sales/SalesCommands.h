#pragma once

#include <span>

#include "services/CommandTable.h"

// The commands of menu 75 that sales owns, with the permission word that grays each; a
// command whose operation is not built yet has no action and is not dispatched.
std::span<const CommandRow> salesCommands();

// Registers what the invoices answer to inventory's usage questions (at start-up).
void registerSalesUsageAnswers();
