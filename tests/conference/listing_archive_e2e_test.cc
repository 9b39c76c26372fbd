// The archives of a real run (/NEW:7 /ZIP over the fixture BBS) read by other tools:
// Python's zipfile and Info-ZIP's unzip test them and extract exactly the listings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "conference/fixture_bbs.h"
#include "support/e2e.h"

namespace {

// Runs a shell command in `dir`; its output goes to `dir`/<log>. Returns the exit status.
int Shell(const std::string& dir, const std::string& command, const std::string& log) {
  const std::string line = "cd '" + dir + "' && " + command + " >'" + log + "' 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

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
    EXPECT_EQ(0, Shell(tree.dir(), "unzip -p " + stem + ".ZIP", stem + ".out"));
    EXPECT_EQ(tree.Read(stem + ".TXT"), tree.Read(stem + ".out"));
  }
}
