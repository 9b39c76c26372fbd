/*
 * Converts the configuration record to and from editable "key = value" text. One table, built by
 * Fields(), ties a key to its kind, offset and width, and both directions walk it. ParseConfigText
 * starts from DefaultConfigRecord, cuts the text into lines, decodes a value with ParseValue and
 * hands it to the setter for the field's kind; FormatConfigText reads the bytes back and writes
 * them in a form those setters accept. The two halves must change together, or a record no longer
 * survives the round trip. ExampleConfigText fills a record through the same setters and formats
 * it.
 */
#include "vorlacfg/config_text.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Selects the setter in ParseConfigText, the output form and section heading in FormatConfigText,
// and the default in DefaultConfigRecord; a new kind needs a case in each, and in
// ExampleConfigText.
enum class Kind { kText, kSwitch, kDay, kColour, kReserved };

// Maps one key to the bytes from offset to offset + width - 1 of the record. Keys are stored in
// lower case because ParseConfigText lowers the given key before comparing.
struct Field {
  std::string key;
  Kind kind;
  size_t offset;
  size_t width;  // bytes; a colour slot is two 16-bit words
  int slot;      // colour slot, else 0
  std::string about;
};

// A slot without a case gives an empty text; its line in the text form then still shows the colour
// code, just without a description.
std::string ColourAbout(int slot) {
  switch (slot) {
    case 1:
      return "directory header: frame, OFF-LINE, DELETED";
    case 2:
      return "directory header: BBS name";
    case 3:
      return "directory header: description";
    case 4:
      return "directory header: Last Updated line";
    case 5:
      return "directory header: ONLINE";
    case 6:
      return "directory header: Total labels";
    case 7:
      return "directory header: figures";
    case 8:
      return "directory header: column titles";
    case 13:
      return "menu and bulletin: frame";
    case 14:
      return "menu and bulletin: BBS name";
    case 15:
      return "directory menu: conference title";
    case 16:
      return "menu and bulletin: date row";
    case 17:
      return "directory menu: column headings";
    case 18:
      return "summary lines: directory, totals label";
    case 19:
      return "summary figures, bulletin headings";
  }
  return {};
}

// Every field of the record, in the order the text form lists them.
const std::vector<Field>& Fields() {
  // Built once, on the first call, and not changed afterwards, so pointers to its elements stay
  // valid. Fields of one kind must stay next to each other: FormatConfigText starts a new section
  // whenever the kind changes, so a stray field would repeat a heading.
  static const std::vector<Field> kFields = [] {
    namespace f = config_field;
    std::vector<Field> fields = {
        {"bbs_name", Kind::kText, f::kBbsName, f::kBbsNameWidth, 0, ""},
        {"run_log", Kind::kText, f::kRunLog, f::kRunLogWidth, 0, ""},
        {"host_folder", Kind::kText, f::kHostFolder, f::kHostFolderWidth, 0, ""},
        {"stats_folder", Kind::kText, f::kStatsFolder, f::kStatsFolderWidth, 0, ""},
        {"listing_folder", Kind::kText, f::kListingFolder, f::kListingFolderWidth, 0, ""},
        {"bulletin_file", Kind::kText, f::kBulletinFile, f::kBulletinFileWidth, 0, ""},
        {"bulletin", Kind::kSwitch, f::kBulletinSwitch, 1, 0, "Y = write the bulletin"},
        {"dir_summary", Kind::kSwitch, f::kDirSummarySwitch, 1, 0, "Y = write the directory menus"},
        {"title", Kind::kSwitch, f::kTitleSwitch, 1, 0, "Y = header files link the TITLE file"},
        {"recent_uploads", Kind::kSwitch, f::kRecentUploadsSwitch, 1, 0, "N = skip Recent Uploads"},
        {"private_uploads", Kind::kSwitch, f::kPrivateUploadsSwitch, 1, 0,
         "N = skip Private Uploads"},
        {"unused_switch", Kind::kSwitch, f::kUnusedSwitch, 1, 0, "read by nothing"},
        {"allfiles", Kind::kSwitch, f::kAllFilesEnabled, 1, 0,
         "Y = build the listings on the ALLFILES day"},
        {"clean_up", Kind::kSwitch, f::kCleanUpSwitch, 1, 0, "tested for N after a rewrite"},
        {"allfiles_day", Kind::kDay, f::kAllFilesDay, 1, 0, ""},
    };
    for (int slot : kColourSlots) {
      // The colour keys are made from the slot number, slot 13 giving "colour.13". The width of 4
      // covers the foreground word and the background word after it.
      fields.push_back({"colour." + std::to_string(slot), Kind::kColour,
                        ConfigRecord::ColourOffset(slot), 4, slot, ColourAbout(slot)});
    }
    fields.push_back({"reserved.40", Kind::kReserved, f::kReserved1, f::kReserved1Width, 0, ""});
    fields.push_back({"reserved.46", Kind::kReserved, f::kReserved2, f::kReserved2Width, 0, ""});
    fields.push_back({"reserved.266", Kind::kReserved, f::kUnread, f::kUnreadWidth, 0, ""});
    return fields;
  }();
  return kFields;
}

