/*
 * Builds an invented bulletin board on disk from a few sizes and a seed. DemoSizeProblem judges
 * the sizes first; WriteDemoTree then makes the folders, the configuration, the conference
 * records, the directory files of each conference and last the pieces of the listing folder. One
 * Rng is handed by reference through all the directory files, so adding, dropping or moving a draw
 * changes the entries that come after it. A host error becomes an exception in Check, which ends
 * the writing and leaves the files made so far.
 */
#include "demo/demo_tree.h"

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "base/conference_file.h"
#include "base/settings.h"
#include "host/file_writer.h"
#include "host/unforeseen_error.h"
#include "vorlacfg/config_text.h"

namespace {

constexpr char kBbsName[] = "Amber Lantern BBS";
constexpr int kMaxConferences = 99;
constexpr int kMaxDirs = 999;  // 1000 and 1001 are the upload directories

// The strings are literals and the table is constant, so a pointer to a Theme stays good for the
// whole run.
struct Theme {
  const char* name;    // conference name (at most 14 characters; a file stem for "Y")
  const char* folder;  // its folder on drive C, under \BBS
  std::array<const char*, 6> topics;
};

// The order matters: conference i takes entry i - 1, so the first entry is the main board. The
// third and seventh, Workshop and Junction, also give their names to listing files.
const std::array<Theme, 8> kThemes = {{
    {"Main Board",
     "MAIN",
     {"Sysop's Utilities", "New Member Files", "Door Programs", "Terminal & Modem",
      "Guides and Text Files", "Odds and Ends"}},
    {"Arcade",
     "ARCADE",
     {"Arcade Classics", "Adventure Games", "Puzzles & Board Games", "Flight and Racing",
      "Maps, Hints & Cheats", "Shareware Demos"}},
    {"Workshop",
     "WORKSHOP",
     {"Pascal Sources", "C Libraries", "Assembler Corner", "Hardware Notes", "Disk Utilities",
      "Editors and Shells"}},
    {"Almanac",
     "ALMANAC",
     {"Kitchen & Recipes", "Star Charts", "Garden Notes", "Local History", "Poetry Corner",
      "Weather Records"}},
    {"Harbor",
     "HARBOR",
     {"Boat Plans", "Tide Tables", "Knots and Rigging", "Fishing Logs", "Charts & Maps",
      "Harbor Photos"}},
    {"Orchard",
     "ORCHARD",
     {"Fruit Growing", "Cider Making", "Pruning Guides", "Orchard Pests", "Seasonal Notes",
      "Picture Gallery"}},
    {"Junction",
     "JUNCTION",
     {"Model Railways", "Timetables", "Signal Diagrams", "Track Plans", "Rolling Stock",
      "Railway Sounds"}},
    {"Lookout",
     "LOOKOUT",
     {"Bird Sightings", "Trail Guides", "Field Sketches", "Camp Recipes", "Star Parties",
      "Weather Lore"}},
}};

// A draw is taken modulo the number of strings in these tables, so adding or removing one changes
// the entries made from a given seed. The declared count must match the strings: a missing one
// would be a null pointer.
const std::array<const char*, 24> kSyllables = {"AR", "BO", "CI", "DU", "EX", "FA",  "GO",  "HI",
                                                "JU", "KA", "LO", "MI", "NU", "PE",  "QUA", "RO",
                                                "SI", "TU", "VE", "WI", "ZO", "MAX", "TRI", "POP"};
const std::array<const char*, 8> kExtensions = {"ZIP", "ARJ", "LZH", "EXE",
                                                "TXT", "GIF", "ZOO", "PAK"};
const std::array<const char*, 16> kQualities = {
    "Tiny",     "Fast",     "Colour",      "Classic", "Shareware", "Registered",
    "Friendly", "Compact",  "Menu-driven", "Handy",   "Improved",  "Freeware",
    "Simple",   "Complete", "Updated",     "Portable"};
const std::array<const char*, 24> kThings = {
    "text editor",   "maze game",     "disk cataloguer",  "card game",       "modem script",
    "font pack",     "file viewer",   "sound player",     "star map",        "recipe box",
    "address book",  "chess engine",  "ANSI drawing kit", "tide calculator", "puzzle set",
    "spreadsheet",   "door game",     "archive shell",    "clock utility",   "screen saver",
    "paint program", "music tracker", "label printer",    "diary keeper"};
const std::array<const char*, 12> kSuffixes = {
    "for EGA/VGA", "with sources",  "v2.1",        "(needs 512K)", "and docs",  "for DOS 3.3+",
    "v1.05",       "with examples", "by a member", "+ manual",     "v3.0 beta", "(mouse)"};
const std::array<const char*, 12> kMoreText = {
    "Unzip into its own folder and run SETUP.",    "Shareware: please register if you use it.",
    "Needs a hard disk and 640K of memory.",       "Includes a sample data file to try it out.",
    "Runs from a floppy; no installation needed.", "Sources in Pascal; compiles as it comes.",
    "Fixes the printing problem of the last one.", "Read the README before you start it.",
    "Works with any Hayes-compatible modem.",      "Uploaded by the author, free for members.",
    "Keys: arrows to move, F1 for help.",          "Replaces the older version in this area."};

// Deterministic for a seed: only the engine's raw numbers are used (its sequence is fixed).
class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  // Gives 0 to n - 1 and uses up one engine number; n must be above zero, as it is the divisor.
  // The standard library's distributions are avoided because their results may differ between
  // library versions.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 engine_;
};

