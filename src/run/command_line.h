// The DOS command tail: the run's switches (/CONF:nn, /ALLF, /MONO, /NEW:nn, /ZIP, /HTML,
// /JSON, /DUPES), the configuration and conference-selection file names they choose, and
// what a tail holds besides them: words the run ignores and options no program of VORLA takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Field n (1-based) of `text`, the fields being the pieces between occurrences of the first
// character of `delimiter`. Sets *start to the 1-based position of the field's first
// character and *length to its length (0 for an empty field). A text with fewer than n
// fields gives start = length of the text + 1, length 0. An empty delimiter gives length -1
// and leaves *start as it was.
void FindField(std::string_view text, std::string_view delimiter, int n, int* start, int* length);

inline constexpr int kMaxNewFilesDays = 999;
inline constexpr int kBadNewFilesDays = -1;

struct CommandLine {
  int ConfigNumber = 0;            // 0 = the default configuration, else 1-99
  bool AllFilesRequest = false;    // /ALLF: build the listings whatever the configured day
  bool MonoRequest = false;        // /MONO: draw the screen without colours
  bool WebRequest = false;         // /HTML or /HTML:folder: write the web pages
  std::string WebFolder = "HTML";  // the web pages' folder, a DOS path
  int NewFilesDays = 0;            // /NEW:nn: NEWFILES.TXT of the last nn days (1-999); 0 not
                                   // asked for; kBadNewFilesDays when nn is missing or wrong
  bool ZipRequest = false;         // /ZIP: each listing made also as a .ZIP archive
  bool CatalogueRequest = false;   // /JSON or /JSON:folder: write files.json
  std::string CatalogueFolder;     // its folder, a DOS path; empty: the web folder with
                                   // /HTML, else the run folder
  bool DupesRequest = false;       // /DUPES: write DUPES.TXT (and dupes.html with /HTML)
  std::string ConfigFileName = "VORLA.CNF";
  std::string SelectionFileName = "CONF.VRL";
  // What the run goes past, one sentence each for standard error: a word that is no switch
  // ("/ALF is not a switch of VORLA; ignored"), a /CONF number with more than two digits.
  std::vector<std::string> Warnings;
  // A word starting with "-" that is no option of the programs ("unknown option --frob"):
  // the run must not start. Empty when there is none.
  std::string UsageProblem;
};

// The exit status of a command line no program of VORLA takes (vorla, vorlacfg and
// vorla-demo alike); nothing has been read or written then.
inline constexpr int kExitUsage = 2;

// Reads the switches of the command tail (what follows the program name) and chooses the
// file names. Only the four letters after each slash count, in either case (/DUPE for
// /DUPES), and the scan ends at the first empty field ("//"). /HTML and /JSON may be
// followed by ":" and a folder, up to the next slash, blanks around it dropped. The
// three-letter words NEW and ZIP count when the next character is no letter or digit; NEW's
// number is the rest of its field after one separator, trailing blanks aside. Whatever is
// no switch is ignored and named in Warnings; a word starting with "-" sets UsageProblem.
CommandLine ParseCommandLine(std::string_view tail);

// Sets the file names for line->ConfigNumber: VORLA<n>.CNF and CONF<n>.VRL for 1-99, the
// default names otherwise (a number outside 0-99 is reset to 0).
void SelectConfigFiles(CommandLine* line);

// What a tail that asks for help or the version shows instead of a run: the usage text when
// a word of it is "--help", "-h" or "/?", the version line when one is "--version", the
// first such word deciding wherever it stands. Nothing for every other tail.
std::optional<std::string> HelpText(std::string_view tail);

// The two lines a command line with `problem` leaves on standard error:
// "<program>: <problem>" and "Try '<program> --help'.".
std::string UsageErrorText(std::string_view program, std::string_view problem);