// The index is the stored colour number, so the order is part of the format: "light gray" is 7 and
// "white" is 15.
const std::array<const char*, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light gray",    "dark gray", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

// The index plus '1' is the stored day byte, so Sunday must stay first: Sunday is '1' and Saturday
// is '7'.
const std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Changes A to Z only, whatever the locale, so bytes above 127 pass through untouched.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// Returns a view into the caller's text, not a copy, so that text must outlive the result. A text
// of blanks alone comes back empty.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Returns -1 for a character that is no hexadecimal digit; callers test for a negative result
// before using it in arithmetic.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Hex2(uint8_t byte) {
  // Two digits and the terminating zero; a byte cannot need more.
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", byte);
  return buf;
}

// "0x" followed by 1 to `max_digits` hexadecimal digits: an exact byte or word.
std::optional<unsigned> ExactValue(std::string_view text, size_t max_digits) {
  // The minimum of three characters guarantees at least one digit after the prefix, so a bare "0x"
  // is refused. "0x1F" gives 1 * 16 + 15 = 31.
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return {};
  text.remove_prefix(2);
  if (text.size() > max_digits) return {};
  unsigned value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return {};
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

// A value quoted for a message: control and non-ASCII bytes written as \xHH, so that the
// message stays one printable line whatever the value holds.
std::string Quoted(std::string_view text) {
  // Quotes and backslashes are not escaped here, so the result suits messages but not the text
  // form; FormatText writes values that are read back.
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b >= 127) {
      out += "\\x" + Hex2(b);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The value after "=": a quoted text with \\, \" and \xHH escapes, or the bare text up to a
// "#" that follows a blank.
bool ParseValue(std::string_view rest, std::string* value, std::string* why) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  value->clear();
  if (rest.empty() || rest.front() != '"') {
    size_t end = rest.size();
    for (size_t i = 0; i < rest.size(); ++i) {
      // A "#" inside a word stays part of the value: "C# board" is kept whole, while "Y # note"
      // gives "Y". With leading blanks already gone, i == 0 covers a line such as "key = # note",
      // whose value is empty.
      if (rest[i] == '#' && (i == 0 || IsBlank(rest[i - 1]))) {
        end = i;
        break;
      }
    }
    *value = std::string(TrimBlanks(rest.substr(0, end)));
    return true;
  }
  // Starts behind the opening quote. The loop leaves i on the closing quote, which the check of
  // the remaining text relies on.
  size_t i = 1;
  for (;; ++i) {
    if (i >= rest.size()) {
      *why = "the quoted text has no closing quote";
      return false;
    }
    const char c = rest[i];
    if (c == '"') break;
    if (c != '\\') {
      value->push_back(c);
      continue;
    }
    if (i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
      value->push_back(rest[++i]);
    } else if (i + 3 < rest.size() && rest[i + 1] == 'x' && HexDigit(rest[i + 2]) >= 0 &&
               HexDigit(rest[i + 3]) >= 0) {
      // \x41 becomes 4 * 16 + 1 = 65, the letter A. The step of 3 here and the loop's own step
      // together pass the four characters of the escape.
      value->push_back(static_cast<char>(HexDigit(rest[i + 2]) * 16 + HexDigit(rest[i + 3])));
      i += 3;
    } else {
      *why = "unknown escape in the quoted text (use \\\\, \\\" or \\xHH)";
      return false;
    }
  }
  std::string_view after = TrimBlanks(rest.substr(i + 1));
  // After the closing quote a comment may follow even without a blank before its "#", unlike after
  // a bare value.
  if (!after.empty() && after.front() != '#') {
    *why = "unexpected text after the closing quote";
    return false;
  }
  return true;
}

// Tests the length before writing, so a refused value leaves the record untouched. The whole field
// is rewritten, with spaces after a short value, so no earlier bytes remain; an empty value blanks
// the field.
bool SetText(const Field& field, const std::string& value, ConfigRecord* record, std::string* why) {
  if (value.size() > field.width) {
    *why = field.key + " is " + std::to_string(value.size()) + " bytes long; the field holds " +
           std::to_string(field.width);
    return false;
  }
  for (size_t i = 0; i < field.width; ++i) {
    record->bytes[field.offset + i] = i < value.size() ? static_cast<uint8_t>(value[i]) : ' ';
  }
  return true;
}

// Y and N must be capitals. Other bytes need the exact form, which is how FormatConfigText writes
// them: a lower-case y in the record appears as 0x79 and comes back the same.
bool SetSwitch(const Field& field, const std::string& value, ConfigRecord* record,
               std::string* why) {
  if (value == "Y" || value == "N") {
    record->bytes[field.offset] = static_cast<uint8_t>(value[0]);
    return true;
  }
  if (auto exact = ExactValue(value, 2)) {
    record->bytes[field.offset] = static_cast<uint8_t>(*exact);
    return true;
  }
  *why = field.key + " must be Y or N (or an exact byte as 0xHH), not " + Quoted(value);
  return false;
}

// Stores a character, not a number: "3", "Tue" and "tuesday" all store '3'. Names match in full or
// by their first three letters, which differ between the seven days.
bool SetDay(const Field& field, const std::string& value, ConfigRecord* record, std::string* why) {
  uint8_t byte = 0;
  const std::string lower = LowerText(value);
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '8') {
    byte = static_cast<uint8_t>(value[0]);
  } else if (auto exact = ExactValue(value, 2)) {
    // An exact byte may be anything, 0x00 included; the test for zero below sits in the name
    // branch, where zero means that no weekday matched.
    byte = static_cast<uint8_t>(*exact);
  } else {
    for (size_t d = 0; d < kWeekdays.size(); ++d) {
      const std::string name = LowerText(kWeekdays[d]);
      if (lower == name || (lower.size() == 3 && name.compare(0, 3, lower) == 0)) {
        byte = static_cast<uint8_t>('1' + d);
      }
    }
    if (byte == 0) {
      *why = field.key + " must be 1-7, a weekday name, 8 (every day) or an exact byte as " +
             "0xHH, not " + Quoted(value);
      return false;
    }
  }
  record->bytes[field.offset] = byte;
  return true;
}

