// A file open for reading and writing at any offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/host_fs.h"

// A file open for reading and writing at any offset (run log, statistics file, selection
// and conference files). Failures throw UnforeseenError.
class RandomFile {
 public:
  RandomFile(std::unique_ptr<HostFile> file, std::string where);
  uint64_t Length();
  // Reads up to n bytes at `offset`; fewer at the end of the file.
  size_t ReadAt(uint64_t offset, char* buf, size_t n);
  void WriteAt(uint64_t offset, std::string_view bytes);
  void Close();

 private:
  std::unique_ptr<HostFile> file_;
  std::string where_;
};
