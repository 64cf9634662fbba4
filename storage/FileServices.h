#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

// True when a byte-range lock on the probe file of the data directory succeeded at start-up:
// then every index operation, record append and master-record rewrite locks.
extern bool sharedMode;

// The file, lock, text, money and date services of the shared services object. GlobalFunc
// derives from this class, so callers write globalFunc->openFile(...) as everywhere else.
class FileServices {
  public:
    // Open modes.
    static constexpr int16_t kRead = 1;        // read only, shared with everyone
    static constexpr int16_t kReadWrite = 4;   // read/write, shared with everyone
    static constexpr int16_t kExclusive = 16;  // read/write, shared with nobody (packing)
    static constexpr int16_t kCreate = 256;    // create or truncate, read/write, shared
    // Where the sharing modes take their lock: far beyond any record of any file.
    static constexpr int64_t kSharingLockOffset = int64_t(1) << 62;

    // Returns the handle, -1 on failure or an unknown mode. opened, when given, receives the
    // file's status as it was opened (all zero when it could not be had).
    static int openFile(const std::string& path, int16_t mode, struct stat* opened = nullptr);
    // Locks [offset, offset + length); offset 0 locks the record to be appended: at the end of
    // the file rounded up to a whole record of recordSize bytes (length when 0). Returns the
    // locked offset, -1 when not obtained after its attempts. end, when given, receives the
    // file's length that the place of an append was found from. readOnly tells how the handle
    // was opened when the caller knows it (1 read only, 0 writable); -1 asks the handle.
    static int32_t lockRecord(int handle, int32_t offset, int32_t length, int32_t recordSize = 0,
                              off_t* end = nullptr, int readOnly = -1);
    // 0 on success, -1 on failure; 1 without shared mode.
    static int16_t unlockRecord(int handle, int32_t offset, int32_t length);

    void trimCopy(char* destination, const char* source, uint8_t trimLeading);
    void trim(char* text, uint8_t trimLeading);

    static void roundMoney(float& value);
    static void round(float& value, int16_t decimals);

    static int16_t daysBetween(const char* first, const char* second);
    static void formatDate(char* destination, const char* date);
    static void formatDateInPlace(char* text);
    static void dateToKeyCopy(char* destination, const char* entered);
    static void dateToKey(char* text);
    static int32_t dateToTime(const char* date);
    static void todayKey(char* destination);
    static void todayText(char* destination);

  private:
    std::string scratch_;
};
