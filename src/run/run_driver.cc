#include "run/run_driver.h"

#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/settings.h"
#include "conference/catalogue_pass.h"
#include "conference/conference_pass.h"
#include "conference/directory_pass.h"
#include "conference/listing_archive.h"
#include "conference/listing_files.h"
#include "conference/listing_plan.h"
#include "dos/drive_map.h"
#include "host/run_lock.h"
#include "report/bulletin_header.h"
#include "run/command_line.h"
#include "screen/status_screen.h"

namespace {

// A drive map is a few lines; anything this large is not one.
constexpr uint64_t kMaxDriveMapSize = 64 * 1024;

}  // namespace

std::string LoadDriveMap(HostFs& host, Clock& clock, const std::string& current_dir,
                         DriveMap* drives) {
  // The drive map file itself is found in the current directory, which needs no drive.
  DosFs plain(host, clock, DriveMap{}, current_dir);
  // Absent: no drives. Present but unreadable: a failure, not a run without drives.
  const std::optional<HostStat> found = plain.Snapshot(kDriveMapFileName);
  if (!found || found->is_dir) return {};
  std::unique_ptr<RandomFile> file = plain.OpenRandom(kDriveMapFileName, DosFs::Access::kRead);
  const uint64_t length = file->Length();
  if (length > kMaxDriveMapSize) {
    file->Close();
    return std::string(kDriveMapFileName) + " is larger than " + std::to_string(kMaxDriveMapSize) +
           " bytes: no drive map needs that much";
  }
  std::string text(length, '\0');
  text.resize(file->ReadAt(0, text.data(), text.size()));
  file->Close();
  DriveMapError error;
  std::optional<DriveMap> parsed = ParseDriveMap(text, &error);
  if (!parsed) {
    return std::string(kDriveMapFileName) + " line " + std::to_string(error.line) + ": " +
           error.message;
  }
  *drives = std::move(*parsed);
  return {};
}