// One conference as WriteDemoTree plans it, naming its folder twice: the DOS path goes into the
// records, the host path is where the files are written.
struct Conference {
  std::string name;
  std::string folder;       // DOS path, e.g. C:\BBS\ARCADE
  std::string host_folder;  // host path of the same folder
  int index = 0;            // 1 = main board
  // Null from the ninth conference on, when kThemes is used up; users of this field must test it.
  const Theme* theme = nullptr;
};

// `where` names the step that was tried, such as "create" and a path, for the error that is
// thrown.
void Check(int err, const std::string& where) {
  if (err != 0) ThrowHostError(err, where);
}

// The writer takes over the open file, so the caller has one object to append to and close.
std::unique_ptr<FileWriter> Create(HostFs& fs, const std::string& path) {
  std::unique_ptr<HostFile> file;
  Check(fs.Open(path, OpenMode::kCreate, 0644, &file), "create " + path);
  return std::make_unique<FileWriter>(std::move(file), path);
}

void WriteFile(HostFs& fs, const std::string& path, std::string_view bytes) {
  auto out = Create(fs, path);
  out->Append(bytes);
  out->Close();
}

// CP437 text: lines joined with CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  // The last line gets its CR LF too, and an empty string gives a blank line.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Padded(std::string text, size_t width) {
  // Resizing cuts as well as pads, so the result has exactly `width` characters whatever comes in.
  text.resize(width, ' ');
  return text;
}

// A description of at most 45 characters (columns 34-78 of an entry line).
void AppendDescription(Rng& rng, std::string* out) {
  // The line already holds the columns before the description, so the limit is counted from here
  // and not from the start of the string.
  const size_t start = out->size();
  out->append(kQualities[rng.Below(kQualities.size())]);
  out->push_back(' ');
  out->append(kThings[rng.Below(kThings.size())]);
  out->push_back(' ');
  out->append(kSuffixes[rng.Below(kSuffixes.size())]);
  // The present words reach 42 characters at most ("Menu-driven ANSI drawing kit with examples");
  // the cut keeps longer words added later inside the columns.
  if (out->size() - start > 45) out->resize(start + 45);
}

