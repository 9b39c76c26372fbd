/*
 * Compares the descriptor's device and inode with the pair in the environment.
 */
#include "host/journal_stream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

bool IsJournalStream(int fd) {
  const char* value = std::getenv("JOURNAL_STREAM");
  if (value == nullptr || *value == '\0') return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  // In decimal, device 8 and inode 1234 give "8:1234"; the whole text must match.
  const std::string expected = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
                               std::to_string(static_cast<unsigned long long>(st.st_ino));
  return expected == value;
}