// Reduces a colour name to a form for comparison, without blanks, hyphens, underscores or case and
// with "grey" as "gray". "Light-Grey" and the table's "light gray" both become "lightgray".
std::string ColourKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    key.push_back(Lower(c));
  }
  if (key.find("grey") != std::string::npos) key.replace(key.find("grey"), 4, "gray");
  return key;
}

std::optional<uint16_t> ParseColour(std::string_view text, std::string* why) {
  text = TrimBlanks(text);
  // The exact form is tried first because it may hold a word above 15, which the decimal form
  // refuses; "0x0107" stores 263.
  if (auto exact = ExactValue(text, 4)) return static_cast<uint16_t>(*exact);
  const bool numeric = !text.empty() && text.find_first_not_of("-+0123456789") == text.npos;
  if (numeric) {
    long value = 0;
    bool negative = false;
    for (char c : text) {
      if (c == '-') negative = true;
      // Digits stop being added once the value reaches 1000000, so a long row of digits cannot
      // overflow and is still reported as outside 0-15.
      if (c >= '0' && c <= '9' && value < 1000000) value = value * 10 + (c - '0');
    }
    if (!negative && value <= 15) return static_cast<uint16_t>(value);
    *why = "colour " + std::string(text) + " is outside 0-15 (0xHHHH stores any word exactly)";
    return {};
  }
  const std::string key = ColourKey(text);
  for (size_t n = 0; n < kColourNames.size(); ++n) {
    // Both sides go through ColourKey, so the table can keep the readable spelling that
    // FormatColour writes.
    if (key == ColourKey(kColourNames[n])) return static_cast<uint16_t>(n);
  }
  *why = "unknown colour " + Quoted(text) + " (0-15 or a PC colour name)";
  return {};
}

