// The per-line work over whole DIR files: the line reader, the status count and the page
// writer (the listing section with and without the DIR file's rewrite), over the in-memory
// host and over a temporary folder of the real one. Reported in lines per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench_corpus.h"
#include "dirfile/status_count.h"
#include "dos/dos_fs.h"
#include "host/posix_host_fs.h"
#include "report/listing_body.h"
#include "screen/console.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

constexpr int kEntries = 20000;  // about 28,000 lines, 2.3 MB
constexpr char kDirPath[] = "C:\\BBS\\DIR1";
constexpr char kHeaderPath[] = "C:\\BBS\\VORLA\\DIR1.VRL";
constexpr char kBodyPath[] = "C:\\BBS\\ALLFILES";

const BenchCorpus& Corpus() {
  static const BenchCorpus corpus = MakeBenchCorpus(kEntries);
  return corpus;
}

std::string MarkerText() { return std::string("%") + kHeaderPath + "\r\n"; }

// One DIR file on drive C, over the in-memory host or in a temporary folder.
class Bed {
 public:
  explicit Bed(bool real) : clock_(1994, 3, 5, 2, 0, 0), memory_(clock_) {
    DriveMap drives;
    if (real) {
      char pattern[] = "/tmp/vorla-bench-XXXXXX";
      root_ = ::mkdtemp(pattern);
      host_ = &posix_;
    } else {
      root_ = "/bbs";
      memory_.PutDir(root_);
      host_ = &memory_;
    }
    host_->MakeDir(root_ + "/BBS");
    host_->MakeDir(root_ + "/BBS/VORLA");
    drives.roots['C' - 'A'] = root_;
    fs_ = std::make_unique<DosFs>(*host_, clock_, drives, root_);
  }
  ~Bed() {
    if (host_ == &posix_) {
      const std::string command = "rm -rf '" + root_ + "'";
      if (std::system(command.c_str()) != 0) std::abort();
    }
  }

  void PutDirFile(const std::string& bytes) {
    std::unique_ptr<FileWriter> out = fs_->Create(kDirPath);
    out->Append(bytes);
    out->Close();
  }
  DosFs& fs() { return *fs_; }

 private:
  FixedClock clock_;
  MemoryHostFs memory_;
  PosixHostFs posix_;
  HostFs* host_ = nullptr;
  std::string root_;
  std::unique_ptr<DosFs> fs_;
};

void SetLineRate(benchmark::State& state) {
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(Corpus().lines.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus().text.size()));
}

void BM_LineReader(benchmark::State& state) {
  Bed bed(state.range(0) != 0);
  bed.PutDirFile(Corpus().text);
  for (auto _ : state) {
    std::unique_ptr<LineReader> reader = bed.fs().OpenLines(kDirPath);
    std::string_view line;
    size_t n = 0;
    while (reader->Next(&line)) n += line.size();
    benchmark::DoNotOptimize(n);
    reader->Close();
  }
  SetLineRate(state);
}
BENCHMARK(BM_LineReader)->ArgName("real")->Arg(0)->Arg(1);

// The blocks of lines the listing pass takes.
void BM_LineBlocks(benchmark::State& state) {
  Bed bed(false);
  bed.PutDirFile(Corpus().text);
  std::string_view block[250];
  for (auto _ : state) {
    std::unique_ptr<LineReader> reader = bed.fs().OpenLines(kDirPath);
    size_t n = 0;
    while (const size_t got = reader->NextLines(block, 250)) n += block[got - 1].size();
    benchmark::DoNotOptimize(n);
    reader->Close();
  }
  SetLineRate(state);
}
BENCHMARK(BM_LineBlocks);

// The lines counted, not handed out (the listing plan).
void BM_SkipRest(benchmark::State& state) {
  Bed bed(false);
  bed.PutDirFile(Corpus().text);
  for (auto _ : state) {
    std::unique_ptr<LineReader> reader = bed.fs().OpenLines(kDirPath);
    benchmark::DoNotOptimize(reader->SkipRest());
    reader->Close();
  }
  SetLineRate(state);
}
BENCHMARK(BM_SkipRest);

void BM_CountDirStatus(benchmark::State& state) {
  Bed bed(state.range(0) != 0);
  bed.PutDirFile(Corpus().text);
  SilentDisplay display;
  Console console(display);
  for (auto _ : state) {
    DirCounters counters;
    CountDirStatus(bed.fs(), console, kDirPath, counters, false);
    benchmark::DoNotOptimize(counters);
  }
  SetLineRate(state);
}
BENCHMARK(BM_CountDirStatus)->ArgName("real")->Arg(0)->Arg(1);

Settings ListingSettings() {
  Settings settings;
  settings.build_listings = true;
  settings.banner = kProgramBanner;
  return settings;
}

// One directory's section into a fresh listing body.
void ListSection(Bed& bed, Console& console, const Settings& settings) {
  std::unique_ptr<FileWriter> body = bed.fs().Create(kBodyPath);
  int page_lines = 10;
  int64_t listing_page = 0;
  const ListingSectionArgs args{kDirPath, kHeaderPath, 1, body.get()};
  benchmark::DoNotOptimize(
      WriteListingSection(bed.fs(), console, settings, args, &page_lines, &listing_page));
  body->Close();
}

// A maintained DIR file listed into a body file: the page writer (the steady run).
void BM_ListMaintained(benchmark::State& state) {
  Bed bed(state.range(0) != 0);
  bed.PutDirFile(MarkerText() + Corpus().text);
  SilentDisplay display;
  Console console(display);
  const Settings settings = ListingSettings();
  for (auto _ : state) {
    ListSection(bed, console, settings);
  }
  SetLineRate(state);
}
BENCHMARK(BM_ListMaintained)->ArgName("real")->Arg(0)->Arg(1);

// A DIR file without its marker line: backed up, listed and rewritten (the first run).
void BM_ListAndRewrite(benchmark::State& state) {
  Bed bed(state.range(0) != 0);
  SilentDisplay display;
  Console console(display);
  const Settings settings = ListingSettings();
  for (auto _ : state) {
    state.PauseTiming();
    bed.PutDirFile(Corpus().text);
    state.ResumeTiming();
    ListSection(bed, console, settings);
  }
  SetLineRate(state);
}
BENCHMARK(BM_ListAndRewrite)->ArgName("real")->Arg(0)->Arg(1);

}  // namespace
