/*
 * Checks how texts and records come out of the conference file: trailing blanks and NULs are
 * trimmed, and a one-based record number becomes a byte offset behind the two-byte length word.
 * ConferenceFile builds the bytes, each case stores them in a test tree, and ReadConferenceRecord
 * reads them back.
 */
#include "base/conference_file.h"

#include <gtest/gtest.h>

#include "conference/conference_test_tree.h"

namespace {

TEST(TrimTrailingTest, RemovesBlanksAndNulsAtTheEndOnly) {
  struct Case {
    std::string in, out;
  };
  const Case kCases[] = {
      {std::string("SYS\0 \0  ", 8), "SYS"},
      {"Main Board    ", "Main Board"},
      {"  lead", "  lead"},
      {std::string("A\0B\0", 4), std::string("A\0B", 3)},
      {"FOURTEEN CHARS", "FOURTEEN CHARS"},
      {std::string(" \0 ", 3), ""},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(c.out, TrimTrailing(c.in));
  }
}

// A conference file with the given record length and records whose name field is "C<k>".
std::string ConferenceFile(int16_t record_length, int records) {
  std::string bytes;
  bytes.push_back(static_cast<char>(record_length & 0xFF));
  bytes.push_back(static_cast<char>((record_length >> 8) & 0xFF));
  for (int k = 0; k < records; ++k) {
    std::string record(record_length > 0 ? record_length : 0, '\0');
    const std::string name = "C" + std::to_string(k);
    record.replace(0, name.size(), name);
    bytes += record;
  }
  return bytes;
}

TEST(ReadConferenceRecordTest, RecordsStartAtTwoPlusIndexTimesLength) {
  struct Case {
    const char* label;
    int16_t length;
    int records;
    int conf_index;
    bool readable;
    std::string name;
  };
  // Record 3 of length 515 starts at 2 + 2 * 515 = 1032 and ends at 1547, the end of the file, so
  // record 4 finds nothing. With length 300, record 2 covers 302 to 817 of 1202 bytes, but record
  // 4 would need 902 to 1417.
  const Case kCases[] = {
      {"main board", 515, 3, 1, true, "C0"},
      {"last record", 515, 3, 3, true, "C2"},
      {"beyond the file", 515, 3, 4, false, ""},
      {"longer records", 600, 3, 2, true, "C1"},
      // A short record length runs the 515-byte read into the next record; the last record
      // then cannot be read in full.
      {"shorter records", 300, 4, 2, true, "C1"},
      {"shorter records, last", 300, 4, 4, false, ""},
      {"zero length", 0, 3, 1, false, ""},
      {"negative length", -1, 3, 2, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestTree tree;
    std::string file = ConferenceFile(c.length, c.records);
    // The filler makes sure that a length of 0 or -1 is refused for itself and not because fewer
    // than 515 bytes follow.
    if (c.length <= 0) file += std::string(2000, 'Z');
    tree.host.PutFile("/c/CNAMES.@@@", file);
    std::unique_ptr<RandomFile> cnames = tree.fs.OpenRandom("C:\\CNAMES.@@@", DosFs::Access::kRead);
    ConferenceRecord record;
    EXPECT_EQ(c.readable, ReadConferenceRecord(*cnames, c.conf_index, c.length, &record));
    EXPECT_EQ(c.name, TrimTrailing(record.Field(conf_field::kName, conf_field::kNameWidth)));
    if (!c.readable) {
      // A failed read leaves the directory list path empty too, not just the name.
      EXPECT_EQ("", TrimTrailing(record.Field(conf_field::kDirList, conf_field::kDirListWidth)));
    }
    cnames->Close();
  }
}

}  // namespace
