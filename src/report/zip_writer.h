// A zip archive of one file, deflated by zlib, in the form DOS-era unzip tools read: the
// sizes and CRC in the local header (no data descriptor), no zip64, "version needed" 2.0,
// the name stored as its CP437 bytes without the UTF-8 flag.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/byte_sink.h"

// zlib's default level, which the benchmark's floor uses too.
inline constexpr int kZipLevel = 6;

// The member is deflated in blocks of this many bytes, each on its own and primed with the
// last 32 KB of the one before, so that the blocks can be deflated on several cores at once;
// the block size, not the number of cores, decides where the blocks end, so the archive's
// bytes are the same on every machine.
inline constexpr size_t kZipBlockSize = 128 * 1024;

// A date and time as DOS keeps them in a directory entry: the date (year - 1980) << 9 |
// month << 5 | day, the time hour << 11 | minute << 5 | second / 2.
struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
};
// Dates before 1980 give 1 January 1980 0:00:00, after 2107 31 December 2107 23:59:58.
DosStamp DosStampOf(int year, int month, int day, int hour, int minute, int second);

// The processors this process may run on: the threads a ZipWriter deflates on by default.
unsigned ZipThreadsOfThisMachine();

// Writes the archive to `out` as the member's bytes come: the local header first, the
// deflated data, then the central directory; the local header's CRC and sizes are written
// over at the end. The blocks are deflated on up to `threads` threads (1: on the caller's
// own), two blocks per thread in memory; `out` is written only from the caller's thread.
// A member or an archive of 4 GB or more throws UnforeseenError 6, since only zip64 could
// hold it.
class ZipWriter {
 public:
  ZipWriter(RewritableSink& out, std::string_view name, DosStamp stamp,
            unsigned threads = ZipThreadsOfThisMachine());
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void Append(std::string_view bytes);
  // Room for the member's next bytes, at least one, for a caller to read them straight
  // into; Took(n) then takes the first n of them.
  std::span<char> Room();
  void Took(size_t n);
  // The rest of the deflated data, the central directory and the end record.
  void Finish();

 private:
  void Put(std::string_view bytes);

  class Blocks;
  RewritableSink& out_;
  std::string name_;
  DosStamp stamp_;
  std::unique_ptr<Blocks> blocks_;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;        // member bytes taken
  uint64_t compressed_ = 0;  // deflated bytes written
  uint64_t written_ = 0;     // archive bytes written
  bool finished_ = false;
};
