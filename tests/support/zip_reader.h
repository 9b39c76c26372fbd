// Reads back a one-member zip archive as the tests need it: the fields of the local header,
// the central header and the end record, and the member inflated with zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ZipHeaderFields {
  uint16_t version_made = 0;  // central header only
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t crc = 0;
  uint32_t compressed = 0;
  uint32_t size = 0;
  uint16_t extra_length = 0;
  uint32_t local_offset = 0;  // central header only
  std::string name;
};

struct ZipArchiveFields {
  ZipHeaderFields local, central;
  uint16_t entries = 0;
  uint32_t central_size = 0, central_offset = 0;
  std::string member;  // inflated
};

// Nothing when the bytes are no such archive (a signature, a length or the deflate data
// wrong); *problem says what.
std::optional<ZipArchiveFields> ReadZip(const std::string& bytes, std::string* problem);
