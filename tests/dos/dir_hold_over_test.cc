#include "dos/dir_hold_over.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_fs.h"
#include "host/posix_host_fs.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {

constexpr char kMaintained[] = "%VORLA\\DIR1.VRL\r\nFILE1.ZIP  1234  01-02-93  First\r\n";
constexpr char kOld[] = "HEADER LINE\r\nFILE1.ZIP  1234  01-02-93  First\r\n";
constexpr char kUpload[] = "NEWUP.ZIP     1  12-24-26  x\r\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a run finds beside a DIR file that an earlier run replaced: the old file under its
// hold-over name, holding what a node wrote to it after the replace.
class DirHoldOverTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path();
    path_ = dir_ + "/DIR1";
    held_ = DirHoldOvers::NameFor(path_, sizeof kOld - 1);
  }
  std::unique_ptr<DosFs> Fs() {
    auto fs = std::make_unique<DosFs>(host_, clock_, DriveMap{}, dir_);
    fs->SetHeldOpenWait(std::chrono::milliseconds(100));
    return fs;
  }

  TempFolder folder_;
  std::string dir_, path_, held_;
  PosixHostFs host_;
  FixedClock clock_{2026, 12, 23, 21, 30, 4};
};

TEST_F(DirHoldOverTest, WhatANodeWroteAfterTheReplaceIsCarriedInAndTheNameGoes) {
  WriteFile(path_, kMaintained);
  WriteFile(held_, std::string(kOld) + kUpload);
  auto fs = Fs();
  fs->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(std::string(kMaintained) + kUpload, ReadFile(path_));
  EXPECT_EQ((std::vector<std::string>{"DIR1"}), Names(dir_));
  EXPECT_TRUE(fs->hold_overs().Finish().empty());
}

// A DIR file shared by a link inside the board is replaced beside the file the link leads
// to; its old file's hold-over is named beside the name the directory list gives, where the
// next run looks, and what it holds goes into the file the link leads to.
TEST_F(DirHoldOverTest, TheHoldOverOfADirFileReachedThroughALinkIsCarriedIntoItsTarget) {
  std::filesystem::create_directories(dir_ + "/sub");
  const std::string real = dir_ + "/sub/REAL1";
  WriteFile(real, kMaintained);
  std::filesystem::create_symlink("sub/REAL1", path_);
  WriteFile(held_, std::string(kOld) + kUpload);
  auto fs = Fs();
  fs->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(std::string(kMaintained) + kUpload, ReadFile(real));
  EXPECT_EQ((std::vector<std::string>{"DIR1", "sub"}), Names(dir_));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
}

TEST_F(DirHoldOverTest, ASecondNameOfTheDirFileItselfIsRemovedWithNothingCarried) {
  // A run stopped between giving the old file its name and the replace.
  WriteFile(path_, kOld);
  ASSERT_EQ(0, ::link(path_.c_str(), held_.c_str()));
  auto fs = Fs();
  fs->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(kOld, ReadFile(path_));
  EXPECT_EQ((std::vector<std::string>{"DIR1"}), Names(dir_));
}

TEST_F(DirHoldOverTest, OneANodeStillWritesIsCarriedAndKeptUnderItsNewCount) {
  WriteFile(path_, kMaintained);
  WriteFile(held_, std::string(kOld) + kUpload);
  const int node = ::open(held_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(node, 0);
  auto fs = Fs();
  fs->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(std::string(kMaintained) + kUpload, ReadFile(path_));
  const auto started = std::chrono::steady_clock::now();
  const std::vector<DirHoldOvers::StillWritten> still = fs->hold_overs().Finish();
  ASSERT_EQ(1u, still.size());
  EXPECT_EQ("DIR1", still[0].dos_path);
  EXPECT_TRUE(still[0].kept);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(90));
  const std::string recounted = DirHoldOvers::NameFor(path_, sizeof kOld - 1 + sizeof kUpload - 1);
  EXPECT_EQ((std::vector<std::string>{"DIR1", recounted.substr(dir_.size() + 1)}), Names(dir_));

  // Written to after the run; the next run, with the node gone, carries that in too.
  ASSERT_EQ(static_cast<ssize_t>(sizeof kUpload - 1), ::write(node, kUpload, sizeof kUpload - 1));
  ::close(node);
  fs.reset();
  auto next = Fs();
  next->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(std::string(kMaintained) + kUpload + kUpload, ReadFile(path_));
  EXPECT_EQ((std::vector<std::string>{"DIR1"}), Names(dir_));
}

TEST_F(DirHoldOverTest, OtherNamesAreLeftAlone) {
  WriteFile(path_, kMaintained);
  for (const char* name : {"DIR1$HELD$", "DIR1$HELDx1$", "DIR1$HELD12", "DIR10$HELD3$"})
    WriteFile(dir_ + "/" + name, kUpload);
  auto fs = Fs();
  fs->hold_overs().TakeOver("DIR1");
  EXPECT_EQ(kMaintained, ReadFile(path_));
  EXPECT_EQ(5u, Names(dir_).size());
}

}  // namespace
