/*
 * Turns one directory's counters into a fixed-size record and back, and decides from file stamps
 * whether stored figures may stand in for a fresh count. CountSourceOf compares the DIR file with
 * its header file; the resulting count source tells TransferDirStats whether to write the record
 * or read it. The counters passed in are both source and destination, and a read changes them only
 * once the whole record has proved usable.
 */
#include "conference/stats_file.h"

#include "base/run_stamp.h"

namespace {

constexpr int64_t kMaxStoredFiles = 32767;
constexpr int64_t kMaxStoredBytes = 2147483647;
constexpr int64_t kMinStoredBytes = -2147483647 - 1;

// Shifting makes the layout independent of the host's byte order. At width 2 only the low half is
// kept, so -1 goes out as FF FF. The string must already reach offset + width.
void PutLittleEndian(std::string* out, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) (*out)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

int64_t GetSigned(std::string_view bytes, size_t offset, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    // Without the step through uint8_t, a byte of 0x80 or above could sign-extend and set the
    // higher bits too.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  }
  // Narrowing to 16 bits first makes bit 15 the sign: 0xFFFF comes back as -1, not 65535.
  if (width == 2) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(value);
}

// A negative sum within range is stored unchanged; DecodeDirStats refuses it just as it does -1.
int64_t StoredBytes(int64_t sum) {
  return (sum > kMaxStoredBytes || sum < kMinStoredBytes) ? -1 : sum;
}

int64_t StoredFiles(int64_t count) { return (count > kMaxStoredFiles || count < 0) ? -1 : count; }

// Day number and seconds since midnight of a file's time stamp; false when it cannot be read.
bool StampOf(const DosFs::FileStamp& stamp, int32_t* day, int32_t* seconds) {
  const FileDate& date = stamp.date;
  const FileTimeOfDay& time = stamp.time;
  if (date.month < 1 || date.month > 12 || time.hour < 0) return false;
  *day = DayNumber(date.month, date.day, date.year);
  *seconds = time.hour * 3600 + time.minute * 60 + time.second;
  return true;
}

}  // namespace

// Directory 1 gives (1 + 1) * 18 = 36, just past the first two records.
uint64_t DirStatsOffset(int dir_number) {
  return static_cast<uint64_t>(dir_number + 1) * kDirStatsRecordSize;
}

std::string EncodeDirStats(const DirCounters& c) {
  std::string record(kDirStatsRecordSize, '\0');
  using namespace stats_field;
  PutLittleEndian(&record, kOnlineBytes,
                  static_cast<uint32_t>(StoredBytes(c.DirBytes[kSlotOnline])), 4);
  PutLittleEndian(&record, kOffLineBytes,
                  static_cast<uint32_t>(StoredBytes(c.DirBytes[kSlotOffLine])), 4);
  PutLittleEndian(&record, kDeletedBytes,
                  static_cast<uint32_t>(StoredBytes(c.DirBytes[kSlotDeleted])), 4);
  PutLittleEndian(&record, kOnlineFiles,
                  static_cast<uint32_t>(StoredFiles(c.DirFiles[kSlotOnline])), 2);
  PutLittleEndian(&record, kOffLineFiles,
                  static_cast<uint32_t>(StoredFiles(c.DirFiles[kSlotOffLine])), 2);
  PutLittleEndian(&record, kDeletedFiles,
                  static_cast<uint32_t>(StoredFiles(c.DirFiles[kSlotDeleted])), 2);
  return record;
}

bool DecodeDirStats(std::string_view bytes, DirCounters* c) {
  if (bytes.size() < kDirStatsRecordSize) return false;
  using namespace stats_field;
  const int64_t online_bytes = GetSigned(bytes, kOnlineBytes, 4);
  const int64_t offline_bytes = GetSigned(bytes, kOffLineBytes, 4);
  const int64_t deleted_bytes = GetSigned(bytes, kDeletedBytes, 4);
  const int64_t online_files = GetSigned(bytes, kOnlineFiles, 2);
  const int64_t offline_files = GetSigned(bytes, kOffLineFiles, 2);
  const int64_t deleted_files = GetSigned(bytes, kDeletedFiles, 2);
  // One negative field rejects the whole record before any counter is set, so stored and freshly
  // counted figures never mix.
  if (online_bytes < 0 || offline_bytes < 0 || deleted_bytes < 0 || online_files < 0 ||
      offline_files < 0 || deleted_files < 0) {
    return false;
  }
  c->DirBytes[kSlotOnline] = online_bytes;
  c->DirBytes[kSlotOffLine] = offline_bytes;
  c->DirBytes[kSlotDeleted] = deleted_bytes;
  c->DirFiles[kSlotOnline] = online_files;
  c->DirFiles[kSlotOffLine] = offline_files;
  c->DirFiles[kSlotDeleted] = deleted_files;
  return true;
}

std::string StatsFileName(const Settings& settings, int conf_index) {
  return settings.stats_folder + std::to_string(conf_index) + ".DAT";
}

void OpenStatsFile(RunState& run) {
  const std::string name = StatsFileName(run.settings, run.ConfIndex);
  // Must be asked before OpenRandom, which creates a missing file and would make the answer true
  // regardless.
  run.StatsFileExisted = run.fs.FileExists(name);
  run.stats_file = run.fs.OpenRandom(name, DosFs::Access::kReadWrite);
}

void CheckCountSource(DosFs& fs, std::string_view dir_file_path, std::string_view header_path,
                      int* count_source) {
  // One look at each file tells its presence, date and time.
  const DosFs::FileStamp dir = fs.Stamp(dir_file_path);
  // Returning here keeps the caller's value, where CountSourceOf would give 0.
  if (dir.presence != FilePresence::kData) return;
  *count_source = CountSourceOf(dir, fs.Stamp(header_path));
}

int CountSourceOf(const DosFs::FileStamp& dir, const DosFs::FileStamp& header) {
  if (dir.presence != FilePresence::kData || header.presence != FilePresence::kData) return 0;
  int32_t header_day = 0, header_seconds = 0, dir_day = 0, dir_seconds = 0;
  if (!StampOf(header, &header_day, &header_seconds)) return 0;
  if (!StampOf(dir, &dir_day, &dir_seconds)) return 0;
  // The header must be strictly newer: on the same day 36001 against 36000 seconds gives 1, but
  // equal stamps give 0 and so a new count.
  return header_day > dir_day || (header_day == dir_day && header_seconds > dir_seconds) ? 1 : 0;
}

bool TransferDirStats(RandomFile& file, int count_source, int dir_number, DirCounters* counters) {
  const uint64_t offset = DirStatsOffset(dir_number);
  if (count_source == 0) {
    file.WriteAt(offset, EncodeDirStats(*counters));
    return true;
  }
  if (count_source != 1) return true;
  std::string record(kDirStatsRecordSize, '\0');
  const size_t got = file.ReadAt(offset, record.data(), record.size());
  // Only the bytes actually read are passed on; otherwise the zero fill after a short read would
  // pass for genuine zero counts.
  return DecodeDirStats(std::string_view(record.data(), got), counters);
}
