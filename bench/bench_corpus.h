// DIR text for the microbenchmarks: entry lines of every status, 40% of them followed by a
// continuation line, as the large benchmark tree holds them. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BenchCorpus {
  std::string text;                     // the DIR file's bytes, lines ended by CR LF
  std::vector<std::string_view> lines;  // views into text, without line ends
};

BenchCorpus MakeBenchCorpus(int entries, uint32_t seed = 1);
