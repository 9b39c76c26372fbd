// The entries of a directory's entry section as the catalogues read them (files.json, the
// search index, the duplicates report): each counted entry line split into its name, size,
// date and status, with the description text of its continuation lines, and the board's text
// as plain UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dirfile/dir_line.h"
#include "report/listing_body.h"

// The largest size every JSON reader holds exactly (2^53 - 1, a double's whole numbers).
inline constexpr int64_t kLargestExactSize = 9007199254740991;

struct CatalogueEntry {
  std::string_view line;   // the entry line as the listing shows it
  std::string_view name;   // columns 1-12, trailing blanks dropped
  int64_t size = 0;        // the entry size, rounded to a whole number of bytes
  bool size_exact = true;  // false: beyond what a JSON reader holds exactly
  EntryStatus status = EntryStatus::kNone;
  char iso_date[11] = {};        // "yyyy-mm-dd", or empty when the line has no real date
  std::string_view description;  // column 34 on, trailing blanks dropped
};

// What a catalogue is told of a directory's entry section.
class CatalogueEntrySink {
 public:
  virtual ~CatalogueEntrySink() = default;
  // A counted entry line.
  virtual void Entry(const CatalogueEntry& entry) = 0;
  // The text (columns 34 on, trailing blanks dropped, never empty) of a continuation line of
  // the last entry.
  virtual void Continuation(std::string_view text) = 0;
};

// Splits the entry section's lines, as the listing shows them, for a CatalogueEntrySink: a
// counted entry line is an entry; a line starting with a blank continues the last entry when
// it has text; any other line (one the status count does not count, a display or colour
// line, an empty line) ends the entry before it, and the continuation lines after it belong
// to no entry.
class CatalogueLines : public EntryLineSink {
 public:
  explicit CatalogueLines(CatalogueEntrySink* sink) : sink_(sink) {}
  void EntryLine(std::string_view line) override;
  // Lines of the section so far (counted or not): the web pages break on them.
  int64_t lines() const { return lines_; }

 private:
  CatalogueEntrySink* sink_;
  bool in_entry_ = false;
  int64_t lines_ = 0;
};

// The board's text as UTF-8: code page 437 as the callers' screens show it, the host's "@X"
// colour codes left out.
void AppendBoardText(std::string_view text, std::string* out);
// The same, as the body of a JSON string (quote and backslash escaped; "<" too, so that the
// text can stand in a script).
void AppendJsonText(std::string_view text, std::string* out);

// The status as the catalogues name it: "online", "offline", "deleted".
const char* StatusWord(EntryStatus status);
