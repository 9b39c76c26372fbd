/*
 * Builds a listing entry line whose description starts at column 34 when name, size and date fit
 * 12, 8 and 8 columns.
 */
#include "conference/conference_test_tree.h"

#include <cstdio>

std::string EntryLine(std::string_view name, long size, std::string_view date,
                      std::string_view description) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-12.*s %8ld  %-8.*s  ", static_cast<int>(name.size()),
                name.data(), size, static_cast<int>(date.size()), date.data());
  return std::string(buf) + std::string(description);
}
