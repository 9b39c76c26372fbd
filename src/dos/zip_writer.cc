/*
 * Builds a zip archive of a single member as a stream, without holding the member in memory. The
 * constructor writes a local header with zeros for CRC and sizes, Append adds to the CRC and plain
 * size and deflates, and Finish flushes zlib, fills in those zeros and adds the central directory
 * and end record. Everything but that fill-in goes through Put, so written_ is the archive's
 * length so far and gives Finish the directory's offset.
 */
#include "dos/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "dos/unforeseen_error.h"

namespace {

// Stored on disk; do not change.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint16_t kVersion20 = 20;  // needed, and made by (high byte 0: MS-DOS)
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kInternalText = 1;  // the member is text
constexpr uint32_t kExternalArchiveBit = 0x20;
// The fields before the CRC take 4 + 2 + 2 + 2 + 2 + 2 = 14 bytes, so a change to the header's
// order moves this too.
constexpr size_t kLocalCrcOffset = 14;         // CRC, compressed and plain sizes follow
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;  // the largest size without zip64
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kMaxInput = size_t{1} << 30;  // what one zlib call takes

void Put16(std::string* s, uint16_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The limit itself is refused as well, since 0xFFFFFFFF in a 32-bit size field tells readers to
// look for a zip64 value.
uint32_t Zip32(uint64_t value, const char* what) {
  if (value >= kZip32Limit)
    throw UnforeseenError{kErrOverflow, std::string(what) + " too large for a zip archive"};
  return static_cast<uint32_t>(value);
}

}  // namespace

// Defined here so that the header needs no zlib include.
struct ZipWriter::Stream {
  z_stream z{};
};

DosStamp DosStampOf(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return DosStampOf(1980, 1, 1, 0, 0, 0);
  // The year has seven bits, so 1980 + 127 = 2107 is the last that fits.
  if (year > 2107) return DosStampOf(2107, 12, 31, 23, 59, 58);
  DosStamp stamp;
  // For 15 March 2024, 13:45:31, the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the time 13 << 11
  // | 45 << 5 | 15 = 0x6DAF; the odd second is lost and reads back as 30.
  stamp.date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  stamp.time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return stamp;
}

ZipWriter::ZipWriter(RewritableSink& out, std::string_view name, DosStamp stamp)
    : out_(out), name_(name), stamp_(stamp), stream_(std::make_unique<Stream>()) {
  if (name_.size() > std::numeric_limits<uint16_t>::max()) {
    throw UnforeseenError{kErrIllegalFunction, "zip member name too long"};
  }
  // Negative window bits ask zlib for raw deflate data, without its own header and checksum, which
  // is the form a zip member holds.
  if (deflateInit2(&stream_->z, kZipLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    stream_.reset();
    throw UnforeseenError{kErrOutOfMemory, "starting the deflate of " + name_};
  }
  crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  chunk_.resize(kChunkSize);
  // The CRC and the sizes are written over when the data is done.
  std::string header;
  Put32(&header, kLocalHeaderSignature);
  Put16(&header, kVersion20);
  Put16(&header, 0);  // flags: no data descriptor, no UTF-8 name
  Put16(&header, kMethodDeflated);
  Put16(&header, stamp_.time);
  Put16(&header, stamp_.date);
  Put32(&header, 0);  // CRC
  Put32(&header, 0);  // compressed size
  Put32(&header, 0);  // plain size
  Put16(&header, static_cast<uint16_t>(name_.size()));
  Put16(&header, 0);  // no extra field
  header += name_;
  Put(header);
}

// Only frees zlib's state: an archive whose Finish was not called has no central directory.
ZipWriter::~ZipWriter() {
  if (stream_) deflateEnd(&stream_->z);
}

void ZipWriter::Put(std::string_view bytes) {
  out_.Append(bytes);
  written_ += bytes.size();
}

void ZipWriter::Append(std::string_view bytes) {
  if (finished_) throw UnforeseenError{kErrIllegalFunction, "zip archive already finished"};
  while (!bytes.empty()) {
    const std::string_view part = bytes.substr(0, kMaxInput);
    crc_ = static_cast<uint32_t>(
        crc32(crc_, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size())));
    size_ += part.size();
    // Called for its throw alone; size_ has 64 bits, so the sum is checked before it could wrap.
    Zip32(size_, name_.c_str());
    Deflate(part, false);
    bytes.remove_prefix(part.size());
  }
}

void ZipWriter::Deflate(std::string_view bytes, bool finish) {
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk_.data());
    z.avail_out = static_cast<uInt>(chunk_.size());
    const int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR is no failure here: it comes when the call before filled the chunk exactly and
    // nothing was left to do.
    if (result == Z_STREAM_ERROR) throw UnforeseenError{kErrIllegalFunction, "deflating " + name_};
    const size_t produced = chunk_.size() - z.avail_out;
    if (produced > 0) {
      Put(std::string_view(chunk_.data(), produced));
      compressed_ += produced;
    }
    // A full chunk may mean that zlib holds more output, so the loop goes round again; room left
    // over means that all input was taken. When finishing, only Z_STREAM_END says that the last
    // block is out.
    if (finish ? result == Z_STREAM_END : z.avail_out != 0) break;
  }
}

void ZipWriter::Finish() {
  if (finished_) return;
  Deflate({}, true);
  finished_ = true;
  const uint32_t crc = crc_;
  const uint32_t compressed = Zip32(compressed_, "compressed member");
  const uint32_t plain = Zip32(size_, "member");

  std::string sizes;
  Put32(&sizes, crc);
  Put32(&sizes, compressed);
  Put32(&sizes, plain);
  // Overwrites bytes already counted, so written_ stays as it is; the same twelve bytes go into
  // the central header below, which keeps the two in agreement.
  out_.WriteAt(kLocalCrcOffset, sizes);

  // With an 8-byte name and 1000 deflated bytes this is 30 + 8 + 1000 = 1038.
  const uint64_t central_offset = written_;
  std::string central;
  Put32(&central, kCentralHeaderSignature);
  Put16(&central, kVersion20);
  Put16(&central, kVersion20);
  Put16(&central, 0);  // flags
  Put16(&central, kMethodDeflated);
  Put16(&central, stamp_.time);
  Put16(&central, stamp_.date);
  central += sizes;
  Put16(&central, static_cast<uint16_t>(name_.size()));
  Put16(&central, 0);  // extra field
  Put16(&central, 0);  // comment
  Put16(&central, 0);  // disk number
  Put16(&central, kInternalText);
  Put32(&central, kExternalArchiveBit);
  Put32(&central, 0);  // the local header's offset
  central += name_;

  std::string end;
  Put32(&end, kEndRecordSignature);
  Put16(&end, 0);  // this disk
  Put16(&end, 0);  // the disk with the central directory
  Put16(&end, 1);  // entries on this disk
  Put16(&end, 1);  // entries
  Put32(&end, static_cast<uint32_t>(central.size()));
  Put32(&end, Zip32(central_offset, "zip archive"));
  Put16(&end, 0);  // comment
  Put(central);
  // By now written_ includes the central directory, so this checks the length of the whole archive
  // before the end record completes it.
  Zip32(written_ + end.size(), "zip archive");
  Put(end);
}
