/*
 * Writes the top of a bulletin to the sink: a box with the centred board name over a row made from
 * the current time, then an empty line and the column headings.
 */
#include "report/bulletin_header.h"

#include "base/box_rows.h"

void WriteBulletinHeader(ByteSink& bulletin, Clock& clock, const Settings& settings) {
  const std::string c13 = settings.ColourCode(13);
  const std::string c14 = settings.ColourCode(14);
  const std::string c16 = settings.ColourCode(16);
  const std::string c19 = settings.ColourCode(19);
  const std::string& name = settings.bbs_name;

  bulletin.Line(BoxTop(c13));
  bulletin.Line(CentredBoxRow(c13, c14, name, ' '));
  bulletin.Line(BoxRule(c13));
  bulletin.Line(UpdatedRow(c13, c16, clock.Now()));
  bulletin.Line(BoxBottom(c13));
  bulletin.Line("");
  // The headings stand over the figures of the summary and totals lines below.
  bulletin.Line(c19 + std::string(45, ' ') + "Total Files      Total KBytes");
}
