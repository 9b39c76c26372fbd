/*
 * Checks that the forecast CheckInstallation gives for a folder agrees with what a real run does
 * there. Some tests work on a demo tree in a real temporary folder, where the fixture takes a
 * snapshot before and after a check to prove that it changes nothing. The others build a small
 * tree in an in-memory host, where permissions, free space, locks and owners can be set at will,
 * and start RunDriver on the same tree after the check. The order is check first, then run,
 * because the run changes what the check looks at. A fixed clock keeps the weekday, and with it
 * the choice of listings, the same.
 */
#include "vorlacfg/install_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "base/conference_file.h"
#include "common/host_files.h"
#include "demo/demo_tree.h"
#include "host/posix_host_fs.h"
#include "host/run_lock.h"
#include "run/run_driver.h"
#include "support/displays.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"
#include "support/temp_folder.h"
#include "vorlacfg/config_text.h"
#include "vorlacfg/vorlacfg_command.h"

namespace {

// One entry of a snapshot. The time stands beside the bytes so that a rewrite with equal content
// can still show as a change.
struct FileState {
  // Stays empty for a folder, which is told apart only by its path and time.
  std::string bytes;
  int64_t mtime = 0;
  // Lets two whole snapshot maps be compared with ==.
  bool operator==(const FileState&) const = default;
};

// Every file and folder under `dir` with its bytes and modification time.
void Snapshot(HostFs& fs, const std::string& dir, std::map<std::string, FileState>* out) {
  std::vector<std::string> names;
  // A fatal assertion needs a function that returns void, which is why the result goes out through
  // a pointer. It leaves only this call: in a nested folder the callers go on with the failure
  // recorded.
  ASSERT_EQ(0, fs.ListDir(dir, &names));
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    HostStat st;
    ASSERT_EQ(0, fs.Stat(path, &st));
    // The full path is the key, so equal names in different folders, such as the DIR1 of two
    // conferences, do not overwrite each other.
    FileState& state = (*out)[path];
    state.mtime = st.mtime;
    if (st.is_dir) {
      // The nested call adds to the same map. The folder keeps its own entry too, so an empty
      // folder that appears or vanishes is noticed.
      Snapshot(fs, path, out);
    } else {
      ASSERT_EQ(0, ReadHostFile(fs, path, &state.bytes));
    }
  }
}

// Tests on the real file system. The test framework makes a new fixture for each test, so each
// starts from an untouched demo tree and may damage it freely.
class InstallCheckTest : public testing::Test {
 protected:
  void SetUp() override { WriteDemoTree(fs_, folder_.path(), DemoSize{}); }

  // Runs the check and makes sure it changed nothing in the tree.
  CheckReport Check(std::string_view tail = "") {
    // The first snapshot is taken here and not in SetUp, so changes a test makes on purpose before
    // the check do not count against it.
    std::map<std::string, FileState> before, after;
    Snapshot(fs_, folder_.path(), &before);
    CheckReport report = CheckInstallation(fs_, clock_, folder_.path(), tail);
    Snapshot(fs_, folder_.path(), &after);
    // This cannot be a fatal assertion, because the function returns a value; the report is still
    // handed back for the test to look at.
    EXPECT_TRUE(before == after) << "the check changed the tree";
    return report;
  }

