#include "dos/published_file.h"

#include <gtest/gtest.h>

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class PublishedFileTest : public testing::Test {
 protected:
  PublishedFileTest() { memory_.PutFile("/run/HEADER.VRL", "old version\r\n", {}, 0640); }

  bool NoTemporaryLeft() {
    for (const std::string& path : memory_.Entries("/")) {
      if (path.find(kTempSuffix) != std::string::npos) return false;
    }
    return true;
  }

  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
  DosFs fs_{faulty_, clock_, DriveMap{}, "/run"};
};

TEST_F(PublishedFileTest, ReadersSeeTheOldVersionUntilClose) {
  auto file = fs_.Publish("header.vrl");
  file->Line("new version");
  EXPECT_EQ("old version\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ("", memory_.GetFile(std::string("/run/HEADER.VRL") + kTempSuffix));
  file->Close();
  EXPECT_EQ("new version\r\n", memory_.GetFile("/run/HEADER.VRL"));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/run/HEADER.VRL", &st));
  EXPECT_EQ(0640u, st.mode);  // the bits of the version it replaced
  EXPECT_TRUE(NoTemporaryLeft());
  file->Close();  // a second close does nothing
}

TEST_F(PublishedFileTest, DestructionPublishesWhatItHolds) {
  { fs_.Publish("HEADER.VRL")->Line("written before a stop"); }
  EXPECT_EQ("written before a stop\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, LeftoverOfAKilledRunIsWrittenOver) {
  memory_.PutFile(std::string("/run/HEADER.VRL") + kTempSuffix, "half of a killed run's file");
  auto file = fs_.Publish("HEADER.VRL");
  file->Line("fresh");
  file->Close();
  EXPECT_EQ("fresh\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, FailuresLeaveThePreviousVersion) {
  struct Case {
    const char* label;
    HostFault fault;
    bool close_explicitly;
  };
  const Case kCases[] = {
      {"disk full, closed", HostFault(HostOp::kWrite, ENOSPC).Allow(3), true},
      {"disk full, destroyed", HostFault(HostOp::kWrite, ENOSPC).Allow(3), false},
      {"rename refused, closed", HostFault(HostOp::kRename, EACCES), true},
      {"rename refused, destroyed", HostFault(HostOp::kRename, EACCES), false},
      {"close fails", HostFault(HostOp::kClose, EIO), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    {
      auto file = fs_.Publish("HEADER.VRL");
      file->Line("new version");
      if (c.close_explicitly) {
        EXPECT_THROW(file->Close(), UnforeseenError);
      }
    }
    EXPECT_EQ("old version\r\n", memory_.GetFile("/run/HEADER.VRL"));
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

TEST_F(PublishedFileTest, AFileWhoseWritingFailedIsNotPublished) {
  faulty_.Fail(HostFault(HostOp::kWrite, ENOSPC).Allow(100));
  {
    auto file = fs_.Publish("HEADER.VRL");
    EXPECT_THROW(file->Append(std::string(FileWriter::kBufferSize + 1, 'x')), UnforeseenError);
    faulty_.ClearFaults();  // even when the disk has room again by the time of the stop
  }
  EXPECT_EQ("old version\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, ALinkStaysALink) {
  memory_.PutFile("/www/LIST.TXT", "old listing");
  memory_.PutLink("/run/LIST.TXT", "/www/LIST.TXT");
  auto file = fs_.Publish("LIST.TXT");
  file->Line("new listing");
  file->Close();
  EXPECT_EQ("new listing\r\n", memory_.GetFile("/www/LIST.TXT"));
  std::string target;
  ASSERT_EQ(0, memory_.ResolveLinks("/run/LIST.TXT", &target));
  EXPECT_EQ("/www/LIST.TXT", target);
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, DiscardKeepsThePreviousVersion) {
  auto file = fs_.Publish("HEADER.VRL");
  file->Line("dropped");
  file->Discard();
  EXPECT_EQ("old version\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_TRUE(NoTemporaryLeft());
  EXPECT_THROW(file->Append("x"), UnforeseenError);
}

}  // namespace
