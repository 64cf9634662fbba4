#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Set by checkDataVersion when INVOICE.DAT asks for the automatic index verification and
// invoice recalculation at this start.
extern bool recalcRequested;

// Fills programDirectory (and dataDirectory as its default) with directory, cut to 79
// characters. An empty directory means the directory of the running executable.
void setProgramDirectory(const std::string& directory);

// 1 when the process can still open enough files: a scratch file of its own in the program
// directory is opened until the highest descriptor reaches kHandlesNeeded (then it stops), -1
// when an open fails first or no scratch file can be made. Nothing is left behind.
inline constexpr int kHandlesNeeded = 19;
int16_t checkFileHandles();

// What the header record of INVOICE.DAT says about the data directory's data.
struct DataVersion {
    bool older = false;          // made by an older version: the program must not run on it
    bool recalcRequest = false;  // bytes 4-7 hold -2
};
// A missing, unreadable or short INVOICE.DAT reads as current data without a request.
DataVersion readDataVersion();

// Runs the recalculation INVOICE.DAT asks for at most once among workstations starting together:
// run is called under a lock of INVOICE.DAT's own, after waiting for it, and only when bytes
// 4-7 still hold -2 once it is had (run clears them). 1 when run ran, 0 when another start-up
// had done it meanwhile, -1 when INVOICE.DAT could not be opened.
int16_t runRequestedRecalculation(const std::function<void()>& run);
