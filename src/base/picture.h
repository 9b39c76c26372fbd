// Number pictures and box centring shared by every report.
#pragma once

#include <cstdint>
#include <string>

// Pads that centre a text of `length` (at most 77) in the 77 interior columns of a box row:
// left + length + right = 77.
struct Pads {
  int left;
  int right;
};
Pads CentrePads(int length);

// Picture "####", "#####" and the like: `value` right-aligned in `width` digit positions
// (with `commas`, a comma between groups of three digits, each comma taking one more
// position). A value too wide for its field is written in full with "%" in front.
enum class Commas { kNo, kYes };
std::string Picture(int64_t value, int width, Commas commas);

// The pictures the reports use.
inline std::string PictureSequence(int64_t v) { return Picture(v, 4, Commas::kNo); }  // "####"
inline std::string PictureFiles(int64_t v) { return Picture(v, 5, Commas::kNo); }     // "#####"
// "############, ": 13 positions with commas, then one blank.
inline std::string PictureBytes(int64_t v) { return Picture(v, 13, Commas::kYes) + " "; }
// "############,        ": 13 positions with commas, then eight blanks.
inline std::string PictureTotals(int64_t v) { return Picture(v, 13, Commas::kYes) + "        "; }

// A number as plain text: a blank, the digits (a "-" first when negative) and a blank.
std::string PlainNumber(int64_t value);
// The same appended to `out`, with no string of its own (a page number on every page).
void AppendPlainNumber(int64_t value, std::string* out);
// The digits of a number without blanks ("7", "12", "-1").
std::string Digits(int64_t value);
// The same with a comma between groups of three digits ("1,234,567").
std::string GroupedDigits(int64_t value);
