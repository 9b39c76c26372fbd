// The run's main line: start-up and configuration checks, the status screen and run log,
// the conference loop over the selection file, the end of run with the join of
// ALLFILES.TXT, and the two early stops.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conference/run_state.h"
#include "dos/dos_fs.h"
#include "dos/drive_map.h"
#include "host/clock.h"
#include "host/host_fs.h"
#include "host/unforeseen_error.h"
#include "screen/console.h"

// The services one run works with; main builds the real ones, tests their own.
struct Platform {
  HostFs& host;
  Clock& clock;
  Display& display;
  std::string current_dir;  // host folder that relative DOS paths start from
  // Takes the one line that an unforeseen stop or a console that could not be written
  // leaves for the operator (standard error); nothing is written without it.
  std::function<void(std::string_view)> error_output = {};
  // Takes each line of the summary a run leaves at its end, after its screen: what it went
  // past that the sysop must act on ("vorla: warning: Read Only, Not Rewritten C:\BBS\DIR1",
  // "vorla: /ALF is not a switch of VORLA; ignored"); nothing is written without it.
  std::function<void(std::string_view)> warning_output = {};
  // How long a DIR file that another process holds open is waited for before it is left
  // as it stands for this run.
  std::chrono::milliseconds held_open_wait{10000};
  // The largest DIR file that is backed up and rewritten (see DosFs::largest_rewrite).
  uint64_t largest_dir_rewrite = DosFs::kLargestRewrite;
};

// Exit statuses of a run. A command line with a word no program takes ends with kExitUsage
// (command_line.h), the same 2, before anything is read or written.
inline constexpr int kExitNormal = 0;          // finished, with or without warnings
inline constexpr int kExitErrorStop = 1;       // a missing or unusable input file
inline constexpr int kExitUnforeseenStop = 2;  // any other failure

// Values of RunState::StopCode: which input stopped the run.
inline constexpr int kStopConferenceFile = 1;   // CNAMES.@@@ missing or empty
inline constexpr int kStopConfigMissing = 2;    // configuration file missing or empty
inline constexpr int kStopConfigShort = 3;      // configuration file shorter than its record
inline constexpr int kStopDriveMap = 4;         // a malformed line in VORLA.DRV
inline constexpr int kStopWebFolder = 5;        // the /HTML folder missing and not creatable
inline constexpr int kStopRunLocked = 6;        // another run holds the folder's run lock
inline constexpr int kStopBadSwitch = 7;        // /NEW without a number of days from 1 to 999
inline constexpr int kStopCatalogueFolder = 8;  // the /JSON folder missing and not creatable

// Reads VORLA.DRV from the current directory, when there is one, into *drives. Returns
// what is wrong with it ("VORLA.DRV line n: ..."), the run's stop message, or nothing when
// it is fine or absent. A file that cannot be read throws UnforeseenError.
std::string LoadDriveMap(HostFs& host, Clock& clock, const std::string& current_dir,
                         DriveMap* drives);

// The conference file: CNAMES.@@@ in the host folder.
std::string ConferenceFilePath(const Settings& settings);

// The lines ErrorStop shows for a stop code before "Program terminated abnormally!!";
// `detail` is the file that is missing (codes 1 and 2), what is wrong with the drive map
// (code 4), the web folder (code 5) or the other run (code 6).
std::vector<std::string> ErrorStopLines(int stop_code, std::string_view detail);

// The stop message for a run lock held by the run with process id `holder` (0: unknown).
std::string RunLockedMessage(int64_t holder);

// The stop message for /NEW without a number of days the run can take.
std::string BadNewFilesMessage();

// The new-files listing's body while the run writes it, and the listing joined from it.
inline constexpr char kNewFilesBodyName[] = "NEWFILES";
inline constexpr char kNewFilesListingName[] = "NEWFILES.TXT";

// "Error  61  occured": the line the unforeseen stop shows for an error number.
std::string UnforeseenErrorLine(int number);

// One run over the command tail (what follows the program name). Returns the exit status:
// an unforeseen stop, or a normal end on a console that could not be written, gives
// kExitUnforeseenStop with one line to platform.error_output, so does an orderly stop
// (kExitErrorStop); a command line with a word no program takes gives kExitUsage and its two
// lines there, before anything is read or written. The summary of what the run went past
// goes to platform.warning_output, whatever the exit status.
int RunDriver(std::string_view tail, Platform& platform);

// The orderly stop for run.StopCode: its message on the cleared screen, then every open
// file closed; run.StopReport gets the line for standard error. `detail` is the conference file
// path (code 1), what is wrong with the drive map (code 4) or the web folder (code 5), the message
// naming the other run (code 6), or what is wrong with the command line (code 7). Returns
// kExitErrorStop.
int ErrorStop(RunState& run, std::string_view detail = {});

// The stop for any other failure: "Program has aborted abnormally, with an Unforseen
// error!" and "Error  n  occured" on the cleared screen, then every open file closed (so
// the published ones are in place with what they hold). Neither a failing close nor a
// failing console write keeps the stop from finishing. Returns kExitUnforeseenStop.
int UnforeseenErrorStop(RunState& run, const UnforeseenError& error);

// Hands every conference whose selection byte is exactly "X" or "Y" to `pass`, in file
// order, with ConfIndex and ConfSelector set. The number of bytes is taken once, before
// the first conference.
void RunConferenceLoop(RunState& run, const std::function<void(RunState&)>& pass);

// Finishes ALLFILES.TXT in the current directory: the header piece ALLFILES.VRL of the
// listing folder, the index and the bodies of the "X" conferences, the trailer piece
// ALLFILES.END.
void AssembleAllFiles(RunState& run);

// NEWFILES.TXT in the current directory from the header piece NEWFILES.VRL of the listing
// folder, the body NEWFILES closed with its count line, and the trailer piece NEWFILES.END;
// then NEWFILES is deleted.
void AssembleNewFiles(RunState& run);
