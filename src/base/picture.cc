/*
 * Turns numbers into report text and works out box pads, all without shared state. Digits supplies
 * the bare number, GroupedDigits adds commas to it, and Picture fits either one into a column.
 * AppendPlainNumber formats on its own, in a local buffer.
 */
#include "base/picture.h"

#include <charconv>
#include <cmath>

namespace {

// Nearest whole number, a half to the even neighbour.
int RoundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

// The right pad comes to h and the left to h - 1. For an odd length both end in a half, and
// rounding to even keeps the sum right: length 11 gives 32.5 and 33.5, so 32 and 34; length 9
// gives 34 and 34.
Pads CentrePads(int length) {
  const double h = (78.0 - length) / 2.0;
  return Pads{RoundHalfEven(h - 1.0), RoundHalfEven(78.0 - h - length)};
}

std::string Digits(int64_t value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text;
  while (magnitude != 0) {
    text.insert(text.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  if (negative) text.insert(text.begin(), '-');
  return text;
}

std::string PlainNumber(int64_t value) {
  std::string text;
  AppendPlainNumber(value, &text);
  return text;
}

void AppendPlainNumber(int64_t value, std::string* out) {
  char digits[24];
  // Cannot run out of room: the longest int64_t takes 20 characters.
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
  if (value >= 0) out->push_back(' ');
  out->append(digits, r.ptr);
  out->push_back(' ');
}

std::string GroupedDigits(int64_t value) {
  const std::string digits = Digits(value);
  // The sign is set aside before grouping; counted as a digit, it would turn -123 into "-,123".
  const bool negative = !digits.empty() && digits[0] == '-';
  const std::string body = negative ? digits.substr(1) : digits;
  std::string grouped;
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(body[i]);
  }
  return negative ? "-" + grouped : grouped;
}

std::string Picture(int64_t value, int width, Commas commas) {
  const std::string digits = commas == Commas::kYes ? GroupedDigits(value) : Digits(value);
  // The sign and commas use up width too. This test also keeps the unsigned subtraction below from
  // wrapping.
  if (static_cast<int>(digits.size()) > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}
