// A whole DIR file of arbitrary bytes through the status count and the listing pass, over
// the in-memory host: the counts agree with the line tests, and the DIR file ends up either
// as it was or in its maintained form (marker line, then every line from the first entry
// line on), with a backup holding the old bytes. Nothing of the entry section is lost.
//
// The first input byte picks the case: bit 0 the directory is listed, bit 1 listings are
// built (SettingsA(12)), bit 2 the file starts with its marker line, bits 3-4 the directory
// number (1, 1000 or 1001).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dirfile/dir_line.h"
#include "dirfile/status_count.h"
#include "dos/dos_fs.h"
#include "fuzz_check.h"
#include "host/byte_sink.h"
#include "host/unforeseen_error.h"
#include "report/listing_body.h"
#include "screen/console.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"
#include "support/text_model.h"

namespace {

constexpr char kHeaderPath[] = "C:\\BBS\\VORLA\\DIR1.VRL";
constexpr char kDirHost[] = "/c/BBS/DIR1";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string dir(reinterpret_cast<const char*>(data + 1), size - 1);
  if (flags & 4) dir = "%" + std::string(kHeaderPath) + "\r\n" + dir;
  if (dir.empty()) return 0;  // the directory pass never hands over an empty DIR file
  const int kNumbers[] = {1, 1000, 1001, 7};
  const int dir_number = kNumbers[(flags >> 3) & 3];

  FixedClock clock(1992, 3, 7, 21, 5, 9);
  MemoryHostFs memory(clock);
  memory.PutDir("/c/BBS/VORLA");
  memory.PutFile(kDirHost, dir, FixedClock::EpochOf(1992, 3, 1, 10, 0, 0));
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  DosFs fs(memory, clock, drives, "/c");
  SilentDisplay display;
  Console console(display);
  Settings settings;
  settings.build_listings = (flags & 2) != 0;
  settings.banner = kProgramBanner;

  const std::vector<std::string> lines = ModelLines(dir);
  DirCounters counters;
  bool counted = true;
  try {
    CountDirStatus(fs, console, "C:\\BBS\\DIR1", counters, false);
  } catch (const UnforeseenError& e) {
    FUZZ_CHECK(e.number == 6);  // a size too large to add up: overflow
    counted = false;
  }
  if (counted) {
    int64_t files[4] = {0, 0, 0, 0};
    for (const std::string& line : lines)
      if (IsCountedEntry(line)) ++files[SlotOf(EntryStatusOf(line))];
    for (int slot = 1; slot <= 3; ++slot) FUZZ_CHECK(counters.DirFiles[slot] == files[slot]);
  }

  StringSink body;
  ListingSectionArgs args;
  args.dir_file_path = "C:\\BBS\\DIR1";
  args.header_path = kHeaderPath;
  args.dir_number = dir_number;
  args.body = (flags & 1) ? &body : nullptr;
  int page_lines = 10;
  int64_t page = 0;
  ListingSectionOutcome outcome;
  const int state = WriteListingSection(fs, console, settings, args, &page_lines, &page, &outcome);

  const std::string marker = "%" + std::string(kHeaderPath);
  const bool had_marker = !lines.empty() && lines[0] == marker;
  FUZZ_CHECK(state == (had_marker ? 0 : 1));
  size_t first = 0;
  while (first < lines.size() && !StartsEntrySection(lines[first])) ++first;
  const std::string now = memory.GetFile(kDirHost).value_or("<missing>");
  if (had_marker || first == lines.size()) {
    FUZZ_CHECK(now == dir);
    FUZZ_CHECK(!outcome.rewritten);
  } else {
    std::string maintained = marker + "\r\n";
    for (size_t i = first; i < lines.size(); ++i) maintained += lines[i] + "\r\n";
    // From a byte 26 on, the bytes are kept as they stood.
    if (const size_t end = dir.find('\x1a'); end != std::string::npos)
      maintained += dir.substr(end);
    FUZZ_CHECK(outcome.rewritten);
    FUZZ_CHECK(now == maintained);
  }
  if (!had_marker) {
    FUZZ_CHECK(outcome.backed_up);
    FUZZ_CHECK(memory.GetFile("/c/BBS/DIR1.BAK") == dir);
  }
  for (const std::string& entry : memory.Entries()) FUZZ_CHECK(entry.find("$$$") == entry.npos);

  // Pages: each page closed by the rule and the footer with its number, in order (the DIR
  // lines themselves may hold a rule), and no page over its limit.
  FUZZ_CHECK(page_lines >= 1 && page_lines <= kPageLineLimit);
  size_t at = 0;
  for (int64_t p = 1; p <= page; ++p) {
    const std::string close = PageRule() + "\r\n" + PageFooter(settings, p) + "\r\n";
    at = body.text().find(close, at);
    FUZZ_CHECK(at != std::string::npos);
    at += close.size();
  }
  FUZZ_CHECK(body.text().find(PageRule() + "\r\n" + PageFooter(settings, page + 1)) ==
             std::string::npos);
  if (!(flags & 1) || !settings.build_listings || dir_number > 1000)
    FUZZ_CHECK(body.text().empty());
  return 0;
}