bool SetColour(const Field& field, const std::string& value, ConfigRecord* record,
               std::string* why) {
  // FOREGROUND on BACKGROUND; colour names may hold blanks, so split at the word "on".
  size_t on = std::string::npos;
  for (size_t i = 0; i + 2 <= value.size(); ++i) {
    // "on" counts only as a separate word, with a blank or the end of the value on both sides.
    // "white on blue" splits at index 6, giving "white " and " blue"; ParseColour trims the
    // blanks.
    const bool starts = i == 0 || IsBlank(value[i - 1]);
    const bool ends = i + 2 == value.size() || IsBlank(value[i + 2]);
    if (starts && ends && Lower(value[i]) == 'o' && Lower(value[i + 1]) == 'n') {
      on = i;
      break;
    }
  }
  if (on == std::string::npos) {
    *why = field.key + " must be FOREGROUND on BACKGROUND, for example \"white on blue\"";
    return false;
  }
  std::string detail;
  auto fg = ParseColour(std::string_view(value).substr(0, on), &detail);
  // The background is parsed only when the foreground was good, so detail keeps the message of the
  // first fault.
  auto bg = fg ? ParseColour(std::string_view(value).substr(on + 2), &detail) : std::nullopt;
  if (!fg || !bg) {
    *why = field.key + ": " + detail;
    return false;
  }
  // Written only after both halves are good, so a fault never leaves one new colour beside an old
  // one. "white on blue" stores 15, then 1 two bytes further on.
  record->SetWord(field.offset, *fg);
  record->SetWord(field.offset + 2, *bg);
  return true;
}

// Reads pairs of hexadecimal digits and ignores blanks, even inside a pair: "0D 0A" and "0D0A"
// both give the bytes 13 and 10. The record is written only once the whole value has passed, and a
// short value is filled up with spaces.
bool SetReserved(const Field& field, const std::string& value, ConfigRecord* record,
                 std::string* why) {
  std::string bytes;
  // Holds the first digit of a pair until the second arrives; -1 means that no digit is waiting,
  // so a value of 0 or more at the end reveals an odd count.
  int high = -1;
  for (char c : value) {
    if (IsBlank(c)) continue;
    const int d = HexDigit(c);
    if (d < 0) {
      *why = field.key + " takes hexadecimal digits only";
      return false;
    }
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) {
    *why = field.key + " has an odd number of hexadecimal digits";
    return false;
  }
  if (bytes.size() > field.width) {
    *why = field.key + " is " + std::to_string(bytes.size()) + " bytes long; the field holds " +
           std::to_string(field.width);
    return false;
  }
  for (size_t i = 0; i < field.width; ++i) {
    record->bytes[field.offset + i] = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : ' ';
  }
  return true;
}

// A view into the record's own bytes; it must not be used after the record is gone, and it shows
// later changes to it.
std::string_view FieldBytes(const ConfigRecord& record, const Field& field) {
  return {reinterpret_cast<const char*>(record.bytes.data()) + field.offset, field.width};
}

