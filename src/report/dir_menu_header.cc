/*
 * Writes the head of a conference's directory menu after tidying the conference name in the record
 * it was given. WriteDirMenuHeader only settles whether the operator's header file exists and
 * passes on its name or an empty view; FormatDirMenuHeader then does the writing, row by row, in
 * the order of the finished head.
 */
#include "report/dir_menu_header.h"

#include <algorithm>

#include "base/box_rows.h"
#include "base/picture.h"

namespace {

// The name field without trailing blanks and NULs, written back padded with blanks, so that
// whoever reads the field later in this conference sees the cleaned name.
std::string CleanNameField(ConferenceRecord& record) {
  char* field = record.bytes.data() + conf_field::kName;
  size_t length = conf_field::kNameWidth;
  while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == '\0')) --length;
  // Only the cut tail is overwritten. A field of nothing but blanks and NULs gives length 0, so
  // the whole field is filled and the returned name is empty.
  std::fill(field + length, field + conf_field::kNameWidth, ' ');
  return std::string(field, length);
}

}  // namespace

std::string DirMenuHeaderFileName(const Settings& settings, int conf_index) {
  // Conference index 1 gets 0.DIR. The folder is joined as it stands, so it must already end in
  // its separator.
  return settings.listing_folder + Digits(conf_index - 1) + ".DIR";
}

void FormatDirMenuHeader(ByteSink& menu, Clock& clock, ConferenceRecord& record,
                         const Settings& settings, std::string_view header_file) {
  const std::string title = CleanNameField(record) + " File Directory";
  if (!header_file.empty()) menu.Line("%" + std::string(header_file));

  const std::string c13 = settings.ColourCode(13);
  const std::string c14 = settings.ColourCode(14);
  const std::string c15 = settings.ColourCode(15);
  const std::string c16 = settings.ColourCode(16);
  const std::string c17 = settings.ColourCode(17);
  menu.Line(BoxTop(c13));
  menu.Line(CentredBoxRow(c13, c14, settings.bbs_name, ' '));
  menu.Line(BoxRule(c13));
  menu.Line(CentredBoxRow(c13, c15, title, cp437::kSingle));
  menu.Line(BoxRule(c13));
  menu.Line(UpdatedRow(c13, c16, clock.Now()));
  menu.Line(BoxRule(c13));
  menu.Line(c13 + cp437::kVertical + std::string(5, ' ') + c17 +
            "Directory Descriptions                 Active Files        Total Bytes" + c13 + "  " +
            cp437::kVertical);
  menu.Line(BoxBottom(c13));
  menu.Line(" ");
}

void WriteDirMenuHeader(ByteSink& menu, DosFs& fs, Clock& clock, ConferenceRecord& record,
                        const Settings& settings, int conf_index) {
  const std::string header_file = DirMenuHeaderFileName(settings, conf_index);
  // The view points into header_file, so that string must live until the call returns.
  FormatDirMenuHeader(menu, clock, record, settings,
                      fs.FileExists(header_file) ? std::string_view(header_file) : "");
}
