// The directory header file. The host shows it in front of a maintained DIR file's entries
// (the marker line links it), so the heading is refreshed every run without touching the
// DIR file.
#include "dirfile/dir_header.h"

#include <cstdio>
#include <string>

#include "dirfile/box_glyphs.h"
#include "report/picture.h"
#include "run/status_screen.h"

namespace {

constexpr int kRecentUploads = 1000;
constexpr int kPrivateUploads = 1001;

std::string_view TrimBlanks(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// mm-dd-yyyy " at " hh:mm:ss
std::string UpdateStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d at %02d:%02d:%02d", t.month, t.day, t.year, t.hour,
                t.minute, t.second);
  return buf;
}

}  // namespace

std::string IncludeFileName(const Settings& settings, int dir_number, int conf_index) {
  std::string name(TrimBlanks(settings.A[3]));
  name += Digits(conf_index - 1);
  if (dir_number == kRecentUploads) {
    name += ".UPL";
  } else if (dir_number == kPrivateUploads) {
    name += ".PRI";
  } else {
    name += "." + Digits(dir_number);
  }
  return name;
}

void FormatDirHeader(ByteSink& out, Clock& clock, const Settings& settings,
                     std::string_view dir_description, const DirCounters& counters, int dir_number,
                     int conf_index, bool include_present) {
  const std::string_view description = TrimBlanks(dir_description);
  std::string code[9];
  for (int slot = 1; slot <= 8; ++slot) code[slot] = settings.ColourCode(slot);
  const std::string& frame = code[1];
  const std::string bar(box::kBar);
  const std::string& bbs_name = settings.A[1];
  const Pads name_pads = CentrePads(static_cast<int>(bbs_name.size()));
  const Pads description_pads = CentrePads(static_cast<int>(description.size()));

  if (settings.A[8] == "Y") out.Line("%" + std::string(TrimBlanks(settings.A[3])) + "TITLE");
  if (include_present) out.Line("%" + IncludeFileName(settings, dir_number, conf_index));

  const std::string rule = frame + box::RuleRow();
  out.Line(frame + box::TopRow());
  out.Line(frame + bar + box::Repeat(" ", name_pads.left) + code[2] + bbs_name + frame +
           box::Repeat(" ", name_pads.right) + bar);
  out.Line(rule);
  out.Line(frame + bar + box::Repeat(box::kSingle, description_pads.left) + code[3] +
           std::string(description) + frame + box::Repeat(box::kSingle, description_pads.right) +
           bar);
  out.Line(rule);
  out.Line(frame + bar + std::string(18, ' ') + code[4] +
           "Last Updated on: " + UpdateStamp(clock.Now()) + frame + std::string(20, ' ') + bar);
  out.Line(rule);
  out.Line(frame + bar + std::string(20, ' ') + code[5] + "ONLINE" + frame + std::string(13, ' ') +
           "OFF-LINE" + frame + std::string(14, ' ') + "DELETED" + frame + std::string(9, ' ') +
           bar);
  out.Line(frame + bar + code[6] + " Total Files:" + code[7] +
           PictureTotals(counters.DirFiles[kSlotOnline]) +
           PictureTotals(counters.DirFiles[kSlotOffLine]) +
           PictureTotals(counters.DirFiles[kSlotDeleted]) + frame + " " + bar);
  out.Line(frame + bar + code[6] + " Total Bytes:" + code[7] +
           PictureTotals(counters.DirBytes[kSlotOnline]) +
           PictureTotals(counters.DirBytes[kSlotOffLine]) +
           PictureTotals(counters.DirBytes[kSlotDeleted]) + frame + " " + bar);
  out.Line(frame + box::SplitRow());
  out.Line(frame + bar + code[8] + "    FILE   " + frame + bar + code[8] + " LENGTH" + frame + " " +
           bar + code[8] + "  DATE  " + frame + " " + bar + " " + code[8] +
           "  DESCRIPTION                 " + settings.A[18] + frame + " " + bar);
  // Colour 07 after the corner for the entry lines that follow.
  out.Line(frame + box::BottomRow() + "@X07");
}

void WriteDirHeader(DosFs& fs, Console& console, Clock& clock, const Settings& settings,
                    std::string_view dir_description, std::string_view header_path,
                    const DirCounters& counters, int dir_number, int conf_index) {
  ShowStage(console, Stage::kReading);
  std::unique_ptr<PublishedFile> file = fs.Publish(header_path);
  const bool include_present = fs.FileExists(IncludeFileName(settings, dir_number, conf_index));
  FormatDirHeader(*file, clock, settings, dir_description, counters, dir_number, conf_index,
                  include_present);
  file->Close();
}
