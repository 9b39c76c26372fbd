/*
 * Runs RunLog against an in-memory host and checks the file it leaves byte for byte. The log
 * consists of 64-byte records, 62 bytes of text and a CR LF, and a run opens with two of them: a
 * rule of dashes and the start time. One test varies the log found beforehand; the other follows a
 * run to its normal end.
 */
#include "conference/run_log.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class RunLogTest : public testing::Test {
 protected:
  FixedClock clock_{2026, 12, 22, 9, 5, 7};
  MemoryHostFs host_{clock_};
  DosFs fs_{host_, clock_, DriveMap{}, "/bbs"};

  void SetUp() override { host_.PutDir("/bbs"); }
  std::string Log() { return host_.GetFile("/bbs/VORLA.LOG").value_or("<missing>"); }
};

// The first record a run writes, for logs of every shape: a trailing partial record rounds
// to the nearest record number, a half to the even one.
TEST_F(RunLogTest, FirstRecordAfterAnExistingLog) {
  // `first` counts from 1 and is length / 64 + 1, rounded: 100 gives 2.56 and so 3, 96 gives 2.5
  // and so 2, 160 gives 3.5 and so 4.
  struct Case {
    size_t length;
    int64_t first;
  };
  const Case kCases[] = {{0, 1},  {64, 2}, {640, 11}, {100, 3}, {95, 2},
                         {97, 3}, {32, 2}, {96, 2},   {160, 4}, {1, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes");
    host_.PutFile("/bbs/VORLA.LOG", std::string(c.length, 'o'));
    RunLog log;
    log.StartRunLog(fs_, clock_, "VORLA.LOG");
    EXPECT_EQ(c.first + 2, log.LogRecordNumber());
    log.Close();
    const std::string bytes = Log();
    const size_t at = static_cast<size_t>(c.first - 1) * kLogRecordSize;
    ASSERT_EQ(at + 2 * kLogRecordSize, bytes.size());
    EXPECT_EQ(std::string(61, '-') + " \r\n", bytes.substr(at, 64));
    EXPECT_EQ(0u, bytes.compare(at + 64, 30, "     VORLA v:3.60 : Started at"));
    // For 96 bytes the new records start at byte 64 and replace the old tail; for 100 they start
    // at 128, so all 100 old bytes stay.
    EXPECT_EQ(std::string(std::min(at, c.length), 'o'), bytes.substr(0, std::min(at, c.length)));
  }
}

TEST_F(RunLogTest, EntriesArePaddedOrCutTo62Bytes) {
  RunLog log;
  log.StartRunLog(fs_, clock_, "VORLA.LOG");
  log.LogConferenceEvent(clock_, "ABCDEFGHIJKLMN", 1);
  clock_.Advance(61);
  log.LogConferenceEvent(clock_, "ABCDEFGHIJKLMN", 2);
  // The prefix takes 25 bytes, which leaves 37 for the path: it is cut inside its third folder
  // name.
  log.LogMissingFile("C:\\PCB\\VERYLONGFOLDERNAME\\ANOTHERLONGFOLDER\\DIR123      ");
  log.LogNormalEnd(clock_);
  EXPECT_FALSE(log.is_open());
  const std::string bytes = Log();
  ASSERT_EQ(7u * 64, bytes.size());
  const char* kTexts[] = {
      "-------------------------------------------------------------",
      "     VORLA v:3.60 : Started at 09:05:07 on 12-22-2026",
      "       Started on ABCDEFGHIJKLMN at 09:05:07",
      "         Finished ABCDEFGHIJKLMN at 09:06:08",
      "     **** Unable to Find C:\\PCB\\VERYLONGFOLDERNAME\\ANOTHERLONG",
      "     VORLA Program Terminated Normally at 09:06:08",
      "-------------------------------------------------------------",
  };
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    std::string expected = kTexts[i];
    // The resize below would silently cut a longer text and hide a mistake in the table.
    ASSERT_LE(expected.size(), 62u);
    expected.resize(62, ' ');
    EXPECT_EQ(expected + "\r\n", bytes.substr(i * 64, 64));
  }
}

}  // namespace
