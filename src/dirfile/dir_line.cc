// DIR file lines. Columns count from 1; a column past the end of a line is empty, so a field
// that reaches past the end is shorter or empty.
#include "dirfile/dir_line.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// What a line's first character allows, by its code: the status count counts codes "0" to
// "y" and the other characters a DOS file name may begin with; the entry section may also
// begin with the punctuation " * + , . / (never with "%", a display line).
struct FirstCharacter {
  bool counted = false;
  bool starts = false;
};
constexpr std::array<FirstCharacter, 256> MakeFirstCharacters() {
  std::array<FirstCharacter, 256> table{};
  for (unsigned code = '0'; code <= 'y'; ++code) table[code] = {true, true};
  for (const char c : std::string_view("!#$&'()-z{}~")) {
    table[static_cast<unsigned char>(c)] = {true, true};
  }
  for (const char c : std::string_view("\"*+,./")) {
    table[static_cast<unsigned char>(c)] = {false, true};
  }
  return table;
}
constexpr std::array<FirstCharacter, 256> kFirstCharacter = MakeFirstCharacters();

// A size that no byte total could hold (2^63 and above) is no number.
constexpr double kLargestSize = 9223372036854775808.0;

// The size field in the form nearly every entry has, blanks and then digits up to its end
// ("  12345"), read as its whole number in a few steps for all seven characters at once
// (eight lanes of a 64-bit word), with no step and no guess per character; nothing for any
// other form, which the general reading takes.
std::optional<uint32_t> PlainSizeField(const char* field) {
  static_assert(kSizeWidth == 7);
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  constexpr uint64_t kField = 0x0080808080808080;  // the top bit of lanes 0-6
  // Lane i holds character i, lane 7 is 0: two loads of four that overlap in lane 3, put
  // together in a register (not through memory, which would stall the load).
  uint32_t head = 0, end = 0;
  std::memcpy(&head, field, 4);
  std::memcpy(&end, field + 3, 4);
  const uint64_t word = head | (uint64_t{end} << 24);
  // A lane's top bit set where the lane is 0, exactly (no carry between lanes).
  const auto zero_lanes = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
  const uint64_t blanks = zero_lanes(word ^ 0x2020202020202020) & kField;
  const uint64_t values = word ^ 0x3030303030303030;  // a digit's lane holds its value
  // A lane's top bit set where the lane is below 10: a digit.
  const uint64_t digits = ~(((values & kLow7) + 0x7676767676767676) | values) & kField;
  const uint64_t others = kField & ~blanks;  // the lanes from the first non-blank on ...
  if (others == 0) return 0;
  const uint64_t tail = kField & ~((others & (~others + 1)) - 1);
  if ((digits & tail) != tail) return std::nullopt;  // ... must all be digits
  // The digits' values, the blanks' lanes 0, moved up one lane so that the last digit is
  // in lane 7: a number of eight digits with leading zeros, read lane 0 first.
  uint64_t v = (values & ((tail >> 7) * 0xFF)) << 8;
  v = v * 10 + (v >> 8);  // pairs of digits
  constexpr uint64_t kPairs = 0x000000FF000000FF;
  v = ((v & kPairs) * 0x000F424000000064 + ((v >> 16) & kPairs) * 0x0000271000000001) >> 32;
  return static_cast<uint32_t>(v);
}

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
  uint64_t whole = 0;
  for (; i < field.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  bool any_digit = i > start;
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
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e')) {
    size_t j = i + 1;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
    if (j < field.size() && IsDigit(field[j])) {
      while (j < field.size() && IsDigit(field[j])) ++j;
      i = j;
    }
  }
  // from_chars is locale-blind and allocates nothing; the sign was taken above.
  double value = 0.0;
  const auto result =
      std::from_chars(field.data() + start, field.data() + i, value, std::chars_format::general);
  // A value too small is 0; one too large to hold is no number, also 0: a DIR line comes
  // from a caller's upload and must not stop the run.
  if (result.ec == std::errc::result_out_of_range) return 0.0;
  return negative ? -value : value;
}

EntryStatus EntryStatusOf(std::string_view line) {
  const std::string_view date = Field(line, kDateColumn, kDateWidth);
  // A date as the host writes it ("12-31-91") is the number of its month: two digits, then
  // no point or exponent to go on with. Told at once, since every entry line asks.
  if (date.size() > 2 && IsDigit(date[0]) && IsDigit(date[1]) && !IsDigit(date[2]) &&
      date[2] != '.' && date[2] != 'E' && date[2] != 'e') {
    return date[0] != '0' || date[1] != '0' ? EntryStatus::kOnline : EntryStatus::kNone;
  }
  if (date.substr(0, kDeleted.size()) == kDeleted) return EntryStatus::kDeleted;
  if (date == kOffLine) return EntryStatus::kOffLine;
  if (NumericValue(date) >= 1.0) return EntryStatus::kOnline;
  return EntryStatus::kNone;
}

double EntrySizeOf(std::string_view line) {
  if (line.size() >= kSizeColumn - 1 + kSizeWidth) {
    if (const std::optional<uint32_t> plain = PlainSizeField(line.data() + kSizeColumn - 1)) {
      return *plain;
    }
  }
  const double size = NumericValue(Field(line, kSizeColumn, kSizeWidth));
  return std::fabs(size) < kLargestSize ? size : 0.0;
}

EntryStatus CountedEntryStatus(std::string_view line) {
  if (line.empty() || !kFirstCharacter[FirstCode(line)].counted) return EntryStatus::kNone;
  return EntryStatusOf(line);
}

bool IsCountedEntry(std::string_view line) {
  return CountedEntryStatus(line) != EntryStatus::kNone;
}

bool StartsEntrySection(std::string_view line) {
  if (line.empty() || !kFirstCharacter[FirstCode(line)].starts) return false;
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
