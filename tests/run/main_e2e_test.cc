// The real binary on a temporary copy of a fixture tree.
#include <gtest/gtest.h>

#include "run/run_fixture.h"
#include "support/e2e.h"

namespace {

TEST(MainEndToEndTest, MissingConfigurationStopsWithStatus1AndTouchesNothing) {
  E2eTree tree("run/no_config");
  const auto before = tree.Snapshot();
  const E2eResult r = tree.Run({"/ALLF"});
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("Unable to Find VORLA.CNF\nProgram terminated abnormally!!\n", r.out);
  // Standard output gives only the file name, while standard error adds the real path inside the
  // temporary tree.
  EXPECT_EQ("vorla: Unable to Find VORLA.CNF (" + tree.dir() +
                "/VORLA.CNF): the configuration file is missing or empty\n",
            r.err);
  EXPECT_EQ(before, tree.Snapshot());
}

TEST(MainEndToEndTest, HelpAndVersionTouchNoFile) {
  struct Case {
    std::vector<std::string> args;
    const char* expect_in;
  };
  const Case kCases[] = {
      {{"--help"}, "/CONF:nn"},
      {{"-h"}, "VORLA.DRV"},
      {{"/?"}, "/ALLF"},
      {{"--version"}, "3.60"},
  };
  E2eTree tree("run/no_config");
  // With a configuration in place, an option mistaken for a run would not simply stop at the
  // missing file, so an unchanged tree means more.
  tree.Write("VORLA.CNF", ConfigBytes{}.Bytes());
  tree.Write("CNAMES.@@@", std::string("\x03\x02", 2));
  const auto before = tree.Snapshot();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const E2eResult r = tree.Run(c.args);
    EXPECT_EQ(0, r.exit_status);
    EXPECT_NE(std::string::npos, r.out.find(c.expect_in)) << r.out;
    EXPECT_EQ(before, tree.Snapshot());
  }
}

TEST(MainEndToEndTest, RunOnARealFolderWritesTheLog) {
  E2eTree tree("run/no_config");
  ConfigBytes config;
  config.run_log = "C:\\LOGS\\VORLA.LOG";
  tree.Write("VORLA.CNF", config.Bytes());
  tree.Write("CNAMES.@@@", std::string("\x03\x02", 2));
  // Writing a file into it makes the log folder exist before the run.
  tree.Write("c/logs/.keep", "");
  // Maps drive C: to the tree's c folder, so C:\LOGS\VORLA.LOG ends up as c/logs/VORLA.LOG, in the
  // existing lower-case folder.
  tree.Write("VORLA.DRV", "C: " + tree.dir() + "/c\n");
  tree.Write("CONF.VRL", "");
  const E2eResult r = tree.Run();
  EXPECT_EQ(0, r.exit_status) << r.out << r.err;
  EXPECT_EQ(" Thank you for using VORLA v:3.60 \n", r.out);
  const std::string log = tree.Read("c/logs/VORLA.LOG");
  // Must hold before the substr below, which throws if the log is shorter than 192 bytes. The last
  // 64 bytes are 61 dashes, a blank, CR and LF.
  ASSERT_EQ(256u, log.size()) << log;
  EXPECT_EQ(std::string(61, '-') + " \r\n", log.substr(192));
}

}  // namespace