namespace {

template <typename File>
void CloseOne(std::unique_ptr<File>& slot, std::optional<UnforeseenError>* first) {
  if (slot == nullptr) return;
  std::unique_ptr<File> file = std::move(slot);
  try {
    file->Close();
  } catch (const UnforeseenError& e) {
    if (!*first) *first = e;
  }
}

// Closes every file of the run that is still open: each one is tried even when an earlier
// one failed. Returns the first failure. What the callers see and the run has not finished
// (a menu, the bulletin, a listing) is dropped: the previous version stays for them, as
// after a kill.
std::optional<UnforeseenError> CloseOpenFiles(RunState& run) {
  std::optional<UnforeseenError> first;
  CloseOne(run.dir_list_file, &first);
  run.dir_menu.reset();
  run.bulletin.reset();
  run.listing = nullptr;
  run.own_listing.reset();
  run.all_files_listing.reset();
  CloseOne(run.stats_file, &first);
  CloseOne(run.conference_file, &first);
  CloseOne(run.selection_file, &first);
  run.new_files.reset();
  CloseOne(run.new_files_body, &first);
  try {
    run.log.Close();
  } catch (const UnforeseenError& e) {
    if (!first) first = e;
  }
  return first;
}

// A message line of the run. The console is only the operator's view: a write to it that
// fails must not change how the run ends, which the exit status tells.
void ShowMessage(Console& console, std::string_view text) {
  try {
    console.Message(text);
  } catch (const UnforeseenError&) {
  }
}

// The normal way out of a run or an orderly stop: every file closed, a failure there being
// one more unforeseen error; then the display is done.
void EndRun(RunState& run) {
  if (std::optional<UnforeseenError> failure = CloseOpenFiles(run)) throw *failure;
  run.console.Finish();
}

// Start-up, the conference loop and the end of run. Returns the exit status of a normal
// end or an orderly stop; any other failure is thrown.
int Run(RunState& run, std::string_view tail) {
  DosFs& fs = run.fs;
  Console& console = run.console;
  Clock& clock = run.clock;
  Settings& settings = run.settings;

  run.ConfIndex = 0;
  run.ShareLoaded = fs.TestShare();
  run.Stamp = MakeRunStamp(clock);
  run.RunWeekday = clock.Now().weekday + 1;
  const CommandLine line = ParseCommandLine(tail);
  run.ConfigNumber = line.ConfigNumber;
  run.AllFilesRequest = line.AllFilesRequest;
  run.MonoRequest = line.MonoRequest;
  run.WebRequest = line.WebRequest;
  run.WebFolder = line.WebFolder;
  run.ConfigFileName = line.ConfigFileName;
  run.SelectionFileName = line.SelectionFileName;
  run.NewFilesDays = line.NewFilesDays;
  run.ZipRequest = line.ZipRequest;
  run.CatalogueRequest = line.CatalogueRequest;
  run.CatalogueFolder = line.CatalogueFolder;
  run.DupesRequest = line.DupesRequest;
  if (run.NewFilesDays == kBadNewFilesDays) {
    run.StopCode = kStopBadSwitch;
    return ErrorStop(run, BadNewFilesMessage());
  }

  // Configuration: checked before anything is drawn or written.
  if (fs.FilePresent(run.ConfigFileName) != FilePresence::kData) {
    run.StopCode = kStopConfigMissing;
    return ErrorStop(run);
  }
  if (fs.FileLength(run.ConfigFileName) < kConfigRecordSize) {
    run.StopCode = kStopConfigShort;
    return ErrorStop(run);
  }
  BuildSettings(ReadConfigRecord(fs, run.ConfigFileName), run.RunWeekday, &settings);
  if (run.AllFilesRequest) settings.build_listings = true;
  const bool build_listings = settings.build_listings;
  if (run.WebRequest) {
    if (!fs.DirExists(run.WebFolder) && fs.MakeDir(run.WebFolder) != 0) {
      run.StopCode = kStopWebFolder;
      return ErrorStop(run, run.WebFolder);
    }
    run.web = std::make_unique<WebListing>(fs, run.WebFolder, settings, clock.Now());
    if (run.NewFilesDays > 0) run.web->ListNewFiles(NewFilesWindow{run.Stamp[5], run.NewFilesDays});
  }
  std::string catalogue_path;
  if (run.CatalogueRequest) {
    // files.json goes with the web pages unless told otherwise.
    if (run.CatalogueFolder.empty() && run.web) run.CatalogueFolder = run.WebFolder;
    if (!run.CatalogueFolder.empty() && !fs.DirExists(run.CatalogueFolder) &&
        fs.MakeDir(run.CatalogueFolder) != 0) {
      run.StopCode = kStopCatalogueFolder;
      return ErrorStop(run, run.CatalogueFolder);
    }
    catalogue_path = JoinDosPath(run.CatalogueFolder, kCatalogueName);
  }
  StartCatalogues(run, catalogue_path);

  // Screen, log and bulletin.
  console.SetColours(7, 0);
  console.Clear();
  ShowStatusScreen(console);
  run.log.StartRunLog(fs, clock, settings.run_log);
  if (settings.write_bulletin) {
    run.bulletin = fs.Publish(settings.bulletin_file);
    WriteBulletinHeader(*run.bulletin, clock, settings);
  }

  // The conference file and the selection file, open for the whole loop.
  const std::string conference_path = ConferenceFilePath(settings);
  if (fs.FilePresent(conference_path) != FilePresence::kData) {
    run.StopCode = kStopConferenceFile;
    return ErrorStop(run, conference_path);
  }
  run.conference_file = fs.OpenRandom(conference_path, DosFs::Access::kRead);
  unsigned char header[2] = {0, 0};  // a one-byte file gives its byte as the length
  run.conference_file->ReadAt(0, reinterpret_cast<char*>(header), sizeof header);
  run.ConfRecordLength = static_cast<int16_t>(header[0] | (header[1] << 8));
  // Only read: a missing one is created empty, an existing one need not be writable.
  const bool selection_found = fs.FileExists(run.SelectionFileName);
  run.selection_file = fs.OpenRandom(
      run.SelectionFileName, selection_found ? DosFs::Access::kRead : DosFs::Access::kReadWrite);
  if (!selection_found) {
    run.Warnings.push_back("Selection File Not Found, Made Empty " + run.SelectionFileName);
  }

  RefuseUnnamedOwnListings(run);

  // The pieces that joins of other versions left in the current folder go.
  if (build_listings) {
    for (const char* leftover : {"ALLFILES", "TEMP.NDX", "ALLFILES.TMP"}) fs.DeleteFile(leftover);
  }
  if (run.NewFilesDays > 0) {
    run.new_files_body = fs.Create(kNewFilesBodyName);
    run.new_files = std::make_unique<NewFilesListing>(
        *run.new_files_body, settings, NewFilesWindow{run.Stamp[5], run.NewFilesDays});
  }

  ProtectRunDirFiles(run);
  if (run.bulletin) run.bulletin->RefuseIfOverDirFile();  // before any DIR file is touched
  PlanListings(run);  // its store is published only once the DIR files are protected
  RunConferenceLoop(run, ConferencePass);
  run.conference_file->Close();
  run.conference_file.reset();
  run.selection_file->Close();
  run.selection_file.reset();

  // End of run.
  if (run.bulletin) {
    run.bulletin->Close();
    run.bulletin.reset();
  }
  if (run.web) {
    console.PrintAt(15, 25, 14, 9, "Preparing the web pages" + std::string(12, ' '));
  }
  SettleWaitingRewrites(run);
  // Nodes that opened a DIR file in the instant of its replace: what they wrote goes in.
  for (const auto& [path, kept] : fs.hold_overs().Finish()) run.log.LogStillWritten(path, kept);
  FinishCatalogues(run);
  run.log.LogNormalEnd(clock);
  const bool new_files = run.new_files != nullptr;
  if (build_listings) AssembleAllFiles(run);
  if (new_files) AssembleNewFiles(run);
  if (run.ZipRequest && build_listings) ArchiveListing(fs, "ALLFILES.TXT");
  if (run.ZipRequest && new_files) ArchiveListing(fs, kNewFilesListingName);
  // The web pages come last, so that their index offers the listings just made.
  if (run.web) {
    if (build_listings) RememberListingsMade(run, "ALLFILES.TXT");
    if (new_files) RememberListingsMade(run, kNewFilesListingName);
    OfferListingsOnTheWeb(run);
    run.web->Finish();
    run.web.reset();
  }
  // What nodes still writing to a replaced DIR file's old file wrote while the listings
  // were joined goes in too: every line written before the run's end is in its DIR file.
  fs.hold_overs().Finish();

  console.SetColours(7, 0);
  console.Clear();
  std::string banner = settings.banner;
  banner.erase(0, banner.find_first_not_of(' '));
  ShowMessage(console, " Thank you for using " + banner);
  EndRun(run);
  return kExitNormal;
}

}  // namespace

