// Every word and switch of the three programs' command lines, run on the real binaries over
// the fixture board: the exit status, what standard output and standard error hold, and
// whether any file of the board changed (none may for a usage error, help or the version).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/fixture_bbs.h"
#include "support/e2e.h"

namespace {

// What standard error holds after a run of the fixture board that went through: the one
// DIR file its directory list names and the board lacks (blank fields are no warning).
constexpr char kBoardWarnings[] = "vorla: warning: Unable to Find C:\\BBS\\FILES\\DIR3\n";
constexpr char kUsageTail[] = "Try 'vorla --help'.\n";

enum class Board { kUnchanged, kChanged };

struct Case {
  std::string binary;
  std::vector<std::string> args;
  int status;
  std::string out;  // part of standard output; "" for an empty one
  std::string err;  // the whole of standard error, the tree's folder written as {dir}
  Board board;
};

std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
    text.replace(at, 5, dir);
  }
  return text;
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string label = c.binary.substr(c.binary.rfind('/') + 1);
    for (const std::string& arg : c.args) label += " " + arg;
    SCOPED_TRACE(label);
    E2eTree tree;
    PutFixtureBbs(tree);
    const auto before = tree.Snapshot();
    E2eTree::RunOptions options;
    options.binary = c.binary;
    const E2eResult r = tree.Run(c.args, options);
    EXPECT_EQ(c.status, r.exit_status) << r.out << r.err;
    if (c.out.empty()) {
      EXPECT_EQ("", r.out);
    } else {
      EXPECT_NE(std::string::npos, r.out.find(c.out)) << r.out;
    }
    EXPECT_EQ(WithDir(c.err, tree.dir()), r.err);
    EXPECT_EQ(c.board == Board::kChanged, before != tree.Snapshot());
  }
}

TEST(CommandLineEndToEndTest, EachWordOfVorla) {
  const std::string vorla = VORLA_BINARY;
  const std::string thanks = " Thank you for using";
  const std::string help = "Usage: vorla [/CONF:nn]";
  RunCases({
      {vorla, {}, 0, thanks, kBoardWarnings, Board::kChanged},
      {vorla,
       {"/ALLF", "/NEW:7", "/ZIP", "/HTML", "/MONO"},
       0,
       thanks,
       kBoardWarnings,
       Board::kChanged},
      {vorla,
       {"/BOGUS"},
       0,
       thanks,
       std::string("vorla: /BOGUS is not a switch of VORLA; ignored\n") + kBoardWarnings,
       Board::kChanged},
      {vorla,
       {"/ALF"},
       0,
       thanks,
       std::string("vorla: /ALF is not a switch of VORLA; ignored\n") + kBoardWarnings,
       Board::kChanged},
      {vorla,
       {"/ALLF//ZIP"},
       0,
       thanks,
       std::string("vorla: //ZIP: nothing after // is read; ignored\n") + kBoardWarnings,
       Board::kChanged},
      {vorla,
       {"--frobnicate"},
       2,
       "",
       std::string("vorla: unknown option --frobnicate\n") + kUsageTail,
       Board::kUnchanged},
      {vorla,
       {"/ALLF", "-x"},
       2,
       "",
       std::string("vorla: unknown option -x\n") + kUsageTail,
       Board::kUnchanged},
      {vorla,
       {"-"},
       2,
       "",
       std::string("vorla: unknown option -\n") + kUsageTail,
       Board::kUnchanged},
      {vorla, {"--help", "extra"}, 0, help, "", Board::kUnchanged},
      {vorla, {"/ALLF", "--frobnicate", "-h"}, 0, help, "", Board::kUnchanged},
      {vorla, {"/ALLF", "/?"}, 0, help, "", Board::kUnchanged},
      {vorla, {"/ZIP", "--version", "--help"}, 0, "VORLA v:3.60\n", "", Board::kUnchanged},
      {vorla,
       {"/CONF:123"},
       1,
       "Unable to Find VORLA12.CNF",
       // The stop first, then what the run went past.
       "vorla: Unable to Find VORLA12.CNF ({dir}/VORLA12.CNF): the configuration file is "
       "missing or empty\n"
       "vorla: /CONF:123: only the first two characters after /CONF: count, giving "
       "configuration 12\n",
       Board::kUnchanged},
      {vorla,
       {"/NEW"},
       1,
       "/NEW needs a number of days",
       "vorla: /NEW needs a number of days from 1 to 999, as in /NEW:7\n",
       Board::kUnchanged},
  });
}

