// A zip archive of one file, deflated by zlib, in the form DOS-era unzip tools read: the
// sizes and CRC in the local header (no data descriptor), no zip64, "version needed" 2.0,
// the name stored as its CP437 bytes without the UTF-8 flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/byte_sink.h"

// zlib's default level, which the benchmark's floor uses too.
inline constexpr int kZipLevel = 6;

// A date and time as DOS keeps them in a directory entry: the date (year - 1980) << 9 |
// month << 5 | day, the time hour << 11 | minute << 5 | second / 2.
struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
};
// Dates before 1980 give 1 January 1980 0:00:00, after 2107 31 December 2107 23:59:58.
DosStamp DosStampOf(int year, int month, int day, int hour, int minute, int second);

// Writes the archive to `out` as the member's bytes come: the local header first, the
// deflated data, then the central directory; the local header's CRC and sizes are written
// over at the end. A member or an archive of 4 GB or more throws UnforeseenError 6, since
// only zip64 could hold it.
class ZipWriter {
 public:
  ZipWriter(RewritableSink& out, std::string_view name, DosStamp stamp);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void Append(std::string_view bytes);
  // The rest of the deflated data, the central directory and the end record.
  void Finish();

 private:
  void Deflate(std::string_view bytes, bool finish);
  void Put(std::string_view bytes);

  struct Stream;
  RewritableSink& out_;
  std::string name_;
  DosStamp stamp_;
  std::unique_ptr<Stream> stream_;
  std::string chunk_;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;        // member bytes taken
  uint64_t compressed_ = 0;  // deflated bytes written
  uint64_t written_ = 0;     // archive bytes written
  bool finished_ = false;
};
