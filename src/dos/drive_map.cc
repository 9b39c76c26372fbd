/*
 * Turns the text of a drive map into one optional host folder for each letter, and looks letters
 * up in it. ParseDriveMap goes through the text line by line, and the first malformed line ends it
 * with no map at all. It shares DriveIndex with DriveMap::Root, so "c:" and "C:" mean the same
 * drive.
 */
#include "dos/drive_map.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int DriveIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

}  // namespace

const std::optional<std::string>& DriveMap::Root(char letter) const {
  // The result is a reference, so the empty answer has to outlive the call.
  static const std::optional<std::string> kNoRoot;
  const int index = DriveIndex(letter);
  return index < 0 ? kNoRoot : roots[static_cast<size_t>(index)];
}

std::optional<DriveMap> ParseDriveMap(std::string_view text, DriveMapError* error) {
  DriveMap map;
  int line_number = 0;
  // Takes line_number by reference, so the error names the line being read when it is called.
  auto fail = [&](std::string message) {
    if (error != nullptr) *error = DriveMapError{line_number, std::move(message)};
    return std::nullopt;
  };
  // As every text file of the run: a byte 26 ends the text, and a line ends at CR LF, at a
  // lone LF or at a lone CR.
  text = text.substr(0, text.find('\x1A'));
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    size_t skip = end == std::string_view::npos ? text.size() : end + 1;
    // CR LF counts as one line end; taken as two, it would add an empty line and put later line
    // numbers out.
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() &&
        text[end + 1] == '\n') {
      ++skip;
    }
    text.remove_prefix(skip);
    if (line.empty() || line.front() == ';') continue;
    const int index = line.size() >= 2 && line[1] == ':' ? DriveIndex(line[0]) : -1;
    if (index < 0) return fail("expected a drive letter and a colon, as in \"C: /srv/bbs/c\"");
    std::string_view folder = Trim(line.substr(2));
    if (folder.empty()) {
      return fail(std::string("no host folder given for drive ") + line[0] + ":");
    }
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    std::optional<std::string>& root = map.roots[static_cast<size_t>(index)];
    if (root) {
      return fail(std::string("drive ") + static_cast<char>('A' + index) + ": is given twice");
    }
    root = std::string(folder);
  }
  return map;
}