std::string RunLockedMessage(int64_t holder) {
  return holder > 0 ? "Another VORLA run (process " + std::to_string(holder) +
                          ") is working in this folder"
                    : std::string("Another VORLA run is working in this folder");
}

namespace {

void ReportError(Platform& platform, const std::string& line) {
  if (platform.error_output) platform.error_output(OneLineOfText(line));
}

// What a run leaves on standard error when its screen is done: the line of its stop, then
// one line for each thing the sysop must act on.
struct RunReport {
  std::string stop_line;
  std::vector<std::string> warnings;
};

int DriveRun(std::string_view tail, Platform& platform, Console& console, RunReport* report) {
  DriveMap drives;
  std::string drive_problem;
  std::optional<UnforeseenError> drive_failure;
  // The lock comes before anything else is read or written, and is held to the very end.
  std::optional<std::unique_ptr<HostLock>> lock;
  int64_t holder = 0;
  try {
    lock = TakeRunLock(platform.host, platform.current_dir, &holder);
    if (lock) {
      drive_problem = LoadDriveMap(platform.host, platform.clock, platform.current_dir, &drives);
    }
  } catch (const UnforeseenError& e) {
    drive_failure = e;
    lock.emplace();
  }
  DosFs fs(platform.host, platform.clock, std::move(drives), platform.current_dir);
  fs.SetHeldOpenWait(platform.held_open_wait);
  fs.SetLargestRewrite(platform.largest_dir_rewrite);
  RunState run(fs, console, platform.clock);
  // Beside the stop's own screen, one line on standard error names what failed, where and
  // why, for the operator reading a cron mail; it goes out once the screen is done, so that
  // a terminal shows it after the screen's last line.
  const auto stop = [&](const UnforeseenError& e) {
    report->stop_line = ErrorReportLine(e, platform.current_dir);
    return UnforeseenErrorStop(run, e);
  };
  // Whatever way the run ends, what it went past is summed up for the report.
  struct SumUp {
    RunState& run;
    RunReport& report;
    ~SumUp() {
      try {
        if (report.stop_line.empty() && !run.StopReport.empty()) {
          report.stop_line = "vorla: " + run.StopReport;
        }
        const std::vector<std::string>* lists[] = {&run.Warnings, &run.log.Warnings()};
        for (const std::vector<std::string>* list : lists) {
          for (const std::string& text : *list) report.warnings.push_back("warning: " + text);
        }
      } catch (const std::bad_alloc&) {
      }
    }
  } sum_up{run, *report};
  try {
    if (drive_failure) throw *drive_failure;
    if (!lock) {
      run.StopCode = kStopRunLocked;
      return ErrorStop(run, RunLockedMessage(holder));
    }
    if (!drive_problem.empty()) {
      run.StopCode = kStopDriveMap;
      return ErrorStop(run, drive_problem);
    }
    return Run(run, tail);
  } catch (const UnforeseenError& e) {
    return stop(e);
  } catch (const std::bad_alloc&) {
    return stop(UnforeseenError{kErrOutOfMemory, "running"});
  } catch (const std::length_error& e) {
    return stop(UnforeseenError{kErrOutOfMemory, e.what()});
  } catch (const std::exception& e) {
    // A value out of range for an operation: the run's illegal function call.
    return stop(UnforeseenError{kErrIllegalFunction, e.what()});
  }
}

}  // namespace

