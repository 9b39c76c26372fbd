#include "vorlacfg/install_check.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/conference_file.h"
#include "base/settings.h"
#include "common/host_files.h"
#include "conference/conference_pass.h"
#include "conference/directory_pass.h"
#include "conference/listing_files.h"
#include "conference/stats_file.h"
#include "dirfile/dir_line.h"
#include "dos/cp437.h"
#include "dos/dos_fs.h"
#include "dos/drive_map.h"
#include "dos/text_trim.h"
#include "run/command_line.h"

namespace {

constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

struct DirFileFacts {
  FilePresence presence = FilePresence::kMissing;
  long lines = 0;
  long files[4] = {0, 0, 0, 0};  // by counter slot: 1 online, 2 deleted, 3 off-line
  double bytes[4] = {0, 0, 0, 0};
  bool maintained = false;  // first line is the marker line
  bool has_entry_section = false;
};

class Checker {
 public:
  Checker(HostFs& host, Clock& clock, const std::string& current_dir, std::string_view tail)
      : host_(host), clock_(clock), current_dir_(current_dir), command_(ParseCommandLine(tail)) {}

  CheckReport Run() {
    if (!ReadDriveMap()) return Finish();
    fs_ = std::make_unique<DosFs>(host_, clock_, drives_, current_dir_);
    if (!ReadConfig()) return Finish();
    CheckRunFiles();
    CheckConferences();
    return Finish();
  }

 private:
  // Every line names the board's own texts (names, paths, descriptions): shown with their
  // control codes made visible, as the status screen shows them.
  void Say(const std::string& line) { report_.text += WithVisibleControls(line) + "\n"; }
  void Problem(const std::string& what) {
    report_.problems.push_back(what);
    Say("    MISSING: " + what);
  }
  CheckReport Finish() {
    Say("");
    if (report_.problems.empty()) {
      Say("Complete: a run here would find everything it reads.");
    } else {
      Say("Incomplete: " + std::to_string(report_.problems.size()) +
          (report_.problems.size() == 1 ? " thing" : " things") + " a run here would miss:");
      for (const std::string& p : report_.problems) Say("  - " + p);
    }
    return report_;
  }

  // "C:\BBS\X -> /srv/bbs/c/BBS/X", or a note that no host file stands for the DOS path.
  std::string Where(const std::string& dos_path) {
    if (dos_path.empty()) return "(blank: names no file)";
    auto host = fs_->HostPath(dos_path);
    return dos_path + " -> " + (host ? *host : "(no host path: unmapped drive or missing folder)");
  }

  bool ReadDriveMap() {
    // Found as the run finds it: in the current directory, in any case, empty as absent.
    DosFs plain(host_, clock_, DriveMap{}, current_dir_);
    if (plain.FilePresent(kDriveMapFileName) != FilePresence::kData) {
      Say(std::string("Drive map      ") + kDriveMapFileName +
          " not present: DOS paths with a drive letter name no host folder");
      return true;
    }
    std::string text(plain.FileLength(kDriveMapFileName), '\0');
    auto file = plain.OpenRandom(kDriveMapFileName, DosFs::Access::kRead);
    text.resize(file->ReadAt(0, text.data(), text.size()));
    file->Close();
    DriveMapError error;
    auto drives = ParseDriveMap(text, &error);
    if (!drives) {
      Say(std::string("Drive map      ") + kDriveMapFileName);
      Problem(std::string(kDriveMapFileName) + ":" + std::to_string(error.line) + ": " +
              error.message + " (a run stops before it writes anything)");
      return false;
    }
    drives_ = *drives;
    for (int d = 0; d < 26; ++d) {
      if (!drives_.roots[d]) continue;
      HostStat st;
      const bool there = host_.Stat(*drives_.roots[d], &st) == 0 && st.is_dir;
      Say(std::string("Drive map      ") + static_cast<char>('A' + d) + ": -> " +
          *drives_.roots[d] + (there ? "" : "  (no such folder)"));
      if (!there)
        Problem(std::string("drive ") + static_cast<char>('A' + d) + ": folder " +
                *drives_.roots[d] + " does not exist");
    }
    return true;
  }

