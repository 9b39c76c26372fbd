/*
 * Drives WebListing as a run does and reads the HTML back from the memory disk. BeginConference
 * sets the conference for the directories that follow, BeginDirectory returns the sink for one
 * directory's lines, and Finish completes the set: directory pages, index, style sheet and, if
 * asked for, the new files page. The tests cover splitting into pages, colours carried across
 * them, escaping, totals, and which old files a run removes or keeps. The clock is fixed, so dates
 * in the pages can be compared as text.
 */
#include "report/web_listing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/run_stamp.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"
#include "support/test_settings.h"

namespace {

// An entry line: name in 1-12, size ending in column 21, date or status in 24-31,
// description from column 34.
std::string Entry(const char* name, int size, const char* date, const char* description) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %8d  %-8s  %s", name, size, date, description);
  return line;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class WebListingTest : public testing::Test {
 protected:
  // host_ and fs_ are built from members declared above them; updated_ reads clock_ in the same
  // way. Keep the declaration order.
  WebListingTest() : host_(clock_), fs_(host_, clock_, Drives(), "/run") {
    host_.PutDir("/run");
    host_.PutDir("/run/HTML");
    host_.PutDir("/c");
    settings_.bbs_name = "Tom & Jerry's <BBS>";
  }
  static DriveMap Drives() {
    DriveMap drives;
    // Roots are indexed by letter from A, so C is entry 2.
    drives.roots['C' - 'A'] = "/c";
    return drives;
  }
  std::string Page(const std::string& name) {
    // A text no page consists of, so that an absent page can't pass for an empty one.
    return host_.GetFile("/run/HTML/" + name).value_or("<missing>");
  }
  // The off-line and deleted figures are fixed, so a test can look for them in the index without
  // passing them in.
  static DirCounters Counts(int64_t online_files, int64_t online_bytes) {
    DirCounters c;
    c.DirFiles[kSlotOnline] = online_files;
    c.DirBytes[kSlotOnline] = online_bytes;
    c.DirFiles[kSlotOffLine] = 2;
    c.DirBytes[kSlotOffLine] = 2048;
    c.DirFiles[kSlotDeleted] = 1;
    c.DirBytes[kSlotDeleted] = 7;
    return c;
  }

  FixedClock clock_{2026, 3, 14, 2, 30, 5};
  MemoryHostFs host_;
  DosFs fs_;
  Settings settings_ = ReportSettings();
  const LocalTime updated_ = clock_.Now();
};

TEST_F(WebListingTest, ALargeDirectoryGoesOnOverLinkedPages) {
  WebListing web(fs_, "HTML", settings_, updated_);
  web.BeginConference(2, "Retro");
  EntryLineSink* page = web.BeginDirectory(
      7, "Big Files", "Big Files (Retro conference)",
      "%C:\\LIST\\TITLE\r\n@X1F\xC9\xCD\xBB\r\n@X1F\xBA@X1EHead@X1F\xBA\xC8\xBC@X07\r\n",
      Counts(10000, 123456789), "/c/BIG.VRL");
  for (int n = 1; n <= 10000; ++n) {
    page->EntryLine(n == kWebPageLines ? "line " + std::to_string(n) + "@X1E"
                                       : "line " + std::to_string(n));
  }
  web.Finish();

  const char* kNames[] = {"c2-d7.html", "c2-d7-2.html", "c2-d7-3.html", "c2-d7-4.html",
                          "c2-d7-5.html"};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(kNames[k]);
    const std::string html = Page(kNames[k]);
    // The header box heads every page, the title line of the host left out.
    EXPECT_NE(std::string::npos,
              html.find("<pre class=\"screen\"><span class=\"fF b1\">╔═╗</span>\n"
                        "<span class=\"fF b1\">║</span><span class=\"fE b1\">Head</span>"
                        "<span class=\"fF b1\">║╚╝</span>\n"));
    EXPECT_EQ(std::string::npos, html.find("TITLE"));
    EXPECT_EQ(kWebPageLines, Count(html, "line "));
    // Yellow from the end of line 2000 on.
    EXPECT_NE(std::string::npos, html.find("line " + std::to_string(k * kWebPageLines + 1) +
                                           (k == 0 ? "\n" : "</span>\n")));
    // The first page has no way back and the last no way on; a page in between has both.
    EXPECT_EQ(k > 0 ? 2 : 0, Count(html, "\">Previous page</a>"));
    EXPECT_EQ(k < 4 ? 1 : 0, Count(html, "\">Next page</a>"));
    EXPECT_NE(std::string::npos, html.find("<title>Big Files (Retro conference) - Tom &amp; "
                                           "Jerry&#39;s &lt;BBS&gt;"));
  }
  EXPECT_NE(std::string::npos, Page("c2-d7-2.html").find("| <a href=\"c2-d7-3.html\">Next page"));
  EXPECT_NE(std::string::npos, Page("c2-d7-5.html").find("<a href=\"c2-d7-4.html\">Previous"));
  // The colour of the last line of a page goes on on the next one.
  EXPECT_NE(std::string::npos,
            Page("c2-d7-2.html").find("╚╝</span>\n<span class=\"fE b1\">line 2001</span>\n"));
  // The last page is exactly full, and that must not open an empty sixth one.
  EXPECT_EQ("<missing>", Page("c2-d7-6.html"));
}

