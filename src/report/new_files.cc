/*
 * Filters directory lines down to the new entries and copies those to the body while counting
 * them. For each directory the caller runs BeginDirectory, DirLine for its lines in order, then
 * EndDirectory; Finish adds the closing sentence. The filter and the heading flag start afresh per
 * directory, while the file and byte counts run on across the whole listing.
 */
#include "report/new_files.h"

#include <cmath>
#include <cstdio>

#include "base/box_rows.h"
#include "base/picture.h"
#include "dirfile/column_box.h"
#include "dirfile/dir_line.h"
#include "report/listing_body.h"

// 25932 days lie between 1 January 1899 and 1 January 1970; 719468 moves the origin on to 1 March
// of year 0, so that a leap day falls at the end of its year. Day 25932 gives z 719468, era 4,
// year_of_era 369, day_of_year 306 and mp 10, hence 01-01-1970.
std::string DayNumberText(int32_t day_number) {
  // Civil date from days since 1 January 1970, in closed form.
  const int32_t z = day_number - 25932 + 719468;
  // Integer division truncates toward zero, so a negative z is shifted first to round down.
  const int32_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int32_t day_of_era = z - era * 146097;
  const int32_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int32_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int32_t mp = (5 * day_of_year + 2) / 153;
  const int day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int month = mp < 10 ? mp + 3 : mp - 9;
  const int year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

NewFilesListing::NewFilesListing(ByteSink& body, const Settings& settings,
                                 const NewFilesWindow& window)
    : body_(body), settings_(settings), window_(window), filter_(window) {}

void NewFilesListing::BeginDirectory(std::string_view title) {
  title_ = title;
  heading_written_ = false;
  filter_ = NewEntryFilter(window_);
}

void NewFilesListing::EndDirectory() {
  if (heading_written_) body_.Line("");
  heading_written_ = false;
}

void NewFilesListing::DirLine(std::string_view line) {
  const NewEntryFilter::Pick pick = filter_.Next(line);
  if (pick == NewEntryFilter::Pick::kNo) return;
  if (pick == NewEntryFilter::Pick::kEntry) {
    // The heading waits for the first new entry, so a directory without one leaves nothing in the
    // body.
    if (!heading_written_) {
      // The listing's section header without its counts and its page break.
      const std::string bar(1, cp437::kVertical);
      body_.Line(BoxTop(""));
      body_.Line(CentredBoxRow("", "", title_, cp437::kSingle));
      body_.Line(ColumnSplitRow(""));
      body_.Line(bar + "    FILE   " + bar + " LENGTH " + bar + "  DATE   " + bar +
                 "   DESCRIPTION                 " + settings_.banner + " " + bar);
      body_.Line(ColumnBottomRow(""));
      heading_written_ = true;
    }
    ++files_;
    bytes_ += NewEntryBytes(line);
  }
  body_.Line(ContinuationFix(line, &scratch_));
}

void NewFilesListing::Finish() { body_.Line(" " + NewFilesTotal(files_, bytes_, window_)); }

std::string NewFilesTotal(int64_t files, int64_t bytes, const NewFilesWindow& window) {
  const std::string period =
      "since " + DayNumberText(window.first_day()) + ", the last " +
      (window.days == 1 ? std::string("day") : Digits(window.days) + " days");
  if (files == 0) return "No new files uploaded " + period + ".";
  return GroupedDigits(files) + (files == 1 ? " new file (" : " new files (") +
         GroupedDigits(bytes) + (bytes == 1 ? " byte)" : " bytes)") + " uploaded " + period + ".";
}