// One entry line: name (1-12), size ending in column 21, date or status word (24-31),
// description from column 34.
void AppendEntry(Rng& rng, int dated_year_low, std::string* line) {
  // Two to four syllables are planned, but the stem must stay within the 8 characters of a DOS
  // name. After "QUA" and "MAX" a "TRI" would make 9, so the loop stops with "QUAMAX".
  const int syllables = 2 + rng.Below(3);
  std::string name;
  for (int i = 0; i < syllables; ++i) {
    const char* s = kSyllables[rng.Below(kSyllables.size())];
    if (name.size() + std::char_traits<char>::length(s) > 8) break;
    name += s;
  }
  // About a quarter of the stems get a digit from 1 to 9, if there is room. Eight characters, the
  // dot and the extension then fill the 12 columns exactly, so Padded cuts nothing off.
  if (rng.Below(4) == 0 && name.size() < 8) name += static_cast<char>('1' + rng.Below(9));
  name += '.';
  name += kExtensions[rng.Below(kExtensions.size())];
  line->append(Padded(name, 12));
  line->push_back(' ');

  // Drawn before the size although it is used after it; swapping the two would change the entries
  // of a given seed. Values 0-4 give DELETED (5%), 5-8 OFF-LINE (4%) and the rest a date.
  const int roll = rng.Below(100);
  // Sizes of a few hundred kilobytes, now and then some megabytes: a directory of 2,500
  // entries stays within the statistics record's 32-bit byte sums, so that a later run
  // can take its counts from there.
  long size = 500 + rng.Below(1000000);
  // One entry in 50 or so gets 1,000,000 to 4,999,998 bytes. That is seven digits at most, so the
  // eight-column field never overflows and the columns after it stay in place.
  if (rng.Below(50) == 0) size = 1000000 + rng.Below(3999999);
  char field[32];
  std::snprintf(field, sizeof field, "%8ld", size);
  line->append(field);
  line->append("  ");
  if (roll < 5) {
    // The trailing space makes this 8 characters, as wide as "OFF-LINE" and a date, which keeps
    // the description in column 34.
    line->append("DELETED ");
  } else if (roll < 9) {
    line->append("OFF-LINE");
  } else {
    // Days stop at 28 so that the date exists in every month. The year is the low year or one of
    // the next two: 93 gives 93-95. A low year above 97 would need a third digit and push the
    // description to the right.
    std::snprintf(field, sizeof field, "%02d-%02d-%02d", 1 + rng.Below(12), 1 + rng.Below(28),
                  dated_year_low + rng.Below(3));
    line->append(field);
  }
  line->append("  ");
  AppendDescription(rng, line);
}

void AppendContinuation(Rng& rng, std::string* line) {
  // The bar lands in column 32 and the text in column 34, right under the description of the entry
  // above.
  line->append(31, ' ');
  line->append("| ");
  line->append(kMoreText[rng.Below(kMoreText.size())]);
}

// Writes one DIR file. `variety` picks which header and in-between lines it carries, so a
// handful of files shows every kind of line.
void WriteDirFile(HostFs& fs, const std::string& path, int entries, int continuation_percent,
                  int variety, const std::string& title, Rng& rng, int year_low) {
  auto out = Create(fs, path);
  // The header follows variety modulo 5 and the in-between line below follows it modulo 3, so 15
  // files in a row meet every pair of the two. In-between lines come after entry 2, 3 or 4, so a
  // file with fewer entries goes without.
  switch (variety % 5) {
    case 0:
      break;  // entries from the first line on
    case 1:
      out->Line("Files of the " + title + " area, kept by the sysop.");
      out->Line("");
      break;
    case 2:
      out->Line("%C:\\OLDBBS\\VORLA\\DIR" + std::to_string(variety) + ".VRL");  // stale marker
      out->Line("@X0E" + title);
      out->Line("Uploaded files are checked before they are listed.");
      break;
    case 3:
      out->Line("%C:\\BBS\\LISTS\\TITLE");
      out->Line("");
      out->Line("=== " + title + " ===");
      break;
    case 4:
      out->Line("@X0B" + title + ": please upload only what you may share.");
      out->Line("------------------------------------------------------------");
      out->Line("");
      break;
  }
  std::string line;
  // One buffer serves all entries; an entry line is at most 78 characters, so it need not grow.
  // That counts in a large tree with hundreds of thousands of lines.
  line.reserve(160);
  for (int n = 1; n <= entries; ++n) {
    line.clear();
    AppendEntry(rng, year_low, &line);
    out->Line(line);
    // 0 percent never adds a line and 100 always does, since the draw is 0 to 99.
    if (rng.Below(100) < continuation_percent) {
      line.clear();
      AppendContinuation(rng, &line);
      out->Line(line);
    }
    // Lines between entries stay in the maintained DIR file.
    if (n == 2 && variety % 3 == 0) out->Line("@X0F");
    if (n == 3 && variety % 3 == 1) out->Line("");
    if (n == 4 && variety % 3 == 2) out->Line("%C:\\BBS\\LISTS\\TITLE");
  }
  out->Close();
}

