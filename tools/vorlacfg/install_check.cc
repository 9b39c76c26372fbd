/*
 * Walks through the inputs and outputs of a VORLA run in advance and reports, as text and as two
 * lists, where the run would stop and what it would go on past. CheckInstallation builds one
 * Checker, and Run calls the checks in a fixed order: the drive map gives the DOS file system, the
 * configuration gives the settings, and the conference file leads to conferences and then to their
 * directories. Each check prints what it looked at and hands its findings to Stop or Note. On the
 * way the directory checks add up estimated bytes per host device, and CheckRoom compares the
 * totals with the free space at the end. Because those totals and the set of header files already
 * seen are shared members, a check moved to another place in Run can change the result of later
 * ones.
 */
#include "vorlacfg/install_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/conference_file.h"
#include "base/settings.h"
#include "conference/conference_pass.h"
#include "conference/directory_pass.h"
#include "conference/listing_archive.h"
#include "conference/listing_files.h"
#include "conference/stats_file.h"
#include "dirfile/dir_header.h"
#include "dirfile/dir_line.h"
#include "dirfile/status_count.h"
#include "dos/dos_fs.h"
#include "dos/drive_map.h"
#include "dos/text_trim.h"
#include "host/run_lock.h"
#include "host/unforeseen_error.h"
#include "report/catalogue_json.h"
#include "report/dupes_report.h"
#include "report/listing_body.h"
#include "report/listing_index.h"
#include "report/listing_section_header.h"
#include "report/web_listing.h"
#include "run/command_line.h"
#include "run/run_driver.h"
#include "screen/cp437.h"

