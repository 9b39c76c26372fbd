// The fixture BBS of the whole-run tests: three selected conferences ("X", "Y", the main
// board marked "Y") and a skipped one, a DIR file shared by two conferences (spelt in
// another case by the second), upload and private-upload directories (one with a blank
// path), a missing DIR file, DIR files with their marker line, with a stale marker and
// with no entry line, a 49-line and a 48-line entry section, the operator's listing pieces
// and include files, and a selection byte beyond the conference file. The text files are
// kept in tests/fixtures/conference/bbs; the binary ones (configuration record, conference
// file, directory lists) are built from tables. Paths are relative: "c/..." is drive C:,
// "run/..." the current directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class E2eTree;
class MemoryHostFs;

void PutFixtureBbs(
    const std::function<void(const std::string& path, const std::string& bytes)>& put);

// The fixture BBS ready for a run in the in-memory host: drive C: at /c, the current
// directory /run, every file modified at `mtime`, the statistics and menu folders made.
void PutFixtureBbs(MemoryHostFs& host, int64_t mtime);
// The same in the folder of an end-to-end tree: drive C: its folder c (VORLA.DRV), the
// current directory the tree's own folder.
void PutFixtureBbs(E2eTree& tree);
// The same in a folder of the real file system: drive C: its folder c (VORLA.DRV), the
// current directory the folder itself.
void PutFixtureBbsInFolder(const std::string& root);
