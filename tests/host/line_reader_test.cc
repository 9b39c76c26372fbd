#include "host/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

// A file that hands out its bytes at most `chunk` at a time, so every line end falls on a
// block edge somewhere.
class TrickleFile : public HostFile {
 public:
  TrickleFile(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  int Read(char* buf, size_t n, size_t* got) override {
    *got = std::min({n, chunk_, bytes_.size() - pos_});
    std::memcpy(buf, bytes_.data() + pos_, *got);
    pos_ += *got;
    ++reads_;
    return 0;
  }
  int Write(const char*, size_t) override { return EBADF; }
  int ReadAt(uint64_t, char*, size_t, size_t*) override { return EBADF; }
  int WriteAt(uint64_t, const char*, size_t) override { return EBADF; }
  int Size(uint64_t* size) override {
    *size = bytes_.size();
    return 0;
  }
  int Sync() override { return 0; }
  int Close() override { return 0; }
  int reads() const { return reads_; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
  int reads_ = 0;
};

std::vector<std::string> ReadAll(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(&line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderTest, SplitsAtEveryKindOfLineEndWhereverTheBlocksEnd) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
    uint64_t consumed;
  };
  const Case kCases[] = {
      {"empty file", "", {}, 0},
      {"no line end", "ABC", {"ABC"}, 3},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}, 6},
      {"lone LF", "A\nB", {"A", "B"}, 3},
      {"lone CR", "A\rB\r", {"A", "B"}, 4},
      {"CR CR LF", "A\r\r\nB", {"A", "", "B"}, 5},
      {"LF CR", "A\n\rB", {"A", "", "B"}, 4},
      {"empty lines", "\r\n\r\n", {"", ""}, 4},
      {"byte 26 ends the text",
       "A\r\nB\x1a"
       "C\r\n",
       {"A", "B"},
       4},
      {"byte 26 after a line end", "A\r\n\x1a", {"A"}, 3},
      {"byte 26 first",
       "\x1a"
       "ABC",
       {},
       0},
      {"NUL is a byte", std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}, 5},
      {"high bytes", "\xcd\xba\r\n", {"\xcd\xba"}, 4},
  };
  for (const Case& c : kCases) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, LineReader::kBlockSize}) {
      SCOPED_TRACE(testing::Message() << c.label << ", reads of " << chunk);
      LineReader reader(std::make_unique<TrickleFile>(c.bytes, chunk), "test");
      EXPECT_EQ(c.lines, ReadAll(reader));
      EXPECT_EQ(c.consumed, reader.consumed());
      std::string_view line;
      EXPECT_FALSE(reader.Next(&line));  // stays at the end
      // Skipped rather than read, from the start or after the first line: the same lines.
      for (const bool first_read : {false, true}) {
        LineReader skipper(std::make_unique<TrickleFile>(c.bytes, chunk), "test");
        const uint64_t read = first_read && skipper.Next(&line) ? 1 : 0;
        EXPECT_EQ(c.lines.size(), read + skipper.SkipRest());
        EXPECT_EQ(c.consumed, skipper.consumed());
        EXPECT_EQ(0u, skipper.SkipRest());
      }
    }
  }
}

// The lines of a text as the rules have them, one byte at a time: what the reader's
// scans of many bytes at once must agree with.
std::vector<std::string> ReferenceLines(const std::string& bytes, uint64_t* consumed) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  size_t i = 0;
  for (; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  *consumed = i;
  return lines;
}

