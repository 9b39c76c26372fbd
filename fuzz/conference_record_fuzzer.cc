// Conference records read from a CNAMES.@@@ of arbitrary bytes, with the record length of
// its header (a signed 16-bit number, as the run takes it) and conference positions up to
// far beyond its end: a record is read whole from its place or reported unreadable.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/conference_file.h"
#include "dos/dos_fs.h"
#include "fuzz_check.h"

namespace {

class BytesFile : public HostFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  int Read(char* buf, size_t n, size_t* got) override { return ReadAt(pos_, buf, n, got); }
  int Write(const char*, size_t) override { return 9; }
  int ReadAt(uint64_t offset, char* buf, size_t n, size_t* got) override {
    *got = offset >= bytes_.size() ? 0 : std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(buf, bytes_.data() + (offset >= bytes_.size() ? 0 : offset), *got);
    return 0;
  }
  int WriteAt(uint64_t, const char*, size_t) override { return 9; }
  int Size(uint64_t* size) override {
    *size = bytes_.size();
    return 0;
  }
  int Sync() override { return 0; }
  int Close() override { return 0; }

 private:
  std::string bytes_;
  uint64_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Bytes 0-1: a far conference position to try; the file is the rest.
  const int far_index = 1 + ((data[0] << 16) | (data[1] << 8));
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const int16_t record_length =
      static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
  RandomFile file(std::make_unique<BytesFile>(bytes), "CNAMES.@@@");
  for (int conf_index : {1, 2, 3, 4, 5, far_index, 32767, 1 << 20, 0, -1}) {
    ConferenceRecord record;
    const bool read = ReadConferenceRecord(file, conf_index, record_length, &record);
    if (!read) {
      for (char c : record.bytes) FUZZ_CHECK(c == ' ');
      continue;
    }
    FUZZ_CHECK(record_length > 0 && conf_index >= 1);
    const uint64_t offset = 2 + uint64_t(conf_index - 1) * uint64_t(record_length);
    FUZZ_CHECK(offset + kConferenceRecordSize <= bytes.size());
    FUZZ_CHECK(std::memcmp(record.bytes.data(), bytes.data() + offset, kConferenceRecordSize) == 0);
    for (const auto& [at, width] : {std::pair{conf_field::kName, conf_field::kNameWidth},
                                    {conf_field::kUploadDir, conf_field::kUploadDirWidth},
                                    {conf_field::kPrivateDir, conf_field::kPrivateDirWidth},
                                    {conf_field::kDirMenu, conf_field::kDirMenuWidth},
                                    {conf_field::kDirList, conf_field::kDirListWidth}}) {
      FUZZ_CHECK(at + width <= kConferenceRecordSize);
      const std::string trimmed = TrimTrailing(record.Field(at, width));
      FUZZ_CHECK(trimmed.size() <= width);
      FUZZ_CHECK(trimmed.empty() || (trimmed.back() != ' ' && trimmed.back() != '\0'));
    }
  }
  return 0;
}
