/*
 * Feeds a small handwritten log of one thread through ParseStraceLog and FileChangingCalls with /t
 * as both working folder and root, then checks the surviving calls in order and the console text
 * read from the same log.
 */
#include "reliability/syscall_trace.h"

#include <gtest/gtest.h>

TEST(SyscallTraceTest, FindsTheFileEachCallChanges) {
  // The two read-only opens and the pipe write must be filtered out yet still counted, which is
  // why the first expected openat is number 3 and the first expected write number 2.
  const std::string log =
      "501 openat(AT_FDCWD</t>, \"/lib/libc.so.6\", O_RDONLY|O_CLOEXEC) = 3</lib/libc.so.6>\n"
      "501 openat(AT_FDCWD</t>, \"c/BBS/DIR1\", O_RDONLY) = 3</t/c/BBS/DIR1>\n"
      "501 openat(AT_FDCWD</t>, \"c/BBS/DIR1.tmp\", O_WRONLY|O_CREAT|O_TRUNC, 0644) = "
      "4</t/c/BBS/DIR1.tmp>\n"
      "501 write(1<pipe:[77]>, \"Error  61  occured\\r\\n\", 20) = -1 ENOSPC (INJECTED)\n"
      "501 write(4</t/c/BBS/DIR1.tmp>, \"\"..., 512) = 512\n"
      "501 write(10</t/BLT>, \"not the console\", 15) = 15\n"
      "501 fsync(4</t/c/BBS/DIR1.tmp>) = 0\n"
      "501 rename(\"c/BBS/DIR1.tmp\", \"c/BBS/DIR1\") = 0\n"
      "501 unlinkat(AT_FDCWD</t>, \"ALL FILES\", 0) = 0\n"
      "501 utimensat(5</t/c/BBS/DIR1.BAK>, NULL, [{tv_sec=1}, {tv_sec=1}], 0) = 0\n"
      "501 +++ exited with 0 +++\n";
  const std::vector<SyscallRecord> calls = FileChangingCalls(ParseStraceLog(log, "/t"), "/t");
  struct Want {
    const char* name;
    int nth;
    const char* target;
    bool creates;
  };
  const Want kWant[] = {{"openat", 3, "c/BBS/DIR1.tmp", true},
                        {"write", 2, "c/BBS/DIR1.tmp", false},
                        {"write", 3, "BLT", false},
                        {"fsync", 1, "c/BBS/DIR1.tmp", false},
                        {"rename", 1, "c/BBS/DIR1", false},
                        {"unlinkat", 1, "ALL FILES", false},
                        {"utimensat", 1, "c/BBS/DIR1.BAK", false}};
  // Must stop the test on a mismatch, because the loop indexes kWant by the size of calls.
  ASSERT_EQ(std::size(kWant), calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(kWant[i].name);
    EXPECT_EQ(kWant[i].name, calls[i].name);
    EXPECT_EQ(kWant[i].nth, calls[i].nth);
    EXPECT_EQ(kWant[i].target, calls[i].target);
    EXPECT_EQ(kWant[i].creates, calls[i].creates);
  }
  // The write to descriptor 10 must not show up here, while the failed one to descriptor 1 must.
  EXPECT_EQ("Error  61  occured\r\n", ConsoleWrites(log));
}
