#include <cstdio>
#include <string>

#include "services/zAbstractPrinterDisplay.h"

// The viewer is not in yet: the Screen report is left where it is.
void showScreenReport(Window*, const std::string&) {}
