/*
 * Turns the print destinations into list rows and the chosen row back into a destination. Row 0
 * stands for the browser both ways: an empty queue name selects it, and choosing it gives an empty
 * name.
 */
#include "platform/PrintDialog.h"

#include <algorithm>

#include "platform/PrintQueues.h"
#include "platform/zFormDialog.h"

std::vector<std::string> printDestinations() {
    std::vector<std::string> destinations{kBrowserDestination};
    for (std::string& queue : systemPrintQueues()) destinations.push_back(std::move(queue));
    return destinations;
}

bool runPrintDialog(Window* owner, PrintDestination& destination) {
    std::vector<std::string> destinations = printDestinations();
    int selected = 0;
    if (!destination.queue.empty()) {
        // The search starts after row 0, so a saved queue name is compared with queue rows alone.
        // A queue that is gone leaves row 0 selected.
        auto it = std::find(destinations.begin() + 1, destinations.end(), destination.queue);
        if (it != destinations.end()) selected = static_cast<int>(it - destinations.begin());
    }
    zFormDialog dialog(owner, kPrintTemplate);
    for (const std::string& destination : destinations)
        dialog.control(kDestinationList).addLine(destination);
    dialog.bindSelection(kDestinationList, selected);
    dialog.onDoubleClick(kDestinationList, [&dialog] { dialog.okPressed(); });
    dialog.setFocus(kDestinationList);
    if (dialog.exec() != IdOk) return false;
    if (selected < 0 || selected >= static_cast<int>(destinations.size())) return false;
    destination.queue = selected == 0 ? std::string() : destinations[selected];
    return true;
}
