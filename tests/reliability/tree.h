// Fixture trees for the runs of the sweeps: copies, snapshots of their files, and the
// comparison of two snapshots with the dates and times of day masked.
#pragma once

#include <map>
#include <string>
#include <vector>

// Relative path -> bytes, for every regular file below the folder (folders are listed with
// the bytes "<folder>").
using TreeSnapshot = std::map<std::string, std::string>;

// Copies the tree with its files' modification times.
void CopyTree(const std::string& from, const std::string& to);
TreeSnapshot SnapshotTree(const std::string& dir);
void RemoveTree(const std::string& dir);

// A fresh, empty folder below the system's temporary folder.
std::string MakeTempDir(const std::string& stem);

// The bytes with every mm-dd-yyyy date and hh:mm:ss time replaced by placeholders.
// A zip archive is compared by its member's name and masked bytes (its header holds the
// listing's time).
std::string MaskClock(const std::string& bytes);

// What differs between two snapshots, one line per file (missing, extra, first differing
// line), with the clock masked; files whose relative path is in `ignored` are skipped.
std::vector<std::string> CompareTrees(const TreeSnapshot& expected, const TreeSnapshot& actual,
                                      const std::vector<std::string>& ignored);

// Where two byte strings first differ, as "line L column C".
std::string FirstDifference(const std::string& a, const std::string& b);
