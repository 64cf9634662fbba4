#pragma once

#include <string>
#include <vector>

#include "platform/PlatformResources.h"
#include "platform/zPrinterDisplay.h"

class Window;

inline constexpr int kPrintTemplate = DLG_PRINT;
inline constexpr int kDestinationList = ID_PRINT_DESTINATIONS;

// The destinations the Print dialog lists: "Browser (PDF)" first, then every system queue.
inline constexpr const char* kBrowserDestination = "Browser (PDF)";
std::vector<std::string> printDestinations();

// The Print dialog: the user picks a destination for the job. Returns false on Cancel and
// leaves destination as it was; on OK destination names the chosen queue (empty for the browser).
bool runPrintDialog(Window* owner, PrintDestination& destination);
