// The section header of a listing body: a form feed, so that every directory starts on a
// new page, and the box with the title, the counts and the column titles. No colour codes:
// the listing is read as plain text.
#include "report/listing_section_header.h"

#include <string>

#include "base/box_rows.h"
#include "dirfile/column_box.h"

void WriteListingSectionHeader(ByteSink& body, const DirCounters& counters,
                               std::string_view dir_title, int* page_lines,
                               const Settings& settings) {
  const std::string bar(1, cp437::kVertical);
  body.Line("\f");
  body.Line(BoxTop(""));
  body.Line(CentredBoxRow("", "", dir_title, cp437::kSingle));
  body.Line(BoxRule(""));
  body.Line(bar + std::string(20, ' ') + "ONLINE" + std::string(13, ' ') + "OFF-LINE" +
            std::string(14, ' ') + "DELETED         " + bar);
  body.Line(bar + " Total Files:" + StatusTotals(counters.DirFiles) + " " + bar);
  body.Line(bar + " Total Bytes:" + StatusTotals(counters.DirBytes) + " " + bar);
  body.Line(ColumnSplitRow(""));
  body.Line(bar + "    FILE   " + bar + " LENGTH " + bar + "  DATE   " + bar +
            "   DESCRIPTION                 " + settings.banner + " " + bar);
  body.Line(ColumnBottomRow(""));
  *page_lines = kSectionHeaderLines;
}