  // Declared first and so destroyed last, after the host object that works in it.
  TempFolder folder_;
  PosixHostFs fs_;
  // The weekday matters: the demo builds its listings on Sundays, so a run without switches builds
  // none on this day.
  FixedClock clock_{2026, 3, 3, 4, 0, 0};  // a Tuesday
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST_F(InstallCheckTest, DemoTreeGoesThrough) {
  // No switches, so the configuration alone decides what the run would do.
  const CheckReport report = Check();
  EXPECT_TRUE(report.stops.empty()) << Joined(report.stops) << report.text;
  EXPECT_TRUE(report.notes.empty()) << Joined(report.notes);
  // The parts stop where a machine's own values begin. "C: -> " ends before the temporary folder's
  // path, and the line about room ends before the byte count, as both can differ from one machine
  // to the next.
  const struct {
    std::string part;
  } kFacts[] = {
      {"C: -> "},
      {"BBS name       Amber Lantern BBS"},
      {"listings       on Sundays; in a run today: not built"},
      {"Conference 0  "},  // the main board, as the web pages number it (c0-...)
      {"Conference 2  Workshop  (Y: own listing)"},
      {"  dir 2    C:\\BBS\\WORKSHOP\\DIR2 -> "},
      {"no marker line: a run backs it up to C:\\BBS\\WORKSHOP\\DIR2.BAK"},
      {"uploads  C:\\BBS\\ARCADE\\UPLOADS -> "},
      {"rewrites it to start with %C:\\BBS\\ARCADE\\UPLOADS.VRL"},
      {"Room           " + folder_.path() + ": the run writes about "},
      {"Goes through: a run here would meet no stop."},
  };
  for (const auto& fact : kFacts) {
    SCOPED_TRACE(fact.part);
    EXPECT_NE(report.text.find(fact.part), std::string::npos) << report.text;
  }
  // The DOS path must be shown with the host path it maps to, in the letter case the host uses.
  EXPECT_NE(report.text.find(folder_.path() + "/c/BBS/WORKSHOP/DIR2"), std::string::npos);
  // The same Tuesday as above, but /ALLF overrides the weekday, so the listing is now announced as
  // built.
  EXPECT_NE(CheckInstallation(fs_, clock_, folder_.path(), "/ALLF")
                .text.find("in a run today: built (/ALLF)"),
            std::string::npos);

  // The command gives status 0 when the report holds no stop.
  ToolOutput output;
  EXPECT_EQ(0, RunVorlacfg({"check"}, fs_, clock_, folder_.path(), &output)) << output.out;
}

TEST_F(InstallCheckTest, MissingAndEmptyInputsAreSkippedNotStops) {
  // Two different inputs of two conferences are spoiled at once: one DIR file is removed and one
  // directory list is emptied. Each must give its own note, and neither may hide the other.
  ASSERT_EQ(0, fs_.Remove(folder_.path() + "/c/BBS/ARCADE/DIR2"));
  // The list still exists but holds no record. The run logs it with the same "Unable to Find"
  // words it uses for a missing file, and the note has to quote those.
  ASSERT_EQ(0, ReplaceHostFile(fs_, folder_.path() + "/c/BBS/ALMANAC/DIRS.LST", ""));

  const CheckReport report = Check();
  EXPECT_TRUE(report.stops.empty()) << report.text;
  // Fatal, because both notes are read by index below; the ARCADE note is expected first.
  ASSERT_EQ(2u, report.notes.size()) << report.text;
  EXPECT_NE(
      report.notes[0].find("C:\\BBS\\ARCADE\\DIR2 (" + folder_.path() +
                           "/c/BBS/ARCADE/DIR2): the DIR file is missing (conference 1, "
                           "dir 2); the run logs \"**** Unable to Find C:\\BBS\\ARCADE\\DIR2\" "
                           "and skips the directory"),
      std::string::npos)
      << report.notes[0];
  EXPECT_NE(report.notes[1].find("the directory list is empty; the run logs \"**** Unable to Find "
                                 "C:\\BBS\\ALMANAC\\DIRS.LST\" and skips the conference"),
            std::string::npos)
      << report.notes[1];
  EXPECT_NE(report.text.find("Goes through: a run here would meet no stop, and would go on past "
                             "these:"),
            std::string::npos);

  ToolOutput output;
  // Notes alone leave the status at 0; only stops change it.
  EXPECT_EQ(0, RunVorlacfg({"check"}, fs_, clock_, folder_.path(), &output));
}

TEST_F(InstallCheckTest, StopsAtWhatEndsARunEarly) {
  struct Case {
    const char* label;
    const char* file;   // relative to the tree
    std::string bytes;  // its new content; "-" removes it
    const char* stop;
  };
  // The short configuration has 454 bytes, one below the 455 the message names, so it tests the
  // exact edge. The file names in the messages are DOS names, while the file field is a host path.
  const Case kCases[] = {
      {"short configuration", "VORLA.CNF", std::string(454, 'Y'),
       "holds 454 bytes, fewer than 455; the run stops: \"You are using an inadequate "
       "Configuration file."},
      {"no configuration", "VORLA.CNF", "-",
       "missing; the run stops: \"Unable to Find VORLA.CNF\""},
      {"bad drive map", "VORLA.DRV", "C /x\n",
       "the run stops before it writes anything: "
       "\"VORLA.DRV line 1: "},
      {"no conference file", "c/BBS/CNAMES.@@@", "-",
       "missing; the run stops: \"Unable to Find C:\\BBS\\CNAMES.@@@\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string path = folder_.path() + "/" + c.file;
    std::string old_bytes;
    // The cases share one tree, so the old content is kept in order to put it back before the next
    // case.
    ASSERT_EQ(0, ReadHostFile(fs_, path, &old_bytes));
    ASSERT_EQ(0, c.bytes == "-" ? fs_.Remove(path) : ReplaceHostFile(fs_, path, c.bytes));
    const CheckReport report = Check();
    // Exactly one stop: a missing or broken file must not bring further stops for the things that
    // would have been read through it.
    ASSERT_EQ(1u, report.stops.size()) << report.text;
    EXPECT_NE(report.stops[0].find(c.stop), std::string::npos) << report.stops[0];
    ToolOutput output;
    // A stop turns into status 1, for scripts that do not read the text.
    EXPECT_EQ(1, RunVorlacfg({"check"}, fs_, clock_, folder_.path(), &output));
    // Needed even after a removal, as this makes the file anew. If an assertion above fails, the
    // test ends at once, so no later case meets a tree that was not restored.
    ASSERT_EQ(0, ReplaceHostFile(fs_, path, old_bytes));
  }
}

TEST_F(InstallCheckTest, TellsMaintainedDirFilesFromThoseARunRewrites) {
  // A well-formed entry line, so that the first two cases differ only in their marker and not in
  // whether the file has something to list.
  const std::string entry = "GOOD.ZIP        12345  12-31-91  A file\r\n";
  struct Case {
    const char* label;
    std::string bytes;
    const char* fact;
  };
  // A leading percent sign is not enough: the marker has to name this directory's own header file.
  // The stale one names a path under C:\OLD and is treated like no marker. The last case has text
  // but no entry line.
  const Case kCases[] = {
      {"marker line", "%C:\\BBS\\MAIN\\VORLA\\DIR1.VRL\r\n" + entry,
       "maintained: starts with %C:\\BBS\\MAIN\\VORLA\\DIR1.VRL"},
      {"stale marker", "%C:\\OLD\\VORLA\\DIR1.VRL\r\n" + entry,
       "no marker line: a run backs it up to C:\\BBS\\MAIN\\DIR1.BAK"},
      {"header lines only", "Nothing listed yet\r\n\r\n", "no line that can start the entry"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The whole file is replaced each time, so nothing of the case before is left and no restoring
    // is needed.
    ASSERT_EQ(0, ReplaceHostFile(fs_, folder_.path() + "/c/BBS/MAIN/DIR1", c.bytes));
    const CheckReport report = Check();
    const size_t dir1 = report.text.find("  dir 1    C:\\BBS\\MAIN\\DIR1 ");
    ASSERT_NE(dir1, std::string::npos);
    // Only the text between this directory's line and the next "dir 2" is searched, since other
    // directories may show the same phrase. With starts at 400 and 650 the piece is 250 characters
    // long. If no "dir 2" followed, the piece would run to the end of the report.
    const size_t dir2 = report.text.find("  dir 2 ", dir1);
    EXPECT_NE(report.text.substr(dir1, dir2 - dir1).find(c.fact), std::string::npos)
        << report.text.substr(dir1, dir2 - dir1);
  }
}

namespace {

constexpr char kRoot[] = "/bbs";
// The text of a run-log entry after its five-blank prefix: 62 bytes a record less the prefix.
constexpr size_t kLogEntryText = 62 - 5;

// The demo BBS in the in-memory host, small, VORLA's folder at /bbs.
void SmallDemoTree(MemoryHostFs& fs) {
  // Two directories in a conference are the least the traps can do with, as they name both DIR1
  // and DIR2. Few entries keep the many trees quick to build.
  DemoSize size;
  size.dirs_per_conference = 2;
  size.entries_per_dir = 5;
  fs.PutDir(kRoot);
  WriteDemoTree(fs, kRoot, size);
}

// Sets one line of the demo's configuration text and makes VORLA.CNF from it.
void SetConfig(MemoryHostFs& fs, const std::string& key, const std::string& value) {
  // Reads the demo's text as it was first written. It is never written back, so a second call
  // starts from the demo's own values again and undoes the first; that is how the traps are
  // mended.
  std::string text = *fs.GetFile(std::string(kRoot) + "/vorlacfg.txt");
  // The line break before and the blank after the key make it match a whole key at the start of a
  // line, not a part of a longer one.
  const size_t at = text.find("\n" + key + " ");
  ASSERT_NE(at, std::string::npos) << key;
  const size_t end = text.find('\n', at + 1);
  // The key starts at at + 1 and the line break at end stays. With at = 10 and end = 40 this
  // replaces the 29 characters from 11 to 39.
  text.replace(at + 1, end - at - 1, key + " = " + value);
  ConfigTextError error;
  const std::optional<ConfigRecord> record = ParseConfigText(text, &error);
  // A value the parser refuses ends the call before VORLA.CNF is touched.
  ASSERT_TRUE(record) << error.message;
  fs.PutFile(
      std::string(kRoot) + "/VORLA.CNF",
      std::string(reinterpret_cast<const char*>(record->bytes.data()), record->bytes.size()));
}

// Writes `value`, padded with blanks, over one field of a conference record.
void SetConferenceField(MemoryHostFs& fs, int conf_index, size_t offset, size_t width,
                        const std::string& value) {
  const std::string path = std::string(kRoot) + "/c/BBS/CNAMES.@@@";
  std::string bytes = *fs.GetFile(path);
  // The file opens with the record length in two bytes, low byte first: 0x10 and 0x02 give 16 +
  // 512 = 528. The casts keep a byte of 0x80 or more from turning negative and spoiling the sum.
  const size_t record_length = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
  std::string padded = value;
  // Fills up a short value and cuts a long one, so the field keeps its width and the records after
  // it stay in place.
  padded.resize(width, ' ');
  // The index counts from 1, while the report counts conferences from 0: index 2 starts one record
  // length after the two leading bytes and is Arcade, the report's conference 1.
  bytes.replace(2 + (conf_index - 1) * record_length + offset, width, padded);
  fs.PutFile(path, bytes);
}

std::map<std::string, std::string> Contents(MemoryHostFs& fs) {
  std::map<std::string, std::string> out;
  // Starts at the top of the host and not at the BBS folder, so a stray file written elsewhere is
  // caught too. An entry without file content gets a fixed word. Times and modes are not compared
  // here.
  for (const std::string& path : fs.Entries("/")) out[path] = fs.GetFile(path).value_or("(folder)");
  return out;
}

// The whole line has to match; a message that merely contains it does not count.
bool Shows(const CountingDisplay& display, const std::string& line) {
  return std::find(display.messages.begin(), display.messages.end(), line) !=
         display.messages.end();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

// Each tree holds one trap. The check must print its line, the run must then end as the
// line says, and once the trap is taken away (after the run that met it) both go through.
TEST(InstallCheckForesightTest, EachTrapIsForeseenAndTheRunMeetsIt) {
  using Fs = MemoryHostFs;
  // Makes a step that moves something inside the tree. Most often it takes a folder away, or
  // clears a name that a folder has taken, and the opposite move mends it.
  const auto rename = [](const std::string& from, const std::string& to) {
    // Captures by copy, because the step is called long after the two parameters are gone.
    return [=](Fs& fs) { ASSERT_EQ(0, fs.Rename(kRoot + from, kRoot + to)); };
  };
  // Stands for a step with nothing to do: the tree lacks something already, or the run goes on
  // past the trap and needs no mending.
  const auto nothing = [](Fs&) {};
  struct Trap {
    const char* label;
    // Lays the trap in a freshly built tree, before the first look at it.
    std::function<void(Fs&)> set;
    // Takes the trap away from the tree as the run left it, so it must not count on untouched demo
    // files.
    std::function<void(Fs&)> mend;
    std::string line;      // part of the first stop, or of a note when the run goes through
    int run_exit;          // the run's exit status
    std::string run_line;  // a message line the run shows when it stops
    // Builds the listings although the clock says Tuesday; without it a trap under a listing's
    // name would not be met. Rows that need another output name their own switches.
    std::string tail = "/ALLF";
  };
  // The lock another run holds while the check and the run look.
  auto other_run = std::make_shared<std::unique_ptr<HostLock>>();
  // A node that has a DIR file open.
  auto node = std::make_shared<std::unique_ptr<HostFile>>();
  // In the table, 75 goes with a name that a folder or one of the run's DIR files already has, and
  // 76 with a path that leads to no usable folder or drive. The spelling and the double blanks are
  // those of the run's message and must match exactly.
  const std::string e75 = "\"Error  75  occured\"";
  const std::string e76 = "\"Error  76  occured\"";
  // Rows whose run shows a numbered error end with kExitUnforeseenStop; rows with a message in
  // words end with kExitErrorStop. Rows with kExitNormal are looked for among the notes instead of
  // the stops.
  const Trap kTraps[] = {
      {"a folder where a conference's own listing goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/Workshop.TXT"); },
       rename("/Workshop.TXT", "/Old"),
       "Workshop.TXT (/bbs/Workshop.TXT): the listing of Workshop: a folder stands where the "
       "file goes; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured"},
      {"a folder where ALLFILES.TXT goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/ALLFILES.TXT"); },
       rename("/ALLFILES.TXT", "/Old"),
       "ALLFILES.TXT (/bbs/ALLFILES.TXT): the listing: a folder stands where the file "
       "goes; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured"},
      {"no statistics folder", rename("/c/BBS/STATS", "/c/BBS/OLD"),
       rename("/c/BBS/OLD", "/c/BBS/STATS"),
       "C:\\BBS\\STATS\\1.DAT: the statistics file of Main Board: the folder C:\\BBS\\STATS does "
       "not exist; the run stops: " +
           e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"no menu folder", rename("/c/BBS/MENUS", "/c/BBS/OLD"), rename("/c/BBS/OLD", "/c/BBS/MENUS"),
       "C:\\BBS\\MENUS\\MAIN.MNU: the directory menu of Main Board: the folder C:\\BBS\\MENUS "
       "does not exist; the run stops: " +
           e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"no bulletin folder", rename("/c/BBS/BLT", "/c/BBS/OLD"), rename("/c/BBS/OLD", "/c/BBS/BLT"),
       "C:\\BBS\\BLT\\FILES.BLT: the bulletin: the folder C:\\BBS\\BLT does not exist; the run "
       "stops: " +
           e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"a bulletin on a drive that is not mapped",
       [](Fs& fs) { SetConfig(fs, "bulletin_file", "D:\\FILES.BLT"); },
       [](Fs& fs) { SetConfig(fs, "bulletin_file", "C:\\BBS\\BLT\\FILES.BLT"); },
       "D:\\FILES.BLT: the bulletin: drive D: is not mapped; the run stops: " + e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"a blank menu path",
       [](Fs& fs) {
         // An empty value becomes a field full of blanks, which the check has to report as a blank
         // name.
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth, "");
       },
       [](Fs& fs) {
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth,
                            "C:\\BBS\\MENUS\\ARCADE.MNU");
       },
       "(blank name): the directory menu of Arcade: the name is blank; the run stops: " + e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"a menu on a drive that is not mapped",
       [](Fs& fs) {
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth, "D:\\A.MNU");
       },
       [](Fs& fs) {
         // Any path on a mapped drive in an existing folder mends this one; it need not be the
         // demo's own menu path.
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth, "C:\\A.MNU");
       },
       "D:\\A.MNU: the directory menu of Arcade: drive D: is not mapped; the run stops: " + e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"a menu path that is a DIR file of the run",
       [](Fs& fs) {
         // Written in lower case on purpose: the clash with the DIR file must be found although
         // the letter case differs, and the host path is still shown as it is on disk.
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth,
                            "c:\\bbs\\arcade\\dir1");
       },
       [](Fs& fs) {
         SetConferenceField(fs, 2, conf_field::kDirMenu, conf_field::kDirMenuWidth,
                            "C:\\BBS\\MENUS\\ARCADE.MNU");
       },
       "c:\\bbs\\arcade\\dir1 (/bbs/c/BBS/ARCADE/DIR1): the directory menu of Arcade: it is a "
       "DIR file of the run; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured"},
      {"a bulletin that is a DIR file of the run",
       [](Fs& fs) { SetConfig(fs, "bulletin_file", "C:\\BBS\\ARCADE\\DIR2"); },
       [](Fs& fs) { SetConfig(fs, "bulletin_file", "C:\\BBS\\BLT\\FILES.BLT"); },
       "C:\\BBS\\ARCADE\\DIR2 (/bbs/c/BBS/ARCADE/DIR2): the bulletin: it is a DIR file of the "
       "run; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured"},
      {"a file where the header folder goes",
       [](Fs& fs) { fs.PutFile(std::string(kRoot) + "/c/BBS/ARCADE/VORLA", "x"); },
       [](Fs& fs) { ASSERT_EQ(0, fs.Remove(std::string(kRoot) + "/c/BBS/ARCADE/VORLA")); },
       "C:\\BBS\\ARCADE\\VORLA (/bbs/c/BBS/ARCADE/VORLA): the header folder: a file stands where "
       "the folder goes; the run shows \"Subdirectory could not be created\" and stops writing "
       "C:\\BBS\\ARCADE\\VORLA\\DIR1.VRL: " +
           e76,
       kExitUnforeseenStop, "Error  76  occured"},
      {"a statistics folder the run may not write in",
       [](Fs& fs) {
         // Modes stop nobody in this host until enforcement is switched on. Mode 0555 lets the
         // folder be listed and entered but allows no new file in it.
         fs.set_permissions_enforced(true);
         ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/BBS/STATS", 0555));
       },
       [](Fs& fs) { ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/BBS/STATS", 0755)); },
       "C:\\BBS\\STATS\\1.DAT (/bbs/c/BBS/STATS/1.DAT): the statistics file of Main Board: no "
       "permission to make files in "
       "its folder; the run stops: \"Error  70  occured\"",
       kExitUnforeseenStop, "Error  70  occured"},
      {"a run log the run may not write",
       [](Fs& fs) {
         fs.set_permissions_enforced(true);
         // The log exists and can be read but not written, so this tests the file's own mode and
         // not that of its folder.
         fs.PutFile(std::string(kRoot) + "/VORLA.LOG", "", std::nullopt, 0444);
       },
       [](Fs& fs) { ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/VORLA.LOG", 0644)); },
       "VORLA.LOG (/bbs/VORLA.LOG): the run log: no permission to read and write it; the run "
       "stops: \"Error  70  occured\"",
       kExitUnforeseenStop, "Error  70  occured"},
      {"a disk without room for the run's work",
       [](Fs& fs) { fs.set_capacity(fs.UsedBytes() + 2000); },
       [](Fs& fs) { fs.set_capacity(std::nullopt); },
       "/bbs: the file system holding it has 2000 bytes free and the run writes about ",
       kExitUnforeseenStop, "Error  61  occured"},
      {"another run holding the run lock",
       [other_run](Fs& fs) {
         // The lock is taken under process number 4242, and the number is then set back to 1, so
         // check and run see a stranger's lock. Its handle is kept in the shared pointer, which
         // both steps can reach, and the lock lasts until mend resets it.
         fs.set_pid(4242);
         int64_t holder = 0;
         ASSERT_EQ(0, fs.Lock(RunLockPath(kRoot), other_run.get(), &holder));
         fs.set_pid(1);
       },
       [other_run](Fs&) { other_run->reset(); },
       "run folder (/bbs): another run holds its lock now; a run started now is "
       "refused: \"Another VORLA run (process 4242) is working in this folder\"",
       kExitErrorStop, "Another VORLA run (process 4242) is working in this folder"},
      {"no conference file",
       [](Fs& fs) { ASSERT_EQ(0, fs.Remove(std::string(kRoot) + "/c/BBS/CNAMES.@@@")); },
       [](Fs& fs) {
         FixedClock clock{2026, 3, 3, 4, 0, 0};
         // The trap kept no copy of the file it removed, so a second tree is built and the file is
         // taken from there.
         Fs fresh(clock);
         SmallDemoTree(fresh);
         const std::string path = std::string(kRoot) + "/c/BBS/CNAMES.@@@";
         fs.PutFile(path, *fresh.GetFile(path));
       },
       "C:\\BBS\\CNAMES.@@@ (/bbs/c/BBS/CNAMES.@@@): missing; the run stops: \"Unable to Find "
       "C:\\BBS\\CNAMES.@@@\"",
       kExitErrorStop, "Unable to Find C:\\BBS\\CNAMES.@@@"},
      {"a web folder whose parent folder does not exist", nothing,
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/c/NOPE"); },
       "C:\\NOPE\\WEB: the web folder: the folder C:\\NOPE does not exist; the run stops before "
       "it writes anything: \"Unable to create the web folder C:\\NOPE\\WEB\"",
       kExitErrorStop, "Unable to create the web folder C:\\NOPE\\WEB",
       "/ALLF /HTML:C:\\NOPE\\WEB"},
      {"a catalogue folder whose parent folder does not exist", nothing,
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/c/NOPE"); },
       "C:\\NOPE\\CAT: the catalogue folder: the folder C:\\NOPE does not exist; the run stops "
       "before it writes anything: \"Unable to create the catalogue folder C:\\NOPE\\CAT\"",
       kExitErrorStop, "Unable to create the catalogue folder C:\\NOPE\\CAT",
       "/ALLF /JSON:C:\\NOPE\\CAT"},
      {"a catalogue folder the run may not write in",
       [](Fs& fs) {
         fs.set_permissions_enforced(true);
         fs.PutDir(std::string(kRoot) + "/c/PUB");
         // The mode comes after the folder is made. The folder itself exists, so the run gets past
         // creating it and fails only when it writes the catalogue.
         ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/PUB", 0555));
       },
       [](Fs& fs) { ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/PUB", 0755)); },
       "C:\\PUB\\files.json (/bbs/c/PUB/files.json): the catalogue: no permission to make files "
       "in its folder; the run stops: \"Error  70  occured\"",
       kExitUnforeseenStop, "Error  70  occured", "/ALLF /JSON:C:\\PUB /DUPES"},
      {"a folder where DUPES.TXT goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/DUPES.TXT"); }, rename("/DUPES.TXT", "/Old"),
       "DUPES.TXT (/bbs/DUPES.TXT): the duplicates report: a folder stands where the file goes; "
       "the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured", "/ALLF /DUPES"},
      {"a folder where ALLFILES.ZIP goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/ALLFILES.ZIP"); },
       rename("/ALLFILES.ZIP", "/Old"),
       "ALLFILES.ZIP (/bbs/ALLFILES.ZIP): the archive of ALLFILES.TXT: a folder stands where the "
       "file goes; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured", "/ALLF /ZIP"},
      {"a folder where the new-files listing's body goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/NEWFILES"); }, rename("/NEWFILES", "/Old"),
       "NEWFILES (/bbs/NEWFILES): the new-files listing's body: a folder stands where the file "
       "goes; the run stops: " +
           e75,
       kExitUnforeseenStop, "Error  75  occured", "/NEW:30"},
      {"a conference with a listing of its own and a blank name",
       [](Fs& fs) {
         const std::string cnames = std::string(kRoot) + "/c/BBS/CNAMES.@@@";
         std::string bytes = *fs.GetFile(cnames);
         const size_t record_length =
             static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
         // The third record, counted from the two leading length bytes. This is the conference
         // with its own listing, which is named after the conference.
         const size_t at = 2 + 2 * record_length;  // the "Y" conference of the demo
         // Guards the sum above: if the demo's order ever changed, the trap would otherwise blank
         // another conference's name.
         ASSERT_EQ("Workshop", bytes.substr(at, 8));
         // As many blanks go in as bytes come out, so the records behind keep their places.
         bytes.replace(at, 14, std::string(14, ' '));
         fs.PutFile(cnames, bytes);
       },
       [](Fs& fs) {
         const std::string cnames = std::string(kRoot) + "/c/BBS/CNAMES.@@@";
         std::string bytes = *fs.GetFile(cnames);
         const size_t record_length =
             static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
         // Only the eight letters have to come back; the blanks behind them are still there from
         // the trap.
         bytes.replace(2 + 2 * record_length, 8, "Workshop");
         fs.PutFile(cnames, bytes);
       },
       "its name is blank, and its own listing is named after it; the run stops: \"Error  64  "
       "occured\"",
       kExitUnforeseenStop, "Error  64  occured"},
      // The run goes on past these.
      {"a folder where a DIR file goes",
       [](Fs& fs) {
         // The file has to go first, since the folder takes the same name.
         ASSERT_EQ(0, fs.Remove(std::string(kRoot) + "/c/BBS/ARCADE/DIR2"));
         fs.PutDir(std::string(kRoot) + "/c/BBS/ARCADE/DIR2");
       },
       nothing,
       "a folder or device stands under the DIR file's name (conference 1, dir 2); the run logs "
       "\"**** Not A Plain File C:\\BBS\\ARCADE\\DIR2\" and skips the directory",
       kExitNormal, ""},
      {"a DIR file this user may not read",
       [](Fs& fs) {
         // Mode 0 alone would not keep the run out; enforcement does. Mending switches only that
         // off and leaves the mode, which no longer hinders reading.
         ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/BBS/ARCADE/DIR2", 0));
         fs.set_permissions_enforced(true);
       },
       [](Fs& fs) { fs.set_permissions_enforced(false); },
       "the DIR file cannot be read (conference 1, dir 2); the run logs \"**** Unable to Read "
       "C:\\BBS\\ARCADE\\DIR2\" and skips the directory",
       kExitNormal, ""},
      {"a missing DIR file",
       [](Fs& fs) { ASSERT_EQ(0, fs.Remove(std::string(kRoot) + "/c/BBS/ARCADE/DIR2")); }, nothing,
       "the DIR file is missing (conference 1, dir 2); the run logs \"**** Unable to Find "
       "C:\\BBS\\ARCADE\\DIR2\" and skips the directory",
       kExitNormal, ""},
      {"a folder where a backup goes",
       [](Fs& fs) { fs.PutDir(std::string(kRoot) + "/c/BBS/MAIN/UPLOADS.BAK"); }, nothing,
       "C:\\BBS\\MAIN\\UPLOADS.BAK (/bbs/c/BBS/MAIN/UPLOADS.BAK): the backup cannot be made: a "
       "folder stands where the file goes; the run shows \"File Not found\" and leaves "
       "C:\\BBS\\MAIN\\UPLOADS as it is",
       kExitNormal, "File Not found"},
      {"a DIR file nobody may write",
       [](Fs& fs) { ASSERT_EQ(0, fs.SetMode(std::string(kRoot) + "/c/BBS/ARCADE/DIR1", 0444)); },
       nothing,
       "C:\\BBS\\ARCADE\\DIR1 (/bbs/c/BBS/ARCADE/DIR1): nobody may write it; the run lists it, "
       "neither backs it up nor rewrites it, and logs \"**** Read Only, Not Rewritten "
       "C:\\BBS\\ARCADE\\DIR1\"",
       kExitNormal, ""},
      {"a DIR file a link leads out of the mapped folders",
       [](Fs& fs) {
         const std::string dir = std::string(kRoot) + "/c/BBS/ARCADE/DIR1";
         // The content is copied before the file is removed, so the link leads to a real, readable
         // DIR file whose only fault is its place outside the mapped folders.
         fs.PutFile("/elsewhere/DIR1", *fs.GetFile(dir));
         ASSERT_EQ(0, fs.Remove(dir));
         fs.PutLink(dir, "/elsewhere/DIR1");
       },
       nothing,
       "C:\\BBS\\ARCADE\\DIR1 (/bbs/c/BBS/ARCADE/DIR1): a link leads it out of the mapped "
       "folders; the run lists it, neither backs it up nor rewrites it, and logs \"**** Linked "
       "Outside, Not Rewritten C:\\BBS\\ARCADE\\DIR1\"",
       kExitNormal, ""},
      {"a backup that would take another DIR file's place",
       [](Fs& fs) {
         // DIR2 lives on under the name DIR1.BAK, the very name the backup of DIR1 would take. The
         // list has to follow, or the run would only find DIR2 missing.
         ASSERT_EQ(0, fs.Rename(std::string(kRoot) + "/c/BBS/ARCADE/DIR2",
                                std::string(kRoot) + "/c/BBS/ARCADE/DIR1.BAK"));
         const std::string list = std::string(kRoot) + "/c/BBS/ARCADE/DIRS.LST";
         std::string records = *fs.GetFile(list);
         std::string path = "C:\\BBS\\ARCADE\\DIR1.BAK";
         path.resize(30, ' ');
         // Records are 96 bytes long and start with a path of 30, so byte 96 is the path of the
         // second directory. The path was padded to 30 to keep the list's length.
         records.replace(96, 30, path);
         fs.PutFile(list, records);
       },
       nothing,
       "C:\\BBS\\ARCADE\\DIR1 (/bbs/c/BBS/ARCADE/DIR1): its backup C:\\BBS\\ARCADE\\DIR1.BAK is a "
       "DIR file of the run; the run lists it, neither backs it up nor rewrites it, and logs "
       "\"**** Backup Is A DIR File, Not Rewritten C:\\BBS\\ARCADE\\DIR1\"",
       kExitNormal, ""},
      {"a DIR file another process holds open",
       [node](Fs& fs) {
         // The open handle stays in the shared pointer after this step returns, so the file is
         // still held while check and run look at it. Resetting the pointer lets it go.
         ASSERT_EQ(
             0, fs.Open(std::string(kRoot) + "/c/BBS/ARCADE/DIR2", OpenMode::kRead, 0, node.get()));
       },
       [node](Fs&) { node->reset(); },
       "C:\\BBS\\ARCADE\\DIR2 (/bbs/c/BBS/ARCADE/DIR2): another process holds it open now; the "
       "run waits for it, then lists it as it stands and logs \"**** Held Open, Not Rewritten "
       "C:\\BBS\\ARCADE\\DIR2\" if it is still held",
       kExitNormal, ""},
      {"a DIR file of another user, who this one may not give a file to",
       [](Fs& fs) {
         // The file belongs to 1001 while the process runs as 1002, so a file it makes in place of
         // this one could not keep its owner. Setting no process user lifts that again.
         ASSERT_EQ(0, fs.SetOwner(std::string(kRoot) + "/c/BBS/ARCADE/DIR2", 1001, 1001));
         fs.set_process_user(Fs::ProcessUser{1002, 1002, {}});
       },
       [](Fs& fs) { fs.set_process_user(std::nullopt); },
       "C:\\BBS\\ARCADE\\DIR2 (/bbs/c/BBS/ARCADE/DIR2): its owner and group (1001:1001) cannot "
       "be given to a file this user makes; the run backs it up to C:\\BBS\\ARCADE\\DIR2.BAK, "
       "lists it, leaves it as it is and logs \"**** Owner Not Kept, Not Rewritten "
       "C:\\BBS\\ARCADE\\DIR2\"",
       kExitNormal, ""},
      {"no selection file",
       [](Fs& fs) { ASSERT_EQ(0, fs.Remove(std::string(kRoot) + "/CONF.VRL")); }, nothing,
       "CONF.VRL (/bbs/CONF.VRL): missing; the run creates it empty and processes no conference",
       kExitNormal, ""},
  };
  for (const Trap& trap : kTraps) {
    SCOPED_TRACE(trap.label);
    FixedClock clock{2026, 3, 3, 4, 0, 0};
    // A new host for each trap, so modes, owners, capacity and locks of one row cannot reach the
    // next.
    Fs fs(clock);
    SmallDemoTree(fs);
    trap.set(fs);

    // Taken after the trap is set, so only changes made by the check itself can differ.
    const auto before = Contents(fs);
    const CheckReport report = CheckInstallation(fs, clock, kRoot, trap.tail);
    EXPECT_TRUE(before == Contents(fs)) << "the check changed the tree";
    if (trap.run_exit == kExitNormal) {
      // A row the run survives must give no stop at all, not merely lack the one expected.
      EXPECT_TRUE(report.stops.empty()) << report.text;
      EXPECT_NE(Lines(report.notes).find(trap.line), std::string::npos) << report.text;
    } else {
      // Fatal, because the first stop is read next. It must be the trap's own: the report's first
      // stop is the one the run is expected to meet.
      ASSERT_FALSE(report.stops.empty()) << report.text;
      EXPECT_NE(report.stops[0].find(trap.line), std::string::npos) << report.text;
      // The forecast has to quote the very words the run shows, which are looked for on the
      // display further down.
      EXPECT_NE(report.stops[0].find(trap.run_line), std::string::npos) << report.stops[0];
    }
    ToolOutput output;
    // The command must agree with the report for the same switches: 0 when only notes are found, 1
    // when there is a stop.
    EXPECT_EQ(report.stops.empty() ? 0 : 1,
              RunVorlacfg({"check", trap.tail}, fs, clock, kRoot, &output));

    CountingDisplay display;
    // The run works on the same host the check has just looked at, with the trap still in place.
    Platform platform{fs, clock, display, kRoot};
    // Without this the trap with a file held open would make the test sit through the run's real
    // waiting time.
    platform.held_open_wait = std::chrono::milliseconds(0);
    EXPECT_EQ(trap.run_exit, RunDriver(trap.tail, platform));
    // What a note says the run logs, the run logs (as much of it as a log record holds).
    const size_t logs = trap.line.find("logs \"");
    if (logs != std::string::npos) {
      // Skips the six characters of logs, blank and quote, so the entry begins right after the
      // opening quote.
      const size_t from = logs + 6;
      // Ends at the closing quote or after 57 characters, whichever comes first. The entry about
      // the backup of C:\BBS\ARCADE\DIR1 has 59 characters, so its last two are not looked for.
      const std::string entry =
          trap.line.substr(from, std::min<size_t>(trap.line.find('"', from) - from, kLogEntryText));
      EXPECT_NE(fs.GetFile(std::string(kRoot) + "/VORLA.LOG").value_or("").find(entry),
                std::string::npos)
          << entry;
    }
    // Most rows the run survives show nothing special on the display and leave this empty.
    if (!trap.run_line.empty()) {
      EXPECT_TRUE(Shows(display, trap.run_line)) << Lines(display.messages);
    }

    // Done on the tree the first run left behind, so the second run must also cope with what a
    // stopped run leaves half done.
    trap.mend(fs);
    const CheckReport mended = CheckInstallation(fs, clock, kRoot, trap.tail);
    // Only stops are ruled out; where there was nothing to mend, the note may still be there.
    EXPECT_TRUE(mended.stops.empty()) << mended.text;
    // A fresh display, so that a failure prints only the second run's messages.
    CountingDisplay again;
    Platform second{fs, clock, again, kRoot};
    EXPECT_EQ(kExitNormal, RunDriver(trap.tail, second)) << Lines(again.messages);
  }
}

