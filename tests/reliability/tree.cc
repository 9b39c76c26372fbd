#include "reliability/tree.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/zip_reader.h"

namespace fs = std::filesystem;

void CopyTree(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The run compares file times (a header file newer than its DIR file lets the counts come
  // from the statistics file), so a copy keeps them: every copy then runs the same way.
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (entry.is_symlink()) continue;
    const fs::path copy = to / fs::relative(entry.path(), from);
    fs::last_write_time(copy, fs::last_write_time(entry.path()));
  }
}

TreeSnapshot SnapshotTree(const std::string& dir) {
  TreeSnapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(entry.path(), dir).string();
    if (entry.is_directory()) {
      snapshot[rel] = "<folder>";
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      snapshot[rel] = s.str();
    }
  }
  return snapshot;
}

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::string MakeTempDir(const std::string& stem) {
  static std::atomic<int> counter{0};
  const fs::path dir =
      fs::temp_directory_path() /
      ("vorla-" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

namespace {

bool Digits(const std::string& s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The store of section pages, which holds what is true of this very tree (the identities of
// its DIR files).
bool IsRunsOwnFile(const std::string& path) {
  for (const std::string_view name : {"VORLA.PGS"}) {
    if (path == name || path.ends_with("/" + std::string(name))) return true;
  }
  return false;
}

// A header file's, a listing's or a web page's old version, kept beside it for the next run to
// write into: there from the second time the file is written on, whether or not a run before was
// stopped.
bool IsKeptOldVersion(const std::string& path) {
  const bool header = path.find("/VORLA/") != std::string::npos && path.ends_with(".VRL$$$");
  const bool listing = path.find('/') == std::string::npos && path.ends_with(".TXT$$$");
  const bool page = path.ends_with(".html$$$");
  return header || listing || page;
}

}  // namespace

std::string MaskClock(const std::string& bytes) {
  // An archive holds the time of its listing: it is compared by its member's name and bytes.
  if (bytes.rfind("PK\x03\x04", 0) == 0) {
    std::string problem;
    if (std::optional<ZipArchiveFields> zip = ReadZip(bytes, &problem)) {
      return "zip archive of " + zip->central.name + ":\n" + MaskClock(zip->member);
    }
    return bytes;
  }
  std::string s = bytes;
  for (size_t i = 0; i + 8 <= s.size(); ++i) {
    // mm-dd-yyyy
    if (Digits(s, i, 2) && s[i + 2] == '-' && Digits(s, i + 3, 2) && i + 10 <= s.size() &&
        s[i + 5] == '-' && Digits(s, i + 6, 4)) {
      s.replace(i, 10, "MM-DD-YYYY");
      i += 9;
      continue;
    }
    // yyyy-mm-ddT, the date of a time in ISO 8601
    if (i + 11 <= s.size() && Digits(s, i, 4) && s[i + 4] == '-' && Digits(s, i + 5, 2) &&
        s[i + 7] == '-' && Digits(s, i + 8, 2) && s[i + 10] == 'T') {
      s.replace(i, 11, "YYYY-MM-DDT");
      i += 10;
      continue;
    }
    // hh:mm:ss
    if (Digits(s, i, 2) && s[i + 2] == ':' && Digits(s, i + 3, 2) && s[i + 5] == ':' &&
        Digits(s, i + 6, 2)) {
      s.replace(i, 8, "hh:mm:ss");
      i += 7;
    }
  }
  return s;
}

std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t line = 1, column = 1;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) break;
    if (a[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::ostringstream out;
  out << "line " << line << " column " << column << " (sizes " << a.size() << " and " << b.size()
      << ")";
  return out.str();
}

std::vector<std::string> CompareTrees(const TreeSnapshot& expected, const TreeSnapshot& actual,
                                      const std::vector<std::string>& ignored) {
  std::vector<std::string> problems;
  auto skip = [&](const std::string& path) {
    return IsKeptOldVersion(path) ||
           std::find(ignored.begin(), ignored.end(), path) != ignored.end();
  };
  for (const auto& [path, bytes] : expected) {
    if (skip(path)) continue;
    const auto it = actual.find(path);
    if (it == actual.end()) {
      problems.push_back(path + ": missing");
    } else if (IsRunsOwnFile(path)) {
      // Present, and true of the tree it is in.
    } else if (MaskClock(bytes) != MaskClock(it->second)) {
      problems.push_back(path + ": differs at " +
                         FirstDifference(MaskClock(bytes), MaskClock(it->second)));
    }
  }
  for (const auto& [path, bytes] : actual) {
    if (!skip(path) && expected.find(path) == expected.end())
      problems.push_back(path + ": not expected (left over?)");
  }
  return problems;
}