int RunDriver(std::string_view tail, Platform& platform) {
  const CommandLine line = ParseCommandLine(tail);
  if (!line.UsageProblem.empty()) {
    // Refused before anything is read or written, the run lock included.
    const std::string text = UsageErrorText("vorla", line.UsageProblem);
    for (size_t begin = 0; begin < text.size();) {
      const size_t end = text.find('\n', begin);
      ReportError(platform, text.substr(begin, end - begin));
      begin = end + 1;
    }
    return kExitUsage;
  }
  Console console(platform.display);
  RunReport report;
  for (const std::string& text : line.Warnings) report.warnings.push_back(text);
  int status = DriveRun(tail, platform, console, &report);
  if (!report.stop_line.empty()) ReportError(platform, report.stop_line);
  // A console that could not be written (a full disk, a closed pipe) did not stop the work,
  // but the operator saw none of it: the run does not count as a success.
  if (const int err = platform.display.WriteFailure(); err != 0) {
    ReportError(platform,
                ErrorReportLine(UnforeseenError{kErrDeviceIo, "writing standard output", err},
                                platform.current_dir));
    if (status == kExitNormal) status = kExitUnforeseenStop;
  }
  if (platform.warning_output) {
    for (const std::string& text : report.warnings) {
      platform.warning_output(OneLineOfText("vorla: " + text));
    }
  }
  return status;
}

std::string ConferenceFilePath(const Settings& settings) {
  return settings.host_folder + "CNAMES.@@@";
}

std::vector<std::string> ErrorStopLines(int stop_code, std::string_view detail) {
  switch (stop_code) {
    case kStopConferenceFile:
    case kStopConfigMissing:
      return {"Unable to Find " + std::string(detail)};
    case kStopConfigShort:
      return {"You are using an inadequate Configuration file.  Have you converted",
              "your old configuration file to the new format?  If not, please read",
              "the documentation, or run TRANZO for an explication of how to do this.", ""};
    case kStopDriveMap:
    case kStopBadSwitch:
    case kStopRunLocked:
      return {std::string(detail)};
    case kStopWebFolder:
      return {"Unable to create the web folder " + std::string(detail)};
    case kStopCatalogueFolder:
      return {"Unable to create the catalogue folder " + std::string(detail)};
    default:
      return {};
  }
}

std::string BadNewFilesMessage() {
  return "/NEW needs a number of days from 1 to " + std::to_string(kMaxNewFilesDays) +
         ", as in /NEW:7";
}

std::string UnforeseenErrorLine(int number) {
  return "Error  " + std::to_string(number) + "  occured";
}

