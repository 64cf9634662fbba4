#include "platform/PrintDialog.h"

#include "platform/PrintQueues.h"

std::vector<std::string> printDestinations() {
    std::vector<std::string> destinations{kBrowserDestination};
    for (std::string& queue : systemPrintQueues()) destinations.push_back(std::move(queue));
    return destinations;
}

// Until the dialog layer is in, the job keeps its current destination.
bool runPrintDialog(Window*, zPrintSpec&) {
    return true;
}
