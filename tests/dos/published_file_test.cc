#include "dos/published_file.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class PublishedFileTest : public testing::Test {
 protected:
  PublishedFileTest() { memory_.PutFile("/run/HEADER.VRL", "old version\r\n", {}, 0640); }

  // The temporary files under /, with their bytes.
  std::map<std::string, std::string> Temporaries() {
    std::map<std::string, std::string> out;
    for (const std::string& path : memory_.Entries("/")) {
      if (path.find(kTempSuffix) != std::string::npos) out[path] = *memory_.GetFile(path);
    }
    return out;
  }
  bool NoTemporaryLeft() { return Temporaries().empty(); }

  uint64_t InodeOf(const std::string& path) {
    HostStat st;
    EXPECT_EQ(0, memory_.Stat(path, &st)) << path;
    return st.inode;
  }

  void PublishText(std::string_view name, std::string_view text) {
    auto file = fs_.Publish(name);
    file->Append(text);
    file->Close();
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
  file->Close();              // a second close does nothing
  // The old version is the folder's spare until the end of the run.
  const std::map<std::string, std::string> spare = {
      {std::string("/run/HEADER.VRL") + kTempSuffix, "old version\r\n"}};
  EXPECT_EQ(spare, Temporaries());
  fs_.RemoveSpares();
  EXPECT_TRUE(NoTemporaryLeft());
}