namespace {

// The line on standard error for the orderly stop run.StopCode: the screen's message, the
// host path it is about and the reason.
std::string StopReportLine(RunState& run, std::string_view detail) {
  const auto where = [&run](std::string_view dos_path) {
    std::optional<std::string> host;
    try {
      host = run.fs.HostPath(dos_path);
    } catch (const UnforeseenError&) {
    }
    return host ? " (" + *host + ")"
                : std::string(
                      " (no host path: its drive is not mapped or a folder on the way is "
                      "missing)");
  };
  std::string text(detail);
  const std::string& config = run.ConfigFileName;
  switch (run.StopCode) {
    case kStopConferenceFile:
      return "Unable to Find " + text + where(text) + ": the conference file is missing or empty";
    case kStopConfigMissing:
      return "Unable to Find " + config + where(config) +
             ": the configuration file is missing or empty";
    case kStopConfigShort:
      return config + where(config) + " is shorter than the " + std::to_string(kConfigRecordSize) +
             "-byte configuration record";
    case kStopDriveMap:
      return text + where(kDriveMapFileName);
    case kStopWebFolder:
      return "Unable to create the web folder " + text + where(text) +
             ": it is missing and cannot be made";
    case kStopCatalogueFolder:
      return "Unable to create the catalogue folder " + text + where(text) +
             ": it is missing and cannot be made";
    case kStopRunLocked:
      return text + where(".");
    default:
      return text;
  }
}

}  // namespace

int ErrorStop(RunState& run, std::string_view detail) {
  run.StopReport = StopReportLine(run, detail);
  Console& console = run.console;
  console.Clear();  // in the colours of the moment
  for (const std::string& line : ErrorStopLines(
           run.StopCode, run.StopCode == kStopConfigMissing ? run.ConfigFileName : detail)) {
    ShowMessage(console, line);
  }
  ShowMessage(console, "Program terminated abnormally!!");
  EndRun(run);
  return kExitErrorStop;
}

int UnforeseenErrorStop(RunState& run, const UnforeseenError& error) {
  Console& console = run.console;
  // The stop must finish whatever else fails now: the messages and every close are tried
  // one by one, and their own failures are dropped.
  const std::vector<std::string> lines = {
      "Program has aborted abnormally, with an Unforseen error!", "",
      UnforeseenErrorLine(error.number)};
  try {
    console.SetColours(7, 0);
    console.Clear();
  } catch (const UnforeseenError&) {
  }
  for (const std::string& text : lines) ShowMessage(console, text);
  // A DIR file whose maintained form is not in place yet stays as it stands.
  run.pending_rewrite = {};
  run.waiting_rewrites.clear();
  // A stop after the log's normal end (the joins come after it) is told there too.
  try {
    run.log.LogLateStop(run.clock, error.number);
  } catch (const UnforeseenError&) {
  }
  CloseOpenFiles(run);
  try {
    console.Finish();
  } catch (const UnforeseenError&) {
  }
  return kExitUnforeseenStop;
}

void RunConferenceLoop(RunState& run, const std::function<void(RunState&)>& pass) {
  uint64_t count = run.selection_file->Length();
  if (count > INT_MAX) count = INT_MAX;
  for (uint64_t index = 1; index <= count; ++index) {
    char selector = 0;
    if (run.selection_file->ReadAt(index - 1, &selector, 1) == 0) selector = 0;
    run.ConfIndex = static_cast<int>(index);
    run.ConfSelector = selector;
    if (selector == 'X' || selector == 'Y') pass(run);
  }
}

void AssembleAllFiles(RunState& run) {
  Console& console = run.console;
  console.PrintAt(15, 25, 14, 9, "Preparing ALLFILES.TXT" + std::string(13, ' '));
  console.Locate(15, 25);
  console.SetCursor(Console::Cursor::kHidden);
  // Published when complete: until then the previous listing stays for the callers.
  AllFilesListing(run);
  std::unique_ptr<ListingFile> listing = std::move(run.all_files_listing);
  listing->Finish(AllFilesListingNames(run.settings).trailer_piece);
}

void AssembleNewFiles(RunState& run) {
  run.console.PrintAt(15, 25, 14, 9, "Preparing NEWFILES.TXT" + std::string(13, ' '));
  run.console.Locate(15, 25);
  run.console.SetCursor(Console::Cursor::kHidden);
  run.new_files->Finish();
  run.new_files.reset();
  run.new_files_body->Close();
  run.new_files_body.reset();
  const std::string& folder = run.settings.listing_folder;
  run.fs.JoinFiles({folder + "NEWFILES.VRL", kNewFilesBodyName, folder + "NEWFILES.END"},
                   kNewFilesListingName);
  run.fs.DeleteFile(kNewFilesBodyName);
}
