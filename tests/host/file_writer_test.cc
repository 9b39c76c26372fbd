/*
 * Runs a FileWriter over an in-memory file system behind a layer that counts host calls and fails
 * chosen ones, so the tests see both the bytes that reach the file and the writes that carried
 * them. Open creates the file through that layer and hands it to a writer; ErrorOf turns what the
 * writer throws into a number to compare. A fault armed on faulty_ stays until it is cleared, so a
 * test that goes through several must clear them in between.
 */
#include "host/file_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class FileWriterTest : public testing::Test {
 protected:
  std::unique_ptr<FileWriter> Open(const std::string& path) {
    std::unique_ptr<HostFile> file;
    EXPECT_EQ(0, faulty_.Open(path, OpenMode::kCreate, 0666, &file));
    return std::make_unique<FileWriter>(std::move(file), path);
  }
  // Gives 0 when nothing was thrown; an exception of another type passes through and fails the
  // test.
  int ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const UnforeseenError& e) {
      return e.number;
    }
    return 0;
  }

  // Each of the three is built from the one before it, so their order of declaration must stay.
  FixedClock clock_{1993, 5, 1, 12, 0, 0};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
};

TEST_F(FileWriterTest, CollectsLinesIntoFewLargeWrites) {
  auto writer = Open("/out");
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    writer->Line(line);
    expected += line + "\r\n";
  }
  writer->Append(std::string(FileWriter::kBufferSize + 7, 'z'));  // larger than the buffer
  expected += std::string(FileWriter::kBufferSize + 7, 'z');
  writer->Close();
  EXPECT_EQ(expected, memory_.GetFile("/out"));
  // The quotient counts full buffers; the 2 extra leave room for a buffer sent early by the
  // oversized append and for the last partial one.
  EXPECT_LE(faulty_.calls(HostOp::kWrite),
            static_cast<int>(expected.size() / FileWriter::kBufferSize) + 2);
  // Close without an argument does not sync.
  EXPECT_EQ(0, faulty_.calls(HostOp::kSync));
}

TEST_F(FileWriterTest, FailuresCarryTheRunsErrorNumbers) {
  struct Case {
    const char* label;
    HostFault fault;
    FileWriter::Sync sync;
    int number;
  };
  const Case kCases[] = {
      {"disk full", HostFault(HostOp::kWrite, ENOSPC).Allow(10), FileWriter::Sync::kNo,
       kErrDiskFull},
      {"quota", HostFault(HostOp::kWrite, EDQUOT), FileWriter::Sync::kNo, kErrDiskFull},
      {"denied", HostFault(HostOp::kWrite, EACCES), FileWriter::Sync::kNo, kErrPermissionDenied},
      {"sync", HostFault(HostOp::kSync, EIO), FileWriter::Sync::kYes, kErrDeviceIo},
      {"close", HostFault(HostOp::kClose, ENOSPC), FileWriter::Sync::kNo, kErrDiskFull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    auto writer = Open("/out");
    // With its CR LF this is 41 bytes, more than the 10 that "disk full" lets through. They stay
    // in the buffer, so the error shows only in Close.
    writer->Line("some text that is longer than ten bytes");
    EXPECT_EQ(c.number, ErrorOf([&] { writer->Close(c.sync); }));
    EXPECT_TRUE(writer->failed());
  }
}

TEST_F(FileWriterTest, AWriteThatFailedIsNotRepeated) {
  faulty_.Fail(HostFault(HostOp::kWrite, ENOSPC).Allow(4));
  {
    auto writer = Open("/out");
    writer->Append("0123456789");
    EXPECT_EQ(kErrDiskFull, ErrorOf([&] { writer->Flush(); }));
    writer->Append("more");
    // Still the first error, though the writer was given new bytes.
    EXPECT_EQ(kErrDiskFull, ErrorOf([&] { writer->Flush(); }));
  }  // the destructor does not write again either
  EXPECT_EQ("0123", memory_.GetFile("/out"));
}

TEST_F(FileWriterTest, DestructorKeepsWhatWasAppended) {
  { Open("/out")->Line("kept"); }
  EXPECT_EQ("kept\r\n", memory_.GetFile("/out"));
}

}  // namespace

TEST_F(FileWriterTest, WritesOverBytesInTheBufferAndOnTheDisk) {
  auto writer = Open("/out");
  writer->Append("HEADER..");
  // Offset 6 holds the two dots, so the header becomes "HEADER!!".
  writer->WriteAt(6, "!!");  // still in the buffer
  const std::string big(FileWriter::kBufferSize + 10, 'x');
  writer->Append(big);  // the header has gone to the file
  writer->WriteAt(0, "head");
  writer->WriteAt(8 + big.size() - 2, "yz");
  // Starts on the last byte written and would end one past it: WriteAt changes bytes but does not
  // lengthen the file.
  EXPECT_EQ(kErrIllegalFunction, ErrorOf([&] { writer->WriteAt(8 + big.size() - 1, "ab"); }));
  writer->Close();
  std::string expected = "headER!!" + big;
  expected.replace(expected.size() - 2, 2, "yz");
  EXPECT_EQ(expected, memory_.GetFile("/out"));
}