TEST(LineReaderTest, AgreesWithTheRulesWhereverLineEndsFallInTheScannedBytes) {
  // Lines of 0 to 140 bytes ended by every kind of line end, so that line ends, CR LF pairs
  // and the byte 26 fall on every place of the 64-byte pieces and of the reads.
  const std::string kEnds[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    uint32_t r = seed;
    const auto next = [&r](uint32_t n) {
      r = r * 1103515245u + 12345u;
      return (r >> 8) % n;
    };
    std::string bytes;
    while (bytes.size() < 3000 + 500 * seed) {
      bytes += std::string(next(141), static_cast<char>('a' + next(26)));
      bytes += kEnds[next(5)];
    }
    if (seed % 3 == 0) bytes.insert(bytes.size() - next(200) - 1, "\x1a");
    if (seed % 4 == 1) bytes += "no line end";
    uint64_t consumed = 0;
    const std::vector<std::string> expected = ReferenceLines(bytes, &consumed);
    for (size_t chunk : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}, SIZE_MAX}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", reads of " << chunk);
      LineReader reader(std::make_unique<TrickleFile>(bytes, chunk), "test");
      EXPECT_EQ(expected, ReadAll(reader));
      EXPECT_EQ(consumed, reader.consumed());
      for (size_t max : {size_t{1}, size_t{7}, size_t{250}}) {
        LineReader blocks(std::make_unique<TrickleFile>(bytes, chunk), "test");
        std::vector<std::string_view> block(max);
        std::vector<std::string> got;
        while (const size_t n = blocks.NextLines(block.data(), max)) {
          for (size_t k = 0; k < n; ++k) got.emplace_back(block[k]);
        }
        EXPECT_EQ(expected, got) << "blocks of " << max;
        EXPECT_EQ(consumed, blocks.consumed());
      }
      for (size_t first : {size_t{0}, size_t{1}, size_t{17}}) {
        LineReader skipper(std::make_unique<TrickleFile>(bytes, chunk), "test");
        std::string_view line;
        size_t read = 0;
        while (read < first && skipper.Next(&line)) ++read;
        EXPECT_EQ(expected.size(), read + skipper.SkipRest()) << "after " << first;
        EXPECT_EQ(consumed, skipper.consumed());
      }
    }
  }
}

TEST(LineReaderTest, HandlesLinesAcrossAndBeyondTheBlock) {
  // A CR as the last byte of the first block with its LF in the next, then a line much
  // longer than a block.
  std::string first(LineReader::kBlockSize - 1, 'a');
  std::string longest(3 * LineReader::kBlockSize + 5, 'b');
  std::string bytes = first + "\r\n" + longest + "\r" + "tail";
  LineReader reader(std::make_unique<TrickleFile>(bytes, LineReader::kBlockSize), "test");
  EXPECT_EQ((std::vector<std::string>{first, longest, "tail"}), ReadAll(reader));
  EXPECT_EQ(bytes.size(), reader.consumed());
}

TEST(LineReaderTest, BlocksOfLinesStayValidTogether) {
  // Lines of every length, a CR LF split over reads, a block larger than the buffer, and a
  // byte 26 in the middle of the last block.
  std::vector<std::string> expected;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) {
    expected.emplace_back(static_cast<size_t>(i % 97), static_cast<char>('A' + i % 26));
    if (i % 700 == 5) expected.back() += std::string(LineReader::kBlockSize / 3, 'x');
    bytes += expected.back() + (i % 3 == 0 ? "\n" : "\r\n");
  }
  bytes +=
      "last\x1a"
      "not read\r\n";
  expected.emplace_back("last");
  for (size_t chunk : {size_t{7}, size_t{4096}, SIZE_MAX}) {
    for (size_t max : {size_t{1}, size_t{250}, size_t{5000}}) {
      SCOPED_TRACE(testing::Message() << "reads of " << chunk << ", blocks of " << max);
      LineReader reader(std::make_unique<TrickleFile>(bytes, chunk), "test");
      std::vector<std::string_view> block(max);
      std::vector<std::string> got;
      while (const size_t n = reader.NextLines(block.data(), max)) {
        ASSERT_LE(n, max);
        for (size_t k = 0; k < n; ++k) got.emplace_back(block[k]);  // after the whole block
      }
      EXPECT_EQ(expected, got);
      EXPECT_EQ(bytes.size() - 11, reader.consumed());  // up to the byte 26
    }
  }
}