TEST(CommandLineEndToEndTest, EachWordOfTheTools) {
  const std::string cfg = VORLACFG_BINARY, demo = VORLA_DEMO_BINARY;
  RunCases({
      {cfg, {"check", "/ALLF"}, 0, "Goes through", "", Board::kUnchanged},
      {cfg,
       {"check", "/ALF"},
       0,
       "command line: /ALF is not a switch of VORLA; ignored; a run says so on standard error",
       "",
       Board::kUnchanged},
      {cfg,
       {"check", "--frobnicate"},
       2,
       "",
       "vorlacfg: unknown option --frobnicate\nTry 'vorlacfg --help'.\n",
       Board::kUnchanged},
      {cfg,
       {"--frobnicate"},
       2,
       "",
       "vorlacfg: unknown option --frobnicate\nTry 'vorlacfg --help'.\n",
       Board::kUnchanged},
      {cfg,
       {"show", "-x"},
       2,
       "",
       "vorlacfg: unknown option -x\nTry 'vorlacfg --help'.\n",
       Board::kUnchanged},
      {cfg,
       {"init", "-o", "NEW.TXT", "--bogus"},
       2,
       "",
       "vorlacfg: unknown option --bogus\nTry 'vorlacfg --help'.\n",
       Board::kUnchanged},
      {cfg, {"check", "/ALLF", "--help"}, 0, "Usage: vorlacfg COMMAND", "", Board::kUnchanged},
      {cfg, {"init", "-o", "NEW.TXT", "--version"}, 0, "vorlacfg 3.60\n", "", Board::kUnchanged},
      {demo,
       {"--frobnicate"},
       2,
       "",
       "vorla-demo: unknown option --frobnicate\nTry 'vorla-demo --help'.\n",
       Board::kUnchanged},
      {demo, {"c", "--frobnicate", "--help"}, 0, "Usage: vorla-demo", "", Board::kUnchanged},
      {demo, {"c", "--version"}, 0, "vorla-demo 3.60\n", "", Board::kUnchanged},
  });
}

// Under the service manager each line carries its priority for the journal: a warning <4>,
// the line of a stop <3>.
TEST(CommandLineEndToEndTest, TheJournalGetsEachLineAtItsPriority) {
  E2eTree tree;
  PutFixtureBbs(tree);
  E2eTree::RunOptions journal;
  journal.stderr_is_journal = true;
  E2eResult r = tree.Run({"/ALF"}, journal);
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ(
      "<4>vorla: /ALF is not a switch of VORLA; ignored\n"
      "<4>vorla: warning: Unable to Find C:\\BBS\\FILES\\DIR3\n",
      r.err);
  r = tree.Run({"/NEW:0"}, journal);
  EXPECT_EQ(1, r.exit_status);
  EXPECT_EQ("<3>vorla: /NEW needs a number of days from 1 to 999, as in /NEW:7\n", r.err);
  r = tree.Run({"--bogus"}, journal);
  EXPECT_EQ("<3>vorla: unknown option --bogus\n<3>Try 'vorla --help'.\n", r.err);
  // A stream that only inherited the variable is no journal.
  r = tree.Run({"/ALF"});
  EXPECT_EQ(0u, r.err.find("vorla: /ALF"));
}

}  // namespace
