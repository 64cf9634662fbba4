#include "storage/Journal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "storage/Env.h"
#include "storage/RecordFileUi.h"
#include "storage/RegionLock.h"
#include "storage/TDataPaths.h"
#include "storage/UnixFile.h"

namespace journal {
namespace {

constexpr char kMagic[8] = {'K', 'V', 'J', 'N', 'L', 0, 1, 0};
constexpr off_t kStatesAt = 64;
// Slot fields.
constexpr off_t kPlanLengthAt = 0, kKindAt = 4, kStepsFlagAt = 6, kChecksumAt = 8,
                kMemoCountAt = 12;
constexpr off_t kClaimAt = 16, kClaimStateAt = 20, kImagesAt = 64;
constexpr off_t kHeldAt = 8064, kPlanAt = 8768;
constexpr off_t kStepsAt = kPlanAt + off_t(kPlanCapacity);
constexpr off_t kBlocksAt = kSlotSize - off_t(kBlocksRoom);
// A value for each line a document can hold (a receiving remembers one per serialized line).
constexpr std::size_t kMemoCapacity = 8192;
constexpr off_t kMemosAt = kBlocksAt - off_t(kMemoCapacity * 8);
constexpr std::size_t kStepSize = 24;
constexpr std::size_t kStepCapacity = (kMemosAt - kStepsAt) / kStepSize;
// Header: a byte per slot, 1 while the slot's index images are being written in place.
constexpr off_t kBlockStatesAt = kStatesAt + kSlots;
static_assert(kImagesAt + 2 * off_t(kMaxRecord) <= kHeldAt);
static_assert(kMemosAt + off_t(kMemoCapacity * 8) <= kBlocksAt);
// Locks, far past anything written.
constexpr off_t kOwnerBase = off_t(1) << 40;
constexpr off_t kRecoveryLock = kOwnerBase + 4096;

constexpr uint8_t kClaimed = 1, kDone = 2;
constexpr uint32_t kFailedStep = 2;

#pragma pack(push, 1)
struct Claim {
    int32_t step = 0;
    uint8_t state = 0;
    uint8_t zero[3]{};
    char file[16]{};
    int32_t offset = 0;
    int32_t size = 0;
    uint8_t reserved[16]{};
};
struct HeldFile {
    char name[12];
    int32_t offset;  // -1: a free entry
};
constexpr int kHeldFiles = 8;
static_assert(kHeldAt + off_t(kHeldFiles * sizeof(HeldFile)) <= kPlanAt);

struct BlocksHead {
    char file[16]{};
    uint32_t count = 0;
    uint32_t bytes = 0;  // head and images
};
struct ImageHead {
    int32_t offset;
    uint32_t size;
};

struct StepEntry {
    char file[16]{};
    int32_t offset = 0;
    uint32_t flags = 0;  // 1 an append, 2 a write that failed
};
#pragma pack(pop)
static_assert(sizeof(Claim) == kImagesAt - kClaimAt);
static_assert(sizeof(StepEntry) == kStepSize);

struct DoneStep {
    std::string file;
    int32_t offset;
    bool append;
    bool consumed = false;
};

struct Session {
    int slot = -1;
    bool replay = false;
    bool listed = true;
    int32_t steps = 0;
    std::vector<DoneStep> done;
    std::vector<double> memos;
    std::size_t memoCursor = 0;
};

struct State {
    int fd = -1;
    int slot = -1;
    bool durable = false;
    bool locksWork = true;
    // Opened where this workstation may not write it: it sees the slots, owns none, and
    // finishes nothing (see open).
    bool readOnly = false;
    unsigned char* map = nullptr;
    // The own slot, mapped: its claims and marks are stores to memory, which outlive the
    // process in the page cache as a write would, without a system call each.
    unsigned char* slotMap = nullptr;
    long faultPoint = 0;
    long points = 0;
};

State opened;
Session* current = nullptr;

std::map<uint16_t, Handler>& handlers() {
    static std::map<uint16_t, Handler> all;
    return all;
}

off_t slotAt(int slot) {
    return kHeaderSize + off_t(slot) * kSlotSize;
}

void point() {
    if (opened.faultPoint > 0 && ++opened.points == opened.faultPoint) ::_exit(99);
}

uint32_t checksum(std::span<const unsigned char> bytes) {
    uint32_t hash = 2166136261u;
    for (const unsigned char b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

bool put(off_t at, const void* bytes, std::size_t size) {
    const off_t own = opened.slot >= 0 ? slotAt(opened.slot) : 0;
    if (opened.slotMap && at >= own && at + off_t(size) <= own + kSlotSize) {
        std::memcpy(opened.slotMap + (at - own), bytes, size);
        return true;
    }
    if (opened.map && at + off_t(size) <= kHeaderSize) {
        std::memcpy(opened.map + at, bytes, size);
        return true;
    }
    return pwriteFull(opened.fd, bytes, size, at);
}

template <class T>
bool putValue(off_t at, const T& value) {
    return put(at, &value, sizeof value);
}

template <class T>
bool getValue(off_t at, T& value) {
    return preadExact(opened.fd, &value, sizeof value, at);
}

bool holdsPlan(int slot) {
    return opened.map[kStatesAt + slot] != 0;
}

bool holdsBlocks(int slot) {
    return __atomic_load_n(opened.map + kBlockStatesAt + slot, __ATOMIC_ACQUIRE) != 0;
}

bool setState(int slot, uint8_t state) {
    return putValue(kStatesAt + slot, state);
}

// Whether nobody holds the slot's owner byte: its workstation has ended.
bool ownerGone(int slot) {
    if (!opened.locksWork) return true;
    const off_t at = kOwnerBase + slot;
    const auto kind = opened.readOnly ? regionlock::Kind::Shared : regionlock::Kind::Exclusive;
    if (!regionlock::tryLock(opened.fd, at, 1, kind)) return false;
    regionlock::unlock(opened.fd, at, 1);
    return true;
}

bool foreignPlans() {
    for (int s = 0; s < kSlots; ++s)
        if (s != opened.slot && holdsPlan(s)) return true;
    return false;
}

std::string fileText(const char (&field)[16]) {
    return std::string(field, strnlen(field, sizeof field));
}

void setFileText(char (&field)[16], std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

void reportDamage(const std::string& text) {
    recordFileUi().reportDamage(std::string(kFileName) + " " + text);
}

std::vector<unsigned char> headerBytes() {
    std::vector<unsigned char> header(kHeaderSize, 0);
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    const int32_t slots = kSlots, size = kSlotSize;
    std::memcpy(header.data() + 8, &slots, 4);
    std::memcpy(header.data() + 12, &size, 4);
    return header;
}

// A header that is not the journal's own (cut, zero-filled, overwritten) leaves nothing of the
// slots to trust: it is named and the journal starts empty.
bool headerSound() {
    std::vector<unsigned char> header(kHeaderSize);
    if (!preadExact(opened.fd, header.data(), header.size(), 0)) return false;
    const std::vector<unsigned char> expected = headerBytes();
    if (std::memcmp(header.data(), expected.data(), 16) != 0) return false;
    for (std::size_t i = kBlockStatesAt + kSlots; i < header.size(); ++i)
        if (header[i] != 0) return false;
    for (int s = 0; s < kSlots; ++s)
        if (header[kStatesAt + s] > 1 || header[kBlockStatesAt + s] > 1) return false;
    return true;
}

// Only the header is written: a slot is read only while its state says it holds a plan.
bool makeAnew() {
    const std::vector<unsigned char> header = headerBytes();
    return put(0, header.data(), header.size());
}

class RecoveryLock {
  public:
    RecoveryLock() {
        if (!opened.locksWork) return;
        while (!regionlock::tryLock(opened.fd, kRecoveryLock, 1)) {
            if (errno != EAGAIN && errno != EACCES) return;
            delayMilliseconds(1);
        }
        held_ = true;
    }
    ~RecoveryLock() {
        if (held_) regionlock::unlock(opened.fd, kRecoveryLock, 1);
    }
    RecoveryLock(const RecoveryLock&) = delete;
    RecoveryLock& operator=(const RecoveryLock&) = delete;

  private:
    bool held_ = false;
};

bool mapOwnSlot() {
    {
        // Lengthens the file and never shortens it: other workstations have their slots mapped
        // (a length set from what was found before another's opening cut off their slots). The
        // slot's blocks are had now, so that a full disk refuses the opening rather than end a
        // save in mid-write. The lock keeps a fallback allocation from meeting another's.
        const RecoveryLock extending;
        if (::posix_fallocate(opened.fd, slotAt(opened.slot), kSlotSize) != 0) return false;
    }
    void* map = ::mmap(nullptr, kSlotSize, PROT_READ | PROT_WRITE, MAP_SHARED, opened.fd,
                       slotAt(opened.slot));
    if (map == MAP_FAILED) return false;
    opened.slotMap = static_cast<unsigned char*>(map);
    // Locks an ended workstation held in this slot before are not this one's.
    std::memset(opened.slotMap + kHeldAt, 0, kHeldFiles * sizeof(HeldFile));
    return true;
}

// The record of the slot's claim holds its after-image, or is given it: the step is done.
bool settleClaim(int slot, const Claim& claim) {
    if (claim.step <= 0 || claim.state != kClaimed) return true;
    if (claim.size <= 0 || std::size_t(claim.size) > kMaxRecord || claim.offset <= 0) return false;
    std::vector<unsigned char> after(claim.size), onFile(claim.size, 0);
    if (!preadExact(opened.fd, after.data(), after.size(), slotAt(slot) + kImagesAt + claim.size))
        return false;
    const UnixFile file(dataPath(fileText(claim.file).c_str()), O_RDWR);
    if (!file.ok()) return false;
    const ssize_t got = file.readAt(onFile.data(), onFile.size(), claim.offset);
    if (got != claim.size || onFile != after) {
        if (!file.writeAll(after.data(), after.size(), claim.offset)) return false;
    }
    return putValue(slotAt(slot) + kClaimStateAt, kDone);
}

bool loadSession(int slot, Session& session, const Claim& claim, bool listed) {
    session.slot = slot;
    session.replay = true;
    session.listed = listed;
    session.steps = claim.step;
    if (claim.step < 0 || (listed && std::size_t(claim.step) > kStepCapacity)) return false;
    for (int32_t i = 0; listed && i < claim.step; ++i) {
        StepEntry entry;
        if (!getValue(slotAt(slot) + kStepsAt + off_t(i) * off_t(kStepSize), entry)) return false;
        if ((entry.flags & kFailedStep) != 0) continue;
        session.done.push_back({fileText(entry.file), entry.offset, (entry.flags & 1) != 0});
    }
    uint32_t memos = 0;
    if (!getValue(slotAt(slot) + kMemoCountAt, memos) || memos > kMemoCapacity) return false;
    for (uint32_t i = 0; i < memos; ++i) {
        double value = 0;
        if (!getValue(slotAt(slot) + kMemosAt + off_t(i) * 8, value)) return false;
        session.memos.push_back(value);
    }
    return true;
}

// A plan longer than the slot's room goes whole into a file of its own beside the journal,
// named by the slot, in place before the slot says it holds a plan.
std::string spillPath(int slot) {
    char name[24];
    std::snprintf(name, sizeof name, "KORVANE.J%02d", slot);
    return dataPath(name);
}

bool spillPlan(int slot, const std::vector<unsigned char>& plan) {
    const std::string path = spillPath(slot);
    const std::string temporary = path + ".new";
    bool written = false;
    {
        const UnixFile file(temporary, O_RDWR | O_CREAT | O_TRUNC, 0666);
        written = file.ok() && file.writeAll(plan.data(), plan.size(), 0) &&
                  (!opened.durable || ::fsync(file.fd()) == 0);
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool readSpilledPlan(int slot, uint32_t length, std::vector<unsigned char>& plan) {
    const UnixFile file(spillPath(slot), O_RDONLY);
    if (!file.ok()) return false;
    plan.resize(length);
    return file.readAt(plan.data(), plan.size(), 0) == ssize_t(length);
}

// Finishes the save left in the slot: 1 done (the slot emptied), -1 left for later.
int16_t finishSlot(int slot) {
    const off_t at = slotAt(slot);
    uint32_t length = 0, sum = 0;
    uint16_t kind = 0;
    uint8_t unlisted = 0;
    Claim claim;
    if (!getValue(at + kPlanLengthAt, length) || !getValue(at + kKindAt, kind) ||
        !getValue(at + kStepsFlagAt, unlisted) || !getValue(at + kChecksumAt, sum) ||
        !getValue(at + kClaimAt, claim))
        return -1;
    std::vector<unsigned char> plan;
    bool planRead = false;
    if (length <= kPlanCapacity) {
        plan.resize(length);
        planRead = preadExact(opened.fd, plan.data(), plan.size(), at + kPlanAt);
    } else {
        planRead = readSpilledPlan(slot, length, plan);
    }
    planRead = planRead && checksum(plan) == sum;
    const auto handler = handlers().find(kind);
    if (!planRead || handler == handlers().end()) {
        reportDamage("slot " + std::to_string(slot) +
                     ": a save left there cannot be read; it is given up.");
        return setState(slot, 0) ? 1 : -1;
    }
    Session session;
    if (!settleClaim(slot, claim) || !loadSession(slot, session, claim, unlisted == 0)) return -1;
    Session* const outer = current;
    current = &session;
    const bool finished = handler->second(plan);
    current = outer;
    if (!finished || !setState(slot, 0)) return -1;
    if (length > kPlanCapacity) ::unlink(spillPath(slot).c_str());
    return 1;
}

}  // namespace

void registerKind(uint16_t kind, Handler handler) {
    handlers()[kind] = std::move(handler);
}

namespace {

// Whether the slots are in sight: a journal opened, read only or not.
bool watching() {
    return opened.fd >= 0 && opened.map != nullptr;
}

void setBlockState(int slot, uint8_t state) {
    __atomic_store_n(opened.map + kBlockStatesAt + slot, state, __ATOMIC_RELEASE);
}

// Index images that cannot be read tell nothing of what was written: named and given up.
void giveUpBlocks(int slot) {
    reportDamage("slot " + std::to_string(slot) +
                 ": index changes left there cannot be read; they are given up.");
    setBlockState(slot, 0);
}

// The index images a slot holds, checked as far as their sizes go; false when they do not read
// as written.
bool readBlocks(int slot, std::string& file, std::vector<unsigned char>& area) {
    BlocksHead head;
    if (!getValue(slotAt(slot) + kBlocksAt, head) || head.bytes < sizeof head ||
        head.bytes > kBlocksRoom)
        return false;
    area.resize(head.bytes);
    if (!preadExact(opened.fd, area.data(), area.size(), slotAt(slot) + kBlocksAt)) return false;
    file = fileText(head.file);
    std::size_t at = sizeof head;
    for (uint32_t i = 0; i < head.count; ++i) {
        ImageHead image;
        if (area.size() - at < sizeof image) return false;
        std::memcpy(&image, area.data() + at, sizeof image);
        at += sizeof image;
        if (image.offset < 0 || image.size == 0 || area.size() - at < image.size) return false;
        at += image.size;
    }
    return at == area.size() && !file.empty() && file.find('/') == std::string::npos;
}

bool writeImages(const std::vector<unsigned char>& area, const BlockWriter& write) {
    BlocksHead head;
    std::memcpy(&head, area.data(), sizeof head);
    std::size_t at = sizeof head;
    for (uint32_t i = 0; i < head.count; ++i) {
        ImageHead image;
        std::memcpy(&image, area.data() + at, sizeof image);
        at += sizeof image;
        if (!write(image.offset, area.data() + at, image.size)) return false;
        at += image.size;
    }
    return true;
}

// At the opening: writes the images of an ended workstation's index operation into the index
// (under the recovery lock). Every workstation's lock of an index starts at its byte 0, so
// holding that byte keeps every operation on it out meanwhile.
void redoLeftBlocks(int slot) {
    std::string file;
    std::vector<unsigned char> area;
    if (!readBlocks(slot, file, area)) {
        giveUpBlocks(slot);
        return;
    }
    const UnixFile index(dataPath(file.c_str()), O_RDWR);
    if (!index.ok()) {
        // The index is gone (made anew since): nothing of the tree the images belong to is left.
        if (errno == ENOENT) setBlockState(slot, 0);
        return;
    }
    bool locked = false;
    while (!(locked = regionlock::tryLock(index.fd(), 0, 1, regionlock::Kind::Exclusive)) &&
           (errno == EAGAIN || errno == EACCES))
        delayMilliseconds(1);
    // Another workstation that locked the index meanwhile has written them already.
    if (holdsBlocks(slot) &&
        writeImages(area, [&](int32_t offset, const unsigned char* bytes, std::size_t size) {
            return index.writeAll(bytes, size, offset);
        }))
        setBlockState(slot, 0);
    if (locked) regionlock::unlock(index.fd(), 0, 1);
}

// A journal this workstation may not write: its records are kept from use while another's
// save stands unfinished, as it can finish none.
bool openToRead(const std::string& path) {
    opened.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened.fd < 0 || !headerSound()) {
        close();
        return false;
    }
    void* map = ::mmap(nullptr, kHeaderSize, PROT_READ, MAP_SHARED, opened.fd, 0);
    if (map == MAP_FAILED) {
        close();
        return false;
    }
    opened.map = static_cast<unsigned char*>(map);
    opened.readOnly = true;
    return false;
}

}  // namespace

bool isOpen() {
    return opened.fd >= 0 && opened.slot >= 0;
}

int ownSlot() {
    return isOpen() ? opened.slot : -1;
}

// A journal inherited from a parent process is let go without unlocking: the parent's slot
// stays the parent's.
void close() {
    if (opened.map) ::munmap(opened.map, kHeaderSize);
    if (opened.slotMap) ::munmap(opened.slotMap, kSlotSize);
    if (opened.fd >= 0) ::close(opened.fd);
    opened = State{};
    current = nullptr;
}

bool open(bool durable) {
    close();
    opened.durable = durable;
    if (const char* fault = std::getenv("KV_FAULT_POINT")) opened.faultPoint = std::atol(fault);
    const std::string path = dataPath(kFileName);
    const std::vector<unsigned char> header = headerBytes();
    if (!createLinked(path, header.data(), header.size())) return false;
    opened.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (opened.fd < 0) return errno == EACCES || errno == EROFS ? openToRead(path) : false;
    {
        const RecoveryLock recovery;
        if (!headerSound()) {
            reportDamage("is damaged: the saves it held cannot be trusted; it is started anew.");
            if (!makeAnew()) {
                close();
                return false;
            }
        }
    }
    void* map = ::mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, opened.fd, 0);
    if (map == MAP_FAILED) {
        close();
        return false;
    }
    opened.map = static_cast<unsigned char*>(map);
    for (int s = 0; s < kSlots && opened.slot < 0; ++s) {
        if (holdsPlan(s) || holdsBlocks(s)) continue;
        if (regionlock::tryLock(opened.fd, kOwnerBase + s, 1)) {
            opened.slot = s;
        } else if (errno != EAGAIN && errno != EACCES) {
            // No byte locks here: one workstation only, which owns the first empty slot.
            opened.locksWork = false;
            opened.slot = s;
        }
    }
    if (opened.slot < 0 || !mapOwnSlot()) {
        close();
        return false;
    }
    const RecoveryLock recovery;
    for (int s = 0; s < kSlots; ++s)
        if (s != opened.slot && holdsBlocks(s) && ownerGone(s)) redoLeftBlocks(s);
    return true;
}

bool logBlocks(const char* fileName, std::span<const BlockImage> images) {
    if (!isOpen() || opened.readOnly || !opened.slotMap) return false;
    std::size_t total = sizeof(BlocksHead);
    for (const BlockImage& image : images) total += sizeof(ImageHead) + image.size;
    if (total > kBlocksRoom || std::strlen(fileName) >= sizeof BlocksHead::file) return false;
    unsigned char* at = opened.slotMap + kBlocksAt;
    BlocksHead head;
    setFileText(head.file, fileName);
    head.count = uint32_t(images.size());
    head.bytes = uint32_t(total);
    std::memcpy(at, &head, sizeof head);
    at += sizeof head;
    for (const BlockImage& image : images) {
        const ImageHead ih{image.offset, uint32_t(image.size)};
        std::memcpy(at, &ih, sizeof ih);
        std::memcpy(at + sizeof ih, image.bytes, image.size);
        at += sizeof ih + image.size;
    }
    setBlockState(opened.slot, 1);
    return true;
}

void blocksWritten() {
    setBlockState(opened.slot, 0);
}

void blockPoint() {
    point();
}

void dropBlocks(const char* fileName) {
    if (!watching() || opened.readOnly) return;
    for (int s = 0; s < kSlots; ++s) {
        if (s == opened.slot || !holdsBlocks(s)) continue;
        std::string file;
        std::vector<unsigned char> area;
        if (readBlocks(s, file, area) && file == fileName) setBlockState(s, 0);
    }
}

bool blocksLeft() {
    if (!watching()) return false;
    for (int s = 0; s < kSlots; ++s)
        if (s != opened.slot && holdsBlocks(s)) return true;
    return false;
}

void redoBlocks(const char* fileName, const BlockWriter& write) {
    if (!watching() || opened.readOnly) return;
    for (int s = 0; s < kSlots; ++s) {
        if (s == opened.slot || !holdsBlocks(s)) continue;
        std::string file;
        std::vector<unsigned char> area;
        if (!readBlocks(s, file, area)) {
            if (ownerGone(s)) giveUpBlocks(s);
            continue;
        }
        // Its workstation wrote them only while it held the lock had here: it has ended, though
        // its slot's owner byte may not have been let go yet.
        if (file == fileName && writeImages(area, write)) setBlockState(s, 0);
    }
}

int16_t recoverOrphans() {
    if (!watching() || (current && current->replay) || !foreignPlans()) return 1;
    if (opened.readOnly) {
        for (int s = 0; s < kSlots; ++s)
            if (holdsPlan(s) && ownerGone(s)) return -1;
        return 1;
    }
    const RecoveryLock recovery;
    int16_t result = 1;
    for (int s = 0; s < kSlots; ++s) {
        if (s == opened.slot || !holdsPlan(s) || !ownerGone(s)) continue;
        if (finishSlot(s) != 1) result = -1;
    }
    return result;
}

namespace {

HeldFile* heldFiles() {
    return opened.slotMap ? reinterpret_cast<HeldFile*>(opened.slotMap + kHeldAt) : nullptr;
}

bool sameName(const char (&name)[12], const char* fileName) {
    return std::strncmp(name, fileName, sizeof name) == 0;
}

// Whether the slot's workstation holds (or held when it ended) the lock of that record.
bool holdsLockOf(int slot, const char* fileName, int32_t offset) {
    HeldFile held[kHeldFiles];
    if (!getValue(slotAt(slot) + kHeldAt, held)) return false;
    for (const HeldFile& h : held)
        if (h.offset == offset && sameName(h.name, fileName)) return true;
    return false;
}

}  // namespace

void locked(const char* fileName, int32_t offset) {
    HeldFile* held = heldFiles();
    if (!held) return;
    for (int i = 0; i < kHeldFiles; ++i) {
        if (held[i].offset > 0) continue;
        std::memset(held[i].name, 0, sizeof held[i].name);
        std::memcpy(held[i].name, fileName, strnlen(fileName, sizeof held[i].name));
        held[i].offset = offset;
        return;
    }
}

void unlocked(const char* fileName, int32_t offset) {
    HeldFile* held = heldFiles();
    if (!held) return;
    for (int i = 0; i < kHeldFiles; ++i) {
        if (held[i].offset == offset && sameName(held[i].name, fileName)) {
            held[i].offset = -1;
            return;
        }
    }
}

bool clearFor(const char* fileName, int32_t offset) {
    if (!watching() || !opened.locksWork || (current && current->replay)) return true;
    for (int s = 0; s < kSlots; ++s) {
        if (s == opened.slot || !holdsPlan(s)) continue;
        if (ownerGone(s)) return false;
        // The lock just had here is the one it holds: its workstation is ending.
        if (holdsLockOf(s, fileName, offset)) return false;
        Claim claim;
        // A claim not marked done on a record of this file while its lock is had here: its
        // workstation is ending.
        if (getValue(slotAt(s) + kClaimAt, claim) && claim.state == kClaimed &&
            fileText(claim.file) == fileName)
            return false;
    }
    return true;
}

int16_t settleFor(const char* fileName, int32_t offset) {
    for (;;) {
        if (recoverOrphans() != 1) return -1;
        if (clearFor(fileName, offset)) return 1;
        delayMilliseconds(1);
    }
}

Save::Save(uint16_t kind, const std::vector<unsigned char>& plan, Steps steps) {
    if (!isOpen() || current || plan.size() > UINT32_MAX) return;
    const off_t at = slotAt(opened.slot);
    spilled_ = plan.size() > kPlanCapacity;
    unsigned char fields[kImagesAt] = {};
    const uint32_t length = uint32_t(plan.size());
    const uint32_t sum = checksum(plan);
    std::memcpy(fields + kPlanLengthAt, &length, 4);
    std::memcpy(fields + kKindAt, &kind, 2);
    fields[kStepsFlagAt] = uint8_t(steps);
    std::memcpy(fields + kChecksumAt, &sum, 4);
    const bool placed =
        spilled_ ? spillPlan(opened.slot, plan) : put(at + kPlanAt, plan.data(), plan.size());
    if (!placed || !put(at, fields, sizeof fields)) return;
    point();
    if (opened.durable) ::msync(opened.slotMap, kSlotSize, MS_SYNC);
    if (!setState(opened.slot, 1)) return;
    if (opened.durable) ::msync(opened.map, kHeaderSize, MS_SYNC);
    point();
    current = new Session{opened.slot, false, steps == Steps::listed, 0, {}, {}, 0};
    active_ = true;
}

Save::~Save() {
    if (!active_) return;
    setState(opened.slot, 0);
    if (spilled_) ::unlink(spillPath(opened.slot).c_str());
    delete current;
    current = nullptr;
}

bool recording() {
    return current != nullptr;
}

bool replaying() {
    return current != nullptr && current->replay;
}

int32_t doneAppend(const char* fileName) {
    if (!replaying()) return -1;
    for (DoneStep& step : current->done) {
        if (step.consumed || !step.append || step.file != fileName) continue;
        step.consumed = true;
        return step.offset;
    }
    return -1;
}

int32_t write(const char* fileName, int fd, int32_t offset, const unsigned char* bytes,
              std::size_t size, bool append, const unsigned char* before) {
    Session& session = *current;
    if (session.replay) {
        if (append) {
            const int32_t done = doneAppend(fileName);
            if (done > 0) return done;
        } else {
            for (DoneStep& step : session.done) {
                if (step.consumed || step.offset != offset || step.file != fileName) continue;
                step.consumed = true;
                return offset;
            }
        }
    }
    if (size > kMaxRecord || (session.listed && std::size_t(session.steps) >= kStepCapacity))
        return -1;
    const off_t at = slotAt(session.slot);
    const int32_t step = ++session.steps;
    StepEntry entry;
    setFileText(entry.file, fileName);
    entry.offset = offset;
    entry.flags = append ? 1 : 0;
    const off_t entryAt = at + kStepsAt + off_t(step - 1) * off_t(kStepSize);
    std::vector<unsigned char> claimBytes(sizeof(Claim) + 2 * size, 0);
    Claim claim;
    claim.step = step;
    claim.state = kClaimed;
    setFileText(claim.file, fileName);
    claim.offset = offset;
    claim.size = int32_t(size);
    std::memcpy(claimBytes.data(), &claim, sizeof claim);
    if (before) {
        std::memcpy(claimBytes.data() + sizeof claim, before, size);
    } else if (!append) {
        preadFull(fd, claimBytes.data() + sizeof claim, size, offset);
    }
    std::memcpy(claimBytes.data() + sizeof claim + size, bytes, size);
    if ((session.listed && !putValue(entryAt, entry)) ||
        !put(at + kClaimAt, claimBytes.data(), claimBytes.size()))
        return -1;
    point();
    const bool written = pwriteFull(fd, bytes, size, offset);
    point();
    if (!written && session.listed) {
        // Never settled into the record later: the caller has taken the failure back.
        entry.flags |= kFailedStep;
        putValue(entryAt, entry);
    }
    putValue(at + kClaimStateAt, kDone);
    point();
    return written ? offset : -1;
}

int32_t writeRun(const char* fileName, int fd, int32_t offset, const unsigned char* bytes,
                 std::size_t size, int32_t count) {
    Session& session = *current;
    if (session.replay || size == 0 || size > kMaxRecord || count < 0) return 0;
    // A claim's images hold kMaxRecord bytes each: the run goes in pieces that fit.
    const int32_t perClaim = int32_t(kMaxRecord / size);
    const off_t at = slotAt(session.slot);
    std::vector<unsigned char> claimBytes;
    for (int32_t first = 0; first < count;) {
        const int32_t n = std::min(perClaim, count - first);
        const std::size_t length = std::size_t(n) * size;
        const int32_t pieceAt = offset + first * int32_t(size);
        const unsigned char* piece = bytes + std::size_t(first) * size;
        if (session.listed && std::size_t(session.steps) + std::size_t(n) > kStepCapacity)
            return first;
        const int32_t firstStep = session.steps + 1;
        session.steps += n;
        StepEntry entry;
        setFileText(entry.file, fileName);
        entry.flags = 1;
        const auto entryAt = [&](int32_t step) {
            return at + kStepsAt + off_t(step - 1) * off_t(kStepSize);
        };
        for (int32_t i = 0; session.listed && i < n; ++i) {
            entry.offset = pieceAt + i * int32_t(size);
            if (!putValue(entryAt(firstStep + i), entry)) return first;
        }
        // The claim covers the piece as one record: settled, it is written whole, and its steps
        // all count as done. Appended, nothing stood there before.
        Claim claim;
        claim.step = session.steps;
        claim.state = kClaimed;
        setFileText(claim.file, fileName);
        claim.offset = pieceAt;
        claim.size = int32_t(length);
        claimBytes.assign(sizeof(Claim) + 2 * length, 0);
        std::memcpy(claimBytes.data(), &claim, sizeof claim);
        std::memcpy(claimBytes.data() + sizeof claim + length, piece, length);
        if (!put(at + kClaimAt, claimBytes.data(), claimBytes.size())) return first;
        point();
        const bool written = pwriteFull(fd, piece, length, pieceAt);
        point();
        if (!written && session.listed) {
            entry.flags |= kFailedStep;
            for (int32_t i = 0; i < n; ++i) {
                entry.offset = pieceAt + i * int32_t(size);
                putValue(entryAt(firstStep + i), entry);
            }
        }
        putValue(at + kClaimStateAt, kDone);
        point();
        if (!written) return first;
        first += n;
    }
    return count;
}

namespace {

double rememberValue(double value) {
    if (!current) return value;
    Session& session = *current;
    if (session.memoCursor < session.memos.size()) return session.memos[session.memoCursor++];
    if (session.memos.size() >= kMemoCapacity) return value;
    const off_t at = slotAt(session.slot);
    session.memos.push_back(value);
    ++session.memoCursor;
    const uint32_t count = uint32_t(session.memos.size());
    putValue(at + kMemosAt + off_t(count - 1) * 8, value);
    putValue(at + kMemoCountAt, count);
    return value;
}

}  // namespace

float remember(float value) {
    return float(rememberValue(value));
}

int32_t remember(int32_t value) {
    return int32_t(rememberValue(value));
}

void indexStep() {
    if (current) point();
}

}  // namespace journal
