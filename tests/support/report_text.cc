/*
 * Fills colour slots for tests and turns report text back into plain lines that can be compared.
 */
#include "support/report_text.h"

void SetColourCode(Settings& settings, int slot, std::string_view code) {
  settings.colour_digits[slot] = std::string(code);
}

void SetColourCodes(Settings& settings, int first_slot, std::initializer_list<const char*> codes) {
  int slot = first_slot;
  for (const char* code : codes) SetColourCode(settings, slot++, code);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // Without a closing CR LF the rest is the last line; start then lands past the end, which
    // stops the loop.
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string WithoutColourCodes(std::string_view text) {
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "@X1F" is dropped whole, while "@X1" at the end stays
    // as it is.
    if (text.substr(i, 2) == "@X" && i + 3 < text.size() && hex(text[i + 2]) && hex(text[i + 3])) {
      i += 3;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}
