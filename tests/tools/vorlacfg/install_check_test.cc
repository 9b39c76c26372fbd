#include "vorlacfg/install_check.h"

#include <gtest/gtest.h>

#include <map>

#include "common/host_files.h"
#include "demo/demo_tree.h"
#include "dos/posix_host_fs.h"
#include "support/fixed_clock.h"
#include "tools/temp_folder.h"
#include "vorlacfg/vorlacfg_command.h"

namespace {

struct FileState {
  std::string bytes;
  int64_t mtime = 0;
  bool operator==(const FileState&) const = default;
};

// Every file and folder under `dir` with its bytes and modification time.
void Snapshot(HostFs& fs, const std::string& dir, std::map<std::string, FileState>* out) {
  std::vector<std::string> names;
  ASSERT_EQ(0, fs.ListDir(dir, &names));
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    HostStat st;
    ASSERT_EQ(0, fs.Stat(path, &st));
    FileState& state = (*out)[path];
    state.mtime = st.mtime;
    if (st.is_dir) {
      Snapshot(fs, path, out);
    } else {
      ASSERT_EQ(0, ReadHostFile(fs, path, &state.bytes));
    }
  }
}

class InstallCheckTest : public testing::Test {
 protected:
  void SetUp() override { WriteDemoTree(fs_, folder_.path(), DemoSize{}); }

  // Runs the check and makes sure it changed nothing in the tree.
  CheckReport Check(std::string_view tail = "") {
    std::map<std::string, FileState> before, after;
    Snapshot(fs_, folder_.path(), &before);
    CheckReport report = CheckInstallation(fs_, clock_, folder_.path(), tail);
    Snapshot(fs_, folder_.path(), &after);
    EXPECT_TRUE(before == after) << "the check changed the tree";
    return report;
  }

