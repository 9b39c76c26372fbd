/*
 * Checks the two halves of the file search: the script file SearchIndex builds from entry lines,
 * and the page that loads it. Lines go into the sink BeginDirectory returns, and after Finish the
 * script is read back from the memory disk. Each entry refers to its directory by position in
 * VORLA_DIRS.
 */
#include "report/search_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/web_listing.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

std::string L(const char* name, int size, const char* date, const char* description) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %8d  %-8s  %s", name, size, date, description);
  return line;
}

TEST(SearchIndexTest, EachEntryNamesItsDirectoryAndThePageItIsOn) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  host.PutDir("/run");
  DosFs fs(host, clock, DriveMap{}, "/run");
  SearchIndex index(fs, "search-index.js");
  EntryLineSink* one = index.BeginDirectory("Q&A <1>", "c0-d1");
  one->EntryLine(L("FIRST.ZIP", 100, "01-01-93", "The first"));
  // A line with blanks in the name columns continues the entry before it; its text is joined on
  // with one space.
  one->EntryLine("                                 and more");
  EntryLineSink* big = index.BeginDirectory("Big", "c2-d7");
  for (int n = 1; n < kWebPageLines; ++n) big->EntryLine("@X07 a colour line");
  big->EntryLine(L("LAST1.ZIP", 200, "OFF-LINE", "Line 2000, page 1"));
  big->EntryLine(L("NEXT.ZIP", 300, "DELETED", "Line 2001, page 2"));
  index.Finish();
  const std::string js = host.GetFile("/run/search-index.js").value_or("");
  EXPECT_NE(std::string::npos,
            js.find("\n[\"FIRST.ZIP\",100,\"1993-01-01\",0,\"The first and more\"],"));
  EXPECT_NE(std::string::npos,
            js.find("\n[\"LAST1.ZIP\",200,\"OFF-LINE\",1,\"Line 2000, page 1\"],"));
  // The 1 after the status is the directory's position, counted from 0. The closing 2 is the page,
  // which is left out for page 1 as in LAST1.ZIP above.
  EXPECT_NE(std::string::npos,
            js.find("\n[\"NEXT.ZIP\",300,\"DELETED\",1,\"Line 2001, page 2\",2]\n];"));
  EXPECT_NE(std::string::npos,
            js.find("var VORLA_DIRS = [\n[\"Q&A \\u003c1>\",\"c0-d1\"],\n[\"Big\",\"c2-d7\"]\n];"));
}

TEST(SearchIndexTest, ThePageLoadsNothingFromOutsideAndSaysWhatItNeeds) {
  // The name goes in already escaped and must come out unchanged, not as &amp;amp;.
  const std::string page = SearchPage("B &amp; B");
  EXPECT_NE(std::string::npos, page.find("<title>Search the files - B &amp; B</title>"));
  EXPECT_NE(std::string::npos, page.find("<script src=\"search-index.js\"></script>"));
  EXPECT_NE(std::string::npos, page.find("<noscript><p>This search needs scripts"));
  for (const char* outside : {"http:", "https:", "//", "fetch(", "XMLHttpRequest", "import("}) {
    SCOPED_TRACE(outside);
    // Comments aside ("//" starts none in the page's script).
    EXPECT_EQ(std::string::npos, page.find(outside));
  }
}

}  // namespace
