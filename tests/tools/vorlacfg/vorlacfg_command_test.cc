/*
 * Runs the vorlacfg tool in-process on files in a temporary folder and checks its exit status, the
 * text it put out and the files it left behind. The fixture owns the folder, the file system, the
 * clock and the last output. Run replaces that output, so checks on one run must come before the
 * next. The tests expect status 0 for success, 1 for bad input or files, and 2 for a wrong command
 * line.
 */
#include "vorlacfg/vorlacfg_command.h"

#include <gtest/gtest.h>

#include "common/host_files.h"
#include "host/posix_host_fs.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"
#include "vorlacfg/config_text.h"

namespace {

class VorlacfgCommandTest : public testing::Test {
 protected:
  int Run(const std::vector<std::string>& args) {
    output_ = ToolOutput{};
    return RunVorlacfg(args, fs_, clock_, folder_.path(), &output_);
  }
  // ASSERT_EQ needs a function returning void, and a failure leaves this helper alone: the calling
  // test goes on.
  void Write(const std::string& name, std::string_view bytes) {
    ASSERT_EQ(0, ReplaceHostFile(fs_, folder_.path() + "/" + name, bytes));
  }
  // The file's bytes, or "(none)" when it cannot be read.
  std::string Read(const std::string& name) {
    std::string bytes;
    return ReadHostFile(fs_, folder_.path() + "/" + name, &bytes) == 0 ? bytes : "(none)";
  }

  TempFolder folder_;
  PosixHostFs fs_;
  FixedClock clock_{2026, 3, 1, 4, 0, 0};
  ToolOutput output_;
};

}  // namespace

TEST_F(VorlacfgCommandTest, ShowThenMakeReproducesTheFile) {
  std::string record(kConfigRecordSize, ' ');
  // 37 is odd, so the first 256 positions take all 256 byte values (11, 48, 85, ...). The round
  // trip through text therefore meets NUL, CR, LF and bytes above 127.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 37 + 11);
  Write("VORLA.CNF", record + "tail bytes after the record");

  ASSERT_EQ(0, Run({"show"})) << output_.err;
  EXPECT_NE(output_.out.find("27 more bytes after the record"), std::string::npos);
  Write("cnf.txt", output_.out);
  ASSERT_EQ(0, Run({"make", "cnf.txt", "-o", "AGAIN.CNF"})) << output_.err;
  EXPECT_EQ(record, Read("AGAIN.CNF"));

  ASSERT_EQ(0, Run({"make", "--output=THIRD.CNF", "cnf.txt"})) << output_.err;
  EXPECT_EQ(record, Read("THIRD.CNF"));
  // VORLA.CNF still holds the record plus its 27 extra bytes here, so the comparison below also
  // shows that the old tail is gone.
  ASSERT_EQ(0, Run({"make", "cnf.txt"})) << output_.err;  // VORLA.CNF by default
  EXPECT_EQ(record, Read("VORLA.CNF"));
}

