/*
 * Takes a zip archive apart from the back: the end record leads to the central header, and that to
 * the local header and the deflate data behind it. Offsets are checked against the buffer before
 * the bytes there are read, and the first mismatch ends the reading with its reason.
 */
#include "support/zip_reader.h"

#include <zlib.h>

namespace {

// Little-endian, built from the highest byte down: 50 4B 03 04 reads as 0x04034b50. The caller
// makes sure that at + n is inside b; n is at most 4.
uint32_t Get(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The fields both headers hold, in the same order, from the needed version at `at` to the
// extra field's length; returns the name's length.
size_t GetSharedFields(const std::string& b, size_t at, ZipHeaderFields* h) {
  h->version_needed = static_cast<uint16_t>(Get(b, at, 2));
  h->flags = static_cast<uint16_t>(Get(b, at + 2, 2));
  h->method = static_cast<uint16_t>(Get(b, at + 4, 2));
  h->time = static_cast<uint16_t>(Get(b, at + 6, 2));
  h->date = static_cast<uint16_t>(Get(b, at + 8, 2));
  h->crc = Get(b, at + 10, 4);
  h->compressed = Get(b, at + 14, 4);
  h->size = Get(b, at + 18, 4);
  h->extra_length = static_cast<uint16_t>(Get(b, at + 24, 2));
  return Get(b, at + 22, 2);
}

std::optional<std::string> Inflate(const std::string& data) {
  z_stream z{};
  // Negative window bits mean raw deflate, as zip stores it, with no zlib header or checksum
  // around it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char chunk[65536];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  // Truncated data leaves the loop without Z_STREAM_END, and bytes left over after the stream's
  // end count as a failure too.
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

std::optional<ZipArchiveFields> ReadZip(const std::string& b, std::string* problem) {
  auto fail = [&](const char* what) {
    *problem = what;
    return std::nullopt;
  };
  ZipArchiveFields z;
  if (b.size() < 22) return fail("shorter than an end record");
  // The record is looked for in the last 22 bytes alone, so an archive with a trailing comment
  // does not pass.
  const size_t end = b.size() - 22;
  if (Get(b, end, 4) != 0x06054b50) return fail("no end record at the end");
  z.entries = static_cast<uint16_t>(Get(b, end + 10, 2));
  z.central_size = Get(b, end + 12, 4);
  z.central_offset = Get(b, end + 16, 4);
  if (Get(b, end + 8, 2) != z.entries || Get(b, end + 20, 2) != 0) return fail("end record");
  // Added in 64 bits, because the sum of two 32-bit values could wrap round and match by chance.
  if (static_cast<uint64_t>(z.central_offset) + z.central_size != end) {
    return fail("central directory does not end at the end record");
  }
  const size_t c = z.central_offset;
  if (c + 46 > b.size() || Get(b, c, 4) != 0x02014b50) return fail("no central header");
  ZipHeaderFields& ch = z.central;
  ch.version_made = static_cast<uint16_t>(Get(b, c + 4, 2));
  const size_t name_length = GetSharedFields(b, c + 6, &ch);
  ch.local_offset = Get(b, c + 42, 4);
  if (c + 46 + name_length > b.size()) return fail("central name");
  ch.name = b.substr(c + 46, name_length);

  const size_t l = ch.local_offset;
  if (l + 30 > b.size() || Get(b, l, 4) != 0x04034b50) return fail("no local header");
  ZipHeaderFields& lh = z.local;
  const size_t local_name = GetSharedFields(b, l + 4, &lh);
  // The local header's own lengths place the data: at offset 0, with an 8-byte name and no extra
  // field, it starts at 38.
  const size_t data = l + 30 + local_name + lh.extra_length;
  if (data > b.size()) return fail("local name");
  lh.name = b.substr(l + 30, local_name);
  // The data must fill the space up to the central directory exactly: no data descriptor.
  if (data + lh.compressed != c) return fail("data does not end at the central directory");
  std::optional<std::string> member = Inflate(b.substr(data, lh.compressed));
  if (!member) return fail("deflate data");
  z.member = std::move(*member);
  return z;
}
