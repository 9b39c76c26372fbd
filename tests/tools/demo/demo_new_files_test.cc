// NEWFILES.TXT of the demo board, in process at a fixed clock, against its golden copy.
#include <gtest/gtest.h>

#include <string>

#include "demo/demo_tree.h"
#include "run/run_driver.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"

TEST(DemoNewFilesTest, NewFilesOfTheDemoBoardMatchGolden) {
  // The demo's directories are dated 1993-1995, its upload directories 1996-1998. On the
  // 20th of December 1998 /NEW:30 takes what is dated from the 20th of November on; the main
  // board's uploads get some more: on the first day that counts and the day before it, after
  // the run's date across 2000 (00 is 2000, 79 2079, 80 1980), and on days that do not exist.
  FixedClock clock(1998, 12, 20, 3, 0, 0);
  MemoryHostFs host(clock);
  host.PutDir("/bbs");
  WriteDemoTree(host, "/bbs", DemoSize{});
  const std::string uploads = "/bbs/c/BBS/MAIN/UPLOADS";
  host.PutFile(uploads, *host.GetFile(uploads) +
                            "EDGE.ZIP         1120  11-20-98  On the first day that counts\r\n"
                            "LATE.ZIP         1119  11-19-98  One day too early\r\n"
                            "Y2K.ZIP          2000  01-01-00  Dated in 2000\r\n"
                            "                                 | with its continuation line\r\n"
                            "FAR.ZIP          2079  12-31-79  Dated in 2079\r\n"
                            "OLD.ZIP          1980  12-31-80  Dated in 1980\r\n"
                            "NODAY.ZIP          30  02-30-98  The 30th of February\r\n"
                            "NOMONTH.ZIP        13  13-01-98  Month 13\r\n");
  SilentDisplay display;
  Platform platform{host, clock, display, "/bbs"};
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:30", platform));
  const std::optional<std::string> listing = host.GetFile("/bbs/NEWFILES.TXT");
  ASSERT_TRUE(listing);
  EXPECT_TRUE(MatchesGolden("tools/demo/NEWFILES.TXT", *listing));
}