std::string Field(std::string text, size_t width) { return Padded(std::move(text), width); }

// This text goes through ParseConfigText, so a key or value the parser refuses stops
// WriteDemoTree. The folders named here must match the ones it creates under BBS.
std::string ConfigText() {
  return "bbs_name = " + std::string(kBbsName) +
         "\n"
         "run_log = VORLA.LOG\n"
         "host_folder = C:\\BBS\\\n"
         "stats_folder = C:\\BBS\\STATS\\\n"
         "listing_folder = C:\\BBS\\LISTS\\\n"
         "bulletin_file = C:\\BBS\\BLT\\FILES.BLT\n"
         "bulletin = Y\ndir_summary = Y\ntitle = Y\nrecent_uploads = Y\nprivate_uploads = Y\n"
         "unused_switch = N\nallfiles = Y\nclean_up = Y\nallfiles_day = Sunday\n"
         "colour.1 = light cyan on blue\ncolour.2 = yellow on blue\ncolour.3 = white on blue\n"
         "colour.4 = light green on blue\ncolour.5 = light green on blue\n"
         "colour.6 = light cyan on blue\ncolour.7 = white on blue\ncolour.8 = yellow on blue\n"
         "colour.13 = light blue on black\ncolour.14 = yellow on black\n"
         "colour.15 = white on black\ncolour.16 = light green on black\n"
         "colour.17 = light cyan on black\ncolour.18 = light gray on black\n"
         "colour.19 = white on black\n";
}

std::string ConferenceRecordBytes(const Conference& c) {
  // Bytes that no field below covers stay NUL.
  std::string record(kConferenceRecordSize, '\0');
  // Replaces exactly `width` bytes with as many, so the record keeps its size and later fields
  // keep their offsets. Text that is too long is cut by Padded.
  auto put = [&record](size_t offset, size_t width, const std::string& text) {
    record.replace(offset, width, Padded(text, width));
  };
  put(conf_field::kName, conf_field::kNameWidth, c.name);
  // The main board's name is padded with NULs, as some hosts write it.
  if (c.index == 1) {
    // The loop counts from the start of the record, so it relies on the name being the first
    // field.
    for (size_t i = c.name.size(); i < conf_field::kNameWidth; ++i) record[i] = '\0';
  }
  put(conf_field::kUploadDir, conf_field::kUploadDirWidth, c.folder + "\\UPLOADS");
  put(conf_field::kPrivateDir, conf_field::kPrivateDirWidth, c.folder + "\\PRIVATE");
  // A themed conference gets a menu such as ARCADE.MNU, one without a theme CONF9.MNU.
  put(conf_field::kDirMenu, conf_field::kDirMenuWidth,
      "C:\\BBS\\MENUS\\" + std::string(c.theme ? c.theme->folder : "CONF") +
          (c.theme ? "" : std::to_string(c.index)) + ".MNU");
  put(conf_field::kDirList, conf_field::kDirListWidth, c.folder + "\\DIRS.LST");
  return record;
}

std::string Topic(const Conference& c, int dir) {
  if (c.theme == nullptr) return c.name + " Files " + std::to_string(dir);
  // Directories count from 1 and the six topics repeat: 7 gives the first topic again with " Vol
  // 2", 13 gives it with " Vol 3". The first six carry no volume number.
  std::string topic = c.theme->topics[(dir - 1) % 6];
  if (dir > 6) topic += " Vol " + std::to_string((dir - 1) / 6 + 1);
  return topic;
}

}  // namespace

