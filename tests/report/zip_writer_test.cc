/*
 * Builds zip archives in memory with a ZipWriter, reads them back with ReadZip, and compares the
 * member and header fields with what went in. A writer is made over a sink, fed through Append or
 * through Room and Took, and closed by Finish before the archive is read. One test leaves Finish
 * out to exercise the destructor, and another gives the writer a sink that throws. The long
 * members come from generators with fixed seeds, so a failure can be repeated. DOS date stamps are
 * checked on their own, without a writer.
 */
#include "report/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>

#include "host/unforeseen_error.h"
#include "support/zip_reader.h"

namespace {

// Listing-like text: CP437 box characters, CR LF lines, some repetition.
std::string ListingText(size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < bytes) {
    text += "FILE" + std::to_string(rng() % 100000) + ".ZIP   " + std::to_string(rng() % 999999) +
            "  01-02-00  \xBA\xCD\xC4 description " + std::string(rng() % 40, 'x') + "\r\n";
  }
  // The loop stops past the wanted size, so the text is cut to exactly that many bytes; its last
  // line may end anywhere, even between CR and LF.
  text.resize(bytes);
  return text;
}

// Computes the expected checksum with zlib, apart from the writer under test. An empty string
// gives 0.
uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

TEST(ZipWriterTest, HeadersAreThoseOldToolsReadAndTheMemberComesBack) {
  struct Case {
    const char* label;
    std::string name;
    std::string member;
    size_t piece;  // appended in pieces of this size
  };
  // The CP437 name is written as two literals because a \x escape takes in all hex digits after
  // it, and the B and E of BER are hex digits. Its member of 300000 bytes goes in as 74 pieces,
  // the last of 1211 bytes.
  const Case kCases[] = {
      {"empty listing", "NEWFILES.TXT", "", 1},
      {"a line", "ALLFILES.TXT", "No new files.\r\n", 1000},
      {"CP437 name, many pieces",
       "\x8E"
       "BER.TXT",
       ListingText(300000, 1), 4093},
      {"one piece larger than the output chunk", "Retro.TXT", ListingText(1 << 20, 2), 1 << 20},
  };
  const DosStamp stamp = DosStampOf(2000, 1, 3, 2, 30, 17);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    StringSink sink;
    ZipWriter zip(sink, c.name, stamp);
    // For the empty listing this loop never runs, so Finish alone has to produce a readable
    // archive with one empty member.
    for (size_t at = 0; at < c.member.size(); at += c.piece)
      zip.Append(c.member.substr(at, c.piece));
    zip.Finish();

    std::string problem;
    const std::optional<ZipArchiveFields> z = ReadZip(sink.text(), &problem);
    ASSERT_TRUE(z) << problem;
    EXPECT_EQ(1, z->entries);
    EXPECT_EQ(c.member, z->member);
    for (const ZipHeaderFields* h : {&z->local, &z->central}) {
      SCOPED_TRACE(h == &z->local ? "local header" : "central header");
      EXPECT_EQ(20, h->version_needed);
      EXPECT_EQ(0, h->flags);  // bit 3 (data descriptor) and bit 11 (UTF-8 name) clear
      EXPECT_EQ(8, h->method);
      EXPECT_EQ(stamp.time, h->time);
      EXPECT_EQ(stamp.date, h->date);
      // With bit 3 clear nothing may follow the data to supply these, so the local header itself
      // must hold the CRC and the sizes.
      EXPECT_EQ(Crc(c.member), h->crc);
      EXPECT_EQ(c.member.size(), h->size);
      EXPECT_EQ(0, h->extra_length);  // no zip64 or other extra field
      EXPECT_EQ(c.name, h->name);
    }
    EXPECT_EQ(z->local.compressed, z->central.compressed);
    EXPECT_EQ(20, z->central.version_made);  // 2.0, made on MS-DOS
    EXPECT_EQ(0u, z->central.local_offset);
    // Deflate need not shrink a member of 15 bytes, so only the long listings are held to half
    // their size.
    if (c.member.size() > 1000) {
      EXPECT_LT(z->local.compressed, c.member.size() / 2);
    }
  }
}