  bool ReadConfig() {
    const std::string& name = command_.ConfigFileName;
    Say("Configuration  " + Where(name));
    if (fs_->FilePresent(name) != FilePresence::kData) {
      Problem("configuration file " + name + " (a run stops: \"Unable to Find\")");
      return false;
    }
    const uint64_t length = fs_->FileLength(name);
    if (length < kConfigRecordSize) {
      Problem("configuration file " + name + " holds " + std::to_string(length) +
              " bytes, fewer than " + std::to_string(kConfigRecordSize) + " (a run stops)");
      return false;
    }
    std::string bytes(kConfigRecordSize, '\0');
    auto file = fs_->OpenRandom(name, DosFs::Access::kRead);
    file->ReadAt(0, bytes.data(), bytes.size());
    file->Close();
    record_ = ConfigRecordFromBytes(bytes);
    const int weekday = clock_.Now().weekday + 1;
    BuildSettings(record_, weekday, &settings_);
    if (command_.AllFilesRequest) settings_.build_listings = true;
    const Settings& s = settings_;
    Say("  BBS name       " + s.bbs_name);
    Say("  host folder    \"" + s.host_folder + "\"   statistics folder \"" + s.stats_folder +
        "\"   listing folder \"" + s.listing_folder + "\"");
    std::string when = "never on their own";
    if (!s.all_files_enabled) {
      when = "off (allfiles switch not Y)";
    } else if (s.all_files_day >= 1 && s.all_files_day <= 7) {
      when = std::string("on ") + kWeekdays[s.all_files_day - 1] + "s";
    } else if (s.all_files_day == 8) {
      when = "every day";
    }
    Say("  listings       " + when + "; in a run today: " +
        (s.build_listings ? "built" : "not built") + (command_.AllFilesRequest ? " (/ALLF)" : ""));
    Say("  bulletin       " + (s.write_bulletin ? s.bulletin_file : std::string("off")) +
        "   directory menus " + (s.write_dir_menus ? "on" : "off") + "   title line " +
        (s.title_line ? "on" : "off"));
    return true;
  }

  // Listings are built on the ALLFILES day or with /ALLF: their pieces matter then.
  bool ListingsPossible() const { return command_.AllFilesRequest || settings_.all_files_enabled; }

  // A file the run creates: its folder must exist.
  void CheckCreatable(const std::string& label, const std::string& dos_path) {
    Say(label + Where(dos_path));
    if (dos_path.empty()) {
      const size_t from = label.find_first_not_of(' ');
      const size_t to = label.find_last_not_of(' ');
      Problem("the " + label.substr(from, to - from + 1) +
              " has a blank name (a run cannot "
              "create it)");
    } else if (!fs_->HostPath(dos_path)) {
      Problem("folder for " + dos_path + " (a run cannot create it)");
    }
  }

  void CheckPresent(const std::string& label, const std::string& dos_path, const std::string& why) {
    const FilePresence presence = fs_->FilePresent(dos_path);
    Say(label + Where(dos_path) +
        (presence == FilePresence::kData    ? ""
         : presence == FilePresence::kEmpty ? "  (empty)"
                                            : "  (missing)"));
    if (presence != FilePresence::kData) Problem(dos_path + " " + why);
  }

  void CheckRunFiles() {
    const Settings& s = settings_;
    CheckCreatable("Run log        ", s.run_log);
    if (s.write_bulletin) CheckCreatable("Bulletin       ", s.bulletin_file);
    if (s.title_line)
      CheckPresent("Title file     ", s.listing_folder + "TITLE", "(linked by every header)");
  }