// A failure of the check itself is no forecast of the run: exit status 2.
TEST(InstallCheckForesightTest, ACheckThatFailsItselfEndsWithStatusTwo) {
  FixedClock clock{2026, 3, 3, 4, 0, 0};
  MemoryHostFs memory(clock);
  SmallDemoTree(memory);
  // The tree is built through the plain host; the wrapper comes after it, so only what the check
  // reads can meet the fault.
  FaultyHostFs fs(memory);
  // Reading a directory list now fails with an input error, though the file is there and has its
  // content. This is unlike a missing or empty list, which gives a note.
  fs.Fail(HostFault(HostOp::kReadAt, EIO).Path("DIRS.LST"));
  ToolOutput output;
  // The status must differ from 1, or a script would take a failed check for a forecast that the
  // run stops.
  EXPECT_EQ(2, RunVorlacfg({"check"}, fs, clock, kRoot, &output)) << output.out;
  EXPECT_NE(output.err.find("vorlacfg: check failed: error 57 while reading "), std::string::npos)
      << output.err;
}

TEST_F(InstallCheckTest, ShowsControlCharactersOfTheBoardsFilesAsGlyphs) {
  // Escape sequences and line ends in a description and in a DIR path must not reach the
  // operator's terminal as they are: they show as the PC shows them.
  const std::string list = folder_.path() + "/c/BBS/ALMANAC/DIRS.LST";
  std::string records;
  ASSERT_EQ(0, ReadHostFile(fs_, list, &records));
  // Both replacements below lie in the first two records of 96 bytes, so the list must hold at
  // least these.
  ASSERT_GE(records.size(), 2u * 96);
  // Ten bytes replace ten: escape, five printable signs with a bell among them, carriage return,
  // line feed and two letters, all inside the first record.
  records.replace(60, 10, "\x1b]0;x\x07\r\nOK");
  // The second record's path: 12 characters, among them an escape and a byte above 0x7f, and 18
  // blanks make up the 30 of the field.
  records.replace(96, 30, std::string("C:\\BBS\\\x1b[2J\x9b") + std::string(18, ' '));
  ASSERT_EQ(0, ReplaceHostFile(fs_, list, records));

  const CheckReport report = Check();
  for (char c : report.text) {
    // A plain char may be signed; without the cast the bytes of a multi-byte glyph could be
    // negative and fail the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    // Only line feeds may stand as control bytes. Bytes of 0x80 and above pass, as the glyphs are
    // made of them.
    ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7f)) << "byte " << int{byte} << " in\n"
                                                             << report.text;
  }
  // Escape shows as a left arrow, bell as a bullet, carriage return as a note and line feed as a
  // circle in a block, so the text stays on one line.
  EXPECT_NE(report.text.find("\"\u2190]0;x\u2022\u266a\u25d9OK"), std::string::npos) << report.text;
  EXPECT_NE(report.text.find("C:\\BBS\\\u2190[2J"), std::string::npos) << report.text;
}