namespace {

constexpr size_t kDirListRecordSize = 96;  // stored on disk; do not change
// Stays below kRecentUploads, so the number of a listed directory cannot be mistaken for one of
// the two upload directories.
constexpr int kMaxListedDirectories = 999;
// CheckDirectory compares against these two by order as well as by equality: number < 1000 means a
// directory from the list, number <= 1000 adds the recent uploads, and number < 1001 says the same
// while leaving the private uploads out.
constexpr int kRecentUploads = 1000;
constexpr int kPrivateUploads = 1001;
constexpr uint64_t kStatsRecordSize = 18;  // stored on disk; do not change
constexpr uint64_t kLogRecordSize = 64;    // stored on disk; do not change
// Page lines of a listing body that carry entries, and the size of the few lines a menu or
// the bulletin gets per directory and per conference: room estimates only.
constexpr uint64_t kEntryLinesPerPage = 47;
constexpr uint64_t kSummaryBytesPerDirectory = 160;
constexpr uint64_t kHeadBytesPerConference = 4096;
constexpr uint64_t kArchiveHeaderBytes = 200;
constexpr uint64_t kNewFilesBytesPerDirectory = 500;
constexpr uint64_t kWebMarkupFactor = 3;  // an entry line as HTML, colour runs and escapes
constexpr uint64_t kWebBytesPerPage = 8192;
constexpr uint64_t kWebIndexBytesPerDirectory = 400;
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// The part of a host path before its last "/".
std::string HostFolderOf(const std::string& host_path) {
  // "/srv/bbs/X" gives "/srv/bbs", "/srv" gives "/" and "X" gives ".". Both "/" and "." give
  // themselves back, and the upward walk in Needs relies on that to end.
  const size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

std::string RunStops(int number) {
  return "the run stops: \"" + UnforeseenErrorLine(number) + "\"";
}

// A conference as the host and the web pages number it: the main board (the first record)
// is 0. The statistics files keep their own names (1.DAT for the main board).
std::string ConferenceNumber(int conf_index) { return std::to_string(conf_index - 1); }

std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// What one pass over a DIR file finds. When presence is not kData the other members keep their
// zero defaults, so callers look at presence first.
struct DirFileFacts {
  FilePresence presence = FilePresence::kMissing;
  uint64_t size = 0;
  uint64_t lines = 0;
  uint64_t section_bytes = 0;  // from the first line that starts the entry section
  uint64_t section_lines = 0;
  DirCounters counters;
  bool maintained = false;  // first line is the marker line
  bool has_entry_section = false;
  bool overflow = false;  // a byte total that the count cannot hold
};

// Serves one Run: the byte totals, the headers seen and the report pile up in members and are not
// reset, so a second check needs a new object.
class Checker {
 public:
  Checker(HostFs& host, Clock& clock, const std::string& current_dir, std::string_view tail)
      : host_(host), clock_(clock), current_dir_(current_dir), command_(ParseCommandLine(tail)) {}

  // The order carries data. DosFs is built from the drives that ReadDriveMap fills, and ReadConfig
  // needs that DosFs. CheckWebFolder sets web_index_ and CheckNewFiles sets the starting value of
  // new_files_bytes_, both of which CheckDirectory uses later. CheckRoom comes last because the
  // other checks are still adding bytes until then.
  CheckReport Run() {
    CheckRunLock();
    if (!ReadDriveMap()) return Finish();
    fs_ = std::make_unique<DosFs>(host_, clock_, drives_, current_dir_);
    if (!CheckSwitches()) return Finish();
    if (!ReadConfig()) return Finish();
    CheckWebFolder();
    CheckCatalogues();
    CheckRunFiles();
    CheckNewFiles();
    CheckConferences();
    if (command_.NewFilesDays > 0) {
      // The body and the joined listing stand side by side until the body goes.
      Needs(kNewFilesListingName, 2 * new_files_bytes_);
      // Has to follow CheckConferences, since new_files_bytes_ is complete only once the
      // directories have added their sections.
      CheckArchive(kNewFilesListingName, new_files_bytes_);
    }
    CheckRoom();
    return Finish();
  }

 private:
  // Every line names the board's own texts (names, paths, descriptions): shown with their
  // control codes made visible, as the status screen shows them.
  void Say(const std::string& line) { report_.text += WithVisibleControls(line) + "\n"; }

  // "C:\BBS\X (/srv/bbs/c/BBS/X): cause; what the run does", once per line.
  std::string Finding(const std::string& dos_path, const std::string& host,
                      const std::string& cause, const std::string& outcome) {
    std::string line = dos_path.empty() ? std::string("(blank name)") : dos_path;
    if (!host.empty() && host != dos_path) line += " (" + host + ")";
    return line + ": " + cause + "; " + outcome;
  }
  // A stop is recorded and printed, but it does not end the check by itself. The caller decides
  // whether later checks still make sense, so one report can hold several stops.
  void Stop(const std::string& dos_path, const std::string& host, const std::string& cause,
            const std::string& outcome) {
    const std::string line = Finding(dos_path, host, cause, outcome);
    // insert tells whether the line is new. Stops and notes share the set, so a file reached
    // through several conferences with the same finding is reported once.
    if (!reported_.insert(line).second) return;
    report_.stops.push_back(line);
    Say("    STOP: " + line);
  }
  void Note(const std::string& dos_path, const std::string& host, const std::string& cause,
            const std::string& outcome) {
    const std::string line = Finding(dos_path, host, cause, outcome);
    if (!reported_.insert(line).second) return;
    report_.notes.push_back(line);
    Say("    NOTE: " + line);
  }

  // Adds the summary below the lines already printed. The early returns of Run end here too, and
  // the summary then speaks for the checks made up to that point. Findings are repeated in the
  // order in which they were found.
  CheckReport Finish() {
    Say("");
    if (report_.stops.empty()) {
      Say("Goes through: a run here would meet no stop" +
          std::string(report_.notes.empty() ? "." : ", and would go on past these:"));
    } else {
      Say("Stops: a run here would stop at the first of these " +
          std::to_string(report_.stops.size()) +
          (report_.stops.size() == 1 ? " place:" : " places:"));
      for (const std::string& s : report_.stops) Say("  STOP: " + s);
      if (!report_.notes.empty()) Say("and before it would go on past these:");
    }
    for (const std::string& n : report_.notes) Say("  NOTE: " + n);
    return report_;
  }

  // Gives an empty text when there is no host path, and Finding then leaves out the bracketed
  // part. The null test covers a call made before Run has built fs_.
  std::string HostOf(const std::string& dos_path) {
    if (fs_ == nullptr || dos_path.empty()) return {};
    return fs_->HostPath(dos_path).value_or("");
  }

  // "C:\BBS\X -> /srv/bbs/c/BBS/X", or a note that no host file stands for the DOS path.
  std::string Where(const std::string& dos_path) {
    // A blank name is answered before fs_ is used. For any other name fs_ must exist, which is why
    // the drive map lines are printed without this method.
    if (dos_path.empty()) return "(blank: names no file)";
    auto host = fs_->HostPath(dos_path);
    return dos_path + " -> " + (host ? *host : "(no host path: unmapped drive or missing folder)");
  }

  // A file the run writes that way: a stop when it could not. `what` names it ("the run
  // log"). True when the write would go.
  bool Writes(const std::string& dos_path, WriteWay way, const std::string& what) {
    // Foreseen errors come first. Only a kBeside write that would succeed is then tested against
    // the run's DIR files, because that is the way of writing that puts a new file in the place of
    // an old one.
    const WriteForesight f = fs_->ForeseeWrite(dos_path, way);
    if (f.error == 0) return way != WriteWay::kBeside || PublishesOverNoDirFile(dos_path, what);
    Stop(dos_path, f.host, what + ": " + f.reason, RunStops(f.error));
    return false;
  }
  // A file the run publishes (writes beside and puts in place) that is a DIR file of the
  // run stops it before it writes there. True when it is none.
  bool PublishesOverNoDirFile(const std::string& dos_path, const std::string& what) {
    // Answers from the marks set by ProtectRunDirFiles, so a DIR file of the run is recognised
    // here once that method has gone through the selection.
    if (!fs_->IsProtectedDirFile(dos_path)) return true;
    Stop(dos_path, HostOf(dos_path), what + ": it is a DIR file of the run",
         RunStops(kErrPathAccess));
    return false;
  }

  // Counts `bytes` against the file system that will hold `dos_path`.
  void Needs(const std::string& dos_path, uint64_t bytes) {
    // Nothing to write opens no entry in rooms_, so the file system gets no line in CheckRoom on
    // account of it.
    if (bytes == 0) return;
    // A file in a folder the run makes counts where that folder will be.
    std::string path = dos_path;
    std::optional<std::string> host = fs_->HostPath(path);
    // Shortens the DOS path by one part at a time until the rest has a host path: "C:\A\B\X.VRL"
    // is tried as "C:\A\B", then as "C:\A". If no separator is left the bytes are not counted, as
    // no file system can be told for them.
    while (!host) {
      const size_t slash = path.find_last_of("\\/");
      if (slash == std::string::npos || slash == 0) return;
      path.resize(slash);
      host = fs_->HostPath(path);
    }
    std::string folder = HostFolderOf(*host);
    HostStat st;
    // The host path may still lie in a folder that does not exist, so this climbs to the nearest
    // existing one and takes its device. It gives up when HostFolderOf returns its own input.
    while (host_.Stat(folder, &st) != 0 || !st.is_dir) {
      const std::string up = HostFolderOf(folder);
      if (up == folder) return;
      folder = up;
    }
    // The key is the device, not the folder or the drive letter, so two DOS drives on one file
    // system draw on the same total. The folder of the first call stays as the name shown in the
    // report.
    auto [room, fresh] = rooms_.try_emplace(st.device);
    if (fresh) room->second.folder = folder;
    room->second.needed += bytes;
  }

  // What a file the run replaces adds: its new size less the old one's.
  uint64_t Growth(const std::string& dos_path, uint64_t new_size) {
    // A replaced file of 100 bytes that becomes 300 adds 200. One that shrinks adds 0 and not a
    // negative figure, which the unsigned subtraction would turn into a huge number.
    const std::optional<HostStat> old = fs_->Snapshot(dos_path);
    const uint64_t old_size = old && !old->is_dir ? old->size : 0;
    return new_size > old_size ? new_size - old_size : 0;
  }

  // Gives 0 for a missing file or a folder, so that optional header and trailer pieces can be
  // added to a total without a test of their own.
  uint64_t SizeOf(const std::string& dos_path) {
    const std::optional<HostStat> st = fs_->Snapshot(dos_path);
    return st && !st->is_dir ? st->size : 0;
  }

  // Looked at, never taken: a run started while another holds it is refused at once.
  void CheckRunLock() {
    // A held lock is reported as a stop, yet Run goes on with the other checks. The process number
    // is shown only when it is above 0.
    const std::optional<int64_t> holder = RunLockHolder(host_, current_dir_);
    if (!holder) {
      Say("Run lock       " + RunLockPath(current_dir_) + " free");
      return;
    }
    const std::string message = RunLockedMessage(*holder);
    Say("Run lock       " + RunLockPath(current_dir_) + " held by a running VORLA" +
        (*holder > 0 ? " (process " + std::to_string(*holder) + ")" : std::string()));
    Stop("run folder", RunLockPath(current_dir_), "another run holds its lock now",
         "a run started now is refused: \"" + ErrorStopLines(kStopRunLocked, message)[0] + "\"");
  }

  // The map can fail in two ways: an UnforeseenError while it is read, or a problem text that
  // comes back. Both return false and end the check, since without drives no DosFs can be built.
  bool ReadDriveMap() {
    std::string problem;
    try {
      problem = LoadDriveMap(host_, clock_, current_dir_, &drives_);
    } catch (const UnforeseenError& e) {
      Say(std::string("Drive map      ") + kDriveMapFileName);
      Stop(kDriveMapFileName, "", "it cannot be read", RunStops(e.number));
      return false;
    }
    if (!problem.empty()) {
      Say(std::string("Drive map      ") + kDriveMapFileName);
      Stop(kDriveMapFileName, "", problem,
           "the run stops before it writes anything: \"" + problem + "\"");
      return false;
    }
    bool any = false;
    for (int d = 0; d < 26; ++d) {
      if (!drives_.roots[d]) continue;
      any = true;
      // A root without a leading "/" is taken from the current folder: "c" under "/srv/bbs" is
      // looked up as "/srv/bbs/c". The report still shows the root as the map gives it.
      const std::string root = drives_.roots[d]->starts_with('/')
                                   ? *drives_.roots[d]
                                   : current_dir_ + "/" + *drives_.roots[d];
      HostStat st;
      const bool there = host_.Stat(root, &st) == 0 && st.is_dir;
      const std::string drive = std::string(1, static_cast<char>('A' + d)) + ":";
      Say("Drive map      " + drive + " -> " + *drives_.roots[d] +
          (there ? "" : "  (no such folder)"));
      if (!there) {
        Note(drive, root, "the folder of this drive does not exist",
             "no file on this drive can be found or written");
      }
    }
    // An empty map is no fault here. The method still returns true, and paths that then find no
    // host folder show up in the checks of the files concerned.
    if (!any) {
      Say(std::string("Drive map      ") + kDriveMapFileName +
          " not present: DOS paths with a drive letter name no host folder");
    }
    return true;
  }

  // Fills record_ and settings_, which the checks after it read. It returns false when there is no
  // complete record, because nothing that depends on the settings could be checked then.
  bool ReadConfig() {
    const std::string& name = command_.ConfigFileName;
    Say("Configuration  " + Where(name));
    // FilePresent lumps a file that cannot be read together with one that is absent. Snapshot then
    // tells the two apart for the wording: something found under the name means it is empty or
    // unreadable, nothing means it is missing.
    if (fs_->FilePresent(name) != FilePresence::kData) {
      Stop(name, HostOf(name), fs_->Snapshot(name) ? "empty or cannot be read" : "missing",
           "the run stops: \"" + ErrorStopLines(kStopConfigMissing, name)[0] + "\"");
      return false;
    }
    const uint64_t length = fs_->FileLength(name);
    // Only a file that is too short is refused. In a longer one the first kConfigRecordSize bytes
    // are read and the rest is ignored.
    if (length < kConfigRecordSize) {
      Stop(name, HostOf(name),
           "holds " + Bytes(length) + ", fewer than " + std::to_string(kConfigRecordSize),
           "the run stops: \"" + ErrorStopLines(kStopConfigShort, name)[0] + "\"");
      return false;
    }
    std::string bytes(kConfigRecordSize, '\0');
    auto file = fs_->OpenRandom(name, DosFs::Access::kRead);
    file->ReadAt(0, bytes.data(), bytes.size());
    file->Close();
    record_ = ConfigRecordFromBytes(bytes);
    // Moves the clock's weekday up by one, to the numbering that all_files_day uses below, where 1
    // is Sunday and 7 is Saturday.
    const int weekday = clock_.Now().weekday + 1;
    BuildSettings(record_, weekday, &settings_);
    // Must come after BuildSettings, which fills settings_. The switch can turn listings on for
    // this run but does not turn off those that the configuration asks for.
    if (command_.AllFilesRequest) settings_.build_listings = true;
    const Settings& s = settings_;
    Say("  BBS name       " + s.bbs_name);
    Say("  host folder    \"" + s.host_folder + "\"   statistics folder \"" + s.stats_folder +
        "\"   listing folder \"" + s.listing_folder + "\"");
    // Stands for an enabled switch with a day outside 1 to 8. Days 1 to 7 name a weekday, so 2
    // gives "on Mondays", and 8 means every day.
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
    std::string new_files = "off";
    if (command_.NewFilesDays > 0) {
      new_files = "NEWFILES.TXT of the last " + std::to_string(command_.NewFilesDays) + " days";
    } else if (command_.NewFilesDays == kBadNewFilesDays) {
      new_files = "/NEW needs a number of days from 1 to 999: the run would stop";
    }
    Say("  new files      " + new_files + "   archives " +
        (command_.ZipRequest ? "each listing made also as .ZIP (/ZIP)" : "off"));
    Say("  bulletin       " + (s.write_bulletin ? s.bulletin_file : std::string("off")) +
        "   directory menus " + (s.write_dir_menus ? "on" : "off") + "   title line " +
        (s.title_line ? "on" : "off"));
    return true;
  }

  bool BuildListings() const { return settings_.build_listings; }

  // A file the operator keeps for the run to read; a missing one only leaves a gap.
  void CheckPiece(const std::string& label, const std::string& dos_path, const std::string& why) {
    const FilePresence presence = fs_->FilePresent(dos_path);
    Say(label + Where(dos_path) +
        (presence == FilePresence::kData    ? ""
         : presence == FilePresence::kEmpty ? "  (empty)"
                                            : "  (missing)"));
    // Only kMissing becomes a note. An empty piece is marked in the printed line and otherwise
    // accepted. When Snapshot still finds something under the name, the cause is given as
    // unreadable instead of missing.
    if (presence == FilePresence::kMissing) {
      Note(dos_path, HostOf(dos_path), fs_->Snapshot(dos_path) ? "it cannot be read" : "missing",
           why);
    }
  }

  // A switch the run cannot take stops it before anything else.
  bool CheckSwitches() {
    // Warnings about the command line are notes and let the check go on. Only a bad number of days
    // for /NEW returns false.
    for (const std::string& warning : command_.Warnings) {
      Note("command line", "", warning, "a run says so on standard error");
    }
    if (command_.NewFilesDays != kBadNewFilesDays) return true;
    Stop("/NEW", "", "no number of days the run can take",
         "the run stops before it writes anything: \"" + BadNewFilesMessage() + "\"");
    return false;
  }

  // /NEW:nn: the body NEWFILES made at the start, NEWFILES.TXT joined at the end.
  void CheckNewFiles() {
    if (command_.NewFilesDays <= 0) return;
    Say("New files      " + Where(kNewFilesListingName) + "   (files of the last " +
        std::to_string(command_.NewFilesDays) + " days)");
    // The final listing is examined only if its body could be written, so one unwritable folder
    // does not yield a second finding for a file the run would not reach.
    if (Writes(kNewFilesBodyName, WriteWay::kInPlace, "the new-files listing's body")) {
      Writes(kNewFilesListingName, WriteWay::kBeside, "the new-files listing");
    }
    const std::string& folder = settings_.listing_folder;
    CheckPiece("  header       ", folder + "NEWFILES.VRL", "the listing starts without it");
    CheckPiece("  trailer      ", folder + "NEWFILES.END", "the listing ends without it");
    // Starts the total with the two fixed pieces. This is an assignment, so it has to run before
    // CheckDirectory adds the sections, or they would be lost.
    new_files_bytes_ = SizeOf(folder + "NEWFILES.VRL") + SizeOf(folder + "NEWFILES.END");
  }

  // /ZIP: the archive beside a listing, at most its size and deflate's overhead.
  void CheckArchive(const std::string& listing, uint64_t listing_bytes) {
    // Allows for data that does not shrink at all: a listing of 1,000,000 bytes counts as
    // 1,000,000 + 1,000 + 200 = 1,001,200.
    if (!command_.ZipRequest) return;
    const std::string archive = ArchiveNameOf(listing);
    if (Writes(archive, WriteWay::kBeside, "the archive of " + listing)) {
      Needs(archive, listing_bytes + listing_bytes / 1000 + kArchiveHeaderBytes);
    }
  }

  // /HTML: the folder of the web pages, made by the run when it is missing.
  void CheckWebFolder() {
    if (!command_.WebRequest) return;
    const std::string& folder = command_.WebFolder;
    Say("Web pages      " + Where(folder));
    // For a missing folder the test is whether it can be made. The index page is tested only in a
    // folder that is already there.
    if (!fs_->DirExists(folder)) {
      const WriteForesight made = fs_->ForeseeWrite(folder, WriteWay::kFolder);
      if (made.error != 0) {
        Stop(folder, made.host, "the web folder: " + made.reason,
             "the run stops before it writes anything: \"" +
                 ErrorStopLines(kStopWebFolder, folder)[0] + "\"");
        return;
      }
      Say("  the run makes this folder");
    } else if (!Writes(folder + "\\" + kWebIndexName, WriteWay::kBeside, "the web pages")) {
      return;
    }
    // Reached only when the pages can be written. After a failure web_index_ stays empty, and
    // CheckDirectory takes that as the sign to count no bytes for pages.
    web_index_ = folder + "\\" + kWebIndexName;
    Needs(web_index_, WebStyleSheet().size() + kWebBytesPerPage);
  }

  // /JSON: files.json in its folder (made by the run when it is missing); /DUPES:
  // DUPES.TXT in the run folder.
  void CheckCatalogues() {
    if (command_.CatalogueRequest) {
      std::string folder = command_.CatalogueFolder;
      // Without a folder of its own the catalogue goes to the web folder, if one was asked for.
      // With neither, folder stays blank, and the folder tests below are passed over in favour of
      // the plain write test.
      if (folder.empty() && command_.WebRequest) folder = command_.WebFolder;
      const std::string catalogue = JoinDosPath(folder, kCatalogueName);
      Say("Catalogue      " + Where(catalogue));
      if (!folder.empty() && !fs_->DirExists(folder)) {
        const WriteForesight made = fs_->ForeseeWrite(folder, WriteWay::kFolder);
        if (made.error != 0) {
          Stop(folder, made.host, "the catalogue folder: " + made.reason,
               "the run stops before it writes anything: \"" +
                   ErrorStopLines(kStopCatalogueFolder, folder)[0] + "\"");
        } else {
          Say("  the run makes this folder");
        }
      } else {
        Writes(catalogue, WriteWay::kBeside, "the catalogue");
      }
    }
    if (command_.DupesRequest) {
      Say("Duplicates     " + Where(kDupesListingName));
      Writes(kDupesListingName, WriteWay::kBeside, "the duplicates report");
    }
  }

  void CheckRunFiles() {
    const Settings& s = settings_;
    Say("Run log        " + Where(s.run_log));
    if (Writes(s.run_log, WriteWay::kReadWrite, "the run log")) {
      // A fixed 8 records of 64 bytes, 512 in all, for the run as a whole. CheckConference adds
      // two more records for each conference it gets through.
      Needs(s.run_log, 8 * kLogRecordSize);
    }
    if (s.write_bulletin) {
      Say("Bulletin       " + Where(s.bulletin_file));
      if (Writes(s.bulletin_file, WriteWay::kBeside, "the bulletin")) {
        // Only the fixed part of the bulletin. The rows for the directories are added in
        // CheckDirectory.
        Needs(s.bulletin_file, kHeadBytesPerConference);
      }
    }
    if (s.title_line) {
      CheckPiece("Title file     ", s.listing_folder + "TITLE",
                 "every header file links it: callers see nothing there");
    }
  }

  void CheckConferences() {
    const std::string cnames = ConferenceFilePath(settings_);
    Say("Conferences    " + Where(cnames));
    // Without this file no conference can be found, so the selection and the listings are left
    // unexamined after the stop.
    if (fs_->FilePresent(cnames) != FilePresence::kData) {
      Stop(cnames, HostOf(cnames), fs_->Snapshot(cnames) ? "empty or cannot be read" : "missing",
           "the run stops: \"" + ErrorStopLines(kStopConferenceFile, cnames)[0] + "\"");
      return;
    }
    conf_file_ = fs_->OpenRandom(cnames, DosFs::Access::kRead);
    const uint64_t length = conf_file_->Length();
    char header[2] = {0, 0};
    conf_file_->ReadAt(0, header, 2);
    // Reads a signed 16-bit number, low byte first: 0x90 0x01 gives 0x0190, which is 400. The
    // casts to uint8_t keep a byte such as 0x90 from being widened as a negative number and
    // spoiling the high half. The zeros in header give length 0 if the file has fewer than two
    // bytes.
    record_length_ = static_cast<int16_t>(static_cast<uint8_t>(header[0]) |
                                          (static_cast<uint8_t>(header[1]) << 8));
    Say("  record length " + std::to_string(record_length_) + ", " +
        (record_length_ > 0 && length >= 2 ? std::to_string((length - 2) / record_length_)
                                           : std::string("no")) +
        " records");

    const std::string& selection_name = command_.SelectionFileName;
    Say("Selection      " + Where(selection_name));
    std::string selection;
    if (fs_->FileExists(selection_name)) {
      selection.resize(fs_->FileLength(selection_name));
      auto file = fs_->OpenRandom(selection_name, DosFs::Access::kRead);
      // Cut down to the count that was really read, so no filler bytes are taken for selections.
      selection.resize(file->ReadAt(0, selection.data(), selection.size()));
      // A missing file is harmless if the run can create it, and a stop from Writes if not. Either
      // way selection stays empty and the loop below has nothing to do.
      file->Close();
    } else if (Writes(selection_name, WriteWay::kReadWrite, "the selection file")) {
      Note(selection_name, HostOf(selection_name), "missing",
           "the run creates it empty and processes no conference");
    }
    int selected = 0;
    for (char c : selection) selected += c == 'X' || c == 'Y';
    Say("  " + Bytes(selection.size()) + ", " + std::to_string(selected) + " conferences selected");

    const ListingNames all_files = AllFilesListingNames(settings_);
    // Must come before the conferences are checked: Writes and the backup test ask whether a
    // target is a DIR file of the run, and the answer has to cover every selected conference,
    // later ones included.
    ProtectRunDirFiles(selection);
    // CheckRunFiles tested the bulletin before the DIR files were marked, so this part of the test
    // is made again now that they are.
    if (settings_.write_bulletin) PublishesOverNoDirFile(settings_.bulletin_file, "the bulletin");
    for (size_t i = 0; i < selection.size(); ++i) {
      char selector = selection[i];
      if (selector != 'X' && selector != 'Y') continue;
      // The position of a byte is the conference: byte 0 belongs to record 1, the main board,
      // which is shown as 0. In "YNX" records 1 and 3 are selected.
      const int conf_index = static_cast<int>(i) + 1;
      // When listings are built the main board goes into ALLFILES even if its byte is "Y", so it
      // gets no listing of its own.
      if (BuildListings() && conf_index == 1) selector = 'X';
      CheckConference(conf_index, selector);
    }
    conf_file_->Close();
    if (BuildListings()) {
      Say("");
      Say("ALLFILES.TXT   " + Where(all_files.result));
      CheckPiece("  header       ", all_files.header_piece,
                 "the listing starts without its header piece");
      CheckPiece("  trailer      ", all_files.trailer_piece,
                 "the listing ends without its trailer piece");
      // Has to wait until the loop is done, because CheckConference adds each "X" conference to
      // all_files_bytes_.
      const uint64_t joined =
          SizeOf(all_files.header_piece) + all_files_bytes_ + SizeOf(all_files.trailer_piece);
      if (Writes(all_files.result, WriteWay::kBeside, "the listing")) {
        Needs(all_files.result, joined);
      }
      CheckArchive(all_files.result, joined);
    }
  }

  // The DIR files of the run, marked as the run marks them before its first conference: no
  // backup may take the place of one.
  void ProtectRunDirFiles(const std::string& selection) {
    for (size_t i = 0; i < selection.size(); ++i) {
      if (selection[i] != 'X' && selection[i] != 'Y') continue;
      ConferenceRecord record;
      ReadConferenceRecord(*conf_file_, static_cast<int>(i) + 1, record_length_, &record);
      const std::string list =
          TrimTrailing(record.Field(conf_field::kDirList, conf_field::kDirListWidth));
      // Passed over without a word here. CheckConference meets the same list later and gives the
      // reason.
      if (list.empty() || fs_->FilePresent(list) != FilePresence::kData) continue;
      std::unique_ptr<RandomFile> file = fs_->OpenRandom(list, DosFs::Access::kRead);
      ProtectDirFiles(*fs_, *file, record);
      file->Close();
    }
  }

  void CheckConference(int conf_index, char selector) {
    // Kept for CheckDirectory, which needs it to tell whether the entries also go into NEWFILES.
    selector_ = selector;
    ConferenceRecord record;
    const bool whole = ReadConferenceRecord(*conf_file_, conf_index, record_length_, &record);
    const std::string name = TrimTrailing(record.Field(conf_field::kName, conf_field::kNameWidth));
    Say("");
    Say("Conference " + ConferenceNumber(conf_index) + "  " + name + "  (" +
        (selector == 'X' ? "X: into ALLFILES" : "Y: own listing") + ")");
    // A field's text ends at its first NUL, and what follows is dropped before trailing blanks are
    // trimmed: "MENU", NUL, "XX" gives "MENU". Without a NUL, find returns npos and substr keeps
    // the full width.
    const auto field = [&record](size_t off, size_t width) {
      const std::string text = record.Field(off, width);
      return TrimTrailing(std::string_view(text).substr(0, text.find('\0')));
    };
    // An incomplete record is treated as one with a blank list name, so it falls into the
    // "missing" branch below and is skipped with its own cause.
    const std::string dir_list =
        whole ? field(conf_field::kDirList, conf_field::kDirListWidth) : "";
    const FilePresence list_presence =
        dir_list.empty() ? FilePresence::kMissing : fs_->FilePresent(dir_list);
    Say("  directory list  " + Where(dir_list) +
        (list_presence == FilePresence::kData    ? ""
         : list_presence == FilePresence::kEmpty ? "  (empty)"
                                                 : "  (missing)"));
    if (list_presence != FilePresence::kData) {
      const std::string cause = !whole ? "conference " + ConferenceNumber(conf_index) +
                                             " has no whole record in the conference file"
                                : list_presence == FilePresence::kEmpty
                                    ? "the directory list is empty"
                                : fs_->Snapshot(dir_list) ? "the directory list cannot be read"
                                                          : "the directory list is missing";
      Note(dir_list, HostOf(dir_list), cause,
           "the run logs \"**** Unable to Find " + dir_list + "\" and skips the conference");
      return;
    }
    const Settings& s = settings_;
    if (s.write_dir_menus) {
      const std::string menu = field(conf_field::kDirMenu, conf_field::kDirMenuWidth);
      menu_path_ = menu;
      Say("  directory menu  " + Where(menu));
      if (Writes(menu, WriteWay::kBeside, "the directory menu of " + name)) {
        Needs(menu, kHeadBytesPerConference);
      }
      const std::string menu_header = s.listing_folder + std::to_string(conf_index - 1) + ".DIR";
      if (fs_->FileExists(menu_header)) Say("  menu header     " + Where(menu_header));
    }
    ListingNames own;
    // ListingStem turns the conference name into a file name, and an empty stem leaves nothing to
    // call the listing. Only "Y" conferences are affected, as an "X" one goes into ALLFILES.
    if (BuildListings() && selector == 'Y' && conf_index > 1 && ListingStem(name).empty()) {
      Stop("conference " + ConferenceNumber(conf_index), "",
           "its name is blank, and its own listing is named after it", RunStops(kErrBadName));
      return;
    }
    if (BuildListings()) {
      if (selector == 'Y') {
        own = OwnListingNames(settings_, name);
        Say("  own listing     " + Where(own.result));
        Writes(own.result, WriteWay::kBeside, "the listing of " + name);
        CheckPiece("  listing header  ", own.header_piece,
                   "the listing starts without its header piece");
        CheckPiece("  listing trailer ", own.trailer_piece,
                   "the listing ends without its trailer piece");
      }
    }
    const std::string stats = StatsFileName(settings_, conf_index);
    Say("  statistics      " + Where(stats));
    Writes(stats, WriteWay::kReadWrite, "the statistics file of " + name);
    // Tells CheckDirectory whether stored counts can come into question at all.
    stats_existed_ = fs_->FileExists(stats);

    // Starts afresh for each conference. The directories and the recent uploads add to it, and the
    // end of this method passes it on to one listing or the other.
    conference_listing_bytes_ = 0;
    const uint64_t list_length = fs_->FileLength(dir_list);
    // Only whole records count: a list of 1000 bytes has 1000 / 96 = 10. The limit is applied in
    // 64 bits, before the cast, so a huge file cannot overflow the int.
    const int dir_count = static_cast<int>(
        std::min<uint64_t>(list_length / kDirListRecordSize, kMaxListedDirectories));
    auto list = fs_->OpenRandom(dir_list, DosFs::Access::kRead);
    for (int n = 1; n <= dir_count; ++n) {
      const DirListEntry entry = ReadDirListEntry(*list, n);
      CheckDirectory(conf_index, n, entry.dir_file_path,
                     std::string(WithoutTrailingBlanks(entry.dir_description)));
    }
    list->Close();
    if (dir_count == 0) Say("  (no directory records)");
    // Two records more than there are directories: with 10 directories (10 + 2) * 18 = 216 bytes.
    // Growth takes off what the file already holds.
    Needs(stats, Growth(stats, (static_cast<uint64_t>(dir_count) + 2) * kStatsRecordSize));
    Needs(s.run_log, 2 * kLogRecordSize);
    // The upload directories are not in the list. Their paths come from the conference record, and
    // each is checked only if its switch is on.
    for (int number : {kRecentUploads, kPrivateUploads}) {
      if (number == kRecentUploads && !s.recent_uploads) continue;
      if (number == kPrivateUploads && !s.private_uploads) continue;
      CheckDirectory(conf_index, number, UploadDirFilePath(record, number),
                     name + (number == kRecentUploads ? " Recent Uploads" : " Private Uploads"));
    }
    // After the upload directories, because the recent uploads are part of the listing too. A "Y"
    // conference is charged to its own listing here, an "X" one waits in all_files_bytes_ for the
    // joined file.
    if (BuildListings() && selector == 'Y') {
      const uint64_t joined =
          SizeOf(own.header_piece) + conference_listing_bytes_ + SizeOf(own.trailer_piece);
      Needs(own.result, joined);
      CheckArchive(own.result, joined);
    } else if (BuildListings()) {
      all_files_bytes_ += conference_listing_bytes_;
    }
  }

  // Goes from reading to rewriting: first the DIR file and its counts, then the header file, then
  // the room for listings, pages and menus, and last whether the DIR file can be backed up and
  // rewritten. The listing estimates stand before the rewrite tests because a directory that is
  // not rewritten is still listed.
  void CheckDirectory(int conf_index, int number, const std::string& dir_path,
                      const std::string& description) {
    const std::string label = number == kRecentUploads    ? "uploads"
                              : number == kPrivateUploads ? "private"
                                                          : "dir " + std::to_string(number);
    // Pads the label to 9 columns, so "dir 7" gets 4 blanks. A label of 9 characters or more still
    // gets one.
    Say("  " + label + std::string(label.size() < 9 ? 9 - label.size() : 1, ' ') + Where(dir_path) +
        "   \"" + description + "\"");
    // The header file: in the folder VORLA beside a listed DIR file, beside an upload one.
    std::optional<HeaderLocation> made_folder;
    std::string header_path = dir_path + ".VRL";
    if (number < kRecentUploads) {
      made_folder = HeaderLocationOf(dir_path);
      header_path = made_folder->header_path;
    }
    const DirFileFacts facts = ReadDirFile(dir_path, header_path);
    if (facts.presence != FilePresence::kData) {
      // Separates "nothing there" from "there, but no usable file". A blank name is not looked up.
      const std::optional<HostStat> there =
          facts.presence == FilePresence::kMissing && !dir_path.empty() ? fs_->Snapshot(dir_path)
                                                                        : std::nullopt;
      const bool not_plain = there && (there->is_dir || there->is_other);
      const std::string cause = facts.presence == FilePresence::kEmpty ? "the DIR file is empty"
                                : dir_path.empty()                     ? "no DIR file is named"
                                : not_plain ? "a folder or device stands under the DIR file's name"
                                : there     ? "the DIR file cannot be read"
                                            : "the DIR file is missing";
      const std::string entry = not_plain ? "Not A Plain File "
                                : there   ? "Unable to Read "
                                          : "Unable to Find ";
      // Conference and label are part of the cause, so the same missing file named in two
      // conferences gives two notes instead of being dropped as a repeat.
      Note(dir_path, HostOf(dir_path),
           cause + " (conference " + ConferenceNumber(conf_index) + ", " + label + ")",
           "the run logs \"**** " + entry + dir_path + "\" and skips the directory");
      return;
    }
    if (facts.overflow) {
      Stop(dir_path, HostOf(dir_path), "the bytes of its entries of one status pass 2147483647",
           RunStops(kErrOverflow));
      return;
    }
    // The slots follow the order of the status counts: 1 is ONLINE, 2 is DELETED and 3 is
    // OFF-LINE.
    const auto figure = [&facts](int slot, const char* word) {
      return std::to_string(facts.counters.DirFiles[slot]) + " " + word + " (" +
             std::to_string(facts.counters.DirBytes[slot]) + " bytes)";
    };
    Say("           " + std::to_string(facts.lines) + " lines; entries " + figure(1, "ONLINE") +
        ", " + figure(3, "OFF-LINE") + ", " + figure(2, "DELETED"));
    if (number < kRecentUploads && stats_existed_) {
      int count_source = 0;
      CheckCountSource(*fs_, dir_path, header_path, &count_source);
      Say(count_source == 1
              ? "           counts: from the statistics file (header file newer than DIR file)"
              : "           counts: the DIR file is counted (header file not newer than it)");
    }
    const std::string header_host = HostOf(header_path);
    // A directory shared by conferences is recognised by its header file. The host path is
    // preferred as the key, so two DOS spellings of one file match. A repeat returns before any
    // bytes are added, or its listing and backup would be counted twice. The main board is exempt
    // from the test.
    if (conf_index > 1 && headers_.count(header_host.empty() ? header_path : header_host) != 0) {
      Say("           already listed in this run: counted, not listed again");
      return;
    }
    headers_.insert(header_host.empty() ? header_path : header_host);

    // A header folder the run makes is its own to write in.
    const bool folder_made = made_folder && !fs_->DirExists(made_folder->folder);
    // In a folder that does not exist yet only the making of the folder can be foreseen. The
    // header file itself is tested when the folder is already there.
    if (folder_made) {
      const WriteForesight folder = fs_->ForeseeWrite(made_folder->folder, WriteWay::kFolder);
      if (folder.error != 0) {
        Stop(made_folder->folder, folder.host, "the header folder: " + folder.reason,
             "the run shows \"Subdirectory could not be created\" and stops writing " +
                 header_path + ": \"" + UnforeseenErrorLine(kErrPathNotFound) + "\"");
        return;
      }
    } else if (!Writes(header_path, WriteWay::kBeside, "the header file")) {
      return;
    }
    // The header is formatted into memory, so its real size is used and not an estimate.
    StringSink header;
    FormatDirHeader(header, clock_, settings_, description, facts.counters, number, conf_index,
                    IncludeFile::kAbsent);
    Needs(header_path, Growth(header_path, header.text().size()));

    // Private uploads (1001) stay out of the listings. The page number 9999 stands for the widest
    // expected, and the footers are rounded up: 100 section lines give 100 / 47 + 1 = 3.
    if (BuildListings() && number <= kRecentUploads) {
      StringSink section;
      int page_lines = 0;
      WriteListingSectionHeader(section, facts.counters, description, &page_lines, settings_);
      const uint64_t footer = PageRule().size() + PageFooter(settings_, 9999).size() + 4;
      conference_listing_bytes_ += section.text().size() + facts.section_bytes +
                                   (facts.section_lines / kEntryLinesPerPage + 1) * footer +
                                   IndexEntryLine(description, 9999).size() + 2;
    }
    // NEWFILES takes in the "X" conferences, and the main board whatever its selection byte.
    if (command_.NewFilesDays > 0 && number <= kRecentUploads &&
        (selector_ == 'X' || conf_index == 1)) {
      new_files_bytes_ += facts.section_bytes + kNewFilesBytesPerDirectory;
    }
    if (!web_index_.empty() && number <= kRecentUploads) {
      // The pages of one directory: each entry line grows by its markup, every page has
      // its head and the header box; index.html gets the directory's row.
      const uint64_t pages = std::max<uint64_t>(
          1, (facts.section_lines + kWebPageLines - 1) / static_cast<uint64_t>(kWebPageLines));
      Needs(web_index_, kWebMarkupFactor * facts.section_bytes + pages * kWebBytesPerPage +
                            kWebIndexBytesPerDirectory);
    }
    if (settings_.write_dir_menus && number < kPrivateUploads) {
      Needs(menu_path_, kSummaryBytesPerDirectory);
      if (settings_.write_bulletin) Needs(settings_.bulletin_file, kSummaryBytesPerDirectory);
    }

    // The DIR file already begins with the marker for this header file, so there is nothing to
    // rewrite and no backup to allow for.
    if (facts.maintained) {
      Say("           maintained: starts with %" + header_path);
      return;
    }
    // From here on each test that returns leaves the DIR file unchanged in the run. They are notes
    // and not stops, since the directory is listed all the same.
    if (fs_->DirFileReadOnly(dir_path)) {
      Note(dir_path, HostOf(dir_path), "nobody may write it",
           "the run lists it, neither backs it up nor rewrites it, and logs \"**** Read Only, Not "
           "Rewritten " +
               dir_path + "\"");
      return;
    }
    if (facts.size > fs_->largest_rewrite()) {
      Note(dir_path, HostOf(dir_path),
           "it is larger than " + std::to_string(fs_->largest_rewrite()) + " bytes",
           "the run lists it, neither backs it up nor rewrites it, and logs \"**** Too Large, Not "
           "Rewritten " +
               dir_path + "\"");
      return;
    }
    if (fs_->DirFileLinkedOutside(dir_path)) {
      Note(dir_path, HostOf(dir_path), "a link leads it out of the mapped folders",
           "the run lists it, neither backs it up nor rewrites it, and logs \"**** Linked Outside, "
           "Not Rewritten " +
               dir_path + "\"");
      return;
    }
    // Making the backup would replace another directory's file, which is what the marks from
    // ProtectRunDirFiles are there to prevent.
    if (fs_->IsProtectedDirFile(BackupPathOf(dir_path))) {
      Note(dir_path, HostOf(dir_path),
           "its backup " + BackupPathOf(dir_path) + " is a DIR file of the run",
           "the run lists it, neither backs it up nor rewrites it, and logs \"**** Backup Is A DIR "
           "File, Not Rewritten " +
               dir_path + "\"");
      return;
    }
    // No return here, unlike the tests above: the other process may have let go by the time of the
    // run, so backup and rewrite are still checked and their room counted.
    if (fs_->DirFileHeldOpen(dir_path)) {
      Note(dir_path, HostOf(dir_path), "another process holds it open now",
           "the run waits for it, then lists it as it stands and logs \"**** Held Open, Not "
           "Rewritten " +
               dir_path + "\" if it is still held");
    }
    const std::string backup = BackupPathOf(dir_path);
    const WriteForesight backup_way = fs_->ForeseeWrite(backup, WriteWay::kBeside);
    if (backup_way.error != 0) {
      Note(backup, backup_way.host, "the backup cannot be made: " + backup_way.reason,
           "the run shows \"File Not found\" and leaves " + dir_path + " as it is");
      return;
    }
    // Counted before the test for an entry section, because a file without one is backed up as
    // well.
    Needs(backup, Growth(backup, facts.size));
    if (!facts.has_entry_section) {
      Say("           no marker line and no line that can start the entry section: backed up to " +
          backup + ", left as it is");
      return;
    }
    // The rewrite is a new file beside it, given the old one's owner and group.
    const std::string host = HostOf(dir_path);
    if (const std::optional<HostStat> st = fs_->Snapshot(dir_path); st && !host.empty()) {
      // Only EPERM is taken as a refusal of the owner; other results let the check go on. The
      // folder is the one that holds the DIR file, where the new version would be created.
      if (host_.CheckOwnerKept(HostFolderOf(host), st->uid, st->gid) == EPERM) {
        Note(dir_path, host,
             "its owner and group (" + std::to_string(st->uid) + ":" + std::to_string(st->gid) +
                 ") cannot be given to a file this user makes",
             "the run backs it up to " + backup +
                 ", lists it, leaves it as it is and logs \"**** Owner Not Kept, Not Rewritten " +
                 dir_path + "\"");
        return;
      }
    }
    Say("           no marker line: a run backs it up to " + backup +
        " and rewrites it to start with %" + header_path);
    // The new version is written beside the old one, which is freed once it is replaced.
    const uint64_t rewritten = MarkerLine(header_path).size() + 2 + facts.section_bytes;
    Needs(dir_path, rewritten > facts.size ? rewritten - facts.size : 0);
    // The extra room while both versions exist is kept apart from the lasting growth above. It is
    // the largest and not the sum, as each old version is freed before the next file is rewritten.
    rewrite_peak_[HostFolderOf(HostOf(dir_path))] =
        std::max(rewrite_peak_[HostFolderOf(HostOf(dir_path))], rewritten);
  }

  // Reads the file twice: once here for its lines and its entry section, once in CountDirStatus
  // for the counts. An absent or empty file returns early with presence alone filled in.
  DirFileFacts ReadDirFile(const std::string& dir_path, const std::string& header_path) {
    DirFileFacts facts;
    facts.presence = dir_path.empty() ? FilePresence::kMissing : fs_->FilePresent(dir_path);
    if (facts.presence != FilePresence::kData) return facts;
    facts.size = fs_->FileLength(dir_path);
    auto reader = fs_->OpenLines(dir_path);
    std::string_view line;
    bool in_section = false;
    while (reader->Next(&line)) {
      // The increment after the comparison makes this true for the first line only, the one place
      // where the marker counts.
      if (facts.lines++ == 0) facts.maintained = IsMarkerLine(line, header_path);
      // The section opens at the first line that qualifies and then runs to the end of the file.
      // Later lines are not tested again, whatever they hold.
      if (!in_section && StartsEntrySection(line)) {
        in_section = true;
        facts.has_entry_section = true;
      }
      if (in_section) {
        // The reader hands over lines without their ends, so two bytes are added for each.
        facts.section_bytes += line.size() + 2;
        ++facts.section_lines;
      }
    }
    reader->Close();
    // Counted as the run counts, so that a count the run cannot hold stops here too.
    try {
      CountDirStatus(*fs_, console_, dir_path, facts.counters, false);
    } catch (const UnforeseenError& e) {
      // Only an overflow becomes a fact about the file. Any other error is passed on and leaves
      // the check altogether, as nothing in this class catches it.
      if (e.number != kErrOverflow) throw;
      facts.overflow = true;
    }
    return facts;
  }

  // The bytes counted against each file system, against what is free there.
  void CheckRoom() {
    // The largest rewrite of each file system briefly holds both versions.
    std::map<uint64_t, uint64_t> peaks;
    // Several folders may lie on one device, so their peaks are brought together by device, again
    // keeping the largest.
    for (const auto& [folder, peak] : rewrite_peak_) {
      HostStat st;
      if (host_.Stat(folder, &st) == 0) peaks[st.device] = std::max(peaks[st.device], peak);
    }
    if (rooms_.empty()) return;
    Say("");
    for (auto& [device, room] : rooms_) {
      // A device without a rewrite gets a peak of 0 from the map. The peak is added to the stored
      // total itself, so this method may run only once.
      room.needed += peaks[device];
      uint64_t free_bytes = 0;
      // When the free space cannot be read the line says so and no finding is made, because a
      // shortage could not be shown.
      if (int err = host_.FreeSpace(room.folder, &free_bytes); err != 0) {
        Say("Room           " + room.folder + ": the run writes about " + Bytes(room.needed) +
            " on this file system; its free space cannot be told");
        continue;
      }
      Say("Room           " + room.folder + ": the run writes about " + Bytes(room.needed) +
          " on this file system, " + Bytes(free_bytes) + " free");
      // Needing exactly what is free still passes.
      if (room.needed > free_bytes) {
        Stop(room.folder, "",
             "the file system holding it has " + Bytes(free_bytes) +
                 " free and the run writes about " + Bytes(room.needed) +
                 " there (backups, rewritten DIR files, listings)",
             RunStops(kErrDiskFull));
      }
    }
  }

  struct Room {
    std::string folder;  // the first host folder counted on the file system
    uint64_t needed = 0;
  };

  // Both are references held for the whole check, so the caller's objects must outlive the
  // Checker.
  HostFs& host_;
  Clock& clock_;
  SilentDisplay display_;
  // Built from display_, so it has to be declared after it: members are initialised in the order
  // of their declaration.
  Console console_{display_};
  std::string current_dir_;
  CommandLine command_;
  DriveMap drives_;
  // Null until ReadDriveMap has succeeded. Apart from HostOf, the methods that use it do not test
  // for that.
  std::unique_ptr<DosFs> fs_;
  ConfigRecord record_;
  Settings settings_;
  std::unique_ptr<RandomFile> conf_file_;
  int record_length_ = 0;
  bool stats_existed_ = false;     // the current conference's statistics file
  std::string menu_path_;          // the current conference's directory menu
  char selector_ = 0;              // the current conference's selection byte
  std::string web_index_;          // index.html of /HTML, when the run writes web pages
  std::set<std::string> headers_;  // header files written so far in the run
  std::set<std::string> reported_;
  std::map<uint64_t, Room> rooms_;                // by device
  std::map<std::string, uint64_t> rewrite_peak_;  // host folder -> largest rewritten DIR file
  uint64_t conference_listing_bytes_ = 0;         // the current conference's body and index
  uint64_t all_files_bytes_ = 0;                  // the ALLFILES index and body
  uint64_t new_files_bytes_ = 0;                  // NEWFILES.TXT, at most
  CheckReport report_;
};

}  // namespace

// Each call uses a fresh Checker, so no totals carry over between calls. Findings come back in the
// report, while errors that the checks do not catch reach the caller as exceptions.
CheckReport CheckInstallation(HostFs& fs, Clock& clock, const std::string& current_dir,
                              std::string_view tail) {
  return Checker(fs, clock, current_dir, tail).Run();
}