  void CheckConferences() {
    const std::string cnames = settings_.host_folder + "CNAMES.@@@";
    Say("Conferences    " + Where(cnames));
    if (fs_->FilePresent(cnames) != FilePresence::kData) {
      Problem("conference file " + cnames + " (a run stops: \"Unable to Find\")");
      return;
    }
    conf_file_ = fs_->OpenRandom(cnames, DosFs::Access::kRead);
    const uint64_t length = conf_file_->Length();
    char header[2] = {0, 0};
    conf_file_->ReadAt(0, header, 2);
    record_length_ = static_cast<int16_t>(static_cast<uint8_t>(header[0]) |
                                          (static_cast<uint8_t>(header[1]) << 8));
    Say("  record length " + std::to_string(record_length_) + ", " +
        (record_length_ > 0 && length >= 2 ? std::to_string((length - 2) / record_length_)
                                           : std::string("no")) +
        " records");

    const std::string& selection_name = command_.SelectionFileName;
    Say("Selection      " + Where(selection_name));
    const FilePresence presence = fs_->FilePresent(selection_name);
    if (presence != FilePresence::kData) {
      Problem("selection file " + selection_name +
              (presence == FilePresence::kEmpty ? " is empty" : " is missing") +
              " (a run processes no conference)");
      return;
    }
    std::string selection(fs_->FileLength(selection_name), '\0');
    auto file = fs_->OpenRandom(selection_name, DosFs::Access::kRead);
    selection.resize(file->ReadAt(0, selection.data(), selection.size()));
    file->Close();
    int selected = 0;
    for (const char selector : selection) {
      if (selector == 'X' || selector == 'Y') ++selected;
    }
    Say("  " + std::to_string(selection.size()) + " bytes, " + std::to_string(selected) +
        " conferences selected");
    bool any_x = false;
    for (size_t i = 0; i < selection.size(); ++i) {
      char selector = selection[i];
      if (selector != 'X' && selector != 'Y') continue;
      const int conf_index = static_cast<int>(i) + 1;
      if (settings_.build_listings && conf_index == 1) selector = 'X';
      any_x = any_x || selector == 'X';
      CheckConference(conf_index, selector);
    }
    conf_file_->Close();
    if (ListingsPossible() && any_x) {
      Say("");
      Say("ALLFILES.TXT pieces");
      CheckPresent("  header       ", settings_.listing_folder + "ALLFILES.VRL",
                   "(listing header piece)");
      CheckPresent("  trailer      ", settings_.listing_folder + "ALLFILES.END",
                   "(listing trailer piece)");
    }
  }

  void CheckConference(int conf_index, char selector) {
    ConferenceRecord record;
    const bool whole = ReadConferenceRecord(*conf_file_, conf_index, record_length_, &record);
    const std::string name = TrimTrailing(record.Field(conf_field::kName, conf_field::kNameWidth));
    Say("");
    Say("Conference " + std::to_string(conf_index) + "  " + name + "  (" +
        (selector == 'X' ? "X: into ALLFILES" : "Y: own listing") + ")");
    if (!whole) {
      Problem("conference " + std::to_string(conf_index) +
              ": no whole record in the conference file (skipped)");
      return;
    }
    const auto field = [&record](size_t off, size_t width) {
      return TrimTrailing(record.Field(off, width));
    };
    const std::string dir_list = field(conf_field::kDirList, conf_field::kDirListWidth);
    const FilePresence list_presence =
        dir_list.empty() ? FilePresence::kMissing : fs_->FilePresent(dir_list);
    Say("  directory list  " + Where(dir_list) +
        (list_presence == FilePresence::kData    ? ""
         : list_presence == FilePresence::kEmpty ? "  (empty)"
                                                 : "  (missing)"));
    if (list_presence != FilePresence::kData) {
      Problem("directory list \"" + dir_list + "\" of " + name +
              (list_presence == FilePresence::kEmpty ? " is empty" : " is missing") +
              " (the conference is skipped)");
      return;
    }
    const std::string& listing_folder = settings_.listing_folder;
    if (settings_.write_dir_menus) {
      CheckCreatable("  directory menu  ", field(conf_field::kDirMenu, conf_field::kDirMenuWidth));
      const std::string menu_header = listing_folder + std::to_string(conf_index - 1) + ".DIR";
      if (fs_->FileExists(menu_header)) Say("  menu header     " + Where(menu_header));
    }
    const std::string stats = StatsFileName(settings_, conf_index);
    CheckCreatable("  statistics      ", stats);
    stats_existed_ = fs_->FileExists(stats);
    if (ListingsPossible() && selector == 'Y') {
      const std::string stem = ListingStem(name);
      CheckPresent("  listing header  ", listing_folder + stem + ".VRL", "(listing header piece)");
      CheckPresent("  listing trailer ", listing_folder + stem + ".END", "(listing trailer piece)");
    }

    auto list = fs_->OpenRandom(dir_list, DosFs::Access::kRead);
    const int dir_count = DirListCount(*list);
    for (int n = 1; n <= dir_count; ++n) {
      const DirListEntry entry = ReadDirListEntry(*list, n);
      CheckDirectory(conf_index, n, entry.dir_file_path,
                     std::string(WithoutTrailingBlanks(entry.dir_description)),
                     HeaderLocationOf(entry.dir_file_path).header_path);
    }
    list->Close();
    if (dir_count == 0) Say("  (no directory records)");
    for (int number : {1000, 1001}) {
      if (number == 1000 && !settings_.recent_uploads) continue;
      if (number == 1001 && !settings_.private_uploads) continue;
      const std::string path = UploadDirFilePath(record, number);
      CheckDirectory(conf_index, number, path,
                     name + (number == 1000 ? " Recent Uploads" : " Private Uploads"),
                     path + ".VRL");
    }
  }

