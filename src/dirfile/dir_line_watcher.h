// A second reader of a DIR file's lines: a pass that reads the file anyway hands each line
// to it, so that another output needs no read of its own.
#pragma once

#include <string_view>

class DirLineWatcher {
 public:
  virtual ~DirLineWatcher() = default;
  // Every line of the DIR file in order, from its first line or from any line before its
  // entry section, without its line end.
  virtual void DirLine(std::string_view line) = 0;
};
