// The directory header file. The host shows it in front of a maintained DIR file's entries
// (the marker line links it), so the heading is refreshed every run without touching the
// DIR file.
#include "dirfile/dir_header.h"

#include <cstdio>
#include <string>

#include "base/box_rows.h"
#include "base/picture.h"
#include "dirfile/column_box.h"
#include "dos/text_trim.h"
#include "screen/status_screen.h"

namespace {

constexpr int kRecentUploads = 1000;
constexpr int kPrivateUploads = 1001;

// "Last Updated on: " mm-dd-yyyy " at " hh:mm:ss (24-hour)
std::string UpdateStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Last Updated on: %02d-%02d-%04d at %02d:%02d:%02d", t.month,
                t.day, t.year, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::string IncludeFileName(const Settings& settings, int dir_number, int conf_index) {
  std::string name(settings.listing_folder);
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
                     int conf_index, IncludeFile include) {
  std::string code[9];
  for (int slot = 1; slot <= 8; ++slot) code[slot] = settings.ColourCode(slot);
  const std::string& frame = code[1];
  const std::string bar(1, cp437::kVertical);

  if (settings.title_line) out.Line("%" + settings.listing_folder + "TITLE");
  if (include == IncludeFile::kPresent)
    out.Line("%" + IncludeFileName(settings, dir_number, conf_index));

  out.Line(BoxTop(frame));
  out.Line(CentredBoxRow(frame, code[2], settings.bbs_name, ' '));
  out.Line(BoxRule(frame));
  out.Line(CentredBoxRow(frame, code[3], WithoutTrailingBlanks(dir_description), cp437::kSingle));
  out.Line(BoxRule(frame));
  out.Line(frame + bar + std::string(18, ' ') + code[4] + UpdateStamp(clock.Now()) + frame +
           std::string(20, ' ') + bar);
  out.Line(BoxRule(frame));
  out.Line(frame + bar + std::string(20, ' ') + code[5] + "ONLINE" + frame + std::string(13, ' ') +
           "OFF-LINE" + frame + std::string(14, ' ') + "DELETED" + frame + std::string(9, ' ') +
           bar);
  out.Line(frame + bar + code[6] + " Total Files:" + code[7] + StatusTotals(counters.DirFiles) +
           frame + " " + bar);
  out.Line(frame + bar + code[6] + " Total Bytes:" + code[7] + StatusTotals(counters.DirBytes) +
           frame + " " + bar);
  out.Line(ColumnSplitRow(frame));
  out.Line(frame + bar + code[8] + "    FILE   " + frame + bar + code[8] + " LENGTH" + frame + " " +
           bar + code[8] + "  DATE  " + frame + " " + bar + " " + code[8] +
           "  DESCRIPTION                 " + settings.banner + frame + " " + bar);
  // Colour 07 right after the corner, for the entry lines that follow.
  out.Line(ColumnBottomRow(frame) + "@X07");
}

std::optional<HostStat> WriteDirHeader(DosFs& fs, Console& console, Clock& clock,
                                       const Settings& settings, std::string_view dir_description,
                                       std::string_view header_path, const DirCounters& counters,
                                       int dir_number, int conf_index, ByteSink* copy) {
  ShowStage(console, Stage::kReading);
  // A directory's header file lies in the run's own folder beside its DIR file, and keeps
  // its old version beside it; an upload directory's lies in the host's upload folder.
  std::unique_ptr<PublishedFile> file =
      fs.Publish(header_path, dir_number < kRecentUploads ? DosFs::OldVersion::kKeptBeside
                                                          : DosFs::OldVersion::kFolderSpare);
  const IncludeFile include = fs.FileExists(IncludeFileName(settings, dir_number, conf_index))
                                  ? IncludeFile::kPresent
                                  : IncludeFile::kAbsent;
  if (copy == nullptr) {
    FormatDirHeader(*file, clock, settings, dir_description, counters, dir_number, conf_index,
                    include);
  } else {
    StringSink text;
    FormatDirHeader(text, clock, settings, dir_description, counters, dir_number, conf_index,
                    include);
    file->Append(text.text());
    copy->Append(text.text());
  }
  file->Close();
  return file->published();
}
