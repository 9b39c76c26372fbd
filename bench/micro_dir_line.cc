// The per-line work of every DIR line: the line kind and entry tests, the size and status
// of a line, the continuation fix. Reported in lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_corpus.h"
#include "dirfile/dir_line.h"
#include "report/listing_body.h"

namespace {

const BenchCorpus& Corpus() {
  static const BenchCorpus corpus = MakeBenchCorpus(10000);
  return corpus;
}

template <typename PerLine>
void OverLines(benchmark::State& state, PerLine per_line) {
  const BenchCorpus& corpus = Corpus();
  for (auto _ : state) {
    for (std::string_view line : corpus.lines) per_line(line);
  }
  const double lines = static_cast<double>(corpus.lines.size());
  state.counters["lines/s"] =
      benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EntryStatusOf(benchmark::State& state) {
  OverLines(state, [](std::string_view line) { benchmark::DoNotOptimize(EntryStatusOf(line)); });
}
BENCHMARK(BM_EntryStatusOf);

void BM_EntrySizeOf(benchmark::State& state) {
  OverLines(state, [](std::string_view line) { benchmark::DoNotOptimize(EntrySizeOf(line)); });
}
BENCHMARK(BM_EntrySizeOf);

void BM_IsCountedEntry(benchmark::State& state) {
  OverLines(state, [](std::string_view line) { benchmark::DoNotOptimize(IsCountedEntry(line)); });
}
BENCHMARK(BM_IsCountedEntry);

void BM_StartsEntrySection(benchmark::State& state) {
  OverLines(state,
            [](std::string_view line) { benchmark::DoNotOptimize(StartsEntrySection(line)); });
}
BENCHMARK(BM_StartsEntrySection);

// What the status count does with each line: the test, then status and size of an entry.
void BM_CountLine(benchmark::State& state) {
  OverLines(state, [](std::string_view line) {
    if (!IsCountedEntry(line)) return;
    benchmark::DoNotOptimize(SlotOf(EntryStatusOf(line)));
    benchmark::DoNotOptimize(EntrySizeOf(line));
  });
}
BENCHMARK(BM_CountLine);

void BM_ContinuationFix(benchmark::State& state) {
  std::string scratch;
  OverLines(state, [&scratch](std::string_view line) {
    benchmark::DoNotOptimize(ContinuationFix(line, &scratch));
  });
}
BENCHMARK(BM_ContinuationFix);

}  // namespace
