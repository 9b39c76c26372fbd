// The real vorla-demo and vorlacfg binaries, as the operator and the demo script use them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/host_files.h"
#include "host/posix_host_fs.h"
#include "support/temp_folder.h"

namespace {

// Runs a shell command in `dir`; returns its exit status.
int Shell(const std::string& dir, const std::string& command) {
  // The quotes keep a folder path with blanks in one piece, and "&&" keeps the command from
  // running in the wrong folder when cd fails.
  const int status = std::system(("cd '" + dir + "' && " + command).c_str());
  // A shell ended by a signal has no exit status; -1 then differs from any status the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ToolsBinaryTest, DemoTreeCheckGoesThroughAndItsRecordRoundTrips) {
  TempFolder folder;
  const std::string demo = VORLA_DEMO_BINARY, cfg = VORLACFG_BINARY;
  ASSERT_EQ(0, Shell(folder.path(), demo + " tree >/dev/null"));
  // The first call has filled the folder, so the same call must now refuse with status 1 and write
  // its reason to stderr.
  EXPECT_EQ(1, Shell(folder.path(), demo + " tree 2>err.txt"));  // not an empty folder
  PosixHostFs fs;
  std::string text;
  ASSERT_EQ(0, ReadHostFile(fs, folder.path() + "/err.txt", &text));
  EXPECT_NE(text.find("is not an empty folder; nothing written"), std::string::npos) << text;

  const std::string tree = folder.path() + "/tree";
  EXPECT_EQ(0, Shell(tree, cfg + " check >../check.txt"));
  ASSERT_EQ(0, ReadHostFile(fs, folder.path() + "/check.txt", &text));
  EXPECT_NE(text.find("Goes through: a run here would meet no stop."), std::string::npos) << text;

  // The record is turned into text and back, then compared byte for byte. The "&&" chain makes a
  // failure of any step the status of the whole.
  EXPECT_EQ(0,
            Shell(tree, cfg + " show VORLA.CNF >../cnf.txt && " + cfg +
                            " make ../cnf.txt -o ../AGAIN.CNF && cmp -s VORLA.CNF ../AGAIN.CNF"));
  EXPECT_EQ(0, Shell(tree, cfg + " --version >/dev/null && " + demo + " --help >/dev/null"));
  // Without a subcommand the status is 2, apart from the 1 that "check" gives for a stop.
  EXPECT_EQ(2, Shell(tree, cfg + " 2>/dev/null"));
}

TEST(ToolsBinaryTest, VorlaMaintainsTheWholeDemoTree) {
  TempFolder folder;
  const std::string tree = folder.path() + "/tree";
  ASSERT_EQ(0, Shell(folder.path(), std::string(VORLA_DEMO_BINARY) + " tree >/dev/null"));
  // Both output streams go to a file beside the tree, so the output adds nothing to the tree
  // itself.
  ASSERT_EQ(0, Shell(tree, std::string(VORLA_BINARY) + " /ALLF >../run.txt 2>&1"));
  EXPECT_EQ(0, Shell(tree, std::string(VORLACFG_BINARY) + " check >../check.txt"));
  PosixHostFs fs;
  std::string text;
  ASSERT_EQ(0, ReadHostFile(fs, folder.path() + "/check.txt", &text));
  int maintained = 0;
  // Stepping one past the match lets the search move on; without it, find would return the same
  // place for ever.
  for (size_t at = 0; (at = text.find("maintained: starts with %", at)) != std::string::npos;
       ++at) {
    ++maintained;
  }
  EXPECT_EQ(20, maintained) << text;  // 4 conferences x (3 directories + 2 upload directories)
  EXPECT_EQ(std::string::npos, text.find("no marker line")) << text;
  for (const char* output :
       {"ALLFILES.TXT", "Workshop.TXT", "VORLA.LOG", "c/BBS/BLT/FILES.BLT", "c/BBS/MENUS/MAIN.MNU",
        "c/BBS/MAIN/VORLA/DIR1.VRL", "c/BBS/MAIN/DIR1.BAK"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(0, ReadHostFile(fs, tree + "/" + output, &text));
    EXPECT_FALSE(text.empty());
  }
}
