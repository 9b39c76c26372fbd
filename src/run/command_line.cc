#include "run/command_line.h"

#include <algorithm>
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
  // Steps over n - 1 delimiters; k stays below n when the text runs out of them. In "/ALLF/MONO"
  // with n = 3 the second slash is at index 5, so field_begin becomes 6 and the reported start 7.
  while (k < n) {
    const size_t next = text.find(delim, field_begin);
    if (next == std::string_view::npos) break;
    field_begin = next + 1;
    ++k;
  }
  // An n below 1 never enters the loop and gets the same answer as a field past the end.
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
  // The one call passes at most two characters, so the result stays within -9 to 99; a long run of
  // digits would overflow the int.
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

// Up to `count` characters of `text` from 1-based position `pos` (nothing past its end).
std::string_view Mid(std::string_view text, int pos, int count) {
  // substr clips a count that runs past the end but throws for a start beyond it. The count must
  // not be negative, as the cast would turn it into the whole rest of the text.
  if (pos < 1 || static_cast<size_t>(pos) > text.size()) return {};
  return text.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(count));
}

// The cast matters for bytes above 127: isalnum is undefined for negative values other than EOF.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A three-letter word: `key` starts with it and goes on with no letter or digit.
bool IsWord(std::string_view key, std::string_view word) {
  // "NEW:" matches and "NEWS" does not.
  return key.substr(0, 3) == word && (key.size() == 3 || !IsAlnum(key[3]));
}

// The days of /NEW:nn from the field's text after "NEW" and its separator: digits only,
// blanks after them aside, 1 to 999.
int NewFilesDaysOf(std::string_view rest) {
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  // At most three digits get through, so the sum below cannot overflow; "030" is accepted as 30.
  if (rest.empty() || rest.size() > 3) return kBadNewFilesDays;
  int days = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return kBadNewFilesDays;
    days = days * 10 + (c - '0');
  }
  return days >= 1 && days <= kMaxNewFilesDays ? days : kBadNewFilesDays;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blank-separated words of a text.
std::vector<std::string_view> WordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = std::min(text.find(' ', i), text.size());
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// Names a word the run goes past. A word starting with "-" is an option, never a switch:
// a usage error or --help and --version, decided before the run.
void Ignore(std::string_view word, CommandLine* line) {
  if (!word.empty() && word.front() == '-') return;
  line->Warnings.push_back(std::string(word) + " is not a switch of VORLA; ignored");
}

// What a switch is read from: the rest of its field after the key, and the rest of the
// whole tail from the same place (a /CONF number is read across the field's end).
struct SwitchText {
  std::string_view field;
  std::string_view tail;
};

struct Switch {
  std::string_view key;
  enum class Match {
    kFourLetters,  // the four letters after the slash are the key
    kWord,         // the key, then no letter or digit
  } match;
  // Reads the switch into *line; returns how many characters of text.field it took. The
  // rest of the word they end in belongs to the switch too; any further word of the field
  // is ignored.
  size_t (*read)(const SwitchText& text, CommandLine* line);
};

// A switch that only asks for something (/MONO): sets `kRequest`.
template <bool CommandLine::*kRequest>
size_t ReadRequest(const SwitchText&, CommandLine* line) {
  line->*kRequest = true;
  return 0;
}

// A switch with an optional ":folder" (/HTML:C:\WWW): sets `kRequest`, and `kFolder` when
// a folder is given. The folder runs to the next slash, blanks around it dropped.
template <bool CommandLine::*kRequest, std::string CommandLine::*kFolder>
size_t ReadFolderRequest(const SwitchText& text, CommandLine* line) {
  line->*kRequest = true;
  std::string_view rest = text.field;
  if (rest.empty() || rest.front() != ':') return rest.size();
  rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (!rest.empty()) line->*kFolder = std::string(rest);
  return text.field.size();
}

// /CONF:nn: the two characters after "CONF" and one separator, whatever that separator is.
size_t ReadConfigNumber(const SwitchText& text, CommandLine* line) {
  const std::string_view digits = text.tail.substr(std::min<size_t>(1, text.tail.size()), 2);
  line->ConfigNumber = NumberValue(digits);
  if (digits.size() == 2 && IsDigit(digits[1]) && text.tail.size() > 3 && IsDigit(text.tail[3])) {
    size_t end = 3;
    while (end < text.tail.size() && text.tail[end] != ' ' && text.tail[end] != '/') ++end;
    line->Warnings.push_back("/CONF" + std::string(text.tail.substr(0, end)) +
                             ": only the first two characters after /CONF: count, giving " +
                             (line->ConfigNumber > 0
                                  ? "configuration " + std::to_string(line->ConfigNumber)
                                  : std::string("the default configuration")));
  }
  return std::min<size_t>(3, text.field.size());
}

// /NEW:nn: the number is the rest of the field after one separator.
size_t ReadNewFilesDays(const SwitchText& text, CommandLine* line) {
  line->NewFilesDays = NewFilesDaysOf(text.field.substr(std::min<size_t>(1, text.field.size())));
  return text.field.size();
}

using Match = Switch::Match;

// The run's switches, one line each.
constexpr Switch kSwitches[] = {
    {"MONO", Match::kFourLetters, ReadRequest<&CommandLine::MonoRequest>},
    {"ALLF", Match::kFourLetters, ReadRequest<&CommandLine::AllFilesRequest>},
    {"HTML", Match::kFourLetters,
     ReadFolderRequest<&CommandLine::WebRequest, &CommandLine::WebFolder>},
    {"JSON", Match::kFourLetters,
     ReadFolderRequest<&CommandLine::CatalogueRequest, &CommandLine::CatalogueFolder>},
    {"DUPE", Match::kFourLetters, ReadRequest<&CommandLine::DupesRequest>},
    {"CONF", Match::kFourLetters, ReadConfigNumber},
    {"NEW", Match::kWord, ReadNewFilesDays},
    {"ZIP", Match::kWord, ReadRequest<&CommandLine::ZipRequest>},
};

