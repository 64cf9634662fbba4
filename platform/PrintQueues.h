#pragma once

#include <string>
#include <vector>

// The system's print queues as `lpstat -e` lists them; empty when the print system is not
// installed or answers nothing.
std::vector<std::string> systemPrintQueues();

// Sends a PDF to a queue with `lp` (argument vector, no shell) and waits for lp to accept it.
// True when lp ran and exited with 0.
bool sendToQueue(const std::string& queue, const std::string& title, const std::string& path);
