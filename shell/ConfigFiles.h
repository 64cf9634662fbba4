#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "storage/ProgramVersion.h"
#include "storage/TConfig.h"

// The files behind the configuration globals: DATA.DAT in the program directory, KVINFO.DAT and
// the lock probe LOCKTEST.TXT in the data directory. No dialogs here; KvInfoFunc adds them.
namespace configfiles {

// Longest directory the path record keeps.
inline constexpr std::size_t kMaxPathLength = 79;

// Fills dataDirectory from DATA.DAT (at most its first 79 bytes, kept as they are) and probes
// the data directory. 1 when DATA.DAT was read, -1 when it could not be opened or holds no
// absolute path (empty, relative): the data directory is then left as it was.
int16_t readDataPath();

// Writes dataDirectory to DATA.DAT (its characters only) through a temporary file renamed into
// place. 1 on success; -1 when it could not be written whole, DATA.DAT then left as it was.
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

// A field of TConfig: its offset and size.
struct ConfigField {
    std::size_t offset;
    std::size_t size;
};
inline constexpr int kConfigLockAttempts = 60;
inline constexpr int kConfigLockDelayMs = 500;
// What a customization dialog stores: under a lock of KVINFO.DAT (in shared mode) reads the
// record as it is in the file now (configRecord when missing or short), puts the fields of
// edited into it, writes it whole and unlocks, so another workstation's change to other fields
// stays. configRecord then holds the record written. false when the file, its lock or the write
// failed (configRecord is then unchanged).
bool saveConfigFields(const TConfig& edited, std::span<const ConfigField> fields);

// Builds the picture strings and sets pricePicture for the configured precision.
void setUpPictures();
// pricePicture := the picture of pricePrecision (2 for any value but 3 and 4).
void setPricePicture();

enum class PathState { Invalid, Exists, Missing };
// Trims blanks from path in place (and trailing '/' after the first character), then: Invalid
// unless it is absolute, longer than "/", at most 79 characters and free of blanks, and also
// when it names something that is not a directory; else Exists or Missing.
PathState checkPath(std::string& path);
// Creates one directory level; true on success.
bool createDirectory(const std::string& path);

}  // namespace configfiles
