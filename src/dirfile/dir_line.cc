// DIR file lines. Columns count from 1; a column past the end of a line is empty, so a field
// that reaches past the end is shorter or empty.
#include "dirfile/dir_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "dirfile/dir_counters.h"

namespace {

// Entry line fields, 1-based columns of the host's DIR format.
constexpr size_t kSizeColumn = 15, kSizeWidth = 7;
constexpr size_t kDateColumn = 24, kDateWidth = 8;
constexpr std::string_view kDeleted = "DELETED";
constexpr std::string_view kOffLine = "OFF-LINE";

std::string_view Field(std::string_view line, size_t column, size_t width) {
  const size_t begin = column - 1;
  if (begin >= line.size()) return {};
  return line.substr(begin, width);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Code of the line's first character (the line is not empty).
unsigned FirstCode(std::string_view line) { return static_cast<unsigned char>(line[0]); }

}  // namespace

double NumericValue(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  // The number's extent: digits, a point with more digits, an exponent that has digits.
  const size_t start = i;
  bool any_digit = false;
  uint64_t whole = 0;
  while (i < field.size() && IsDigit(field[i])) {
    whole = whole * 10 + static_cast<unsigned>(field[i] - '0');
    ++i, any_digit = true;
  }
  // Whole numbers of up to 15 digits (sizes, the month of a date) are exact in a double:
  // taken directly they are what the general conversion gives, many times faster.
  constexpr size_t kExactDigits = 15;
  if (any_digit && i - start <= kExactDigits &&
      (i == field.size() || (field[i] != '.' && field[i] != 'E' && field[i] != 'e'))) {
    const double value = static_cast<double>(whole);
    return negative ? -value : value;
  }
  if (i < field.size() && field[i] == '.') {
    ++i;
    while (i < field.size() && IsDigit(field[i])) ++i, any_digit = true;
  }
  if (!any_digit) return 0.0;
  bool negative_exponent = false;
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e')) {
    size_t j = i + 1;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
      negative_exponent = field[j] == '-';
      ++j;
    }
    if (j < field.size() && IsDigit(field[j])) {
      while (j < field.size() && IsDigit(field[j])) ++j;
      i = j;
    }
  }
  // from_chars is locale-blind and allocates nothing; the sign was taken above.
  double value = 0.0;
  const auto result =
      std::from_chars(field.data() + start, field.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // A value too small is 0; one too large is infinite and left to the caller.
    value = negative_exponent ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

EntryStatus EntryStatusOf(std::string_view line) {
  const std::string_view date = Field(line, kDateColumn, kDateWidth);
  if (date.substr(0, kDeleted.size()) == kDeleted) return EntryStatus::kDeleted;
  if (date == kOffLine) return EntryStatus::kOffLine;
  if (NumericValue(date) >= 1.0) return EntryStatus::kOnline;
  return EntryStatus::kNone;
}

double EntrySizeOf(std::string_view line) {
  return NumericValue(Field(line, kSizeColumn, kSizeWidth));
}

EntryStatus CountedEntryStatus(std::string_view line) {
  if (line.empty()) return EntryStatus::kNone;
  const unsigned code = FirstCode(line);
  if (code < 48 || code > 121) return EntryStatus::kNone;
  return EntryStatusOf(line);
}

bool IsCountedEntry(std::string_view line) {
  return CountedEntryStatus(line) != EntryStatus::kNone;
}

bool StartsEntrySection(std::string_view line) {
  if (line.empty()) return false;
  const unsigned code = FirstCode(line);
  if (code < 34 || code > 121 || code == '%') return false;
  if (line.substr(0, 2) == "@X") return false;
  return EntryStatusOf(line) != EntryStatus::kNone;
}

std::string MarkerLine(std::string_view header_path) {
  std::string line;
  line.reserve(header_path.size() + 1);
  line.push_back('%');
  line.append(header_path);
  return line;
}

bool IsMarkerLine(std::string_view line, std::string_view header_path) {
  return line.size() == header_path.size() + 1 && line[0] == '%' && line.substr(1) == header_path;
}

int SlotOf(EntryStatus status) {
  switch (status) {
    case EntryStatus::kOnline:
      return kSlotOnline;
    case EntryStatus::kDeleted:
      return kSlotDeleted;
    case EntryStatus::kOffLine:
      return kSlotOffLine;
    case EntryStatus::kNone:
      break;
  }
  return 0;
}