// The first bad size is the one reported. No directories at all is allowed and gives an empty
// DIRS.LST; the main board is counted, so there is at least one conference.
std::string DemoSizeProblem(const DemoSize& size) {
  if (size.conferences < 1 || size.conferences > kMaxConferences) {
    return "conferences must be 1-" + std::to_string(kMaxConferences);
  }
  if (size.dirs_per_conference < 0 || size.dirs_per_conference > kMaxDirs) {
    return "directories per conference must be 0-" + std::to_string(kMaxDirs);
  }
  if (size.entries_per_dir < 1 || size.entries_per_dir > 10000000) {
    return "entries per directory must be 1-10000000";
  }
  if (size.continuation_percent < 0 || size.continuation_percent > 100) {
    return "the continuation share must be 0-100 (percent)";
  }
  return {};
}

// Expects sizes that DemoSizeProblem has accepted. Nothing is cleaned up when a step throws.
void WriteDemoTree(HostFs& fs, const std::string& root, const DemoSize& size) {
  Rng rng(size.seed);
  const std::string c_root = root + "/c";
  const std::string bbs = c_root + "/BBS";
  const std::string lists = bbs + "/LISTS";
  // Parents stand before their children, since each folder is made inside one made earlier.
  for (const std::string& dir :
       {c_root, bbs, lists, bbs + "/STATS", bbs + "/MENUS", bbs + "/BLT"}) {
    Check(fs.MakeDir(dir), "make " + dir);
  }

  // Configuration: the record and its text form.
  ConfigTextError error;
  // VORLA.CNF and vorlacfg.txt are both made from this one parsed record, so they cannot disagree.
  const auto record = ParseConfigText(ConfigText(), &error);
  if (!record) throw UnforeseenError{kErrIllegalFunction, "demo configuration: " + error.message};
  WriteFile(
      fs, root + "/VORLA.CNF",
      std::string_view(reinterpret_cast<const char*>(record->bytes.data()), record->bytes.size()));
  WriteFile(fs, root + "/vorlacfg.txt",
            FormatConfigText(*record,
                             "# The demo board's configuration; VORLA.CNF is made from it by\n"
                             "#   vorlacfg make vorlacfg.txt -o VORLA.CNF\n"));
  WriteFile(fs, root + "/VORLA.DRV",
            "; Drive map of the demo BBS: DOS drive C is the folder c beside this file.\n"
            "C: " +
                c_root + "\n");

  std::vector<Conference> conferences;
  std::string selection;
  for (int i = 1; i <= size.conferences; ++i) {
    Conference c;
    c.index = i;
    // The first eight conferences take a theme; the ninth becomes "Conf9" in C:\BBS\CONF9.
    if (i <= static_cast<int>(kThemes.size())) {
      c.theme = &kThemes[i - 1];
      c.name = c.theme->name;
      c.folder = std::string("C:\\BBS\\") + c.theme->folder;
      c.host_folder = bbs + "/" + c.theme->folder;
    } else {
      c.name = "Conf" + std::to_string(i);
      c.folder = "C:\\BBS\\CONF" + std::to_string(i);
      c.host_folder = bbs + "/CONF" + std::to_string(i);
    }
    conferences.push_back(c);
    // Conferences 3 and 7 get their own listing; the rest go into ALLFILES.
    selection += (i % 4 == 3) ? 'Y' : 'X';
  }
  // One letter per conference in order, with no line end: four conferences give "XXYX".
  WriteFile(fs, root + "/CONF.VRL", selection);

  std::string cnames;
  // The file starts with the record length in two bytes, low byte first: 515 is 0x0203, so 03 and
  // then 02. The records follow without gaps, so four conferences make 2 + 4 * 515 = 2062 bytes.
  cnames.push_back(static_cast<char>(kConferenceRecordSize & 0xFF));
  cnames.push_back(static_cast<char>(kConferenceRecordSize >> 8));
  for (const Conference& c : conferences) cnames += ConferenceRecordBytes(c);
  WriteFile(fs, bbs + "/CNAMES.@@@", cnames);

  // Runs on across all conferences instead of starting again in each. With 3 directories a
  // conference uses five numbers, UPLOADS and PRIVATE included, and so shows all five headers.
  int variety = 0;
  // A quarter of the directory size but at least 3: 12 entries give 3, 2,500 give 625, and 4 would
  // give 1 and is raised to 3.
  const int upload_entries = size.entries_per_dir / 4 < 3 ? 3 : size.entries_per_dir / 4;
  for (const Conference& c : conferences) {
    Check(fs.MakeDir(c.host_folder), "make " + c.host_folder);
    std::string dir_list;
    for (int d = 1; d <= size.dirs_per_conference; ++d) {
      const std::string name = "DIR" + std::to_string(d);
      const std::string topic = Topic(c, d);
      // 30 + 30 + 34 characters and CR LF make the 96 bytes of a record. Field keeps each part at
      // its width, so record n starts at byte (n - 1) * 96.
      dir_list +=
          Field(c.folder + "\\" + name, 30) + std::string(30, ' ') + Field(topic, 34) + "\r\n";
      WriteDirFile(fs, c.host_folder + "/" + name, size.entries_per_dir, size.continuation_percent,
                   variety++, topic, rng, 93);
    }
    WriteFile(fs, c.host_folder + "/DIRS.LST", dir_list);
    // Uploads are dated from 96 on, later than the 93-95 of the listed directories.
    WriteDirFile(fs, c.host_folder + "/UPLOADS", upload_entries, size.continuation_percent,
                 variety++, c.name + " Recent Uploads", rng, 96);
    WriteDirFile(fs, c.host_folder + "/PRIVATE", upload_entries, size.continuation_percent,
                 variety++, c.name + " Private Uploads", rng, 96);
  }

  // The operator's pieces in the listing folder: only linked or joined, never written by VORLA.
  const std::string rule(60, '\xCD');
  // `rule` is 60 bytes of 0xCD, the double horizontal line in CP437, and is shared by the pieces
  // below.
  WriteFile(fs, lists + "/TITLE",
            Lines({"@X0E  " + rule,
                   "@X0F        The " + std::string(kBbsName) + "  -  files for every taste",
                   "@X0E  " + rule + "@X07"}));
  WriteFile(fs, lists + "/ALLFILES.VRL",
            Lines({std::string(kBbsName) + " - complete list of files", rule, "",
                   "Every conference in one list. Directories and the page they start on:", ""}));
  WriteFile(fs, lists + "/ALLFILES.END",
            Lines({"", rule, "End of the list. New files arrive every night: call again soon!"}));
  for (const Conference& c : conferences) {
    // Must stay the same test as the one that puts 'Y' into CONF.VRL, so that just the conferences
    // with a listing of their own get a header and an end piece.
    if (c.index % 4 != 3) continue;
    WriteFile(
        fs, lists + "/" + c.name + ".VRL",
        Lines({std::string(kBbsName) + " - files of the " + c.name + " conference", rule, ""}));
    WriteFile(fs, lists + "/" + c.name + ".END",
              Lines({"", rule, "Members of " + c.name + " may upload to its own upload area."}));
  }
  // Include files (<conference number>.<directory>, .UPL, .PRI) and directory-menu header
  // files (<conference number>.DIR) for some conferences only, so both forms show.
  WriteFile(fs, lists + "/0.1", Lines({"@X0A  Start here: the files every new member needs."}));
  // Conference numbers in these file names count from 0, one less than Conference::index, so 0 is
  // the main board.
  WriteFile(fs, lists + "/0.UPL", Lines({"@X0A  Fresh uploads, checked by the sysop."}));
  WriteFile(fs, lists + "/0.DIR", Lines({"@X0E  Welcome to the Main Board file areas!@X07"}));
  // "1.2" belongs to directory 2 of the second conference, so both must exist.
  if (size.conferences >= 2 && size.dirs_per_conference >= 2) {
    WriteFile(fs, lists + "/1.2", Lines({"@X0C  Adventure games: maps and hints are in DIR5."}));
  }
  if (size.conferences >= 3) {
    WriteFile(fs, lists + "/2.DIR", Lines({"@X0B  The Workshop: bring your own tools.@X07"}));
  }
  // The fourth conference is enough here: PRIVATE is written for each conference, whatever the
  // number of directories.
  if (size.conferences >= 4) {
    WriteFile(fs, lists + "/3.PRI", Lines({"@X0D  Private uploads: for the sysop's eyes."}));
  }
}
