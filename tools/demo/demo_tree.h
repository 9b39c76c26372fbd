// The demo BBS: a complete installation of an invented board, written as host files, for
// trying VORLA out and, with larger sizes, for benchmarks. VORLA runs in the tree's root
// folder, whose VORLA.DRV maps drive C to the folder "c" inside it.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_fs.h"

struct DemoSize {
  int conferences = 4;            // main board included
  int dirs_per_conference = 3;    // directory-list records of each conference
  int entries_per_dir = 12;       // entry lines of each listed directory
  int continuation_percent = 30;  // share of entries followed by a continuation line
  uint32_t seed = 1;              // same seed, same bytes
};

// Checks the sizes; returns an empty text when they are usable, else what is wrong.
std::string DemoSizeProblem(const DemoSize& size);

// Writes the tree into `root`, an existing empty host folder given as an absolute path (the
// drive map names it). Failures throw UnforeseenError.
//
// Root: VORLA.CNF (and its text form vorlacfg.txt), VORLA.DRV, CONF.VRL.
// Drive C (root/c): C:\BBS\CNAMES.@@@ (record length 515); per conference a folder with
// its directory list DIRS.LST (96-byte records), DIR1..DIRn, UPLOADS and PRIVATE; the
// listing folder C:\BBS\LISTS with the pieces ALLFILES.VRL/.END and <conference>.VRL/.END,
// TITLE, include files and directory-menu header files; the folders STATS, MENUS and BLT
// for what VORLA writes.
void WriteDemoTree(HostFs& fs, const std::string& root, const DemoSize& size);