TEST(LineReaderTest, ReadsWholeBlocksNotLines) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += "FILE" + std::to_string(i) + ".ZIP  12345  01-02-93  x\r\n";
  auto file = std::make_unique<TrickleFile>(bytes, SIZE_MAX);
  TrickleFile* raw = file.get();
  LineReader reader(std::move(file), "test");
  EXPECT_EQ(20000u, ReadAll(reader).size());
  EXPECT_LE(raw->reads(), static_cast<int>(bytes.size() / LineReader::kBlockSize) + 2);
}

TEST(LineReaderTest, LoneCrFileIsReadInLinearTime) {
  // Without a single LF the search for one must not rescan the block for every line.
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "ENTRY LINE\r";
  LineReader reader(std::make_unique<TrickleFile>(bytes, SIZE_MAX), "test");
  size_t n = 0;
  std::string_view line;
  while (reader.Next(&line)) {
    ASSERT_EQ("ENTRY LINE", line);
    ++n;
  }
  EXPECT_EQ(200000u, n);
}

TEST(LineReaderTest, ReadFailureThrowsWithTheRunsNumber) {
  FixedClock clock(1993, 5, 1, 12, 0, 0);
  MemoryHostFs memory(clock);
  memory.PutFile("/d/f", "A\r\nB\r\n");
  FaultyHostFs faulty(memory);
  faulty.Fail(HostFault(HostOp::kRead, EIO));
  std::unique_ptr<HostFile> file;
  ASSERT_EQ(0, faulty.Open("/d/f", OpenMode::kRead, 0, &file));
  LineReader reader(std::move(file), "/d/f");
  std::string_view line;
  try {
    reader.Next(&line);
    FAIL() << "no error";
  } catch (const UnforeseenError& e) {
    EXPECT_EQ(kErrDeviceIo, e.number);
  }
}

}  // namespace

TEST(LineReaderTest, ALineLongerThanItsViewIsCutAndSkippedInBoundedMemory) {
  const std::string huge(20 * 1024 * 1024 + 7, 'x');
  const std::string text = "first\r\n" + huge + "\r\nafter\r\n" + huge + "\x1A" + "tail";
  for (size_t chunk : {size_t{1} << 30, size_t{4093}}) {
    SCOPED_TRACE(chunk);
    LineReader reader(std::make_unique<TrickleFile>(text, chunk), "T");
    std::string_view line;
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ("first", line);
    EXPECT_FALSE(reader.last_cut());
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(LineReader::kMaxLineView, line.size());
    ASSERT_TRUE(reader.last_cut());
    EXPECT_EQ(7u, reader.last_cut()->offset);
    EXPECT_EQ(huge.size(), reader.last_cut()->length);
    // The rest in blocks (a block may end early, at the buffer's end): "after", then the
    // second long line, cut where it lies.
    std::string_view block[4];
    std::vector<size_t> lengths;
    std::vector<std::pair<size_t, CutLine>> cuts;
    while (const size_t n = reader.NextLines(block, 4)) {
      for (const auto& [index, cut] : reader.block_cuts())
        cuts.emplace_back(lengths.size() + index, cut);
      if (lengths.empty()) {
        EXPECT_EQ("after", block[0]);
      }
      for (size_t k = 0; k < n; ++k) lengths.push_back(block[k].size());
    }
    EXPECT_EQ((std::vector<size_t>{5, LineReader::kMaxLineView}), lengths);
    ASSERT_EQ(1u, cuts.size());
    EXPECT_EQ(1u, cuts[0].first);
    EXPECT_EQ(7 + huge.size() + 2 + 7, cuts[0].second.offset);
    EXPECT_TRUE(reader.text_ended());
    EXPECT_EQ(text.size() - 5, reader.consumed());  // the byte 26's offset
    EXPECT_LE(reader.buffer_size(), 2 * LineReader::kMaxLineView);
  }
}
