// The drive-map file VORLA.DRV on arbitrary bytes: either a map whose every root is a usable
// folder text, or a malformed line named by its number with a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/drive_map.h"
#include "fuzz_check.h"
#include "support/text_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DriveMapError error;
  const std::optional<DriveMap> map = ParseDriveMap(text, &error);
  if (!map) {
    // Lines end at CR LF, LF or a lone CR; a byte 26 ends the text.
    const size_t lines = ModelLines(text).size();
    FUZZ_CHECK(error.line >= 1 && static_cast<size_t>(error.line) <= lines);
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(error.message.find('\n') == std::string::npos);
    return 0;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string>& root = map->Root(letter);
    FUZZ_CHECK(&root == &map->Root(static_cast<char>(letter - 'A' + 'a')));
    if (!root) continue;
    FUZZ_CHECK(!root->empty());
    FUZZ_CHECK(root->find('\n') == std::string::npos);
    FUZZ_CHECK(*root == "/" || root->back() != '/');
    // Blanks around the folder are not part of it (one before a closing "/" is a name's).
    FUZZ_CHECK(root->front() != ' ' && root->front() != '\t' && root->front() != '\r');
  }
  for (const char other : {'@', '[', '`', '{', '1', ':', '\0'}) FUZZ_CHECK(!map->Root(other));
  return 0;
}
