// The operator's readable form of VORLA.CNF: "key = value" lines, one key per field of the
// 455-byte record, "#" comments. Reading a record's text form back gives the same 455
// bytes for any record, the bytes VORLA never reads included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/settings.h"

struct ConfigTextError {
  int line = 0;         // 1-based line of the text; 0 when no line is at fault
  std::string message;  // what is wrong, in one line
};

// Builds the record from its text form. A key that is not given keeps the default of
// DefaultConfigRecord. Returns nothing and fills *error on the first fault: an unknown or
// repeated key, a value longer than its field, a colour outside 0-15, a switch other than
// Y or N, a line without "=", a malformed quoted text.
std::optional<ConfigRecord> ParseConfigText(std::string_view text, ConfigTextError* error);

// The text form of a record: every field, so that ParseConfigText gives back its bytes.
// `preamble` (comment lines, each starting with "#") goes first.
std::string FormatConfigText(const ConfigRecord& record, std::string_view preamble = {});

// What a key left out of the text stands for: texts and reserved bytes blank, switches N,
// no ALLFILES day, every colour light gray (7) on black (0).
ConfigRecord DefaultConfigRecord();

// A commented example to start from (what "vorlacfg init" writes).
std::string ExampleConfigText();
