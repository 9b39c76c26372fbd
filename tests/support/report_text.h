// Report text as the tests read it: colour codes set into the settings tables, lines split
// at CR LF, and a line as it shows without the host's colour codes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"

// Colour slot `slot` gets `code`, the digits the host reads after "@X": the background
// (SettingsC) first, then the foreground (SettingsB), so "1F" gives "@X1F".
void SetColourCode(Settings& settings, int slot, std::string_view code);
// Slots first_slot, first_slot + 1, ... get the codes in turn.
void SetColourCodes(Settings& settings, int first_slot, std::initializer_list<const char*> codes);

// The text split at CR LF; a final CR LF ends the last line (it adds no empty line).
std::vector<std::string> SplitLines(std::string_view text);

// The text without its host colour codes ("@X" and two hexadecimal digits).
std::string WithoutColourCodes(std::string_view text);
