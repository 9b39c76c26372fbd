// Bad input, end to end through the real binary on the demo BBS: each row damages the tree
// in one way and states the outcome (a clear message and exit status, or a normal run). No
// row may crash the run, and none may lose anything: every file that was there before is
// still there, and a changed one is a DIR file in its maintained form (marker line, then
// every line from its first entry line on) with a backup holding its old bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "dirfile/dir_line.h"
#include "reliability/reliability_tree.h"
#include "support/text_model.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What was lost by the run: files gone, files changed that are not DIR files kept in their
// maintained form with a backup of their old bytes.
std::vector<std::string> Lost(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<std::string> lost;
  for (const auto& [path, old_bytes] : before) {
    const auto now = after.find(path);
    if (now == after.end()) {
      lost.push_back(path + ": gone");
      continue;
    }
    if (now->second == old_bytes) continue;
    const auto backup = after.find(path + ".BAK");
    if (backup == after.end() || backup->second != old_bytes) {
      lost.push_back(path + ": changed without a backup of its old bytes");
      continue;
    }
    const std::vector<std::string> old_lines = ModelLines(old_bytes);
    size_t first = 0;
    while (first < old_lines.size() && !StartsEntrySection(old_lines[first])) ++first;
    std::string maintained;
    for (size_t i = first; i < old_lines.size(); ++i) maintained += old_lines[i] + "\r\n";
    // From a byte 26 on, the old bytes are kept as they stood.
    if (const size_t end = old_bytes.find('\x1a'); end != std::string::npos) {
      maintained += old_bytes.substr(end);
    }
    const size_t marker_end = now->second.find("\r\n");
    if (now->second[0] != '%' || marker_end == std::string::npos ||
        now->second.substr(marker_end + 2) != maintained) {
      lost.push_back(path + ": not the maintained form of its old lines (" +
                     FirstDifference(maintained, now->second.substr(marker_end + 2)) + ")");
    }
  }
  return lost;
}

constexpr char kCnames[] = "c/BBS/CNAMES.@@@";
constexpr size_t kRecord = 515;

// Sets the name field of conference record `index` (0 = the main board).
void SetConferenceName(const std::string& dir, int index, const std::string& name) {
  std::string bytes = ReadFile(dir + "/" + kCnames);
  std::string field = name;
  field.resize(14, ' ');
  bytes.replace(2 + static_cast<size_t>(index) * kRecord, 14, field);
  WriteFile(dir + "/" + kCnames, bytes);
}

void SetRecordLength(const std::string& dir, int16_t length) {
  std::string bytes = ReadFile(dir + "/" + kCnames);
  bytes[0] = static_cast<char>(length & 0xff);
  bytes[1] = static_cast<char>((length >> 8) & 0xff);
  WriteFile(dir + "/" + kCnames, bytes);
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
  return bytes;
}

std::string Entry(const std::string& name, const std::string& text) {
  std::string line = name;
  line.resize(12, ' ');
  return line + "     1234  12-01-26  " + text;
}

// A check that the run log holds `n` missing-file entries: each conference whose record
// cannot be read in full is skipped with one.
std::function<void(const std::string&, const std::string&)> SkippedInLog(int n) {
  return [n](const std::string& d, const std::string&) {
    const std::string log = ReadFile(d + "/VORLA.LOG");
    int found = 0;
    for (size_t at = log.find("**** Unable to Find"); at != std::string::npos;
         at = log.find("**** Unable to Find", at + 1))
      ++found;
    EXPECT_EQ(n, found) << log;
  };
}

struct Row {
  const char* label;
  std::function<void(const std::string& dir)> damage;
  int exit_status;
  const char* says;  // a text the console shows (empty: nothing in particular)
  std::function<void(const std::string& dir, const std::string& console)> also = nullptr;
};