// The room the check counts is what the run then takes at its fullest, a little more rather
// than less: on a disk with just that much free the run goes through.
TEST(InstallCheckForesightTest, TheRoomCountedCoversWhatTheRunWrites) {
  // From a run without listings to one with an archive and a new-files listing, so the count is
  // tried with different sets of outputs.
  for (const char* tail : {"", "/ALLF", "/ALLF /HTML", "/ALLF /ZIP /NEW:999"}) {
    SCOPED_TRACE(tail);
    FixedClock clock{2026, 3, 3, 4, 0, 0};
    MemoryHostFs fs(clock);
    SmallDemoTree(fs);
    const CheckReport report = CheckInstallation(fs, clock, kRoot, tail);
    const std::string kAbout = "the run writes about ";
    const size_t at = report.text.find(kAbout);
    ASSERT_NE(at, std::string::npos) << report.text;
    // A second such line would mean that the room was split over two file systems, and one number
    // would no longer cover the run.
    ASSERT_EQ(std::string::npos, report.text.find(kAbout, at + 1)) << "one file system";
    // Reads digits up to the first other character, so the number must follow the phrase directly
    // and without separators.
    const uint64_t counted = std::stoull(report.text.substr(at + kAbout.size()));

    const uint64_t before = fs.UsedBytes();
    // Leaves exactly the counted room. The run is thus held to it at its fullest moment, even if
    // it later deletes temporary files and ends smaller.
    fs.set_capacity(before + counted);
    CountingDisplay display;
    Platform platform{fs, clock, display, kRoot};
    ASSERT_EQ(kExitNormal, RunDriver(tail, platform)) << Lines(display.messages);
    // What remains after the run, which can be less than it needed on the way.
    const uint64_t written = fs.UsedBytes() - before;
    EXPECT_GE(counted, written);
    // Keeps the count useful: with 30000 bytes written, a count above 90000 fails, since it would
    // warn of full disks that are not full.
    EXPECT_LE(counted, 3 * written);
  }
}

