#include "storage/FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "storage/Env.h"
#include "storage/RegionLock.h"

namespace {

constexpr int kLockAttempts = 60;
constexpr int kLockDelayMs = 500;

// Parses the decimal digits at text (after optional blanks and a sign, as atoi does); stops at
// the first other character. Large values saturate instead of overflowing.
long leadingNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < 100000000L) value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

// Days since 1970-01-01 of a proleptic Gregorian date; month and day may lie outside their
// ranges and are carried the way the C library's mktime carries them.
long daysFromCivil(long year, long month, long day) {
    const long m0 = month - 1;
    const long carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    year += carry;
    const long m = m0 - 12 * carry + 1;
    const long y = m <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (day - 1);
}

struct DateParts {
    long year = 0, month = 0, day = 0;
};

// A YYYYMMDD text read the way it reads after formatting as MM/DD/YYYY.
DateParts partsOf(const char* date) {
    char text[11];
    FileServices::formatDate(text, date);
    DateParts parts;
    parts.month = leadingNumber(text);
    const char* slash = std::strchr(text, '/');
    if (slash) {
        parts.day = leadingNumber(slash + 1);
        slash = std::strchr(slash + 1, '/');
        if (slash) parts.year = leadingNumber(slash + 1);
    }
    return parts;
}