// A file not closed (a stop on the way) is not published: the previous version stays, as a
// killed run leaves it.
TEST_F(PublishedFileTest, DestructionWithoutCloseKeepsThePreviousVersion) {
  memory_.PutFile("/run/HEADER.VRL", "the previous version\r\n");
  { fs_.Publish("HEADER.VRL")->Line("written before a stop"); }
  EXPECT_EQ("the previous version\r\n", memory_.GetFile("/run/HEADER.VRL"));
  { fs_.Publish("NEW.VRL")->Line("written before a stop"); }
  EXPECT_FALSE(memory_.Exists("/run/NEW.VRL"));
  fs_.RemoveSpares();
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, LeftoverOfAKilledRunIsWrittenOver) {
  memory_.PutFile(std::string("/run/HEADER.VRL") + kTempSuffix, "half of a killed run's file");
  auto file = fs_.Publish("HEADER.VRL");
  file->Line("fresh");
  file->Close();
  EXPECT_EQ("fresh\r\n", memory_.GetFile("/run/HEADER.VRL"));
  fs_.RemoveSpares();
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(PublishedFileTest, FailuresLeaveThePreviousVersion) {
  struct Case {
    const char* label;
    std::vector<HostFault> faults;
    bool close_explicitly;
  };
  const HostFault kPlaceRefused[] = {HostFault(HostOp::kExchange, EACCES),
                                     HostFault(HostOp::kRename, EACCES)};
  const Case kCases[] = {
      {"disk full, closed", {HostFault(HostOp::kWrite, ENOSPC).Allow(3)}, true},
      {"disk full, destroyed", {HostFault(HostOp::kWrite, ENOSPC).Allow(3)}, false},
      {"swap and rename refused, closed",
       {std::begin(kPlaceRefused), std::end(kPlaceRefused)},
       true},
      {"swap and rename refused, destroyed",
       {std::begin(kPlaceRefused), std::end(kPlaceRefused)},
       false},
      {"close fails", {HostFault(HostOp::kClose, EIO)}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    faulty_.ClearFaults();
    for (const HostFault& f : c.faults) faulty_.Fail(f);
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

TEST_F(PublishedFileTest, ALinkIntoTheBoardStaysALinkOneOutOfItIsReplaced) {
  memory_.PutFile("/run/www/LIST.TXT", "old listing");
  memory_.PutLink("/run/LIST.TXT", "www/LIST.TXT");
  memory_.PutFile("/www/MENU.TXT", "outside");
  memory_.PutLink("/run/MENU.TXT", "/www/MENU.TXT");
  memory_.PutLink("/run/GONE.TXT", "/www/GONE.TXT");  // leading nowhere
  for (const char* name : {"LIST.TXT", "MENU.TXT", "GONE.TXT"}) {
    auto file = fs_.Publish(name);
    file->Line("new listing");
    file->Close();
  }
  EXPECT_EQ("new listing\r\n", memory_.GetFile("/run/www/LIST.TXT"));
  std::string target;
  ASSERT_EQ(0, memory_.FollowLink("/run/LIST.TXT", &target));
  EXPECT_EQ("/run/www/LIST.TXT", target);
  // Out of the board the link gives way to the file, and what it led to stays as it was.
  for (const char* name : {"/run/MENU.TXT", "/run/GONE.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ("new listing\r\n", memory_.GetFile(name));
    ASSERT_EQ(0, memory_.FollowLink(name, &target));
    EXPECT_EQ(name, target);
  }
  EXPECT_EQ("outside", memory_.GetFile("/www/MENU.TXT"));
  EXPECT_FALSE(memory_.Exists("/www/GONE.TXT"));
  fs_.RemoveSpares();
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

// The old version of a replaced file becomes its folder's spare, and the next file replaced
// in that folder is written into it in place: its blocks are reused, not freed.
TEST_F(PublishedFileTest, TheNextReplacedFileIsWrittenIntoTheSpare) {
  memory_.PutFile("/run/DIR2.VRL", "second header, old, and longer than the new one\r\n", {}, 0600);
  memory_.PutFile("/run/DIR3.VRL", "3\r\n");
  const uint64_t old_first = InodeOf("/run/HEADER.VRL");
  const uint64_t old_second = InodeOf("/run/DIR2.VRL");
  PublishText("HEADER.VRL", "first header, new\r\n");
  EXPECT_EQ(0, faulty_.calls(HostOp::kWriteBack));  // a new file: nothing old lies under it
  PublishText("DIR2.VRL", "second, new\r\n");
  EXPECT_EQ(old_first, InodeOf("/run/DIR2.VRL"));
  // What lies over the spare's old bytes is sent to the disk before it takes its place.
  EXPECT_EQ(1, faulty_.calls(HostOp::kWriteBack));
  PublishText("DIR3.VRL", "third header, new, longer than the old one\r\n");
  EXPECT_EQ(old_second, InodeOf("/run/DIR3.VRL"));

  EXPECT_EQ("first header, new\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ("second, new\r\n", memory_.GetFile("/run/DIR2.VRL"));
  EXPECT_EQ("third header, new, longer than the old one\r\n", memory_.GetFile("/run/DIR3.VRL"));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/run/DIR2.VRL", &st));
  EXPECT_EQ(0600u, st.mode);  // its own bits, not those of the spare's old version
  // One spare, the last old version, under the temporary name of the first file published
  // in the folder (swapped in place, never renamed); none once the run is over.
  const std::map<std::string, std::string> spare = {
      {std::string("/run/HEADER.VRL") + kTempSuffix, "3\r\n"}};
  EXPECT_EQ(0, faulty_.calls(HostOp::kRename));
  EXPECT_EQ(spare, Temporaries());
  fs_.RemoveSpares();
  EXPECT_TRUE(NoTemporaryLeft());
}

// A caller being shown the old version keeps reading it whole: that spare is not written.
TEST_F(PublishedFileTest, ASpareSomebodyHoldsOpenIsNotReused) {
  memory_.PutFile("/run/DIR2.VRL", "second, old\r\n");
  std::unique_ptr<HostFile> reader;
  ASSERT_EQ(0, memory_.Open("/run/HEADER.VRL", OpenMode::kRead, 0, &reader));
  PublishText("HEADER.VRL", "first, new\r\n");
  PublishText("DIR2.VRL", "second, new\r\n");
  char buf[64];
  size_t got = 0;
  ASSERT_EQ(0, reader->Read(buf, sizeof buf, &got));
  EXPECT_EQ("old version\r\n", std::string(buf, got));
  EXPECT_EQ("first, new\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ("second, new\r\n", memory_.GetFile("/run/DIR2.VRL"));
  const std::map<std::string, std::string> spare = {
      {std::string("/run/DIR2.VRL") + kTempSuffix, "second, old\r\n"}};
  EXPECT_EQ(spare, Temporaries());
}

// A file that keeps its old version beside it: each run writes the new version into the
// version before the one in place, and leaves the one it replaces there for the next run.
TEST_F(PublishedFileTest, AFileKeepingItsOldVersionBesideItIsWrittenIntoThatVersion) {
  const std::string kept = std::string("/run/HEADER.VRL") + kTempSuffix;
  const auto publish = [&](DosFs& fs, const std::string& text) {
    auto file = fs.Publish("HEADER.VRL", DosFs::OldVersion::kKeptBeside);
    file->Append(text);
    file->Close();
  };
  const uint64_t first = InodeOf("/run/HEADER.VRL");
  publish(fs_, "second version, longer\r\n");  // nothing beside it yet: a new file
  fs_.RemoveSpares();
  EXPECT_EQ("old version\r\n", memory_.GetFile(kept));  // not the folder's spare
  EXPECT_EQ(first, InodeOf(kept));

  DosFs next_run{faulty_, clock_, DriveMap{}, "/run"};
  const uint64_t second = InodeOf("/run/HEADER.VRL");
  publish(next_run, "third\r\n");
  EXPECT_EQ("third\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ(first, InodeOf("/run/HEADER.VRL"));  // written into the version before
  EXPECT_EQ("second version, longer\r\n", memory_.GetFile(kept));
  EXPECT_EQ(second, InodeOf(kept));
  // Only an older version of the same file lies under its name: nothing is sent early.
  EXPECT_EQ(0, faulty_.calls(HostOp::kWriteBack));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/run/HEADER.VRL", &st));
  EXPECT_EQ(0640u, st.mode);

  // A caller still reading the kept version keeps it whole: a new file takes its name.
  std::unique_ptr<HostFile> reader;
  ASSERT_EQ(0, memory_.Open(kept, OpenMode::kRead, 0, &reader));
  DosFs third_run{faulty_, clock_, DriveMap{}, "/run"};
  publish(third_run, "fourth\r\n");
  char buf[64];
  size_t got = 0;
  ASSERT_EQ(0, reader->Read(buf, sizeof buf, &got));
  EXPECT_EQ("second version, longer\r\n", std::string(buf, got));
  EXPECT_EQ("fourth\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ("third\r\n", memory_.GetFile(kept));
}

TEST(PublishedFileFallbackTest, WhereNoSpareCanBeKeptTheNewVersionIsRenamedIntoPlace) {
  struct Case {
    const char* label;
    bool exchange;
    std::optional<HostFault> fault;
  };
  const Case kCases[] = {
      {"names cannot be swapped", false, std::nullopt},
      {"nobody can tell who holds a spare", true, HostFault(HostOp::kCheckUnshared, EINVAL)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    FixedClock clock{2024, 3, 9, 13, 45, 51};
    MemoryHostFs memory{clock};
    FaultyHostFs faulty{memory};
    DosFs fs{faulty, clock, DriveMap{}, "/run"};
    memory.set_exchange(c.exchange);
    if (c.fault) faulty.Fail(*c.fault);
    for (const char* name : {"A.VRL", "B.VRL", "C.VRL"}) {
      memory.PutFile(std::string("/run/") + name, "old");
    }
    for (const char* name : {"A.VRL", "B.VRL", "C.VRL"}) {
      auto file = fs.Publish(name);
      file->Append(std::string(name) + " new");
      file->Close();
      EXPECT_EQ(std::string(name) + " new", memory.GetFile(std::string("/run/") + name));
    }
    // Once the folder is known for it, nothing is left behind even before the run's end.
    for (const std::string& path : memory.Entries("/run")) {
      EXPECT_EQ(std::string::npos, path.find(kTempSuffix)) << path;
    }
  }
}

// The old version of a file published in this run is not kept as a spare: a later file
// would take that identity, which the run may have noted as one of its own.
TEST_F(PublishedFileTest, AFilePublishedTwiceLeavesNoSpareOfItsFirstVersion) {
  memory_.PutFile("/run/DIR2.VRL", "second, old\r\n");
  PublishText("HEADER.VRL", "first\r\n");
  const uint64_t first_version = InodeOf("/run/HEADER.VRL");
  PublishText("HEADER.VRL", "second\r\n");
  PublishText("DIR2.VRL", "dir2, new\r\n");
  EXPECT_NE(first_version, InodeOf("/run/DIR2.VRL"));
  EXPECT_EQ("second\r\n", memory_.GetFile("/run/HEADER.VRL"));
  EXPECT_EQ("dir2, new\r\n", memory_.GetFile("/run/DIR2.VRL"));
}

TEST_F(PublishedFileTest, ANewFileIsNotWrittenIntoTheSpare) {
  memory_.set_umask(027);
  PublishText("HEADER.VRL", "replaced\r\n");
  const uint64_t spare = InodeOf(std::string("/run/HEADER.VRL") + kTempSuffix);
  PublishText("NEW.VRL", "new\r\n");
  EXPECT_NE(spare, InodeOf("/run/NEW.VRL"));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/run/NEW.VRL", &st));
  EXPECT_EQ(0640u, st.mode);
  EXPECT_EQ("new\r\n", memory_.GetFile("/run/NEW.VRL"));
}

TEST_F(PublishedFileTest, AFailureWritingTheSpareLeavesThePreviousVersion) {
  memory_.PutFile("/run/DIR2.VRL", "second, old\r\n");
  PublishText("HEADER.VRL", "first, new\r\n");
  for (HostOp op : {HostOp::kTruncate, HostOp::kWrite}) {
    faulty_.ClearFaults();
    faulty_.Fail(HostFault(op, EIO));
    EXPECT_THROW(PublishText("DIR2.VRL", "second, new\r\n"), UnforeseenError);
    EXPECT_EQ("second, old\r\n", memory_.GetFile("/run/DIR2.VRL"));
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

}  // namespace