// A switch the run cannot take: the check says the run stops on it, and the run does.
TEST(InstallCheckForesightTest, ASwitchTheRunRefusesIsAStop) {
  FixedClock clock{2026, 3, 3, 4, 0, 0};
  MemoryHostFs fs(clock);
  SmallDemoTree(fs);
  // Zero is the edge: a number is given, but no day is covered by it.
  const CheckReport report = CheckInstallation(fs, clock, kRoot, "/NEW:0");
  // Fatal, since the stop is read by index next.
  ASSERT_EQ(1u, report.stops.size()) << report.text;
  // The whole line is compared, not a part, and the quoted message comes from the same function
  // the run's display is compared with below.
  EXPECT_EQ(
      "/NEW: no number of days the run can take; the run stops before it writes anything: "
      "\"" +
          BadNewFilesMessage() + "\"",
      report.stops[0]);
  CountingDisplay display;
  Platform platform{fs, clock, display, kRoot};
  // The run must refuse the switch too, and with the same message.
  EXPECT_EQ(kExitErrorStop, RunDriver("/NEW:0", platform));
  EXPECT_TRUE(Shows(display, BadNewFilesMessage())) << Lines(display.messages);

  // The same tree takes a good number of days afterwards, so it was the switch that caused the
  // stop and not the tree.
  EXPECT_TRUE(CheckInstallation(fs, clock, kRoot, "/NEW:7").stops.empty());
  CountingDisplay again;
  Platform second{fs, clock, again, kRoot};
  EXPECT_EQ(kExitNormal, RunDriver("/NEW:7", second)) << Lines(again.messages);
}
