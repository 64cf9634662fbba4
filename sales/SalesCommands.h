#pragma once

#include <span>

#include "services/CommandTable.h"

// The commands of menu 75 that sales owns, with the permission word that grays each; a
// command whose operation is not built yet has no action and is not dispatched.
std::span<const CommandRow> salesCommands();

// Registers what the invoices and orders answer to the usage questions of the stock codes, the
// serial units and the customer maintenance (at start-up).
void registerSalesUsageAnswers();