// Writes text into a caller's buffer of size bytes, cut to fit.
void copyCut(char* destination, const char* text, std::size_t size) {
    const std::size_t length = strnlen(text, size - 1);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

void formatToday(char* destination, bool asKey) {
    const std::time_t now = Env::current().now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    if (asKey) {
        std::snprintf(text, sizeof text, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        copyCut(destination, text, 9);
    } else {
        std::snprintf(text, sizeof text, "%2.2d/%2.2d/%4.4d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year + 1900);
        copyCut(destination, text, 11);
    }
}

// Converts an entered MM/DD/YYYY or MM/YYYY into destination as YYYYMMDD (9 bytes).
void enteredDateToKey(char* destination, const char* entered) {
    const bool fullDate = strnlen(entered, 6) == 6 && entered[5] == '/';
    const long month = leadingNumber(entered);
    const char* first = std::strchr(entered, '/');
    long day = 1;
    long year = 0;
    if (fullDate) {
        day = leadingNumber(first + 1);
        const char* second = std::strchr(first + 1, '/');
        year = second ? leadingNumber(second + 1) : 0;
    } else {
        year = first ? leadingNumber(first + 1) : 0;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%4.4ld%2.2ld%2.2ld", year, month, day);
    copyCut(destination, text, 9);
}

}  // namespace

int FileServices::openFile(const std::string& path, int16_t mode, struct stat* opened) {
    int flags = O_CLOEXEC;
    auto sharing = regionlock::Kind::Shared;
    switch (mode) {
        case kRead:
            flags |= O_RDONLY;
            break;
        case kReadWrite:
            flags |= O_RDWR;
            break;
        case kExclusive:
            flags |= O_RDWR;
            sharing = regionlock::Kind::Exclusive;
            break;
        case kCreate:
            flags |= O_RDWR | O_CREAT;
            break;
        default:
            return -1;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return -1;
    // A directory opens for reading but reads nothing: taken for an empty file, it would tell
    // a usage question that no record names what is asked about.
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    // Callers treat a handle that is not positive as a failure.
    if (fd == 0) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0) return -1;
        fd = moved;
    }
    // The sharing mode is a lock on a range no record reaches: shared for the ordinary modes,
    // exclusive for packing, so each refuses the other. A file system without byte-range locks
    // opens without that protection, as it would without shared mode.
    if (!regionlock::tryLock(fd, kSharingLockOffset, 1, sharing) &&
        (errno == EAGAIN || errno == EACCES)) {
        ::close(fd);
        return -1;
    }
    // Truncation waits until the sharing lock is held, so a file being packed is left alone.
    if (mode == kCreate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    if (opened != nullptr) {
        if (!known || mode == kCreate) st = {};
        *opened = st;
    }
    return fd;
}

namespace {
// Where a record appended now goes: the end of the file rounded up to a whole record, so that a
// file cut short by a failed write does not shift every later record.
off_t nextWholeRecord(int handle, int32_t length, off_t* seenEnd) {
    const off_t end = ::lseek(handle, 0, SEEK_END);
    if (end < 0 || length <= 0) return -1;
    if (seenEnd != nullptr) *seenEnd = end;
    const off_t start = (end + length - 1) / length * length;
    return start > std::numeric_limits<int32_t>::max() ? -1 : start;
}
}  // namespace

int32_t FileServices::lockRecord(int handle, int32_t offset, int32_t length, int32_t recordSize,
                                 off_t* end, int readOnly) {
    if (recordSize <= 0) recordSize = length;
    if (!sharedMode)
        return offset != 0 ? offset : int32_t(nextWholeRecord(handle, recordSize, end));
    // A handle opened read only cannot hold a write lock; it takes the read lock, which still
    // keeps writers out.
    if (readOnly < 0) {
        const int flags = ::fcntl(handle, F_GETFL);
        if (flags < 0) return -1;  // no open file: no attempt can succeed
        readOnly = (flags & O_ACCMODE) == O_RDONLY ? 1 : 0;
    }
    if (handle <= 0) return -1;
    const auto kind = readOnly != 0 ? regionlock::Kind::Shared : regionlock::Kind::Exclusive;
    off_t lastEnd = -1;
    int failures = 0;
    for (;;) {
        off_t start = offset, from = offset;
        if (offset == 0) {
            start = nextWholeRecord(handle, recordSize, &from);
            if (start < 0) return -1;
            if (end != nullptr) *end = from;
            // Another workstation's append moved the end: a fresh set of attempts.
            if (start != lastEnd) {
                lastEnd = start;
                failures = 0;
            }
        }
        // A length short of a whole record is either a write cut short long ago or another
        // workstation's append still being written (the file grows a page at a time): the lock
        // reaches back to that length, so that it meets the writer's lock and waits for it.
        const off_t span = start + length - from;
        const auto once = [&] { return regionlock::tryLock(handle, from, span, kind); };
        if (once() || regionlock::poll(once)) {
            // An append that ended between finding the end and locking it took that place.
            if (offset != 0 || nextWholeRecord(handle, recordSize, end) == start) {
                if (from < start) regionlock::unlock(handle, from, start - from);
                return int32_t(start);
            }
            regionlock::unlock(handle, from, span);
            continue;
        }
        if (++failures >= kLockAttempts) return -1;
        delayMilliseconds(kLockDelayMs);
    }
}

int16_t FileServices::unlockRecord(int handle, int32_t offset, int32_t length) {
    if (!sharedMode) return 1;
    return regionlock::unlock(handle, offset, length) ? 0 : -1;
}

void FileServices::trimCopy(char* destination, const char* source, uint8_t trimLeading) {
    // Through the scratch buffer, so destination may be source itself.
    scratch_.assign(source);
    std::size_t begin = 0;
    if (trimLeading) {
        begin = scratch_.find_first_not_of(' ');
        if (begin == std::string::npos) begin = scratch_.size();
    }
    std::size_t end = scratch_.find_last_not_of(' ');
    end = end == std::string::npos ? 0 : end + 1;
    if (end < begin) end = begin;
    const std::size_t length = end - begin;
    std::memcpy(destination, scratch_.data() + begin, length);
    destination[length] = '\0';
}

void FileServices::trim(char* text, uint8_t trimLeading) {
    trimCopy(text, text, trimLeading);
}

void FileServices::roundMoney(float& value) {
    round(value, 2);
}

void FileServices::round(float& value, int16_t decimals) {
    const bool negative = value < 0.0f;
    float scale = 1.0f;
    for (int i = 0; i < decimals; ++i) scale *= 10.0f;
    // Held as a 4-byte float before its fraction is taken: values whose float form lies just
    // below a half round up (1.005 -> 1.01), as stored amounts always have.
    const float scaled = std::fabs(value) * scale;
    float whole = std::floor(scaled);
    if (scaled - whole >= 0.5f) whole += 1.0f;
    const float result = whole / scale;
    value = (negative && result != 0.0f) ? -result : result;
}

int16_t FileServices::daysBetween(const char* first, const char* second) {
    // Calendar arithmetic rather than a difference of local midnights: a daylight-saving change
    // in between would make a day 23 or 25 hours long and the division come out one short.
    const DateParts a = partsOf(first);
    const DateParts b = partsOf(second);
    const long days = daysFromCivil(b.year, b.month, b.day) - daysFromCivil(a.year, a.month, a.day);
    return int16_t(std::clamp<long>(days, std::numeric_limits<int16_t>::min(),
                                    std::numeric_limits<int16_t>::max()));
}

void FileServices::formatDate(char* destination, const char* date) {
    // Missing characters give empty fields, so an empty date reads "//".
    char work[11] = {};
    std::memcpy(work, date, strnlen(date, 10));
    std::snprintf(destination, 11, "%.2s/%.2s/%.4s", work + 4, work + 6, work);
}

void FileServices::formatDateInPlace(char* text) {
    formatDate(text, text);
}

void FileServices::dateToKeyCopy(char* destination, const char* entered) {
    enteredDateToKey(destination, entered);
}

void FileServices::dateToKey(char* text) {
    char key[9];
    enteredDateToKey(key, text);
    std::memcpy(text, key, sizeof key);
}

int32_t FileServices::dateToTime(const char* date) {
    const DateParts parts = partsOf(date);
    std::tm local{};
    local.tm_year = int(parts.year) - 1900;
    local.tm_mon = int(parts.month) - 1;
    local.tm_mday = int(parts.day);
    local.tm_isdst = -1;
    return int32_t(std::mktime(&local));
}

void FileServices::todayKey(char* destination) {
    formatToday(destination, true);
}

void FileServices::todayText(char* destination) {
    formatToday(destination, false);
}
