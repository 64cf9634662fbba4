#pragma once

#include <cstdint>
#include <string>

#include "storage/ProgramVersion.h"

// The files behind the configuration globals: DATA.DAT in the program directory, KVINFO.DAT and
// the lock probe LOCKTEST.TXT in the data directory. No dialogs here; KvInfoFunc adds them.
namespace configfiles {

// Longest directory the path record keeps.
inline constexpr std::size_t kMaxPathLength = 79;

// Fills dataDirectory from DATA.DAT (at most its first 79 bytes, kept as they are) and probes
// the data directory. 1 when DATA.DAT was read, -1 when it could not be opened (the data
// directory is then left as it was).
int16_t readDataPath();

// Writes dataDirectory to DATA.DAT (its characters only). 1 on success, -1 when the file could
// not be created or written completely.
int16_t writeDataPathFile();

// Sets sharedMode by locking the first byte of LOCKTEST.TXT in the data directory: a granted
// lock, or one refused because another workstation holds it, means locking works there (1); a
// refusal because the file system has no byte-range locks means 0; anything else leaves it.
void probeSharedMode();
// The decision of the probe for a lock refused with errno err.
bool sharedModeAfterRefusal(int err, bool current);

// Every byte 0, then printCompanyInfo 1 and pricePrecision 2.
void setDefaults();
// KVINFO.DAT into configRecord (the defaults when missing or short), then pricePicture.
int16_t readConfig();
// Writes configRecord whole to KVINFO.DAT, creating the file (and stamping dataVersion 4.0) when
// missing. true only when all 916 bytes reached the file.
bool writeConfig();

// Builds the picture strings and sets pricePicture for the configured precision.
void setUpPictures();
// pricePicture := the picture of pricePrecision (2 for any value but 3 and 4).
void setPricePicture();

enum class PathState { Invalid, Exists, Missing };
// Trims blanks from path in place (and trailing '/' after the first character), then: Invalid
// unless it is absolute, longer than "/", at most 79 characters and free of blanks; else whether
// a file or directory of that name exists.
PathState checkPath(std::string& path);
// Creates one directory level; true on success.
bool createDirectory(const std::string& path);

}  // namespace configfiles
