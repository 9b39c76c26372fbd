/*
 * Decides which lines of a DIR file are new entries and what size each adds to a total.
 * NewEntryFilter takes the lines in order and remembers between calls whether the entry section
 * has begun and whether the last entry was new. A line that is no continuation goes to IsNewEntry,
 * which compares the day number from its date columns with the window's first day.
 */
#include "dirfile/new_entry.h"

#include <cmath>

#include "dirfile/dir_line.h"

namespace {

constexpr size_t kDateColumn = 24;  // MM-DD-YY in columns 24-31
constexpr size_t kDateWidth = 8;

bool TwoDigits(std::string_view text, int* value) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  *value = (text[0] - '0') * 10 + (text[1] - '0');
  return true;
}

int DaysInMonth(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days since 1 January 1899 of a date of the proleptic Gregorian calendar, in closed form:
// this runs for every online entry of every directory.
int32_t DaysSince1899(int month, int day, int year) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // the years here are never negative
  const int year_of_era = y - era * 400;
  // Years run from 1 March here, so that a leap day comes last: March has month index 0, February
  // 11. For 1 January 1970, y is 1969 and day_of_year 306, and the result is 25932; 1 January 1899
  // gives 0.
  const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const int32_t days_from_epoch = era * 146097 + day_of_era - 719468;  // since 1 January 1970
  constexpr int32_t k1899To1970 = 25932;
  return days_from_epoch + k1899To1970;
}

}  // namespace

std::optional<int32_t> EntryDayNumber(std::string_view line) {
  if (line.size() < kDateColumn - 1 + kDateWidth) return std::nullopt;
  const std::string_view date = line.substr(kDateColumn - 1, kDateWidth);
  int month = 0, day = 0, year = 0;
  if (!TwoDigits(date.substr(0, 2), &month) || date[2] != '-' ||
      !TwoDigits(date.substr(3, 2), &day) || date[5] != '-' ||
      !TwoDigits(date.substr(6, 2), &year)) {
    return std::nullopt;
  }
  year += year >= 80 ? 1900 : 2000;
  // The month is tested before DaysInMonth, which uses it as an array index unchecked.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return std::nullopt;
  return DaysSince1899(month, day, year);
}

bool IsNewEntry(std::string_view line, const NewFilesWindow& window) {
  if (CountedEntryStatus(line) != EntryStatus::kOnline) return false;
  const std::optional<int32_t> day = EntryDayNumber(line);
  return day && *day >= window.first_day();
}

NewEntryFilter::Pick NewEntryFilter::Next(std::string_view line) {
  if (!in_section_) {
    if (!StartsEntrySection(line)) return Pick::kNo;
    in_section_ = true;
  }
  // A continuation line shares the verdict on its entry. An empty line is judged as an entry, has
  // no date, and so ends a new one.
  if (!line.empty() && line[0] == ' ') {
    return in_new_entry_ ? Pick::kContinuation : Pick::kNo;
  }
  in_new_entry_ = IsNewEntry(line, window_);
  return in_new_entry_ ? Pick::kEntry : Pick::kNo;
}

int64_t NewEntryBytes(std::string_view line) {
  const double size = EntrySizeOf(line);
  // Tested before the cast, which is undefined for a NaN or a value outside int64_t.
  if (!std::isfinite(size) || std::fabs(size) > 1e15) return 0;
  return static_cast<int64_t>(std::nearbyint(size));
}