TEST_F(WebListingTest, TheIndexListsConferencesInOrderWithEscapedTexts) {
  WebListing web(fs_, "HTML", settings_, updated_);
  web.BeginConference(0, "Main Board");
  // The trailing blanks of the title are gone in the expected link, and its angle brackets come
  // out escaped.
  web.BeginDirectory(1, "<script>alert(1)</script>   ", "t", "", Counts(1234, 5678901), "/c/A.VRL");
  web.EndDirectory();
  web.BeginConference(3, "Q&A");
  // The path ties this row to the directory begun above, so it links to c0-d1.html although it
  // stands under conference 3. Its one file stays out of the totals, which remain at 1,234 rather
  // than 1,235.
  web.LinkDirectory("Again", Counts(1, 2), "/c/A.VRL");
  // No directory was begun with this path, so there is no page to link to and the row shows the
  // bare title.
  web.LinkDirectory("Unlisted", Counts(0, 0), "/c/NONE.VRL");
  web.BeginConference(4, "Empty");
  web.AddIndexLink("search.html", "Search the files");
  web.AddDownload("A&B.TXT", 1234567);
  web.Finish();

  const std::string index = Page("index.html");
  EXPECT_NE(std::string::npos, index.find("<title>Tom &amp; Jerry&#39;s &lt;BBS&gt; - File"));
  EXPECT_NE(std::string::npos, index.find("<p>Last Updated on: 03-14-2026 at 02:30:05</p>"));
  EXPECT_EQ(std::string::npos, index.find("<script"));
  EXPECT_NE(std::string::npos,
            index.find("<tr><td><a href=\"c0-d1.html\">&lt;script&gt;alert(1)&lt;/script&gt;</a>"
                       "</td><td class=\"n\" data-label=\"ONLINE files\">1,234</td>"
                       "<td class=\"n\" data-label=\"ONLINE bytes\">5,678,901</td>"
                       "<td class=\"n\" data-label=\"OFF-LINE files\">2</td>"
                       "<td class=\"n\" data-label=\"OFF-LINE bytes\">2,048</td>"
                       "<td class=\"n\" data-label=\"DELETED files\">1</td>"
                       "<td class=\"n\" data-label=\"DELETED bytes\">7</td></tr>"));
  // The board's totals count a directory shown under several conferences once.
  EXPECT_NE(std::string::npos,
            index.find("<h2 id=\"totals\">Board totals</h2>\n<table class=\"list\">"));
  EXPECT_NE(std::string::npos,
            index.find("<tr><td>All directories</td><td class=\"n\" data-label=\"ONLINE "
                       "files\">1,234</td><td class=\"n\" data-label=\"ONLINE bytes\">5,678,901<"));
  EXPECT_NE(std::string::npos, index.find("<p><a href=\"search.html\">Search the files</a></p>"));
  EXPECT_NE(std::string::npos,
            index.find("<li><a href=\"A&amp;B.TXT\">A&amp;B.TXT</a> (1,234,567 bytes)</li>"));
  EXPECT_NE(std::string::npos, index.find("<h2 id=\"c3\">Q&amp;A</h2>"));
  EXPECT_NE(std::string::npos, index.find("<tr><td><a href=\"c0-d1.html\">Again</a></td>"));
  EXPECT_NE(std::string::npos, index.find("<tr><td>Unlisted</td>"));
  EXPECT_NE(std::string::npos, index.find("<h2 id=\"c4\">Empty</h2>\n<p>No directories.</p>"));
  // The searches above have found c3's heading, so a missing one can't slip through here as npos,
  // which is greater than any position.
  EXPECT_LT(index.find("id=\"c0\""), index.find("id=\"c3\""));
  // The link depends on ListNewFiles, which this run doesn't call.
  EXPECT_EQ(std::string::npos, index.find("new.html"));
  EXPECT_EQ(WebStyleSheet(), Page("vorla.css"));
}