TEST(ZipWriterTest, TheSameBytesWhateverTheThreadsAndPieces) {
  // Block edges fall where the block size puts them, never where the threads or the
  // caller's pieces do; the member comes back whole across every edge.
  const size_t kSizes[] = {0,
                           1,
                           kZipBlockSize - 1,
                           kZipBlockSize,
                           kZipBlockSize + 1,
                           3 * kZipBlockSize,
                           7 * kZipBlockSize + 12345};
  const std::string text = ListingText(7 * kZipBlockSize + 12345, 4);
  for (const size_t size : kSizes) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const std::string member = text.substr(0, size);
    std::string first;
    for (const unsigned threads : {1u, 2u, 3u, 16u}) {
      for (const size_t piece : {size_t{4093}, kZipBlockSize, size_t{1} << 20}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, pieces of " << piece);
        StringSink sink;
        ZipWriter zip(sink, "ALLFILES.TXT", DosStamp{}, threads);
        // Here the piece size only selects the path: each read is as long as the room offered, cut
        // to what is left of the member.
        if (piece == kZipBlockSize) {
          // Read straight into the writer's room, as the archive of a listing is.
          for (size_t at = 0;;) {
            const std::span<char> room = zip.Room();
            const size_t n = std::min(room.size(), member.size() - at);
            member.copy(room.data(), n, at);
            // The end is reported too, as Took(0). Since a count of 0 ends the loop, Room must not
            // come back empty while bytes remain, or the member would be cut short.
            zip.Took(n);
            if (n == 0) break;
            at += n;
          }
        } else {
          for (size_t at = 0; at < member.size(); at += piece)
            zip.Append(std::string_view(member).substr(at, piece));
        }
        zip.Finish();
        // An archive has headers even for an empty member, so an empty string means no archive of
        // this size was made yet. The first of the twelve combinations is read back in full; the
        // other eleven need only equal it byte for byte.
        if (first.empty()) {
          first = sink.text();
          std::string problem;
          const std::optional<ZipArchiveFields> z = ReadZip(first, &problem);
          ASSERT_TRUE(z) << problem;
          EXPECT_EQ(member, z->member);
          EXPECT_EQ(Crc(member), z->local.crc);
        } else {
          EXPECT_EQ(first, sink.text());
        }
      }
    }
  }
}

TEST(ZipWriterTest, BytesThatDoNotCompressFitTheirBlocksRoom) {
  // Random bytes: deflate stores them, a little larger than they are.
  std::mt19937 rng(7);
  // Three full blocks and a short one of 5 bytes, so both kinds must have room for output larger
  // than their input.
  std::string member(3 * kZipBlockSize + 5, '\0');
  for (char& c : member) c = static_cast<char>(rng());
  StringSink sink;
  ZipWriter zip(sink, "RANDOM.BIN", DosStamp{}, 3);
  zip.Append(member);
  zip.Finish();
  std::string problem;
  const std::optional<ZipArchiveFields> z = ReadZip(sink.text(), &problem);
  ASSERT_TRUE(z) << problem;
  EXPECT_EQ(member, z->member);
  EXPECT_GT(z->local.compressed, member.size());
}

TEST(ZipWriterTest, AWriterDroppedUnfinishedStopsItsThreads) {
  StringSink sink;
  {
    // The inner scope destroys the writer while the sink still exists, so the sink can be read
    // afterwards. A destructor that waited forever for its threads would hang the test here.
    ZipWriter zip(sink, "ALLFILES.TXT", DosStamp{}, 4);
    zip.Append(ListingText(5 * kZipBlockSize, 5));
  }
  EXPECT_FALSE(sink.text().empty());  // the header and the first blocks, no end record
}

TEST(ZipWriterTest, DosStamps) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t date, time;
  };
  // The date packs year - 1980, month and day; the time packs hour, minute and half the seconds,
  // so 17 seconds become 8. Seven bits of year reach 127, which is 2107, so 2108 is held at the
  // last stamp, 2107-12-31 23:59:58.
  const Case kCases[] = {
      {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
      {2000, 1, 3, 2, 30, 17, (20 << 9) | (1 << 5) | 3, (2 << 11) | (30 << 5) | 8},
      {2026, 12, 24, 23, 59, 59, (46 << 9) | (12 << 5) | 24, (23 << 11) | (59 << 5) | 29},
      {1979, 12, 31, 23, 59, 59, 0x0021, 0x0000},  // before DOS dates: their first day
      {2108, 1, 1, 0, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const DosStamp s = DosStampOf(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(c.date, s.date);
    EXPECT_EQ(c.time, s.time);
  }
}

TEST(ZipWriterTest, AFailingSinkStopsTheArchive) {
  // A sink that fails after some bytes, like a full disk under a published file.
  class FullSink : public RewritableSink {
   public:
    // The check comes before the count: with 900 bytes taken, a piece of 200 throws and bytes_
    // stays 900.
    void Append(std::string_view bytes) override {
      if (bytes_ + bytes.size() > 1000) throw UnforeseenError{kErrDiskFull, "full"};
      bytes_ += bytes.size();
    }
    void WriteAt(uint64_t, std::string_view) override {}
    size_t bytes_ = 0;
  };
  FullSink sink;
  ZipWriter zip(sink, "ALLFILES.TXT", DosStamp{}, 4);
  // The failure may come out of Append or only out of Finish, so both stand in the try. The
  // listing cannot compress to 1000 bytes, so one of them must throw.
  try {
    zip.Append(ListingText(1 << 20, 3));
    zip.Finish();
    FAIL() << "no failure";
  } catch (const UnforeseenError& e) {
    // The sink's own error number has to reach the caller, even if the write did not happen
    // directly in the caller's call.
    EXPECT_EQ(kErrDiskFull, e.number);
  }
}
