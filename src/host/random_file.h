// A file open for reading and writing at any offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/host_fs.h"

// A file open for reading and writing at any offset (run log, statistics file, selection
// and conference files, directory lists). Failures throw UnforeseenError.
//
// Small reads come from a window of the file read at once: the records of a directory list
// or a statistics file are read one by one, and would otherwise each cost a system call. A
// read reaching past the window's end, the end of the file included, goes to the file, so a
// file that grew is read as it is now; bytes written through this file are seen at once.
class RandomFile {
 public:
  RandomFile(std::unique_ptr<HostFile> file, std::string where);
  uint64_t Length();
  // Reads up to n bytes at `offset`; fewer at the end of the file.
  size_t ReadAt(uint64_t offset, char* buf, size_t n);
  void WriteAt(uint64_t offset, std::string_view bytes);
  void Close();

 private:
  static constexpr size_t kWindowSize = 4096;

  std::unique_ptr<HostFile> file_;
  std::string where_;
  uint64_t window_start_ = 0;
  std::string window_;  // the file's bytes from window_start_ on, as last read or written
};