TEST_F(WebListingTest, PagesNotWrittenThisRunGoAndNothingElse) {
  // Names that may go have the form c, number, -d, number, perhaps a page number, then .html in
  // lower case; new.html goes too, as does either kind with $$$ behind it. The others come close
  // on purpose: letters for a number, capitals, or a further extension.
  for (const char* name : {"c0-d1.html", "c0-d9.html", "c0-d1-2.html", "c12-d1000-3.html",
                           "new.html", "notes.html", "c0-d1.html.bak", "C0-D9.HTM", "cx-d1.html",
                           "c0-d9.html$$$", "new.html$$$", "notes.html$$$"}) {
    host_.PutFile(std::string("/run/HTML/") + name, "old");
  }
  // A matching name outside the output folder, and below it a folder with a matching name: neither
  // may be touched.
  host_.PutFile("/run/c0-d9.html", "outside");
  host_.PutDir("/run/HTML/c0-d8.html");
  WebListing web(fs_, "HTML", settings_, updated_);
  web.BeginConference(0, "Main Board");
  // One line makes one page, so c0-d1.html is written again while c0-d1-2.html, left from a longer
  // listing, has to go.
  web.BeginDirectory(1, "One", "One", "", Counts(1, 1), "/c/ONE.VRL")->EntryLine("x");
  web.Finish();

  // A gone page's old version kept beside it goes with it.
  for (const char* gone : {"c0-d9.html", "c0-d1-2.html", "c12-d1000-3.html", "new.html",
                           "c0-d9.html$$$", "new.html$$$"}) {
    EXPECT_EQ("<missing>", Page(gone)) << gone;
  }
  for (const char* kept :
       {"notes.html", "c0-d1.html.bak", "C0-D9.HTM", "cx-d1.html", "notes.html$$$"}) {
    EXPECT_EQ("old", Page(kept)) << kept;
  }
  // A page written keeps its old version beside it, for the next run to write into.
  EXPECT_NE("old", Page("c0-d1.html"));
  EXPECT_EQ("old", Page("c0-d1.html$$$"));
  EXPECT_TRUE(host_.Exists("/run/HTML/c0-d8.html"));
  EXPECT_EQ("outside", host_.GetFile("/run/c0-d9.html").value_or(""));
}

TEST_F(WebListingTest, AnUnfinishedPageIsNotPublished) {
  host_.PutFile("/run/HTML/c0-d1.html", "previous");
  {
    // Destroyed without Finish. The begun page must not replace the previous one, and no index
    // appears.
    WebListing web(fs_, "HTML", settings_, updated_);
    web.BeginConference(0, "Main Board");
    web.BeginDirectory(1, "One", "One", "", Counts(1, 1), "/c/ONE.VRL")->EntryLine("x");
    // The run stops here.
  }
  EXPECT_EQ("previous", Page("c0-d1.html"));
  EXPECT_EQ("<missing>", Page("index.html"));
}

