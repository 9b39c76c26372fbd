/*
 * Formats the listing index: heads and separators go straight to the sink, while an entry line is
 * returned to the caller.
 */
#include "report/listing_index.h"

#include "base/picture.h"
#include "dos/text_trim.h"

std::string IndexEntryLine(std::string_view dir_description, int64_t page) {
  const std::string_view description = WithoutTrailingBlanks(dir_description);
  std::string line(description);
  // A 12-character description gets 48 dots; one longer than 60 is kept whole and pushes the page
  // number to the right.
  if (description.size() < 60) line.append(60 - description.size(), '.');
  return line + " " + Digits(page);
}

void WriteAllFilesIndexHead(ByteSink& index) {
  index.Line("     Directory" + std::string(45, ' ') + "Page");
  index.Line("");
}

void WriteConferenceSeparator(ByteSink& index, std::string_view conf_name) {
  index.Line(" ");
  index.Line("      ******" + std::string(conf_name) + " Conference *****");
  index.Line("");
}

void WriteOwnIndexHead(ByteSink& index) {
  index.Line("      Directory" + std::string(45, ' ') + "Page");
  index.Line("");
}
