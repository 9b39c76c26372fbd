/*
 * Pads name, size and date to a 33-character prefix, then appends the description at its full
 * length.
 */
#include "support/dir_lines.h"

#include <algorithm>
#include <cstdio>

std::string EntryLine(std::string_view name, long size, std::string_view date,
                      std::string_view description) {
  char buf[64];
  // The precisions bound the reads, as a string_view need not end in a null.
  std::snprintf(buf, sizeof buf, "%-12.*s %8ld  %-8.*s  ", static_cast<int>(name.size()),
                name.data(), size, static_cast<int>(date.size()), date.data());
  return std::string(buf) + std::string(description);
}

std::string EntryText(std::string name, std::string size, std::string date,
                      std::string_view description) {
  name.resize(12, ' ');
  // "1234" gets 4 blanks in front; the min keeps the unsigned subtraction from wrapping when the
  // size text exceeds 8 characters.
  size.insert(0, 8 - std::min<size_t>(8, size.size()), ' ');
  date.resize(8, ' ');
  return name + " " + size + "  " + date + "  " + std::string(description);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