TEST_F(WebListingTest, TheNewFilesPageListsTheNewEntriesOfEveryDirectory) {
  // The run on 03-14-2026 with /NEW:7: 03-07-26 is the first day that counts.
  const NewFilesWindow window{DayNumber(3, 14, 2026), 7};
  WebListing web(fs_, "HTML", settings_, updated_);
  web.ListNewFiles(window);
  web.BeginConference(0, "Main Board");
  EntryLineSink* dir = web.BeginDirectory(1, "Utilities", "Utilities", "", Counts(3, 3), "/c/1");
  dir->EntryLine(Entry("OLD.ZIP", 1000, "03-06-26", "Old <b>"));
  // A continuation shares the fate of its entry: this one is dropped with OLD.ZIP, a day too
  // early, while the one after NEW.ZIP is kept.
  dir->EntryLine("                                 its continuation");
  dir->EntryLine(Entry("NEW.ZIP", 2000, "03-07-26", "New & <script>"));
  dir->EntryLine("                                 @X1Fits continuation");
  // Has a status in place of a date, so it can't count as new, and its size stays out of the sum.
  dir->EntryLine(Entry("GONE.ZIP", 9999, "DELETED", "Deleted"));
  web.EndDirectory();
  web.BeginConference(3, "Q&A");
  dir = web.BeginDirectory(1000, "Uploads", "Uploads (Q&A conference)", "", Counts(1, 1), "/c/2");
  // A date after the day of the run still counts as new; the window has no upper end.
  dir->EntryLine(Entry("LATER.ZIP", 123456, "03-20-26", "From the future"));
  // Begun without an EndDirectory for the one before. With nothing new in it, this directory gets
  // no heading on the page.
  web.BeginDirectory(2, "Quiet", "Quiet (Q&A conference)", "", Counts(1, 1), "/c/3")
      ->EntryLine(Entry("OLDER.ZIP", 1, "01-01-90", "Nothing new"));
  web.Finish();

  const std::string html = Page("new.html");
  // substr throws if there is no <body>, which fails the test. From there to the end the page is
  // compared as a whole, so anything extra shows as well. The sum is 2,000 + 123,456 = 125,456
  // bytes.
  const std::string body = html.substr(html.find("<body>"));
  EXPECT_EQ(
      "<body>\n"
      "<nav><a href=\"index.html\">All directories</a></nav>\n"
      "<h1>New files</h1>\n"
      "<h2><a href=\"c0-d1.html\">Utilities</a></h2>\n"
      "<pre class=\"screen\">NEW.ZIP          2000  03-07-26  New &amp; &lt;script&gt;\n"
      "                                 <span class=\"fF b1\">its continuation</span>\n"
      "</pre>\n"
      "<h2><a href=\"c3-d1000.html\">Uploads (Q&amp;A conference)</a></h2>\n"
      "<pre class=\"screen\">LATER.ZIP      123456  03-20-26  From the future\n"
      "</pre>\n"
      "<p>2 new files (125,456 bytes) uploaded since 03-07-2026, the last 7 days.</p>\n"
      "</body>\n</html>\n",
      body);
  EXPECT_NE(std::string::npos, html.find("<title>New files - Tom &amp; Jerry&#39;s &lt;BBS&gt;"));
  EXPECT_NE(std::string::npos, Page("index.html").find("<a href=\"new.html\">New files</a>"));
}

TEST_F(WebListingTest, NoNewFilesIsSaidInOneLine) {
  WebListing web(fs_, "HTML", settings_, updated_);
  // One day back from 03-14 gives 03-13, and the sentence says "the last day" instead of a number
  // of days.
  web.ListNewFiles(NewFilesWindow{DayNumber(3, 14, 2026), 1});
  web.BeginConference(0, "Main Board");
  web.BeginDirectory(1, "One", "One", "", Counts(1, 1), "/c/1")
      ->EntryLine(Entry("OLD.ZIP", 1000, "03-06-26", "Old"));
  web.Finish();
  EXPECT_NE(std::string::npos, Page("new.html")
                                   .find("<h1>New files</h1>\n<p>No new files uploaded since "
                                         "03-13-2026, the last day.</p>\n</body>"));
}

TEST(WebPageNameTest, NamesComeFromNumbersOnly) {
  EXPECT_EQ("c0-d7.html", WebPageName(0, 7, 1));
  EXPECT_EQ("c3-d1000.html", WebPageName(3, 1000, 1));
  // The page number is added from page 2 on; page 1 has the plain name, which is the one the index
  // links to.
  EXPECT_EQ("c3-d1000-12.html", WebPageName(3, 1000, 12));
}

}  // namespace
