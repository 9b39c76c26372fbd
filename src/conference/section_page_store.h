// The page counts of the DIR files' entry sections as the last run's listing plan found
// them, kept in the run folder so that a steady run plans its listings from one look at each
// DIR file rather than a read of it. A count is taken only for the very file it was made
// from: the same device, inode and size, and the same status-change time, which every write
// moves. A count that is wrong all the same costs time, never bytes: a listing whose planned
// index turns out wrong puts the index the run wrote in its place when it is finished.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "host/host_fs.h"

class DosFs;

class SectionPageStore {
 public:
  // The store of the run with configuration `config_number` (VORLA.PGS, VORLA<n>.PGS), so
  // that boards run from one folder with their own configurations keep their own counts.
  explicit SectionPageStore(int config_number = 0);
  // Reads the store; one that is missing, larger than any board needs or damaged in any way
  // gives no counts.
  void Load(DosFs& fs);
  // The pages of the file `now` describes, when the store holds them.
  std::optional<int64_t> Find(const HostStat& now) const;
  // Keeps the pages of the file `before` described (taken before it was read) for the next
  // run.
  void Note(const HostStat& before, int64_t pages);
  // Publishes the counts noted in this run when they differ from those read. The store is
  // only a shortcut: a store that cannot be written is left as it is, and the run goes on.
  void Save(DosFs& fs);

 private:
  struct Key {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t changed_ns = 0;
    bool operator==(const Key&) const = default;
    bool operator<(const Key& other) const {
      return std::tie(device, inode, size, changed_ns) <
             std::tie(other.device, other.inode, other.size, other.changed_ns);
    }
  };
  static Key KeyOf(const HostStat& st);

  std::string name_;
  std::map<Key, int64_t> loaded_;
  std::map<Key, int64_t> noted_;
};
