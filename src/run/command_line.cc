#include "run/command_line.h"

#include <cctype>

#include "version.h"

void FindField(std::string_view text, std::string_view delimiter, int n, int* start, int* length) {
  if (delimiter.empty()) {
    *length = -1;
    return;
  }
  const char delim = delimiter[0];
  size_t field_begin = 0;  // 0-based start of field k
  int k = 1;
  while (k < n) {
    const size_t next = text.find(delim, field_begin);
    if (next == std::string_view::npos) break;
    field_begin = next + 1;
    ++k;
  }
  if (n < 1 || k < n) {
    *start = static_cast<int>(text.size()) + 1;
    *length = 0;
    return;
  }
  size_t field_end = text.find(delim, field_begin);
  if (field_end == std::string_view::npos) field_end = text.size();
  *start = static_cast<int>(field_begin) + 1;
  *length = static_cast<int>(field_end - field_begin);
}

namespace {

// The whole-number value of a short text: leading blanks skipped, an optional sign, then
// digits; no digits give 0.
int NumberValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

// Up to `count` characters of `text` from 1-based position `pos` (nothing past its end).
std::string_view Mid(std::string_view text, int pos, int count) {
  if (pos < 1 || static_cast<size_t>(pos) > text.size()) return {};
  return text.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(count));
}

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A three-letter word: `key` starts with it and goes on with no letter or digit.
bool IsWord(std::string_view key, std::string_view word) {
  return key.substr(0, 3) == word && (key.size() == 3 || !IsAlnum(key[3]));
}

// The days of /NEW:nn from the field's text after "NEW" and its separator: digits only,
// blanks after them aside, 1 to 999.
int NewFilesDaysOf(std::string_view rest) {
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 3) return kBadNewFilesDays;
  int days = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return kBadNewFilesDays;
    days = days * 10 + (c - '0');
  }
  return days >= 1 && days <= kMaxNewFilesDays ? days : kBadNewFilesDays;
}

// The folder of a switch that may name one: ":" and a DOS path after the switch's four
// letters, blanks around it dropped. *folder is left as it was when none is given.
void FolderOf(std::string_view rest, std::string* folder) {
  if (rest.empty() || rest.front() != ':') return;
  rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (!rest.empty()) *folder = std::string(rest);
}

}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  CommandLine line;
  // Field 1, before the first slash, is never looked at.
  for (int n = 2; n <= 255; ++n) {
    int start = 0;
    int length = 0;
    FindField(tail, "/", n, &start, &length);
    if (length == 0) break;
    std::string key(Mid(tail, start, 4));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "MONO") {
      line.MonoRequest = true;
    } else if (key == "ALLF") {
      line.AllFilesRequest = true;
    } else if (key == "HTML") {
      line.WebRequest = true;
      FolderOf(Mid(tail, start + 4, length - 4), &line.WebFolder);
    } else if (key == "JSON") {
      line.CatalogueRequest = true;
      FolderOf(Mid(tail, start + 4, length - 4), &line.CatalogueFolder);
    } else if (key == "DUPE") {
      line.DupesRequest = true;
    } else if (key == "CONF") {
      // The two characters after "CONF" and one separator, whatever that separator is.
      line.ConfigNumber = NumberValue(Mid(tail, start + 5, 2));
    } else if (IsWord(key, "NEW")) {
      line.NewFilesDays =
          NewFilesDaysOf(length > 4 ? Mid(tail, start + 4, length - 4) : std::string_view{});
    } else if (IsWord(key, "ZIP")) {
      line.ZipRequest = true;
    }
  }
  SelectConfigFiles(&line);
  return line;
}

void SelectConfigFiles(CommandLine* line) {
  if (line->ConfigNumber > 99 || line->ConfigNumber < 0) line->ConfigNumber = 0;
  if (line->ConfigNumber > 0) {
    const std::string digits = std::to_string(line->ConfigNumber);
    line->ConfigFileName = "VORLA" + digits + ".CNF";
    line->SelectionFileName = "CONF" + digits + ".VRL";
  } else {
    line->ConfigFileName = "VORLA.CNF";
    line->SelectionFileName = "CONF.VRL";
  }
}

std::optional<std::string> HelpText(std::string_view tail) {
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  while (!tail.empty() && tail.back() == ' ') tail.remove_suffix(1);
  if (tail == "--version") return std::string("VORLA v:" VORLA_VERSION "\n");
  if (tail != "--help" && tail != "-h" && tail != "/?") return std::nullopt;
  return std::string(
      "VORLA v:" VORLA_VERSION
      ": builds the file listings, directory headers, menus and bulletin of a\n"
      "conference-based DOS BBS, and keeps its DIR files in their maintained form.\n"
      "\n"
      "Usage: vorla [/CONF:nn] [/ALLF] [/NEW:nn] [/ZIP] [/MONO] [/HTML[:folder]]\n"
      "             [/JSON[:folder]] [/DUPES]\n"
      "\n"
      "  /CONF:nn  use configuration nn (1-99): VORLAnn.CNF and CONFnn.VRL instead of\n"
      "            VORLA.CNF and CONF.VRL\n"
      "  /ALLF     build ALLFILES.TXT and the conference listings on any day\n"
      "  /NEW:nn   also write NEWFILES.TXT: the files of the last nn days (1-999) of the\n"
      "            conferences ALLFILES.TXT holds, on any day\n"
      "  /ZIP      also write each listing made in the run as a .ZIP archive beside it\n"
      "            (ALLFILES.ZIP, <conference>.ZIP, NEWFILES.ZIP)\n"
      "  /MONO     draw the status screen without colours (so does a NO_COLOR variable)\n"
      "  /HTML[:folder]\n"
      "            also write the listings as web pages (index.html, a page per\n"
      "            directory, vorla.css; new.html with /NEW:nn) into folder, a DOS\n"
      "            path (default HTML); also search.html, a search of every entry\n"
      "            that works in the browser, with its index search-index.js\n"
      "  /JSON[:folder]\n"
      "            also write files.json, the catalogue of every listed entry, into\n"
      "            folder, a DOS path (default the web folder with /HTML, else the\n"
      "            current folder)\n"
      "  /DUPES    also write DUPES.TXT: every file name listed in more than one\n"
      "            directory, with each place (dupes.html too with /HTML)\n"
      "  --help, -h, /?  print this text\n"
      "  --version       print the version\n"
      "\n"
      "Run it in the folder that holds the configuration, the selection file and VORLA.DRV.\n"
      "VORLA.DRV (optional) maps each DOS drive to a host folder, one drive a line,\n"
      "for example:  C: /srv/bbs/c   (blank lines and lines starting with ';' are ignored).\n"
      "\n"
      "Exit status: 0 finished, 1 stopped on a missing or unusable input file,\n"
      "2 stopped on an unforeseen error. More: man vorla.\n");
}
