// The archives of a real run (/NEW:7 /ZIP over the fixture BBS) read by other tools:
// Python's zipfile and Info-ZIP's unzip test them and extract exactly the listings, and so
// does 7-Zip where it is installed; so do they a listing of many blocks deflated on several
// threads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "conference/fixture_bbs.h"
#include "host/byte_sink.h"
#include "report/zip_writer.h"
#include "support/e2e.h"

namespace {

// Runs a shell command in `dir`; its output goes to `dir`/<log>. Returns the exit status.
int Shell(const std::string& dir, const std::string& command, const std::string& log) {
  // The cd comes first, so the log and the names in the command are relative to the folder.
  // Standard error joins the log, so a warning from unzip -p would show up as a difference in the
  // extracted bytes.
  const std::string line = "cd '" + dir + "' && " + command + " >'" + log + "' 2>&1";
  const int status = std::system(line.c_str());
  // The value from system is a wait status, not an exit code; a shell ended by a signal gives -1,
  // which never equals the expected 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Takes name stems and compares each stem.ZIP with the stem.TXT beside it. The one-element
// unpacking fails unless the archive has exactly one member, and testzip returns None only when
// the checksums hold. A failed assert ends Python with a nonzero status, which Shell passes on.
constexpr char kZipfileCheck[] = R"(
import sys, zipfile
for stem in sys.argv[1:]:
    with zipfile.ZipFile(stem + '.ZIP') as z:
        assert z.testzip() is None, stem
        [info] = z.infolist()
        assert info.filename == stem + '.TXT', info.filename
        assert info.flag_bits == 0, info.flag_bits
        assert info.extract_version == 20 and info.create_version == 20, stem
        assert info.create_system == 0, info.create_system
        assert info.compress_type == zipfile.ZIP_DEFLATED, stem
        assert info.extra == b'', info.extra
        assert z.read(info) == open(stem + '.TXT', 'rb').read(), stem
print('ok')
)";

}  // namespace

TEST(ListingArchiveE2eTest, ZipfileAndUnzipReadTheArchives) {
  ASSERT_TRUE(HaveProgram("python3")) << "python3 is missing (scripts/install-deps.sh python3)";
  ASSERT_TRUE(HaveProgram("unzip")) << "unzip is missing (scripts/install-deps.sh unzip)";
  E2eTree tree;
  PutFixtureBbs(tree);
  const E2eResult result = tree.Run({"/NEW:7", "/ZIP"});
  ASSERT_EQ(0, result.exit_status) << result.out << result.err;

  tree.Write("check_zip.py", kZipfileCheck);
  EXPECT_EQ(0, Shell(tree.dir(), "python3 check_zip.py ALLFILES Retro NEWFILES", "zipfile.log"))
      << tree.Read("zipfile.log");
  for (const std::string stem : {"ALLFILES", "Retro", "NEWFILES"}) {
    SCOPED_TRACE(stem);
    EXPECT_EQ(0, Shell(tree.dir(), "unzip -t " + stem + ".ZIP", stem + ".test.log"))
        << tree.Read(stem + ".test.log");
    // With -p the member goes to standard output without file names or conversion, so the log is
    // the extracted listing itself.
    EXPECT_EQ(0, Shell(tree.dir(), "unzip -p " + stem + ".ZIP", stem + ".out"));
    EXPECT_EQ(tree.Read(stem + ".TXT"), tree.Read(stem + ".out"));
    // Unlike python3 and unzip, 7z is optional: without it this check is passed over and the test
    // can still succeed.
    if (HaveProgram("7z")) {
      EXPECT_EQ(0, Shell(tree.dir(), "7z t " + stem + ".ZIP", stem + ".7z.log"))
          << tree.Read(stem + ".7z.log");
    }
  }
}

TEST(ListingArchiveE2eTest, ToolsReadAListingOfManyBlocks) {
  ASSERT_TRUE(HaveProgram("python3")) << "python3 is missing (scripts/install-deps.sh python3)";
  ASSERT_TRUE(HaveProgram("unzip")) << "unzip is missing (scripts/install-deps.sh unzip)";
  E2eTree tree;
  std::string listing;
  // The listing ends 777 bytes or slightly more past nine blocks, so it does not stop on the ninth
  // block's edge.
  for (int line = 0; listing.size() < 9 * kZipBlockSize + 777; ++line) {
    listing += "FILE" + std::to_string(line * 7919 % 100000) + ".ZIP   " +
               std::to_string(line * 104729 % 999999) + "  01-02-00  \xBA\xCD\xC4 entry " +
               std::string(static_cast<size_t>(line % 37), '.') + "\r\n";
  }
  StringSink archive;
  ZipWriter zip(archive, "ALLFILES.TXT", DosStampOf(2000, 1, 3, 2, 30, 17), 4);
  zip.Append(listing);
  // Finish precedes the use of the archive's text, because a ZIP file's central directory follows
  // the member data.
  zip.Finish();
  tree.Write("ALLFILES.TXT", listing);
  tree.Write("ALLFILES.ZIP", archive.text());

  tree.Write("check_zip.py", kZipfileCheck);
  EXPECT_EQ(0, Shell(tree.dir(), "python3 check_zip.py ALLFILES", "zipfile.log"))
      << tree.Read("zipfile.log");
  EXPECT_EQ(0, Shell(tree.dir(), "unzip -t ALLFILES.ZIP", "test.log")) << tree.Read("test.log");
  EXPECT_EQ(0, Shell(tree.dir(), "unzip -p ALLFILES.ZIP", "ALLFILES.out"));
  EXPECT_EQ(listing, tree.Read("ALLFILES.out"));
  if (HaveProgram("7z")) {
    EXPECT_EQ(0, Shell(tree.dir(), "7z t ALLFILES.ZIP", "7z.log")) << tree.Read("7z.log");
  }
}
