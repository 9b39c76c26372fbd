/*
 * Runs ListingFile on an in-memory disk and checks the bytes that end up in LIST.TXT: a head
 * piece, the index, the body and an end piece. The index planned in the constructor may differ
 * from the one appended later, and Finish has to put the real one in front of the body. Until
 * Finish succeeds the old listing stays readable under its name; afterwards it lives on as
 * LIST.TXT$$$. Faults injected beneath DosFs show that a failed or abandoned listing leaves the
 * old one in place.
 */
#include "report/listing_file.h"

#include <gtest/gtest.h>

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

class ListingFileTest : public testing::Test {
 protected:
  ListingFileTest() {
    memory_.PutFile("/run/LIST.TXT", "the old listing\r\n");
    memory_.PutFile("/run/PIECES/LIST.VRL", "HEAD\r\n");
    memory_.PutFile("/run/PIECES/LIST.END", "TAIL\x1A");
  }

  bool NoTemporaryLeft() {
    for (const std::string& path : memory_.Entries("/")) {
      if (path.find(kTempSuffix) != std::string::npos) return false;
    }
    return true;
  }

  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  // Faults sit between DosFs and the memory disk. The tests prepare and read files through memory_
  // itself, so an injected failure can't disturb a check.
  FaultyHostFs faulty_{memory_};
  DosFs fs_{faulty_, clock_, DriveMap{}, "/run"};
};

// A body of `n` lines, each telling its number, so that a misplaced byte shows.
std::string Body(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += "body line " + std::to_string(i) + "\r\n";
  return body;
}

TEST_F(ListingFileTest, TheIndexTheRunWroteStandsInFrontOfTheBody) {
  // A change of index length shifts the body: "index 9" takes 9 bytes with its CR LF and the two
  // lines written instead take 20, so the body must end up 11 bytes further on.
  const struct {
    const char* label;
    std::string planned, written;
    int body_lines;
  } kCases[] = {
      {"as planned", "index 1\r\nindex 2\r\n", "index 1\r\nindex 2\r\n", 100},
      {"same length, other pages", "index 8\r\n", "index 9\r\n", 100},
      {"longer than planned", "index 9\r\n", "index 10\r\nindex 11\r\n", 100},
      {"shorter than planned", "index 10\r\nindex 11\r\n", "index 9\r\n", 100},
      {"nothing planned", "", "index 1\r\n", 100},
      {"longer, body of many move steps", "i 9\r\n", "i 10\r\n", 60000},
      {"shorter, body of many move steps", "i 10\r\n", "i 9\r\n", 60000},
  };
  for (const bool kept : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.label) + (kept ? ", over the version before" : ""));
      // The listing's old version stays beside it for the next listing to be written over:
      // a version of any length, the last case's.
      if (!kept) memory_.Remove("/run/LIST.TXT$$$");
      const std::string body = Body(c.body_lines);
      ListingFile listing(fs_, "LIST.TXT", "PIECES\\LIST.VRL", c.planned);
      listing.body().Append(body);
      listing.index().Append(c.written);
      EXPECT_EQ("the old listing\r\n", memory_.GetFile("/run/LIST.TXT"));
      // Finish tells whether the plan held byte for byte: "index 8" against "index 9" has the same
      // length and still gives false.
      EXPECT_EQ(c.planned == c.written, listing.Finish("PIECES\\LIST.END"));
      // EXPECT_EQ would print both texts on a mismatch, up to 60000 lines of them.
      EXPECT_TRUE(memory_.GetFile("/run/LIST.TXT") == "HEAD\r\n" + c.written + body + "TAIL\x1A");
      fs_.RemoveSpares();
      EXPECT_EQ("the old listing\r\n", memory_.GetFile("/run/LIST.TXT$$$"));
      memory_.Remove("/run/LIST.TXT$$$");
      EXPECT_TRUE(NoTemporaryLeft());
      memory_.PutFile("/run/LIST.TXT$$$", body);
      // The next case expects this text under the name until its own Finish.
      memory_.PutFile("/run/LIST.TXT", "the old listing\r\n");
    }
  }
}

TEST_F(ListingFileTest, MissingPiecesAddNothing) {
  ListingFile listing(fs_, "LIST.TXT", "PIECES\\NONE.VRL", "");
  listing.index().Line("index");
  listing.body().Line("body");
  listing.Finish("NOPE\\NONE.END");
  EXPECT_EQ("index\r\nbody\r\n", memory_.GetFile("/run/LIST.TXT"));
}

TEST_F(ListingFileTest, AListingNotFinishedLeavesThePreviousOne) {
  const struct {
    const char* label;
    bool finish;
    std::optional<HostFault> fault;
  } kCases[] = {
      {"dropped by a stop", false, std::nullopt},
      {"disk full while the index is corrected", true,
       HostFault(HostOp::kWriteAt, ENOSPC).Path("LIST.TXT")},
      {"disk full at the trailer", true,
       HostFault(HostOp::kWrite, ENOSPC).Path("LIST.TXT").Allow(20)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    faulty_.ClearFaults();
    if (c.fault) faulty_.Fail(*c.fault);
    {
      // The inner block destroys the listing before the checks below, so they also cover what its
      // destructor leaves behind.
      ListingFile listing(fs_, "LIST.TXT", "PIECES\\LIST.VRL", "index 9\r\n");
      listing.body().Line("body");
      // One byte longer than planned, so Finish has a correction to make and meets the kWriteAt
      // fault.
      listing.index().Line("index 10");
      if (c.finish) {
        EXPECT_THROW(listing.Finish("PIECES\\LIST.END"), UnforeseenError);
      }
    }
    EXPECT_EQ("the old listing\r\n", memory_.GetFile("/run/LIST.TXT"));
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

}  // namespace
