// The section header of a listing body: a form feed, so that every directory starts on a
// new page, and the box with the title, the counts and the column titles. No colour codes:
// the listing is read as plain text.
#include "dirfile/listing_section_header.h"

#include <string>

#include "dirfile/box_glyphs.h"
#include "report/picture.h"

void WriteListingSectionHeader(ByteSink& body, const DirCounters& counters,
                               std::string_view dir_title, int* page_lines,
                               const Settings& settings) {
  const Pads pads = CentrePads(static_cast<int>(dir_title.size()));
  const std::string bar(box::kBar);

  body.Line("\f");
  body.Line(box::TopRow());
  body.Line(bar + box::Repeat(box::kSingle, pads.left) + std::string(dir_title) +
            box::Repeat(box::kSingle, pads.right) + bar);
  body.Line(box::RuleRow());
  body.Line(bar + std::string(20, ' ') + "ONLINE" + std::string(13, ' ') + "OFF-LINE" +
            std::string(14, ' ') + "DELETED         " + bar);
  body.Line(bar + " Total Files:" + PictureTotals(counters.DirFiles[kSlotOnline]) +
            PictureTotals(counters.DirFiles[kSlotOffLine]) +
            PictureTotals(counters.DirFiles[kSlotDeleted]) + " " + bar);
  body.Line(bar + " Total Bytes:" + PictureTotals(counters.DirBytes[kSlotOnline]) +
            PictureTotals(counters.DirBytes[kSlotOffLine]) +
            PictureTotals(counters.DirBytes[kSlotDeleted]) + " " + bar);
  body.Line(box::SplitRow());
  body.Line(bar + "    FILE   " + bar + " LENGTH " + bar + "  DATE   " + bar +
            "   DESCRIPTION                 " + settings.A[18] + " " + bar);
  body.Line(box::BottomRow());
  *page_lines = 10;
}
