/*
 * Splits a directory's entry lines into catalogue entries and continuation texts, and converts the
 * board's text to UTF-8 for plain or JSON output. EntryLine remembers between lines whether an
 * entry is open, so it knows which continuations to pass on, and calls the sink at once. The views
 * handed over point into the caller's line, so a sink must copy what it keeps.
 */
#include "report/catalogue_entry.h"

#include <cmath>

#include "dirfile/new_entry.h"
#include "dos/text_trim.h"
#include "report/html_text.h"
#include "screen/cp437.h"

namespace {

constexpr size_t kNameWidth = 12;
constexpr size_t kDescriptionColumn = 34;
constexpr size_t kDateColumn = 24;

std::string_view TextFrom(std::string_view line, size_t column) {
  // Columns count from 1: for column 34 a 33-byte line gives nothing and a 34-byte line at most
  // its last byte.
  return line.size() < column ? std::string_view{} : WithoutTrailingBlanks(line.substr(column - 1));
}

}  // namespace

void CatalogueLines::EntryLine(std::string_view line) {
  ++lines_;
  if (!line.empty() && line[0] == ' ') {
    if (!in_entry_) return;
    const std::string_view text = TextFrom(line, kDescriptionColumn);
    if (!text.empty()) sink_->Continuation(text);
    return;
  }
  CatalogueEntry entry;
  entry.status = CountedEntryStatus(line);
  in_entry_ = entry.status != EntryStatus::kNone;
  if (!in_entry_) return;
  entry.line = line;
  entry.name = WithoutTrailingBlanks(line.substr(0, kNameWidth));
  const double size = EntrySizeOf(line);
  // Tested before rounding because llround has no specified result for a value outside its range;
  // such a size stays 0 with size_exact false.
  entry.size_exact =
      std::isfinite(size) && std::fabs(size) <= static_cast<double>(kLargestExactSize);
  entry.size = entry.size_exact ? std::llround(size) : 0;
  if (EntryDayNumber(line)) {
    // EntryDayNumber has checked the "mm-dd-yy" form and the calendar date.
    const std::string_view date = line.substr(kDateColumn - 1, 8);
    // The tens digit picks the century: 80 to 99 become 19yy and 00 to 79 become 20yy, so
    // "03-15-94" gives "1994-03-15".
    const bool nineteen = date[6] >= '8';
    char* out = entry.iso_date;
    *out++ = nineteen ? '1' : '2';
    *out++ = nineteen ? '9' : '0';
    *out++ = date[6];
    *out++ = date[7];
    *out++ = '-';
    *out++ = date[0];
    *out++ = date[1];
    *out++ = '-';
    *out++ = date[3];
    *out++ = date[4];
    *out = '\0';
  }
  entry.description = TextFrom(line, kDescriptionColumn);
  sink_->Entry(entry);
}

void AppendBoardText(std::string_view text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (HostColourCode(text.substr(i)) >= 0) {
      // With the loop's own step this passes over four bytes.
      i += 3;
      continue;
    }
    out->append(Cp437Glyph(static_cast<uint8_t>(text[i])));
  }
}

void AppendJsonText(std::string_view text, std::string* out) {
  // Code page 437 shows every byte as a printable character, so no control code reaches
  // the text: only the quote, the backslash and "<" need escaping.
  for (size_t i = 0; i < text.size(); ++i) {
    if (HostColourCode(text.substr(i)) >= 0) {
      i += 3;
      continue;
    }
    const char c = text[i];
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (c == '<') {
      // Keeps a "</script>" in a description from ending the script element that holds the text.
      out->append("\\u003c");
    } else {
      out->append(Cp437Glyph(static_cast<uint8_t>(c)));
    }
  }
}

const char* StatusWord(EntryStatus status) {
  switch (status) {
    case EntryStatus::kOnline:
      return "online";
    case EntryStatus::kOffLine:
      return "offline";
    case EntryStatus::kDeleted:
      return "deleted";
    case EntryStatus::kNone:
      break;
  }
  return "none";
}
