// Per-directory counters by entry status. Slots 1-3: the current directory's online,
// deleted and off-line figures; slot 4: the conference totals (online files, and online
// kilobytes); slot 0 unused. Listings show the slots in the order 1, 3, 2.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kSlotOnline = 1;
inline constexpr int kSlotDeleted = 2;
inline constexpr int kSlotOffLine = 3;
inline constexpr int kSlotTotal = 4;

struct DirCounters {
  std::array<int64_t, 5> DirBytes{};  // byte sums (slot 4: kilobytes)
  std::array<int64_t, 5> DirFiles{};  // entry counts
  void ClearDirectory() {
    for (int s = 1; s <= 3; ++s) DirBytes[s] = DirFiles[s] = 0;
  }
};
