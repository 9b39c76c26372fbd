/*
 * Builds the count lines that the directory menu and the bulletin share. A report gets a line only
 * when its sink is given and its setting is on. WriteSummaryLine shows a directory's online slot,
 * WriteConferenceTotals the total slot of the counters it is handed.
 */
#include "report/summary_line.h"

#include <string>

#include "base/picture.h"

namespace {

// The figures of a totals line: 10 blanks, the online files, 9 blanks, the kilobytes, "K".
std::string TotalsFigures(const Settings& settings, const DirCounters& counters) {
  // The figures bring their own colour code, so a label in colour 18 can stand directly before
  // them.
  return settings.ColourCode(19) + std::string(10, ' ') +
         PictureFiles(counters.DirFiles[kSlotTotal]) + std::string(9, ' ') +
         PictureBytes(counters.DirBytes[kSlotTotal]) + "K";
}

}  // namespace

void WriteSummaryLine(ByteSink* menu, ByteSink* bulletin, const Settings& settings,
                      std::string_view dir_description, const DirCounters& counters,
                      int dir_sequence) {
  // The description keeps its trailing blanks, so the figures line up in every line.
  const std::string line = settings.ColourCode(18) + PictureSequence(dir_sequence) + ") " +
                           std::string(dir_description) + settings.ColourCode(19) +
                           std::string(6, ' ') + PictureFiles(counters.DirFiles[kSlotOnline]) +
                           std::string(9, ' ') + PictureBytes(counters.DirBytes[kSlotOnline]);
  if (menu != nullptr && settings.write_dir_menus) menu->Line(line);
  if (bulletin != nullptr && settings.write_bulletin) bulletin->Line(line);
}

void WriteConferenceTotals(ByteSink* menu, ByteSink* bulletin, const Settings& settings,
                           const DirCounters& counters, int conf_index) {
  const bool to_menu = menu != nullptr && settings.write_dir_menus;
  const bool to_bulletin = bulletin != nullptr && settings.write_bulletin;
  const std::string c18 = settings.ColourCode(18);
  const std::string label = c18 + "  " + "Total Files and Bytes             ";
  const std::string one_line = label + TotalsFigures(settings, counters);

  if (to_menu) menu->Line("");
  if (to_bulletin) bulletin->Line("");
  if (to_menu) {
    // With index 1 the menu has label and figures on one line. For other conferences the label
    // stands alone and the figures follow on a line marked as this conference's own; the bulletin
    // keeps the one-line form.
    if (conf_index == 1) {
      menu->Line(one_line);
    } else {
      menu->Line(label);
      menu->Line(c18 + "  For this conference only:        " + TotalsFigures(settings, counters));
    }
  }
  if (to_bulletin) bulletin->Line(one_line);
}