std::string FormatText(std::string_view text) {
  bool quote =
      !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"');
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b >= 127 || c == '#') quote = true;
  }
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (b < 32 || b >= 127) {
      out += "\\x" + Hex2(b);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Words 0 to 15 become names; larger ones take the exact form, since ParseColour would refuse them
// as decimal numbers.
std::string FormatColour(uint16_t word) {
  if (word < kColourNames.size()) return kColourNames[word];
  return "0x" + HexText(word);
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Puts "=" in column 17 and lines the comments up behind column 44; a longer line is not cut. The
// blank before "#" is required, because ParseValue would otherwise read the comment as part of a
// bare value.
std::string Line(const std::string& key, const std::string& value, const std::string& comment) {
  std::string line = Padded(key, 16) + "=";
  if (!value.empty()) line += " " + value;
  if (!comment.empty()) line = Padded(line, 44) + " # " + comment;
  return line + "\n";
}

}  // namespace

ConfigRecord DefaultConfigRecord() {
  ConfigRecord record;
  // Blanks come first, and the loop then overwrites just switches and colours. The day byte
  // therefore stays a space, which lies outside '1' to '8' and so stands for no day.
  record.bytes.fill(' ');
  for (const Field& field : Fields()) {
    if (field.kind == Kind::kSwitch) record.bytes[field.offset] = 'N';
    if (field.kind == Kind::kColour) {
      record.SetWord(field.offset, 7);
      record.SetWord(field.offset + 2, 0);
    }
  }
  return record;
}

// Works on a local record and returns it only when the whole text has passed, so a caller never
// receives a half-filled one. On a fault *error is written, so the pointer must be valid; on
// success it is left untouched.
std::optional<ConfigRecord> ParseConfigText(std::string_view text, ConfigTextError* error) {
  ConfigRecord record = DefaultConfigRecord();
  std::map<std::string, int> seen;  // key -> line it was given on
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first key or hide a
  // leading "#".
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; the rest of the text is then consumed, which ends the
    // loop.
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
    // Lets a text with CR LF line ends be read; without this the CR would become part of a bare
    // value, since it does not count as a blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view body = TrimBlanks(line);
    if (body.empty() || body.front() == '#') continue;

    auto fail = [&](std::string message) {
      error->line = line_number;
      error->message = std::move(message);
      return std::nullopt;
    };
    const size_t equals = body.find('=');
    if (equals == body.npos) return fail("expected \"key = value\"");
    std::string key = LowerText(TrimBlanks(body.substr(0, equals)));
    // Done before the lookup and the duplicate check, so "color.1" and "colour.1" count as the
    // same key.
    if (key.compare(0, 6, "color.") == 0) key.replace(0, 6, "colour.");
    const Field* field = nullptr;
    for (const Field& f : Fields()) {
      if (f.key == key) field = &f;
    }
    if (field == nullptr) return fail("unknown key " + Quoted(key));
    if (auto it = seen.find(key); it != seen.end()) {
      return fail("duplicate key " + Quoted(key) + " (first given on line " +
                  std::to_string(it->second) + ")");
    }
    seen[key] = line_number;

    // ParseValue gets the text behind the first "=", so a value may itself contain further "="
    // signs.
    std::string value, why;
    if (!ParseValue(body.substr(equals + 1), &value, &why)) return fail(why);
    bool ok = false;
    switch (field->kind) {
      case Kind::kText:
        ok = SetText(*field, value, &record, &why);
        break;
      case Kind::kSwitch:
        ok = SetSwitch(*field, value, &record, &why);
        break;
      case Kind::kDay:
        ok = SetDay(*field, value, &record, &why);
        break;
      case Kind::kColour:
        ok = SetColour(*field, value, &record, &why);
        break;
      case Kind::kReserved:
        ok = SetReserved(*field, value, &record, &why);
        break;
    }
    if (!ok) return fail(why);
  }
  return record;
}

// Each branch must write a value that the matching setter turns back into the same bytes; bytes
// outside the readable forms are written as exact hexadecimal values for that reason.
std::string FormatConfigText(const ConfigRecord& record, std::string_view preamble) {
  std::string out(preamble);
  Kind previous = Kind::kText;
  bool first = true;
  for (const Field& field : Fields()) {
    const std::string_view bytes = FieldBytes(record, field);
    // The first field needs its own test because previous starts as kText, the kind of the first
    // table entry; its heading would otherwise be missing.
    if (first || field.kind != previous) {
      out += "\n";
      switch (field.kind) {
        case Kind::kText:
          out += "# Texts (folders are prefixes: end a folder with a backslash).\n";
          break;
        case Kind::kSwitch:
          out += "# Switches: Y or N.\n";
          break;
        case Kind::kDay:
          out += "# Day the listings are built: Sunday-Saturday (1-7), or 8 for every day.\n";
          break;
        case Kind::kColour:
          out +=
              "# Colours: FOREGROUND on BACKGROUND (0-15 or PC colour names); the comment\n"
              "# shows the code VORLA writes.\n";
          break;
        case Kind::kReserved:
          out +=
              "# Bytes VORLA does not read, kept as they are (hexadecimal; blanks when left "
              "out).\n";
          break;
      }
    }
    first = false;
    previous = field.kind;
    const auto byte = static_cast<uint8_t>(bytes[0]);
    switch (field.kind) {
      case Kind::kText: {
        // Drops the padding that SetText adds again on reading. A blank field becomes an empty
        // value, which reads back as all spaces.
        size_t n = bytes.size();
        while (n > 0 && bytes[n - 1] == ' ') --n;
        out += Line(field.key, FormatText(bytes.substr(0, n)), field.about);
        break;
      }
      case Kind::kSwitch:
        if (byte == 'Y' || byte == 'N') {
          out += Line(field.key, std::string(1, static_cast<char>(byte)), field.about);
        } else {
          out += Line(field.key, "0x" + Hex2(byte), "neither Y nor N; " + field.about);
        }
        break;
      case Kind::kDay:
        if (byte >= '1' && byte <= '7') {
          // Byte '1' gives index 0, Sunday, the reverse of the addition in SetDay.
          out += Line(field.key, kWeekdays[byte - '1'],
                      "day " + std::string(1, static_cast<char>(byte)));
        } else if (byte == '8') {
          out += Line(field.key, "8", "every day");
        } else {
          // The default day, a space, is written here as 0x20 and read back through the exact
          // form.
          out += Line(field.key, "0x" + Hex2(byte), "no day: listings only with /ALLF");
        }
        break;
      case Kind::kColour: {
        const uint16_t fg = record.Word(field.offset);
        const uint16_t bg = record.Word(field.offset + 2);
        // The code names the background first, the opposite of both the text form and the order of
        // the two words in the record.
        const std::string code = "@X" + HexText(bg) + HexText(fg);
        out += Line(field.key, FormatColour(fg) + " on " + FormatColour(bg),
                    Padded(code, 7) + field.about);
        break;
      }
      case Kind::kReserved: {
        // A blank reserved field is written as a comment instead of a key; the key then counts as
        // left out, and its default is the same blanks.
        if (bytes.find_first_not_of(' ') == bytes.npos) {
          out += "# " + field.key + " is all blanks\n";
          break;
        }
        std::string hex;
        for (char c : bytes) hex += Hex2(static_cast<uint8_t>(c));
        out += Line(field.key, hex, "");
        break;
      }
    }
  }
  return out;
}

