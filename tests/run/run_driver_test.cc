/*
 * Runs RunDriver against an in-memory host tree and checks the exit status, the message lines, the
 * files left behind and the exact bytes of the run log. A test lays out files through memory_,
 * arms faults on host_ where it needs them, starts the run and reads the results back through
 * memory_. The driver reaches the same tree through host_, so an armed fault hits the run and not
 * the test's own set-up or checks. One test leaves the driver out and calls RunConferenceLoop on a
 * RunState of its own.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/run_lock.h"
#include "run/command_line.h"
#include "run/run_fixture.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"

namespace {

// One dash short of the 62 text columns of a record, so Record adds a single blank before the line
// end.
const std::string kSeparator(61, '-');
const std::vector<std::string> kGoodbye = {" Thank you for using VORLA v:3.60 "};

// One 64-byte run-log record.
std::string Record(const std::string& text) {
  // Longer text is cut at 62 characters and shorter text padded with blanks, so the two bytes of
  // line end bring it to 64 whatever comes in.
  std::string r = text.substr(0, 62);
  r.resize(62, ' ');
  return r + "\r\n";
}

// A conference file with the given record length and no records.
std::string ConferenceFile(int record_length = 515) {
  // Low byte first: 515 is 0x0203, which gives the bytes 3 and 2.
  return std::string{static_cast<char>(record_length & 0xFF),
                     static_cast<char>(record_length >> 8)};
}

class RunDriverTest : public testing::Test {
 protected:
  // Tuesday 22 December 2026, 21:30:04 (run weekday 3).
  FixedClock clock_{2026, 12, 22, 21, 30, 4};
  // Members are built in the order they are declared, and later ones take earlier ones, so this
  // order has to stay: clock, memory, faults over memory, display, platform.
  MemoryHostFs memory_{clock_};
  FaultyHostFs host_{memory_};
  RecordingDisplay display_;
  Platform platform_{host_, clock_, display_, "/bbs"};

  // The folder exists even for a run that finds no file in it, such as the first one in the
  // failing-console test.
  void SetUp() override { memory_.PutDir("/bbs"); }
  // A tree that runs: configuration, conference file, selection file.
  void PutRunnableTree(const ConfigBytes& config = {}, const std::string& selection = "") {
    // Each call overwrites these three files and leaves the others, so a log or drive map from
    // earlier in the same test stays until it is removed by hand.
    memory_.PutFile("/bbs/VORLA.CNF", config.Bytes());
    memory_.PutFile("/bbs/CNAMES.@@@", ConferenceFile());
    memory_.PutFile("/bbs/CONF.VRL", selection);
  }
  int Run(std::string_view tail = "") {
    // Only the lines are reset here; display_.finished goes on counting, so a test that checks it
    // over several runs must reset it itself.
    display_.lines.clear();
    return RunDriver(tail, platform_);
  }
  // An absent file reads as "<missing>", which keeps it apart from an empty one; the test for a
  // selection file created empty depends on that.
  std::string File(const std::string& path) { return memory_.GetFile(path).value_or("<missing>"); }
};

// Walks the configuration file across its 455-byte limit: one byte less stops the run with the
// conversion notice, one byte more is accepted, and zero bytes count as no file at all. The number
// given with /CONF is part of the name looked up, and VORLA.CNF does not stand in for a missing
// VORLA7.CNF.
TEST_F(RunDriverTest, ConfigurationChecks) {
  const std::vector<std::string> kInadequate = {
      "You are using an inadequate Configuration file.  Have you converted",
      "your old configuration file to the new format?  If not, please read",
      "the documentation, or run TRANZO for an explication of how to do this.", "",
      "Program terminated abnormally!!"};
  struct Case {
    const char* label;
    const char* tail;
    const char* file;  // the configuration file put in place, or nullptr
    int size;          // its size; longer than 455 keeps the record and adds bytes
    int status;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"455 bytes", "", "VORLA.CNF", 455, 0, kGoodbye},
      {"456 bytes", "", "VORLA.CNF", 456, 0, kGoodbye},
      {"454 bytes", "", "VORLA.CNF", 454, 1, kInadequate},
      {"1 byte", "", "VORLA.CNF", 1, 1, kInadequate},
      {"empty",
       "",
       "VORLA.CNF",
       0,
       1,
       {"Unable to Find VORLA.CNF", "Program terminated abnormally!!"}},
      {"missing",
       "",
       nullptr,
       0,
       1,
       {"Unable to Find VORLA.CNF", "Program terminated abnormally!!"}},
      {"numbered, missing",
       "/CONF:7",
       "VORLA.CNF",
       455,
       1,
       {"Unable to Find VORLA7.CNF", "Program terminated abnormally!!"}},
      {"numbered", "/CONF:7", "VORLA7.CNF", 455, 0, kGoodbye},
      {"lower-case name", "", "vorla.cnf", 455, 0, kGoodbye},
  };
  int folder = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // A folder for each case keeps its log and configuration away from the next case.
    const std::string dir = "/case" + std::to_string(++folder);
    platform_.current_dir = dir;
    memory_.PutFile(dir + "/CNAMES.@@@", ConferenceFile());
    if (c.file != nullptr) {
      std::string bytes = ConfigBytes{}.Bytes();
      // Cuts the 455-byte record for the short cases and adds one 'Z' to reach 456.
      bytes.resize(static_cast<size_t>(c.size), 'Z');
      memory_.PutFile(dir + "/" + c.file, bytes);
    }
    const std::vector<std::string> before = memory_.Entries(dir);
    EXPECT_EQ(c.status, Run(c.tail));
    EXPECT_EQ(c.lines, display_.lines);
    EXPECT_EQ(1, display_.finished);
    display_.finished = 0;
    if (c.status != 0) {
      EXPECT_EQ(before, memory_.Entries(dir)) << "a stopped check wrote a file";
    } else {
      // Four records of 64 bytes: separator, start, normal end, separator.
      EXPECT_EQ(256u, File(dir + "/VORLA.LOG").size());
    }
  }
}

// The second run appends, so its opening separator directly follows the closing one of the first.
// The fixed clock stands still during a run, which is why start and end show the same time.
TEST_F(RunDriverTest, RunLogAcrossTwoRuns) {
  PutRunnableTree();
  ASSERT_EQ(0, Run());
  clock_.Set(2026, 12, 23, 0, 0, 1);
  ASSERT_EQ(0, Run());
  const std::string prefix = "     ";
  const std::string expected =
      Record(kSeparator) + Record(prefix + "VORLA v:3.60 : Started at 21:30:04 on 12-22-2026") +
      Record(prefix + "VORLA Program Terminated Normally at 21:30:04") + Record(kSeparator) +
      Record(kSeparator) + Record(prefix + "VORLA v:3.60 : Started at 00:00:01 on 12-23-2026") +
      Record(prefix + "VORLA Program Terminated Normally at 00:00:01") + Record(kSeparator);
  EXPECT_TRUE(BytesMatch(expected, File("/bbs/VORLA.LOG")));
  // Spelled out by hand, so a mistake inside Record cannot hide on both sides of the comparison.
  EXPECT_EQ(std::string(61, '-') + " \r\n", File("/bbs/VORLA.LOG").substr(0, 64));
}

TEST_F(RunDriverTest, RunLogAfterAPartialRecord) {
  // 100 bytes: the next record number 2.5625 rounds to 3; the run's four records follow in
  // whole steps, and the old bytes before record 3 stay.
  ConfigBytes config;
  // The backslash path is taken from the current folder and lands in /bbs/LOGS/RUN.LOG.
  config.run_log = "LOGS\\RUN.LOG";
  PutRunnableTree(config);
  const std::string old(100, 'o');
  memory_.PutFile("/bbs/LOGS/RUN.LOG", old);
  ASSERT_EQ(0, Run());
  const std::string log = File("/bbs/LOGS/RUN.LOG");
  // 100 / 64 + 1 = 2.5625 becomes 3, and record 3 starts at 2 * 64 = 128. Bytes 100 to 127 form a
  // gap whose content is left unchecked.
  ASSERT_EQ(128u + 4 * 64, log.size());
  EXPECT_EQ(old, log.substr(0, 100));
  EXPECT_EQ(Record(kSeparator), log.substr(128, 64));
  EXPECT_EQ(Record("     VORLA v:3.60 : Started at 21:30:04 on 12-22-2026"), log.substr(192, 64));
  EXPECT_EQ(Record("     VORLA Program Terminated Normally at 21:30:04"), log.substr(256, 64));
  EXPECT_EQ(Record(kSeparator), log.substr(320, 64));
}

// The configuration stops above leave the folder untouched; this one comes after the log has been
// opened.
TEST_F(RunDriverTest, MissingConferenceFileStopsAfterTheLogStart) {
  PutRunnableTree();
  memory_.Remove("/bbs/CNAMES.@@@");
  EXPECT_EQ(1, Run());
  EXPECT_EQ(
      (std::vector<std::string>{"Unable to Find CNAMES.@@@", "Program terminated abnormally!!"}),
      display_.lines);
  const std::string log = File("/bbs/VORLA.LOG");
  ASSERT_EQ(128u, log.size());  // separator and start entry, no end entry
  EXPECT_EQ(Record(kSeparator), log.substr(0, 64));
}

TEST_F(RunDriverTest, ConferenceFileInTheHostFolder) {
  ConfigBytes config;
  config.host_folder = "PCB\\";
  PutRunnableTree(config);
  // CNAMES.@@@ still lies in /bbs, yet the run does not fall back on it once a host folder is
  // configured.
  EXPECT_EQ(1, Run());
  EXPECT_EQ("Unable to Find PCB\\CNAMES.@@@", display_.lines.at(0));
  memory_.PutFile("/bbs/PCB/CNAMES.@@@", ConferenceFile());
  EXPECT_EQ(0, Run());
}

TEST_F(RunDriverTest, MissingSelectionFileIsCreatedEmpty) {
  PutRunnableTree();
  memory_.Remove("/bbs/CONF.VRL");
  // /CONF:0 reads the plain VORLA.CNF, the only configuration in this tree.
  EXPECT_EQ(0, Run("/CONF:0"));
  EXPECT_EQ("", File("/bbs/CONF.VRL"));
}

// The selection file is only read: one the run may not write to (read-only bits, a
// read-only mount) is used as it is.
TEST_F(RunDriverTest, ReadOnlySelectionFileIsRead) {
  PutRunnableTree({}, "XY");
  // The fault matches read-write opens alone, so a run that asked for more than reading would meet
  // the denial, while a read-only open goes through.
  host_.Fail(HostFault(HostOp::kOpen, EACCES).Path("CONF.VRL").Mode(OpenMode::kReadWrite));
  EXPECT_EQ(0, Run());
  EXPECT_EQ(kGoodbye, display_.lines);
}

TEST_F(RunDriverTest, MalformedDriveMapStopsBeforeAnythingIsWritten) {
  PutRunnableTree();
  memory_.PutFile("/bbs/VORLA.DRV", "; drives\r\nC: /srv/c\r\nthis is no drive\r\n");
  const std::vector<std::string> before = memory_.Entries("/");
  EXPECT_EQ(1, Run());
  ASSERT_EQ(2u, display_.lines.size());
  EXPECT_EQ(0u, display_.lines[0].find("VORLA.DRV line 3: ")) << display_.lines[0];
  // Some reason must follow the prefix; its wording is left free.
  EXPECT_GT(display_.lines[0].size(), std::string("VORLA.DRV line 3: ").size());
  EXPECT_EQ("Program terminated abnormally!!", display_.lines[1]);
  EXPECT_EQ(before, memory_.Entries("/"));
}

// A drive map is a few lines: a huge file is refused before it is read into memory.
TEST_F(RunDriverTest, OversizedDriveMapStopsBeforeAnythingIsWritten) {
  PutRunnableTree();
  // The loop adds 45-byte lines until the text is past 65536 bytes: 1456 lines make 65520, so it
  // ends with 1457 lines and 65565 bytes.
  std::string text;
  while (text.size() <= 64 * 1024) text += "; a comment line that goes on and on and on\r\n";
  memory_.PutFile("/bbs/VORLA.DRV", text);
  const std::vector<std::string> before = memory_.Entries("/");
  EXPECT_EQ(1, Run());
  ASSERT_EQ(2u, display_.lines.size());
  EXPECT_EQ(0u, display_.lines[0].find("VORLA.DRV")) << display_.lines[0];
  EXPECT_EQ(before, memory_.Entries("/"));
  // Exactly 64 KiB is still accepted. The cut falls 16 bytes into the last line, which still
  // begins with ';' and so remains a comment.
  memory_.PutFile("/bbs/VORLA.DRV", text.substr(0, 64 * 1024));
  EXPECT_EQ(0, Run());
}

// A drive map that is there but cannot be read is a failure, not a run with no drives.
TEST_F(RunDriverTest, UnreadableDriveMapIsAnUnforeseenError) {
  PutRunnableTree();
  memory_.PutFile("/bbs/VORLA.DRV", "C: /srv/c\n");
  host_.Fail(HostFault(HostOp::kOpen, EACCES).Path("VORLA.DRV"));
  EXPECT_EQ(2, Run());
  // Index 2 is the third message line, after the headline and a blank one.
  EXPECT_EQ("Error  70  occured", display_.lines.at(2));
  // The map is read before the log is opened, so this stop leaves no log entry.
  EXPECT_FALSE(memory_.Exists("/bbs/VORLA.LOG"));
}

TEST_F(RunDriverTest, DriveMapPlacesTheConferenceFile) {
  ConfigBytes config;
  config.host_folder = "D:\\PCB\\";
  PutRunnableTree(config);
  // The folder is pcb on the host and PCB in the configuration: names match without regard to
  // case.
  memory_.PutFile("/srv/d/pcb/CNAMES.@@@", ConferenceFile());
  EXPECT_EQ(1, Run());  // drive D is not mapped yet
  EXPECT_EQ("Unable to Find D:\\PCB\\CNAMES.@@@", display_.lines.at(0));
  // A bare line feed ends an entry as well as the CR LF used in other maps here, and the new map
  // takes effect on the next run.
  memory_.PutFile("/bbs/VORLA.DRV", "D: /srv/d\n");
  EXPECT_EQ(0, Run());
}

// Checks how failures become the number on the stop screen: a missing log folder gives 76, ENOSPC
// 61 and EACCES 70.
TEST_F(RunDriverTest, UnforeseenErrors) {
  struct Case {
    const char* label;
    std::string run_log;
    HostFault fault;
    int number;
  };
  // Matches no file in the tree, so the first case can share the arming code without a fault
  // firing.
  const HostFault none = HostFault(HostOp::kOpen, EIO).Path("never-matches");
  const HostFault full = HostFault(HostOp::kWriteAt, ENOSPC).Path("VORLA.LOG");
  const HostFault denied = HostFault(HostOp::kOpen, EACCES).Path("CONF.VRL");
  const Case kCases[] = {
      {"log folder missing", "NOWHERE\\VORLA.LOG", none, 76},
      {"disk full", "", full, 61},
      {"selection file denied", "", denied, 70},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ConfigBytes config;
    config.run_log = c.run_log;
    PutRunnableTree(config, "X");
    // Drops the fault of the case before, so each case is judged by its own alone.
    host_.ClearFaults();
    host_.Fail(c.fault);
    EXPECT_EQ(2, Run());
    EXPECT_EQ((std::vector<std::string>{"Program has aborted abnormally, with an Unforseen error!",
                                        "", "Error  " + std::to_string(c.number) + "  occured"}),
              display_.lines);
  }
}

TEST_F(RunDriverTest, UnforeseenStopDropsTheUnfinishedBulletinEvenWhenTheConsoleFails) {
  ConfigBytes config;
  config.bulletin = 'Y';
  config.bulletin_file = "BULLETIN.TXT";
  PutRunnableTree(config, "X");
  // CONF.VRL is opened after the log has been started and the bulletin begun, so this fault leaves
  // an unfinished bulletin to drop.
  host_.Fail(HostFault(HostOp::kOpen, EACCES).Path("CONF.VRL"));
  display_.fail_messages = true;
  EXPECT_EQ(2, Run());
  EXPECT_EQ(3u, display_.lines.size());  // every line was tried
  EXPECT_EQ(1, display_.finished);
  // Its head alone is no bulletin: none had been published, and none is.
  EXPECT_EQ((std::vector<std::string>{"/bbs/CNAMES.@@@", "/bbs/CONF.VRL", "/bbs/VORLA.CNF",
                                      "/bbs/VORLA.LOG"}),
            memory_.Entries("/bbs"))
      << "a temporary file was left";
}

// Both kinds of end are tried: a stop for want of a configuration keeps status 1, a normal run
// keeps 0, and the display is still offered the lines.
TEST_F(RunDriverTest, AFailingConsoleDoesNotChangeTheExitStatus) {
  display_.fail_messages = true;
  EXPECT_EQ(1, Run());  // no configuration
  EXPECT_EQ(2u, display_.lines.size());
  PutRunnableTree();
  EXPECT_EQ(0, Run());
  EXPECT_EQ(kGoodbye, display_.lines);
}

// A fault of the program itself (a standard exception from deep in the run) still ends in
// the unforeseen-error stop with its exit status, never in a crash.
TEST_F(RunDriverTest, AStandardExceptionEndsInTheUnforeseenStop) {
  // Throws on the first screen change and then behaves, so the failure strikes the run itself and
  // not the drawing of the stop screen.
  class ThrowingDisplay : public RecordingDisplay {
   public:
    void Changed(const CellGrid&, int, int, bool) override {
      if (throws_left > 0) {
        --throws_left;
        throw std::out_of_range("cell");
      }
    }
    int throws_left = 1;
  };
  ThrowingDisplay display;
  // platform_ is tied to display_, so a second platform over the same host and clock carries the
  // throwing display.
  Platform platform{host_, clock_, display, "/bbs"};
  PutRunnableTree();
  EXPECT_EQ(2, RunDriver("", platform));
  EXPECT_EQ((std::vector<std::string>{"Program has aborted abnormally, with an Unforseen error!",
                                      "", "Error  5  occured"}),
            display.lines);
  EXPECT_EQ(1, display.finished);
}

// The listing is made of ALLFILES.VRL, the body and ALLFILES.END. No conference is selected, so
// the body is empty and the old text in ALLFILES must not show up.
TEST_F(RunDriverTest, AllFilesJoinedFromItsPieces) {
  ConfigBytes config;
  config.listing_folder = "LIST\\";
  PutRunnableTree(config);
  memory_.PutFile("/bbs/LIST/ALLFILES.VRL", "head\r\n");
  // The 0x1A byte is copied through like the rest and does not end the text early.
  memory_.PutFile("/bbs/LIST/ALLFILES.END", "tail\x1A\r\n");
  // Leftovers of a run that stopped early, and the temporary of an older join.
  memory_.PutFile("/bbs/ALLFILES", "old body\r\n");
  memory_.PutFile("/bbs/TEMP.NDX", "old index\r\n");
  memory_.PutFile("/bbs/ALLFILES.TMP", "old temporary\r\n");
  memory_.PutFile("/bbs/ALLFILES.TXT", "old listing\r\n");
  // /ALLF builds the listing although allfiles_enabled is 'N' here.
  EXPECT_EQ(0, Run("/ALLF"));
  EXPECT_EQ(kGoodbye, display_.lines);
  EXPECT_TRUE(BytesMatch("head\r\ntail\x1A\r\n", File("/bbs/ALLFILES.TXT")));
  for (const char* gone : {"/bbs/ALLFILES", "/bbs/TEMP.NDX", "/bbs/ALLFILES.TMP"}) {
    EXPECT_FALSE(memory_.Exists(gone)) << gone;
  }
}

// The listing is built when the switch is an upper-case 'Y' and the day is the run weekday, 3
// here; day '8' builds on this Tuesday too. The switch /allf, accepted in lower case, overrides
// both, as the row with 'N' and a blank day shows.
TEST_F(RunDriverTest, ListingsFollowTheAllFilesDay) {
  struct Case {
    char enabled, day;
    const char* tail;
    bool built;
  };
  const Case kCases[] = {
      {'Y', '3', "", true},  {'Y', '8', "", true},      {'Y', '4', "", false},
      {'N', '3', "", false}, {'N', ' ', "/allf", true}, {'y', '3', "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.enabled << " " << c.day << " " << c.tail);
    ConfigBytes config;
    config.allfiles_enabled = c.enabled;
    config.allfiles_day = c.day;
    PutRunnableTree(config);
    memory_.Remove("/bbs/ALLFILES.TXT");
    // Put back for each case, since a run that builds the listing deletes it.
    memory_.PutFile("/bbs/TEMP.NDX", "left over\r\n");
    EXPECT_EQ(0, Run(c.tail));
    EXPECT_EQ(c.built, memory_.Exists("/bbs/ALLFILES.TXT"));
    EXPECT_EQ(!c.built, memory_.Exists("/bbs/TEMP.NDX")) << "a run without listings keeps it";
  }
}

// A conference file of 515-byte records whose directory lists are all missing: every
// conference the loop hands over leaves exactly one missing-file entry in the log.
TEST_F(RunDriverTest, SelectionBytesChooseTheConferences) {
  std::string cnames = ConferenceFile(515);
  for (int k = 1; k <= 4; ++k) {
    std::string record(515, ' ');
    // Both replacements keep the length, so the record stays at 515 bytes and record k starts at 2
    // + (k - 1) * 515, which is 1032 for k = 3.
    record.replace(0, 5, "CONF" + std::to_string(k));
    record.replace(482, 6, "LIST" + std::to_string(k) + ".");
    cnames += record;
  }
  struct Case {
    const char* selection;
    std::vector<int> processed;
  };
  // Byte k of the selection decides on conference k, and only upper-case 'X' or 'Y' picks it: in
  // "YxXy" bytes 1 and 3 count.
  const Case kCases[] = {{"XNY", {1, 3}}, {"xNy", {}}, {"YxXy", {1, 3}}, {"", {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.selection);
    PutRunnableTree({}, c.selection);
    memory_.PutFile("/bbs/CNAMES.@@@", cnames);
    // Runs append to the log, so a leftover from the case before would break the whole-file
    // comparison.
    memory_.Remove("/bbs/VORLA.LOG");
    ASSERT_EQ(0, Run());
    std::string expected =
        Record(kSeparator) + Record("     VORLA v:3.60 : Started at 21:30:04 on 12-22-2026");
    for (int k : c.processed) {
      expected += Record("     **** Unable to Find LIST" + std::to_string(k) + ".");
    }
    expected += Record("     VORLA Program Terminated Normally at 21:30:04") + Record(kSeparator);
    EXPECT_TRUE(BytesMatch(expected, File("/bbs/VORLA.LOG")));
  }
}

// Calls the loop without the driver. The callback stands in for the work on a conference and notes
// the index and selector byte the loop had set when it called.
TEST(RunConferenceLoopTest, OnlyUpperCaseXAndYAreProcessed) {
  struct Case {
    std::string selection;
    std::vector<std::pair<int, char>> processed;
  };
  // The explicit length of 5 keeps the NUL inside that string; the loop must pass over it and
  // still reach the 'X' at position 5.
  const Case kCases[] = {
      {"XNY", {{1, 'X'}, {3, 'Y'}}},          {"xyXY", {{3, 'X'}, {4, 'Y'}}},          {"", {}},
      {std::string("NN \0X", 5), {{5, 'X'}}}, {"YYY", {{1, 'Y'}, {2, 'Y'}, {3, 'Y'}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.selection << '"');
    FixedClock clock(2026, 12, 22, 8, 0, 0);
    MemoryHostFs memory(clock);
    memory.PutFile("/bbs/CONF.VRL", c.selection);
    DosFs fs(memory, clock, DriveMap{}, "/bbs");
    SilentDisplay display;
    Console console(display);
    RunState run(fs, console, clock);
    // The loop takes its bytes from run.selection_file, so the file must be open before the call.
    run.selection_file = fs.OpenRandom("CONF.VRL", DosFs::Access::kReadWrite);
    std::vector<std::pair<int, char>> seen;
    RunConferenceLoop(run, [&](RunState& r) { seen.emplace_back(r.ConfIndex, r.ConfSelector); });
    EXPECT_EQ(c.processed, seen);
  }
}

}  // namespace

TEST_F(RunDriverTest, RunLockKeepsASecondRunOut) {
  PutRunnableTree({}, "X");
  // The lock is taken under pid 4242 and the pid then set back, so the run meets a lock held by
  // another process.
  memory_.set_pid(4242);
  std::unique_ptr<HostLock> other;
  int64_t holder = 0;
  ASSERT_EQ(0, memory_.Lock("/bbs", &other, &holder));
  memory_.set_pid(1);

  const std::vector<std::string> before = memory_.Entries("/bbs");
  EXPECT_EQ(kExitErrorStop, Run());
  EXPECT_EQ((std::vector<std::string>{"Another VORLA run (process 4242) is working in this folder",
                                      "Program terminated abnormally!!"}),
            display_.lines);
  EXPECT_EQ(before, memory_.Entries("/bbs")) << "a refused run touched the tree";
  // The refused run must leave the holder's lock in place too.
  EXPECT_EQ(4242, RunLockHolder(memory_, "/bbs").value_or(-1));

  // The lock goes with its holder, and a run holds it only while it runs.
  other.reset();
  EXPECT_FALSE(RunLockHolder(memory_, "/bbs").has_value());
  EXPECT_EQ(kExitNormal, Run());
  EXPECT_FALSE(RunLockHolder(memory_, "/bbs").has_value());
}

TEST_F(RunDriverTest, RunLockThatCannotBeTakenIsAnUnforeseenStop) {
  PutRunnableTree({}, "X");
  // Failing to take the lock is a different end from finding it held: kExitUnforeseenStop here,
  // kExitErrorStop in the test above.
  host_.Fail(HostFault(HostOp::kLock, EACCES));
  const std::vector<std::string> before = memory_.Entries("/bbs");
  EXPECT_EQ(kExitUnforeseenStop, Run());
  EXPECT_EQ(before, memory_.Entries("/bbs"));
}

// The head of the listing cannot be opened, so the join fails at the end of a run that had gone
// well. The old ALLFILES.TXT must keep its content, and the failure must reach the exit status,
// standard error, the screen and the log.
TEST_F(RunDriverTest, AFailedJoinKeepsTheListingAndSaysSoEverywhere) {
  ConfigBytes config;
  config.listing_folder = "LIST\\";
  PutRunnableTree(config);
  memory_.PutFile("/bbs/LIST/ALLFILES.VRL", "head\r\n");
  memory_.PutFile("/bbs/ALLFILES.TXT", "the good listing\r\n");
  std::vector<std::string> errors;
  // The vector is captured by reference, so it must outlive the runs made with this callback.
  platform_.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  host_.Fail(HostFault(HostOp::kOpen, EACCES).Path("ALLFILES.VRL").Mode(OpenMode::kRead));

  EXPECT_EQ(kExitUnforeseenStop, Run("/ALLF"));
  EXPECT_EQ("the good listing\r\n", File("/bbs/ALLFILES.TXT"));
  EXPECT_EQ((std::vector<std::string>{"vorla: opening LIST/ALLFILES.VRL: Permission denied"}),
            errors);
  EXPECT_EQ((std::vector<std::string>{"Program has aborted abnormally, with an Unforseen error!",
                                      "", "Error  70  occured"}),
            display_.lines);
  // The log's normal end came before the join: the stop follows it, then the separator.
  const std::string log = File("/bbs/VORLA.LOG");
  // One record more than a normal run: separator, start, normal end, stop and separator, at
  // offsets 0, 64, 128, 192 and 256.
  ASSERT_EQ(5 * kLogRecordSize, log.size());
  EXPECT_EQ(Record("     VORLA Program Terminated Normally at 21:30:04"), log.substr(128, 64));
  EXPECT_EQ(Record("     VORLA Program Stopped with Error 70 at 21:30:04"), log.substr(192, 64));
  EXPECT_EQ(Record(kSeparator), log.substr(256, 64));
}

TEST_F(RunDriverTest, AnUnforeseenStopNamesWhatFailedOnStandardError) {
  PutRunnableTree({}, "X");
  std::vector<std::string> errors;
  platform_.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  host_.Fail(HostFault(HostOp::kWrite, ENOSPC).Path("VORLA.LOG"));
  // Both write operations fail, so the test holds whichever of them the log uses.
  host_.Fail(HostFault(HostOp::kWriteAt, ENOSPC).Path("VORLA.LOG"));
  EXPECT_EQ(kExitUnforeseenStop, Run());
  EXPECT_EQ((std::vector<std::string>{"vorla: writing VORLA.LOG: No space left on device"}),
            errors);
  // Without a stop, nothing goes there.
  errors.clear();
  host_.ClearFaults();
  EXPECT_EQ(kExitNormal, Run());
  EXPECT_TRUE(errors.empty());
}

// A display whose writes fail, as on a full disk or a closed pipe.
class FailingDisplay : public RecordingDisplay {
 public:
  // The value is an errno; its text ends up in the line on standard error.
  int WriteFailure() const override { return ENOSPC; }
};

TEST_F(RunDriverTest, AConsoleThatCannotBeWrittenEndsTheDoneRunWithStatus2) {
  ConfigBytes config;
  config.listing_folder = "LIST\\";
  PutRunnableTree(config);
  memory_.PutFile("/bbs/LIST/ALLFILES.VRL", "head\r\n");
  FailingDisplay display;
  Platform platform{host_, clock_, display, "/bbs"};
  std::vector<std::string> errors;
  platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  EXPECT_EQ(kExitUnforeseenStop, RunDriver("/ALLF", platform));
  // The console failure changes the status, not the files. With no ALLFILES.END in place the
  // listing is the head alone.
  EXPECT_EQ("head\r\n", File("/bbs/ALLFILES.TXT")) << "the work was not done";
  EXPECT_EQ((std::vector<std::string>{"vorla: writing standard output: No space left on device"}),
            errors);
}

namespace {

// Every orderly stop leaves one line on standard error, with the host path and the reason,
// besides its screen.
TEST_F(RunDriverTest, EachOrderlyStopNamesItsFileOnStandardError) {
  struct Case {
    const char* label;
    std::function<void(MemoryHostFs&)> set;
    const char* tail;
    std::string line;
  };
  // An empty line marks the drive-map case, of which only the beginning and end are checked. The
  // two web folder cases differ in the parent: NO is missing, so there is no host path to name,
  // while WEB exists and the message can give /bbs/WEB/PAGES.
  const Case kCases[] = {
      {"no configuration", [](MemoryHostFs& m) { m.Remove("/bbs/VORLA.CNF"); }, "",
       "vorla: Unable to Find VORLA.CNF (/bbs/VORLA.CNF): the configuration file is missing or "
       "empty"},
      {"a short configuration",
       [](MemoryHostFs& m) { m.PutFile("/bbs/VORLA3.CNF", std::string(100, ' ')); }, "/CONF:3",
       "vorla: VORLA3.CNF (/bbs/VORLA3.CNF) is shorter than the 455-byte configuration record"},
      {"no conference file", [](MemoryHostFs& m) { m.Remove("/bbs/CNAMES.@@@"); }, "",
       "vorla: Unable to Find CNAMES.@@@ (/bbs/CNAMES.@@@): the conference file is missing or "
       "empty"},
      {"a bad drive map", [](MemoryHostFs& m) { m.PutFile("/bbs/VORLA.DRV", "no drive\r\n"); }, "",
       ""},
      {"a web folder that cannot be made", [](MemoryHostFs&) {}, "/HTML:NO\\SUCH",
       "vorla: Unable to create the web folder NO\\SUCH (no host path: its drive is not mapped "
       "or a folder on the way is missing): it is missing and cannot be made"},

      {"a bad /NEW", [](MemoryHostFs&) {}, "/NEW:0",
       "vorla: /NEW needs a number of days from 1 to 999, as in /NEW:7"},
      {"a web folder in a folder the run may not write in",
       [](MemoryHostFs& m) {
         m.PutDir("/bbs/WEB");
         // Mode 0555 has no write permission, which counts once enforcement is switched on below.
         // Enforcement stays on in memory_, so a case added after this one would run under it.
         ASSERT_EQ(0, m.SetMode("/bbs/WEB", 0555));
         m.set_permissions_enforced(true);
       },
       "/HTML:WEB\\PAGES",
       "vorla: Unable to create the web folder WEB\\PAGES (/bbs/WEB/PAGES): it is missing and "
       "cannot be made"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Restores files an earlier case removed. The drive map is not among the three written here,
    // so it is removed separately.
    PutRunnableTree();
    memory_.Remove("/bbs/VORLA.DRV");
    c.set(memory_);
    std::vector<std::string> errors;
    // Replaced on every pass, because the callback of the pass before refers to a vector that no
    // longer exists.
    platform_.error_output = [&](std::string_view line) { errors.emplace_back(line); };
    EXPECT_EQ(kExitErrorStop, Run(c.tail));
    ASSERT_EQ(1u, errors.size());
    if (c.line.empty()) {  // the drive map's own message, then where the file is
      EXPECT_EQ(0u, errors[0].find("vorla: VORLA.DRV line 1: ")) << errors[0];
      EXPECT_TRUE(errors[0].ends_with(" (/bbs/VORLA.DRV)")) << errors[0];
    } else {
      EXPECT_EQ(c.line, errors[0]);
    }
  }
}

// A word starting with "-" refuses the run before anything is read or written; the run
// lock is not even taken.
TEST_F(RunDriverTest, AnUnknownOptionIsRefusedBeforeAnythingIsTouched) {
  PutRunnableTree({}, "X");
  const std::vector<std::string> before = memory_.Entries("/");
  std::vector<std::string> errors;
  platform_.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  // If the run tried to lock, this fault would change the exit status and the check below would
  // fail.
  host_.Fail(HostFault(HostOp::kLock, EIO));
  // The valid /ALLF in front does not get the run started: one unknown option refuses the whole
  // command line.
  EXPECT_EQ(kExitUsage, Run("/ALLF --frobnicate"));
  EXPECT_EQ((std::vector<std::string>{"vorla: unknown option --frobnicate", "Try 'vorla --help'."}),
            errors);
  EXPECT_TRUE(display_.lines.empty());
  EXPECT_EQ(before, memory_.Entries("/"));
}

}  // namespace
