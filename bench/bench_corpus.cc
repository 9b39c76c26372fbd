/*
 * Builds a synthetic DIR text from a seeded generator, then cuts it into line views. Entries are
 * appended to one string first, each drawing its name, size, status and description from the same
 * generator, so adding or moving a draw changes everything after it.
 */
#include "bench_corpus.h"

#include <cstdio>

namespace {

// A small linear congruential generator: the same corpus on every machine.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so they are dropped; n must be nonzero and
    // at most 2^24 to reach every value.
    return (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};

constexpr const char* kWords[] = {"utility",   "archive", "for",    "the",      "DOS",   "game",
                                  "shareware", "version", "update", "with",     "docs",  "fast",
                                  "viewer",    "editor",  "modem",  "terminal", "sound", "driver"};

void AppendWords(Rng& rng, size_t width, std::string* line) {
  // Width 45 adds 37 to 44 characters; the last word may be cut. Width must be at least 8.
  const size_t end = line->size() + width - 8 + rng.Below(8);
  while (line->size() < end) {
    line->append(kWords[rng.Below(sizeof kWords / sizeof kWords[0])]);
    line->push_back(' ');
  }
  line->resize(end);
}

}  // namespace

BenchCorpus MakeBenchCorpus(int entries, uint32_t seed) {
  Rng rng(seed);
  BenchCorpus corpus;
  std::string line;
  char field[32];
  for (int n = 0; n < entries; ++n) {
    line.clear();
    std::snprintf(field, sizeof field, "FILE%04u.ZIP", rng.Below(10000));
    line.append(field);
    std::snprintf(field, sizeof field, "  %7u  ", 1 + rng.Below(2000000));
    line.append(field);
    const uint32_t roll = rng.Below(100);
    if (roll < 5) {
      line.append("DELETED ");
    } else if (roll < 9) {
      line.append("OFF-LINE");
    } else {
      std::snprintf(field, sizeof field, "%02u-%02u-%02u", 1 + rng.Below(12), 1 + rng.Below(28),
                    90 + rng.Below(6));
      line.append(field);
    }
    line.append("  ");
    AppendWords(rng, 45, &line);
    corpus.text.append(line).append("\r\n");
    if (rng.Below(100) < 40) {
      // 31 blanks plus the bar and space make 33 characters, aligning this text with the entry's
      // description.
      line.assign(31, ' ');
      line.append("| ");
      AppendWords(rng, 45, &line);
      corpus.text.append(line).append("\r\n");
    }
  }
  // Views are taken once the text no longer moves.
  size_t begin = 0;
  while (begin < corpus.text.size()) {
    const size_t end = corpus.text.find("\r\n", begin);
    corpus.lines.emplace_back(corpus.text.data() + begin, end - begin);
    begin = end + 2;
  }
  // A copy's views would still point into the source's text.
  return corpus;
}
