// A small in-memory BBS host for the conference tests: drive C: is the host folder /c, the
// current directory is /run, the clock is fixed, and a run state is wired to it all.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conference/run_state.h"
#include "dos/dos_fs.h"
#include "screen/console.h"
#include "support/dir_lines.h"
#include "support/displays.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

// Byte builders for the binary inputs.
inline void PutText(std::string* bytes, size_t offset, std::string_view text) {
  bytes->replace(offset, text.size(), text);
}
inline void PutWord(std::string* bytes, size_t offset, uint16_t value) {
  (*bytes)[offset] = static_cast<char>(value & 0xFF);
  (*bytes)[offset + 1] = static_cast<char>(value >> 8);
}

// A conference record (NUL padded, the upload path blank padded).
struct ConferenceSpec {
  std::string name, upload, private_upload, menu, dir_list;
};
inline std::string ConferenceFileBytes(std::initializer_list<ConferenceSpec> conferences,
                                       uint16_t record_length = 515) {
  std::string bytes(2, '\0');
  PutWord(&bytes, 0, record_length);
  for (const ConferenceSpec& c : conferences) {
    std::string record(record_length < 515 ? 515 : record_length, '\0');
    PutText(&record, conf_field::kName, c.name);
    PutText(&record, conf_field::kUploadDir, std::string(29, ' '));
    PutText(&record, conf_field::kUploadDir, c.upload);
    PutText(&record, conf_field::kPrivateDir, c.private_upload);
    PutText(&record, conf_field::kDirMenu, c.menu);
    PutText(&record, conf_field::kDirList, c.dir_list);
    bytes += record.substr(0, record_length);
  }
  return bytes;
}

// 96-byte directory-list records: DIR path (30), 30 unread bytes, description (34), 2 unread.
inline std::string DirListBytes(std::initializer_list<std::pair<std::string, std::string>> dirs,
                                std::string_view tail = {}) {
  std::string bytes;
  for (const auto& [path, description] : dirs) {
    std::string record(96, ' ');
    PutText(&record, 0, path);
    PutText(&record, 30, "unread unread unread unread ..");
    PutText(&record, 60, description);
    PutText(&record, 94, "\r\n");
    bytes += record;
  }
  return bytes + std::string(tail);
}

inline DriveMap TestDriveMap() {
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  return drives;
}

struct TestTree {
  TestTree()
      : clock(2026, 3, 14, 10, 0, 0),
        host(clock),
        fs(host, clock, TestDriveMap(), "/run"),
        console(display),
        run(fs, console, clock) {
    host.PutDir("/run");
    host.PutDir("/c");
    run.settings.banner = kProgramBanner;
    run.Stamp = MakeRunStamp(clock);
  }
  // The tree's midnight, for file times.
  const int64_t base = FixedClock::EpochOf(2026, 3, 14, 0, 0, 0);

  FixedClock clock;
  MemoryHostFs host;
  DosFs fs;
  MessageDisplay display;
  Console console;
  RunState run;
};