  void CheckDirectory(int conf_index, int number, const std::string& dir_path,
                      const std::string& description, const std::string& header_path) {
    const std::string label = number == 1000   ? "uploads"
                              : number == 1001 ? "private"
                                               : "dir " + std::to_string(number);
    Say("  " + label + std::string(label.size() < 9 ? 9 - label.size() : 1, ' ') + Where(dir_path) +
        "   \"" + description + "\"");
    const DirFileFacts facts = ReadDirFile(dir_path, header_path);
    if (facts.presence != FilePresence::kData) {
      Say("           " +
          std::string(facts.presence == FilePresence::kEmpty ? "empty" : "missing") +
          ": the run logs it and skips the directory");
      Problem("DIR file \"" + dir_path + "\" (conference " + std::to_string(conf_index) + ", " +
              label + ") is " + (facts.presence == FilePresence::kEmpty ? "empty" : "missing"));
      return;
    }
    const auto figure = [&facts](int slot, const char* word) {
      return std::to_string(facts.files[slot]) + " " + word + " (" +
             std::to_string(std::llround(facts.bytes[slot])) + " bytes)";
    };
    Say("           " + std::to_string(facts.lines) + " lines; entries " + figure(1, "ONLINE") +
        ", " + figure(3, "OFF-LINE") + ", " + figure(2, "DELETED"));
    if (number < 1000 && stats_existed_) {
      int count_source = 0;
      CheckCountSource(*fs_, dir_path, header_path, &count_source);
      Say(count_source == 1
              ? "           counts: from the statistics file (header file newer than DIR file)"
              : "           counts: the DIR file is counted (header file not newer than it)");
    }
    if (facts.maintained) {
      Say("           maintained: starts with %" + header_path);
    } else if (facts.has_entry_section) {
      Say("           no marker line: a run backs it up to " + dir_path +
          ".BAK and rewrites it to start with %" + header_path);
    } else {
      Say("           no marker line and no line that can start the entry section");
    }
  }

  DirFileFacts ReadDirFile(const std::string& dir_path, const std::string& header_path) {
    DirFileFacts facts;
    facts.presence = dir_path.empty() ? FilePresence::kMissing : fs_->FilePresent(dir_path);
    if (facts.presence != FilePresence::kData) return facts;
    auto reader = fs_->OpenLines(dir_path);
    std::string_view line;
    while (reader->Next(&line)) {
      if (facts.lines++ == 0) facts.maintained = IsMarkerLine(line, header_path);
      if (!facts.maintained && !facts.has_entry_section) {
        facts.has_entry_section = StartsEntrySection(line);
      }
      if (IsCountedEntry(line)) {
        const int slot = SlotOf(EntryStatusOf(line));
        ++facts.files[slot];
        facts.bytes[slot] += EntrySizeOf(line);
      }
    }
    reader->Close();
    return facts;
  }

  HostFs& host_;
  Clock& clock_;
  std::string current_dir_;
  CommandLine command_;
  DriveMap drives_;
  std::unique_ptr<DosFs> fs_;
  ConfigRecord record_;
  Settings settings_;
  std::unique_ptr<RandomFile> conf_file_;
  int record_length_ = 0;
  bool stats_existed_ = false;  // the current conference's statistics file
  CheckReport report_;
};

}  // namespace

CheckReport CheckInstallation(HostFs& fs, Clock& clock, const std::string& current_dir,
                              std::string_view tail) {
  return Checker(fs, clock, current_dir, tail).Run();
}
