/*
 * Compares bytes and, on a mismatch, builds a readable message around the first differing offset.
 * MatchesGolden loads the expected bytes, or overwrites them in update mode, and leaves the
 * comparison to BytesMatch. Paths are built on VORLA_SOURCE_DIR, not on the working folder.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Escaped(std::string_view line) {
  std::string out;
  // Unsigned, so a byte such as 0xE9 compares as 233 and prints as \xE9 instead of turning
  // negative.
  for (unsigned char c : line) {
    if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Returns the line that holds pos, without its LF. pos may equal text.size(), which gives an empty
// line after a final LF, but must not be larger.
std::string_view LineAt(std::string_view text, size_t pos) {
  size_t begin = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  begin = (begin == std::string_view::npos || pos == 0) ? 0 : begin + 1;
  if (pos > 0 && text[pos - 1] == '\n') begin = pos;
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(begin, end - begin);
}

std::string SourcePath(const std::string& relative_path) {
  return std::string(VORLA_SOURCE_DIR) + "/" + relative_path;
}

}  // namespace

testing::AssertionResult BytesMatch(std::string_view expected, std::string_view actual) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  int line = 1;
  size_t line_start = 0;
  for (size_t k = 0; k < i; ++k) {
    if (expected[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  // Both texts agree before i, so line_start begins the same line in each and lies within both.
  std::ostringstream msg;
  msg << "bytes differ at line " << line << ", column " << (i - line_start + 1) << " (offset " << i
      << "; expected " << expected.size() << " bytes, actual " << actual.size() << ")\n"
      << "  expected: " << Escaped(LineAt(expected, line_start)) << "\n"
      << "  actual:   " << Escaped(LineAt(actual, line_start));
  return testing::AssertionFailure() << msg.str();
}

std::string ReadSourceFile(const std::string& relative_path) {
  std::ifstream in(SourcePath(relative_path), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

testing::AssertionResult MatchesGolden(const std::string& relative_path, std::string_view actual) {
  const std::string path = SourcePath("tests/golden/" + relative_path);
  const char* update = std::getenv("VORLA_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites, and nothing is compared then. The target folder must already
  // exist, since ofstream does not create folders.
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(actual.data(), static_cast<std::streamsize>(actual.size()));
    return out ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "cannot write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return testing::AssertionFailure() << "no golden file " << path;
  std::ostringstream ss;
  ss << in.rdbuf();
  testing::AssertionResult r = BytesMatch(ss.str(), actual);
  if (!r) r << "\n  golden file: tests/golden/" << relative_path;
  return r;
}
