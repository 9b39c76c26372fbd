/*
 * Lists entry lines under directories in a DupesTable, sorts it and checks its counts and the text
 * or HTML it writes. BeginDirectory gives the sink that takes a directory's lines; Sort comes
 * after the last line and before counts and output are read. Places cuts off the heading box, so
 * the tests compare just the list and its closing sentence.
 */
#include "report/dupes_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"

namespace {

std::string L(const char* name, const char* date) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %8d  %-8s  %s", name, 100, date, "Some file");
  return line;
}

class StringLines : public ByteSink {
 public:
  void Append(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The places DUPES.TXT lists, without its heading box.
std::string Places(const DupesTable& table) {
  StringLines out;
  table.WriteText(out, Settings{}, LocalTime{});
  const size_t box_end = out.text.find('\xC8');  // the box's last row
  // Starts just past the CR LF of the box's last row, at the first place or, without duplicates,
  // the closing sentence.
  return out.text.substr(out.text.find("\r\n", box_end) + 2);
}

TEST(DupesTableTest, NamesMeetCaseBlindAcrossDirectoriesInTheBoardsOrder) {
  DupesTable table;
  EntryLineSink* a = table.BeginDirectory(0, "Main", 1, "One", "c0-d1.html");
  a->EntryLine(L("ZED.ZIP", "01-01-93"));
  a->EntryLine(L("Same.zip", "01-01-93"));
  a->EntryLine(L("TWICE.ZIP", "01-01-93"));
  a->EntryLine(L("TWICE.ZIP", "DELETED"));  // twice in one directory only: no duplicate
  EntryLineSink* b = table.BeginDirectory(2, "Other", 3, "Three", "");
  b->EntryLine(L("SAME.ZIP", "OFF-LINE"));
  b->EntryLine(L("zed.zip", "02-02-94"));
  b->EntryLine(L("SAMEZIP", "01-01-93"));  // another name
  table.Sort();
  EXPECT_EQ(2, table.names());
  EXPECT_EQ(4, table.places());
  // The first 31 columns are name, size and date (12 + 1 + 8 + 2 + 8); the place stands where the
  // description was. Spellings stay as listed.
  EXPECT_EQ(L("Same.zip", "01-01-93").substr(0, 31) + "  Main - 1 One\r\n" +
                L("SAME.ZIP", "OFF-LINE").substr(0, 31) + "  Other - 3 Three\r\n\r\n" +
                L("ZED.ZIP", "01-01-93").substr(0, 31) + "  Main - 1 One\r\n" +
                L("zed.zip", "02-02-94").substr(0, 31) + "  Other - 3 Three\r\n\r\n" +
                "2 file names are listed in more than one directory, in 4 places.\r\n",
            Places(table));
}

TEST(DupesTableTest, TheTableHoldsAtMostItsBoundAndSaysSo) {
  DupesTable table(3);
  table.BeginDirectory(0, "Main", 1, "One", "")->EntryLine(L("A.ZIP", "01-01-93"));
  EntryLineSink* b = table.BeginDirectory(0, "Main", 2, "Two", "");
  // The bound of three takes A.ZIP from both directories and the first B.ZIP; the second B.ZIP and
  // C.ZIP fall past it.
  for (const char* name : {"A.ZIP", "B.ZIP", "B.ZIP", "C.ZIP"}) b->EntryLine(L(name, "01-01-93"));
  table.Sort();
  EXPECT_EQ(1, table.names());
  const std::string places = Places(table);
  EXPECT_NE(std::string::npos,
            places.find("1 file name is listed in more than one directory, in 2 places. Only "
                        "the first 3 entries of the run were compared.\r\n"));
}

TEST(DupesTableTest, NoDuplicatesSaySo) {
  DupesTable table;
  table.BeginDirectory(0, "Main", 1, "One", "")->EntryLine(L("A.ZIP", "01-01-93"));
  table.Sort();
  EXPECT_EQ("No file name is listed in more than one directory.\r\n", Places(table));
  StringLines html;
  // The title text is passed already escaped and must not be escaped again.
  table.WriteHtml(html, "B &amp; B");
  EXPECT_EQ(std::string::npos, html.text.find("<table"));
  EXPECT_NE(std::string::npos, html.text.find("<title>Duplicate files - B &amp; B</title>"));
}

}  // namespace