const Switch* SwitchOf(std::string_view key) {
  for (const Switch& s : kSwitches) {
    if (s.match == Match::kFourLetters ? key == s.key : IsWord(key, s.key)) return &s;
  }
  return nullptr;
}

// The options every program of VORLA takes; any other word starting with "-" is a usage
// error.
bool IsCommonOption(std::string_view word) {
  return word == "--help" || word == "-h" || word == "--version";
}

}  // namespace

CommandLine ParseCommandLine(std::string_view tail) {
  CommandLine line;
  for (const std::string_view word : WordsOf(tail)) {
    if (word.front() == '-' && !IsCommonOption(word)) {
      line.UsageProblem = "unknown option " + std::string(word);
      break;
    }
  }
  // Field 1, before the first slash, holds no switch.
  size_t field_end = std::min(tail.find('/'), tail.size());
  for (const std::string_view word : WordsOf(tail.substr(0, field_end))) Ignore(word, &line);
  for (int n = 2; n <= 255; ++n) {
    int start = 0;
    int length = 0;
    FindField(tail, "/", n, &start, &length);
    if (length == 0) {
      // An empty field ends the scan: what follows it is not read.
      std::string_view rest = field_end < tail.size() ? tail.substr(field_end) : "";
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
      if (rest == "/") Ignore(rest, &line);
      if (rest.size() > 1) {
        line.Warnings.push_back(std::string(rest) + ": nothing after // is read; ignored");
      }
      break;
    }
    const auto begin = static_cast<size_t>(start - 1);
    field_end = begin + static_cast<size_t>(length);
    const std::string_view field = tail.substr(begin, static_cast<size_t>(length));
    std::string key(Mid(tail, start, 4));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view rest = field;
    if (const Switch* known = SwitchOf(key)) {
      const size_t key_size = std::min(known->key.size(), field.size());
      const size_t taken =
          key_size + known->read({field.substr(key_size), tail.substr(begin + key_size)}, &line);
      rest = field.substr(std::min(taken, field.size()));
      // The rest of the word the switch ends in is part of it ("/ALLFILES").
      if (taken > 0 && field[taken - 1] != ' ') {
        while (!rest.empty() && rest.front() != ' ') rest.remove_prefix(1);
      }
    } else {
      const size_t word_end = std::min(field.find(' '), field.size());
      Ignore("/" + std::string(field.substr(0, word_end)), &line);
      rest = field.substr(word_end);
    }
    for (const std::string_view word : WordsOf(rest)) Ignore(word, &line);
  }
  SelectConfigFiles(&line);
  return line;
}

void SelectConfigFiles(CommandLine* line) {
  // NumberValue can return a negative number, as for "/CONF:-5"; that falls back to the default
  // configuration.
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
  bool help = false;
  for (const std::string_view word : WordsOf(tail)) {
    if (word == "--version") return std::string("VORLA v:" VORLA_VERSION "\n");
    help = word == "--help" || word == "-h" || word == "/?";
    if (help) break;
  }
  if (!help) return std::nullopt;
  return std::string(
      "VORLA v:" VORLA_VERSION
      ": builds the file listings, directory headers, menus and bulletin of a\n"
      "conference-based DOS BBS, and keeps its DIR files in their maintained form.\n"
      "\n"
      "Usage: vorla [/CONF:nn] [/ALLF] [/NEW:nn] [/ZIP] [/MONO] [/HTML[:folder]]\n"
      "             [/JSON[:folder]] [/DUPES]\n"
      "       vorla --help | --version\n"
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
      "  --help, -h, /?  print this text (wherever it stands; nothing is run)\n"
      "  --version       print the version (wherever it stands; nothing is run)\n"
      "\n"
      "Switches are read in either case; only their first four letters count (/ALLFILES\n"
      "is /ALLF), and the scan ends at \"//\". A word that is no switch (/ALF, a typo) is\n"
      "ignored with a warning on standard error; so are the digits of /CONF:nn past the\n"
      "second. A word starting with \"-\" that is none of the options above is a usage\n"
      "error: nothing is read or written.\n"
      "\n"
      "Run it in the folder that holds the configuration, the selection file and VORLA.DRV.\n"
      "VORLA.DRV (optional) maps each DOS drive to a host folder, one drive a line,\n"
      "for example:  C: /srv/bbs/c   (blank lines and lines starting with ';' are ignored).\n"
      "\n"
      "Every stop writes one line \"vorla: ...\" on standard error with the host path and\n"
      "the reason. At its end, after the screen's last line, a run sums up there what the\n"
      "sysop must act on, one line each: a DIR file not rewritten and why (\"vorla:\n"
      "warning: Owner Not Kept, Not Rewritten C:\\BBS\\DIR1\"), a file not found, a\n"
      "selection file made empty, each ignored word.\n"
      "\n"
      "Exit status: 0 finished (warnings or not), 1 stopped on a missing or unusable input\n"
      "file, 2 stopped on an unforeseen error, or a wrong command line (then nothing is\n"
      "read or written). More: man vorla.\n");
}

std::string UsageErrorText(std::string_view program, std::string_view problem) {
  return std::string(program) + ": " + std::string(problem) + "\nTry '" + std::string(program) +
         " --help'.\n";
}