std::string ExampleConfigText() {
  ConfigRecord record = DefaultConfigRecord();
  std::string why;
  // Takes values as ParseValue would return them, without quotes or escapes. The key must match
  // the table exactly, since neither lower-casing nor the "color." spelling applies here; a key
  // not in the table changes nothing.
  auto set = [&](const char* key, const std::string& value) {
    for (const Field& f : Fields()) {
      if (f.key != key) continue;
      switch (f.kind) {
        case Kind::kText:
          SetText(f, value, &record, &why);
          break;
        case Kind::kSwitch:
          SetSwitch(f, value, &record, &why);
          break;
        case Kind::kDay:
          SetDay(f, value, &record, &why);
          break;
        case Kind::kColour:
          SetColour(f, value, &record, &why);
          break;
        case Kind::kReserved:
          SetReserved(f, value, &record, &why);
          break;
      }
    }
  };
  set("bbs_name", "Your BBS Name");
  set("run_log", "VORLA.LOG");
  set("host_folder", "C:\\BBS\\");
  set("stats_folder", "C:\\BBS\\STATS\\");
  set("listing_folder", "C:\\BBS\\LISTS\\");
  set("bulletin_file", "C:\\BBS\\BLT\\FILES.BLT");
  // "unused_switch" is not in this list, so the example shows it with its default N.
  for (const char* key : {"bulletin", "dir_summary", "title", "recent_uploads", "private_uploads",
                          "allfiles", "clean_up"}) {
    set(key, "Y");
  }
  set("allfiles_day", "Sunday");
  const char* kColours[][2] = {
      {"colour.1", "light cyan on blue"},   {"colour.2", "yellow on blue"},
      {"colour.3", "white on blue"},        {"colour.4", "light green on blue"},
      {"colour.5", "light green on blue"},  {"colour.6", "light cyan on blue"},
      {"colour.7", "white on blue"},        {"colour.8", "yellow on blue"},
      {"colour.13", "light blue on black"}, {"colour.14", "yellow on black"},
      {"colour.15", "white on black"},      {"colour.16", "light green on black"},
      {"colour.17", "light cyan on black"}, {"colour.18", "light gray on black"},
      {"colour.19", "white on black"}};
  for (const auto& c : kColours) set(c[0], c[1]);
  return FormatConfigText(
      record,
      "# VORLA configuration, as text. Turn it into the 455-byte record VORLA reads with\n"
      "#   vorlacfg make THIS-FILE -o VORLA.CNF\n"
      "# and back with \"vorlacfg show VORLA.CNF\". One \"key = value\" a line; a \"#\" at the\n"
      "# start of a line or after a blank begins a comment. A text runs to the end of the\n"
      "# line; put it in double quotes to keep blanks at its ends, a \"#\" or other bytes\n"
      "# (\\\" \\\\ \\xHH). A key left out takes its default: texts blank, switches N, no\n"
      "# ALLFILES day, colours light gray on black. 0xHH (a switch or the day) and 0xHHHH\n"
      "# (a colour) store that byte or word exactly.\n");
}
