/*
 * Pins down the fixed-width texts of the reports: how a title is centred in a box 77 columns wide
 * inside, and how numbers are right-aligned, grouped by commas or set between blanks.
 */
#include "base/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

TEST(CentrePadsTest, PadsFillTheBoxInterior) {
  struct Case {
    int length, left, right;
  };
  // The left pad fits 38 - length / 2 with a half going to the even number, and the right pad
  // takes the rest: length 11 gives 32.5, so 32 and 34; length 13 gives 31.5, so 32 and 32.
  const Case kCases[] = {{0, 38, 39},  {10, 33, 34}, {11, 32, 34}, {13, 32, 32}, {12, 32, 33},
                         {21, 28, 28}, {27, 24, 26}, {29, 24, 24}, {40, 18, 19}, {9, 34, 34}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length);
    const Pads pads = CentrePads(c.length);
    EXPECT_EQ(c.left, pads.left);
    EXPECT_EQ(c.right, pads.right);
    EXPECT_EQ(77, pads.left + c.length + pads.right);
  }
}

TEST(PictureTest, RightAlignsGroupsAndMarksOverflow) {
  struct Case {
    int64_t value;
    int width;
    Commas commas;
    const char* text;
  };
  // A number wider than its field is not cut: it appears whole behind a percent sign, so 123456 in
  // width 5 takes seven columns.
  const Case kCases[] = {
      {2, 4, Commas::kNo, "   2"},
      {0, 5, Commas::kNo, "    0"},
      {12345, 5, Commas::kNo, "12345"},
      {123456, 5, Commas::kNo, "%123456"},
      {1234567, 13, Commas::kYes, "    1,234,567"},
      {2147483647, 13, Commas::kYes, "2,147,483,647"},
      {1234567890123, 13, Commas::kYes, "%1,234,567,890,123"},
      {999, 13, Commas::kYes, "          999"},
      {1000, 13, Commas::kYes, "        1,000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    EXPECT_EQ(c.text, Picture(c.value, c.width, c.commas));
  }
  EXPECT_EQ("        1,234        ", PictureTotals(1234));
  EXPECT_EQ("    1,234,567 ", PictureBytes(1234567));
}

TEST(GroupedDigitsTest, CommasBetweenGroupsWithoutPadding) {
  // No comma may follow the minus sign of -123, and INT64_MIN has no positive int64_t counterpart,
  // so its digits cannot come from plain negation.
  const std::pair<int64_t, const char*> kCases[] = {
      {0, "0"},          {999, "999"},   {1000, "1,000"},
      {-1234, "-1,234"}, {-123, "-123"}, {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : kCases) {
    SCOPED_TRACE(testing::Message() << "value " << value);
    EXPECT_EQ(text, GroupedDigits(value));
  }
}

TEST(PlainNumberTest, BlanksAroundDigits) {
  EXPECT_EQ(" 61 ", PlainNumber(61));
  EXPECT_EQ("12", Digits(12));
}
