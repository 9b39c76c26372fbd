/*
 * Reads and writes a file of 26 records, 96 bytes each of one letter, through a RandomFile opened
 * on a fault-injecting layer over an in-memory file system. A hook on that layer counts the
 * positioned reads that reach the host, so the tests can tell bytes served from the window from
 * bytes fetched anew.
 */
#include "host/random_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class RandomFileTest : public testing::Test {
 protected:
  RandomFileTest() {
    std::string records;
    for (char c = 'a'; c <= 'z'; ++c) records += std::string(96, c);
    memory_.PutFile("/list", records);
    faulty_.SetHook([this](HostOp op, const std::string&) {
      if (op == HostOp::kReadAt) ++reads_;
    });
    std::unique_ptr<HostFile> host_file;
    EXPECT_EQ(0, faulty_.Open("/list", OpenMode::kReadWrite, 0644, &host_file));
    file_ = std::make_unique<RandomFile>(std::move(host_file), "/list");
  }
  // The buffer starts as '?' and is cut to the count ReadAt returns, so a short read gives a
  // shorter string and an unfilled byte would show.
  std::string Read(uint64_t offset, size_t n) {
    std::string bytes(n, '?');
    bytes.resize(file_->ReadAt(offset, bytes.data(), n));
    return bytes;
  }

  FixedClock clock_{2026, 3, 14, 2, 30, 0};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
  std::unique_ptr<RandomFile> file_;
  int reads_ = 0;
};

TEST_F(RandomFileTest, RecordsReadOneByOneCostOneReadOfTheFile) {
  for (int n = 0; n < 26; ++n) {
    EXPECT_EQ(std::string(96, static_cast<char>('a' + n)), Read(n * 96, 96));
  }
  // Checked before the read at the end of the file, which may go to the host again.
  EXPECT_EQ(1, reads_);
  EXPECT_EQ("", Read(26 * 96, 96));  // the end of the file, as it is now
}

TEST_F(RandomFileTest, WhatIsWrittenOrAppendedIsReadBack) {
  ASSERT_EQ("bbbb", Read(96, 4));
  file_->WriteAt(97, "XY");  // inside what was read
  EXPECT_EQ("bXYb", Read(96, 4));
  file_->WriteAt(26 * 96, std::string(10, 'z'));  // past the end
  EXPECT_EQ("zzzzzzzzzz", Read(26 * 96, 96));
  std::string bytes = *memory_.GetFile("/list");
  bytes[96] = 'Q';  // written by another process: seen once the window is read again
  memory_.PutFile("/list", bytes);
  // The file now ends at 26 * 96 + 10 = 2506, so asking for 4000 bytes gives 2506.
  EXPECT_EQ(26u * 96 + 10, Read(0, 4000).size());
  EXPECT_EQ("QXYb", Read(96, 4));
}

}  // namespace
