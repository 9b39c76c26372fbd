/*
 * Builds the box rules from one shared column pattern, so the junctions of the upper and lower
 * rule line up, and joins the three status figures into one row.
 */
#include "dirfile/column_box.h"

#include "base/picture.h"

namespace {

constexpr char kDouble = '\xCD';  // ═

// After the frame prefix the row is 79 characters: corner, 11, junction at 13, 8, junction at 22,
// 9, junction at 32, 46, corner.
std::string ColumnRow(std::string_view frame, char left, char junction, char right) {
  std::string row(frame);
  row.push_back(left);
  row.append(11, kDouble);
  row.push_back(junction);
  row.append(8, kDouble);
  row.push_back(junction);
  row.append(9, kDouble);
  row.push_back(junction);
  row.append(46, kDouble);
  row.push_back(right);
  return row;
}

}  // namespace

std::string ColumnSplitRow(std::string_view frame) {
  return ColumnRow(frame, '\xCC', '\xCB', '\xB9');  // ╠ ╦ ╣
}

std::string ColumnBottomRow(std::string_view frame) {
  return ColumnRow(frame, '\xC8', '\xCA', '\xBC');  // ╚ ╩ ╝
}

std::string StatusTotals(const std::array<int64_t, 5>& counter) {
  return PictureTotals(counter[kSlotOnline]) + PictureTotals(counter[kSlotOffLine]) +
         PictureTotals(counter[kSlotDeleted]);
}
