// What the reliability tests share: the binaries under test, the small demo BBS they run
// on, and the check that a run (interrupted or failed) damaged none of the host's files.
#pragma once

#include <string>
#include <vector>

#include "reliability/process.h"
#include "reliability/tree.h"

std::string VorlaBinary();
// Empty when the demo generator is not built.
std::string DemoBinary();

// Writes the small demo BBS into `dir` (an empty folder). False, with the reason, when the
// generator is missing or fails.
bool MakeDemoTree(const std::string& dir, std::string* why);

// Runs vorla in `dir` with `args`, behind `prefix` (for example strace and its options).
ProcessResult RunVorla(const std::string& dir, const std::vector<std::string>& args,
                       const std::string& capture, const std::vector<std::string>& prefix = {});

// Files whose content holds the run's own history (the run log), which a rerun after an
// interrupted run is allowed to have longer.
std::vector<std::string> HistoryFiles(const TreeSnapshot& tree);

// Everything that shows a host file damaged after a run that was killed or failed, given
// the tree before the run (`before`), after the same run undisturbed (`after`), and the
// host's own files (`host`: the tree before VORLA ever ran there):
// - a DIR file that the undisturbed run rewrote holds its old bytes or its maintained form;
// - a host file that the undisturbed run left alone is unchanged (and present), dates and
//   times of day aside (the run's own outputs may hold what a stop published);
// - every .BAK file holds the old bytes of its DIR file (or its own old bytes);
// - every file published to callers (menus, bulletin, header files, listings, the web pages)
//   holds its old version or the one the undisturbed run finished, dates and
//   times of day aside: never a part of one. (The archives, whose member times are binary,
//   are whole by the same publishing, and are checked by their rerun.)
std::vector<std::string> DamageFound(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const TreeSnapshot& actual, const TreeSnapshot& host);

// The text that UnforeseenErrorStop shows for an error number: "Error  61  occured".
std::string ErrorLine(int number);