  TempFolder folder_;
  PosixHostFs fs_;
  FixedClock clock_{2026, 3, 3, 4, 0, 0};  // a Tuesday
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST_F(InstallCheckTest, DemoTreeIsComplete) {
  const CheckReport report = Check();
  EXPECT_TRUE(report.problems.empty()) << Joined(report.problems) << report.text;
  const struct {
    const char* part;
  } kFacts[] = {
      {"C: -> "},
      {"BBS name       Amber Lantern BBS"},
      {"listings       on Sundays; in a run today: not built"},
      {"Conference 3  Workshop  (Y: own listing)"},
      {"  dir 2    C:\\BBS\\WORKSHOP\\DIR2 -> "},
      {"no marker line: a run backs it up to C:\\BBS\\WORKSHOP\\DIR2.BAK"},
      {"uploads  C:\\BBS\\ARCADE\\UPLOADS -> "},
      {"rewrites it to start with %C:\\BBS\\ARCADE\\UPLOADS.VRL"},
      {"Complete: a run here would find everything it reads."},
  };
  for (const auto& fact : kFacts) {
    SCOPED_TRACE(fact.part);
    EXPECT_NE(report.text.find(fact.part), std::string::npos) << report.text;
  }
  EXPECT_NE(report.text.find(folder_.path() + "/c/BBS/WORKSHOP/DIR2"), std::string::npos);
  EXPECT_NE(CheckInstallation(fs_, clock_, folder_.path(), "/ALLF")
                .text.find("in a run today: built (/ALLF)"),
            std::string::npos);

  ToolOutput output;
  EXPECT_EQ(0, RunVorlacfg({"check"}, fs_, clock_, folder_.path(), &output)) << output.out;
}

TEST_F(InstallCheckTest, ReportsMissingAndEmptyFiles) {
  ASSERT_EQ(0, fs_.Remove(folder_.path() + "/c/BBS/ARCADE/DIR2"));
  ASSERT_EQ(0, ReplaceHostFile(fs_, folder_.path() + "/c/BBS/ALMANAC/DIRS.LST", ""));

  const CheckReport report = Check();
  ASSERT_EQ(2u, report.problems.size()) << report.text;
  EXPECT_NE(report.problems[0].find("DIR file \"C:\\BBS\\ARCADE\\DIR2\" (conference 2, dir 2) "
                                    "is missing"),
            std::string::npos)
      << report.problems[0];
  EXPECT_NE(report.problems[1].find("directory list \"C:\\BBS\\ALMANAC\\DIRS.LST\" of Almanac "
                                    "is empty"),
            std::string::npos)
      << report.problems[1];
  EXPECT_NE(report.text.find("Incomplete: 2 things"), std::string::npos);

  ToolOutput output;
  EXPECT_EQ(1, RunVorlacfg({"check"}, fs_, clock_, folder_.path(), &output));
}

TEST_F(InstallCheckTest, StopsAtWhatEndsARunEarly) {
  struct Case {
    const char* label;
    const char* file;   // relative to the tree
    std::string bytes;  // its new content; "-" removes it
    const char* problem;
  };
  const Case kCases[] = {
      {"short configuration", "VORLA.CNF", std::string(454, 'Y'), "holds 454 bytes"},
      {"no configuration", "VORLA.CNF", "-", "configuration file VORLA.CNF"},
      {"bad drive map", "VORLA.DRV", "C /x\n", "VORLA.DRV:1: "},
      {"no conference file", "c/BBS/CNAMES.@@@", "-", "conference file C:\\BBS\\CNAMES.@@@"},
      {"no selection file", "CONF.VRL", "-", "selection file CONF.VRL is missing"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string path = folder_.path() + "/" + c.file;
    std::string old_bytes;
    ASSERT_EQ(0, ReadHostFile(fs_, path, &old_bytes));
    ASSERT_EQ(0, c.bytes == "-" ? fs_.Remove(path) : ReplaceHostFile(fs_, path, c.bytes));
    const CheckReport report = Check();
    ASSERT_EQ(1u, report.problems.size()) << report.text;
    EXPECT_NE(report.problems[0].find(c.problem), std::string::npos) << report.problems[0];
    ASSERT_EQ(0, ReplaceHostFile(fs_, path, old_bytes));
  }
}

TEST_F(InstallCheckTest, TellsMaintainedDirFilesFromThoseARunRewrites) {
  const std::string entry = "GOOD.ZIP        12345  12-31-91  A file\r\n";
  struct Case {
    const char* label;
    std::string bytes;
    const char* fact;
  };
  const Case kCases[] = {
      {"marker line", "%C:\\BBS\\MAIN\\VORLA\\DIR1.VRL\r\n" + entry,
       "maintained: starts with %C:\\BBS\\MAIN\\VORLA\\DIR1.VRL"},
      {"stale marker", "%C:\\OLD\\VORLA\\DIR1.VRL\r\n" + entry,
       "no marker line: a run backs it up to C:\\BBS\\MAIN\\DIR1.BAK"},
      {"header lines only", "Nothing listed yet\r\n\r\n", "no line that can start the entry"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(0, ReplaceHostFile(fs_, folder_.path() + "/c/BBS/MAIN/DIR1", c.bytes));
    const CheckReport report = Check();
    const size_t dir1 = report.text.find("  dir 1    C:\\BBS\\MAIN\\DIR1 ");
    ASSERT_NE(dir1, std::string::npos);
    const size_t dir2 = report.text.find("  dir 2 ", dir1);
    EXPECT_NE(report.text.substr(dir1, dir2 - dir1).find(c.fact), std::string::npos)
        << report.text.substr(dir1, dir2 - dir1);
  }
}

TEST_F(InstallCheckTest, ShowsControlCharactersOfTheBoardsFilesAsGlyphs) {
  // Escape sequences and line ends in a description and in a DIR path must not reach the
  // operator's terminal as they are: they show as the PC shows them.
  const std::string list = folder_.path() + "/c/BBS/ALMANAC/DIRS.LST";
  std::string records;
  ASSERT_EQ(0, ReadHostFile(fs_, list, &records));
  ASSERT_GE(records.size(), 2u * 96);
  records.replace(60, 10, "\x1b]0;x\x07\r\nOK");
  records.replace(96, 30, std::string("C:\\BBS\\\x1b[2J\x9b") + std::string(18, ' '));
  ASSERT_EQ(0, ReplaceHostFile(fs_, list, records));

  const CheckReport report = Check();
  for (char c : report.text) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7f)) << "byte " << int{byte} << " in\n"
                                                             << report.text;
  }
  EXPECT_NE(report.text.find("\"\u2190]0;x\u2022\u266a\u25d9OK"), std::string::npos) << report.text;
  EXPECT_NE(report.text.find("C:\\BBS\\\u2190[2J"), std::string::npos) << report.text;
}