TEST(BadInputTest, EachRowGivesItsStatedOutcomeAndLosesNothing) {
  const std::string root = MakeTempDir("bad-input");
  const std::string pristine = root + "/pristine";
  std::string why;
  if (!MakeDemoTree(pristine, &why)) GTEST_SKIP() << why;

  const Row kRows[] = {
      // The demo selects four conferences (XXYX).
      {"one-byte CNAMES.@@@", [](const std::string& d) { WriteFile(d + "/" + kCnames, "\x03"); }, 0,
       "", SkippedInLog(4)},
      {"516-byte CNAMES.@@@: a header and a record one byte short",
       [](const std::string& d) {
         WriteFile(d + "/" + kCnames, ReadFile(d + "/" + kCnames).substr(0, 516));
       },
       0, "", SkippedInLog(4)},
      {"record length 0", [](const std::string& d) { SetRecordLength(d, 0); }, 0, "",
       SkippedInLog(4)},
      {"record length -1", [](const std::string& d) { SetRecordLength(d, -1); }, 0, "",
       SkippedInLog(4)},
      // Only the main board's record lies inside the file.
      {"record length 32767", [](const std::string& d) { SetRecordLength(d, 32767); }, 0, "",
       SkippedInLog(3)},
      {"1 MB selection file",
       [](const std::string& d) {
         std::string selection = ReadFile(d + "/CONF.VRL");
         selection.resize(1 << 20, 'N');
         selection.back() = 'X';  // a conference far beyond the conference file
         WriteFile(d + "/CONF.VRL", selection);
       },
       0, "", SkippedInLog(1)},
      {"DIR file of random binary bytes",
       [](const std::string& d) { WriteFile(d + "/c/BBS/MAIN/DIR2", RandomBytes(65536, 7)); }, 0,
       ""},
      {"a 10 MB line in a DIR file",
       [](const std::string& d) {
         const std::string path = d + "/c/BBS/MAIN/DIR3";
         WriteFile(path, ReadFile(path) + Entry("LONG.ZIP", std::string(10 << 20, 'x')) + "\r\n" +
                             Entry("AFTER.ZIP", "after the long line") + "\r\n");
       },
       0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_NE(std::string::npos, ReadFile(d + "/c/BBS/MAIN/DIR3").find("AFTER.ZIP"));
       }},
      // The text ends at the CTRL-Z, as DOS reads it: what follows is neither counted nor
      // listed, and the maintained DIR file keeps it after its text as it stood.
      {"CTRL-Z in the middle of a DIR file",
       [](const std::string& d) {
         const std::string path = d + "/c/BBS/ARCADE/DIR1";
         WriteFile(path,
                   ReadFile(path) + "\x1a" + Entry("HIDDEN.ZIP", "after the end mark") + "\r\n");
       },
       0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_EQ(std::string::npos, ReadFile(d + "/ALLFILES.TXT").find("HIDDEN.ZIP"));
         EXPECT_NE(std::string::npos, ReadFile(d + "/c/BBS/ARCADE/DIR1.BAK").find("HIDDEN.ZIP"));
         EXPECT_NE(std::string::npos, ReadFile(d + "/c/BBS/ARCADE/DIR1").find("\x1aHIDDEN.ZIP"));
       }},
      {"lone CR in the middle of a DIR file",
       [](const std::string& d) {
         const std::string path = d + "/c/BBS/ARCADE/DIR2";
         WriteFile(path, ReadFile(path) + Entry("CR1.ZIP", "ends with a lone CR") + "\r" +
                             Entry("CR2.ZIP", "the line after it") + "\r\n");
       },
       0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_NE(std::string::npos, ReadFile(d + "/c/BBS/ARCADE/DIR2")
                                          .find(Entry("CR1.ZIP", "ends with a lone CR") + "\r\n"));
       }},
      // Upload lines are written by the host from what callers send: numbers too large to
      // hold count as none, and the run goes on.
      {"sizes and dates too large to hold in a DIR file",
       [](const std::string& d) {
         const std::string path = d + "/c/BBS/MAIN/DIR3";
         WriteFile(path, ReadFile(path) + "HUGE.ZIP      1E99999  12-01-26  size too large\r\n" +
                             "HUGEDATE.ZIP     1234  1E999999  date too large\r\n");
       },
       0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_NE(std::string::npos, ReadFile(d + "/ALLFILES.TXT").find("HUGE.ZIP"));
         EXPECT_NE(std::string::npos, ReadFile(d + "/c/BBS/MAIN/DIR3").find("HUGEDATE.ZIP"));
       }},
      {"conference name with shell metacharacters",
       [](const std::string& d) { SetConferenceName(d, 2, "W$(x);`y`|&<>"); }, 0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_TRUE(fs::exists(d + "/W$(x);`y`|&<>.TXT"));
       }},
      {"conference name with blanks",
       [](const std::string& d) { SetConferenceName(d, 2, "Work Shop  X"); }, 0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_TRUE(fs::exists(d + "/Work Shop  X.TXT"));
       }},
      // A conference name is a file name stem: the folder separators in it become "_", so
      // the listing stays in the run's folder whatever the name holds.
      {"conference name with slashes",
       [](const std::string& d) { SetConferenceName(d, 2, "WORK/SHOP\\X"); }, 0, "",
       [](const std::string& d, const std::string&) {
         EXPECT_TRUE(fs::exists(d + "/WORK_SHOP_X.TXT"));
       }},
      {"conference name climbing out of the folder",
       [](const std::string& d) { SetConferenceName(d, 2, "..\\..\\EVIL"); }, 0, "",
       [&root](const std::string& d, const std::string&) {
         EXPECT_TRUE(fs::exists(d + "/.._.._EVIL.TXT"));
         for (const auto& e : fs::recursive_directory_iterator(root)) {
           const std::string name = e.path().filename().string();
           if (name.find("EVIL") != std::string::npos) {
             EXPECT_EQ(".._.._EVIL.TXT", name);
           }
         }
       }},
      {"every switch byte outside Y and N",
       [](const std::string& d) {
         std::string cnf = ReadFile(d + "/VORLA.CNF");
         const char kOdd[] = {'y', 'n', '?', '\0', '\xff', ' ', 'j', '1', 'Z'};
         for (size_t i = 0; i < sizeof kOdd; ++i) cnf[386 + i] = kOdd[i];
         WriteFile(d + "/VORLA.CNF", cnf);
       },
       0, ""},
      // The bulletin, the first file the run creates on drive C, cannot be: path not found.
      {"drive map pointing at a missing folder",
       [](const std::string& d) { WriteFile(d + "/VORLA.DRV", "C: no/such/folder\r\n"); }, 2,
       "Error  76  occured"},
  };
  int n = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.label);
    // The tree two folders down, so that a name climbing out stays inside `root`.
    const std::string dir = root + "/" + std::to_string(n++) + "/a/b";
    CopyTree(pristine, dir);
    row.damage(dir);
    const TreeSnapshot before = SnapshotTree(dir);
    const ProcessResult r = RunVorla(dir, {"/ALLF"}, dir + "-run");
    const std::string console = r.out + r.err;
    std::cout << row.label << ": exit " << r.exit_status << ", "
              << console.substr(0, console.find('\n')) << "\n";
    EXPECT_EQ(row.exit_status, r.exit_status) << console;
    if (*row.says) {
      EXPECT_NE(std::string::npos, console.find(row.says)) << console;
    }
    for (const std::string& l : Lost(before, SnapshotTree(dir))) ADD_FAILURE() << l;
    if (row.also) row.also(dir, console);
    if (!HasFailure()) RemoveTree(root + "/" + std::to_string(n - 1));
  }
  if (!HasFailure()) RemoveTree(root);
}

}  // namespace