TEST_F(VorlacfgCommandTest, BadInputWritesNothing) {
  const std::string old_record(kConfigRecordSize, 'k');
  struct Case {
    std::vector<std::string> args;
    std::string text;     // written to in.txt first
    const char* message;  // part of the message on standard error
  };
  const Case kCases[] = {
      {{"make", "in.txt", "-o", "OUT.CNF"},
       "bbs_name = A\nshoe_size = 9\n",
       "in.txt:2: unknown key \"shoe_size\""},
      {{"make", "in.txt", "-o", "OUT.CNF"},
       "bulletin_file = " + std::string(41, 'F') + "\n",
       "in.txt:1: bulletin_file is 41 bytes long"},
      {{"make", "in.txt", "-o", "OUT.CNF"},
       "\n\ncolour.5 = 20 on 1\n",
       "in.txt:3: colour.5: colour 20 is outside 0-15"},
      {{"make", "in.txt", "-o", "OUT.CNF"}, "title = maybe\n", "in.txt:1: title must be Y or N"},
      {{"make", "in.txt", "-o", "OUT.CNF"},
       "title = Y\ntitle = N\n",
       "in.txt:2: duplicate key \"title\""},
      {{"make", "missing.txt", "-o", "OUT.CNF"}, "", "cannot read missing.txt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    // Each case starts from a whole old record, so a changed OUT.CNF can be laid to that case
    // alone.
    Write("OUT.CNF", old_record);
    Write("in.txt", c.text);
    EXPECT_EQ(1, Run(c.args));
    EXPECT_NE(output_.err.find(c.message), std::string::npos) << output_.err;
    EXPECT_EQ(old_record, Read("OUT.CNF"));
    // ".new-tmp" is the suffix ReplaceHostFile gives its temporary file; a leftover would be found
    // here.
    EXPECT_EQ("(none)", Read("OUT.CNF.new-tmp"));
  }

  // One byte short of a record: show must refuse it and print no partial text.
  Write("SHORT.CNF", std::string(kConfigRecordSize - 1, 'N'));
  EXPECT_EQ(1, Run({"show", "SHORT.CNF"}));
  EXPECT_NE(output_.err.find("SHORT.CNF: 454 bytes; a configuration record is 455 bytes"),
            std::string::npos)
      << output_.err;
  EXPECT_EQ("", output_.out);
}

TEST_F(VorlacfgCommandTest, InitGivesAStartingPointAndKeepsExistingFiles) {
  ASSERT_EQ(0, Run({"init", "-o", "start.txt"})) << output_.err;
  EXPECT_EQ(ExampleConfigText(), Read("start.txt"));
  // The second init finds start.txt in place and must fail rather than replace it.
  EXPECT_EQ(1, Run({"init", "-o", "start.txt"}));
  EXPECT_NE(output_.err.find("exists"), std::string::npos);
  ASSERT_EQ(0, Run({"make", "start.txt"})) << output_.err;
  EXPECT_EQ(kConfigRecordSize, Read("VORLA.CNF").size());
}

TEST_F(VorlacfgCommandTest, CommandLineMistakesAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;  // part of standard output (status 0) or standard error
  };
  // Nothing here creates a.txt, so status 2 also shows that the command line is judged before a
  // missing file is reported. In the "-x.cnf" case the complaint is about the lone "-": the word
  // after -o is its value even when it starts with a dash. The last three cases have --help or
  // --version win over the other words, the first of the two deciding.
  const Case kCases[] = {
      {{"--help"}, 0, "make TEXTFILE [-o VORLA.CNF]"},
      {{"--version"}, 0, "vorlacfg 3.60"},
      {{"make", "--help"}, 0, "show [VORLA.CNF]"},
      {{}, 2, "no command given"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"make"}, 2, "make takes one TEXTFILE"},
      {{"make", "a.txt", "b.txt"}, 2, "make takes one TEXTFILE"},
      {{"make", "a.txt", "-o"}, 2, "make takes one TEXTFILE"},
      {{"show", "-x"}, 2, "unknown option -x"},
      {{"init", "extra"}, 2, "init takes only"},
      {{"check", "/ALLF", "--frobnicate"}, 2, "vorlacfg: unknown option --frobnicate\nTry"},
      {{"--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"make", "a.txt", "-o", "-x.cnf", "-"}, 2, "unknown option -\n"},
      {{"check", "/ALLF", "--help"}, 0, "make TEXTFILE [-o VORLA.CNF]"},
      {{"make", "a.txt", "--version", "--help"}, 0, "vorlacfg 3.60"},
      {{"show", "--bogus", "--version"}, 0, "vorlacfg 3.60"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.status, Run(c.args));
    const std::string& where = c.status == 0 ? output_.out : output_.err;
    EXPECT_NE(where.find(c.text), std::string::npos) << where;
  }
}
