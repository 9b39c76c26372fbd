// The old files of replaced DIR files that nodes still write to. A node whose open reached
// a DIR file in the instant of its replace writes to the old file for as long as it holds
// it; that file keeps a name beside the DIR file (its hold-over), and what the node writes
// to it is carried into the DIR file, by this run or, when the node still writes at the
// run's end, by the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_fs.h"

class DosFs;

// Appends to the file at `to` what `from` holds past *carried, syncs it and moves *carried
// on. Throws UnforeseenError when a read, write or sync fails.
void CarryTail(HostFs& host, HostFile& from, const std::string& to, uint64_t* carried);

// The hold-over of a DIR file is named after it and after how many of its bytes the DIR
// file holds already: "DIR1" + "$HELD" + that count + "$". The name alone tells a later run
// what is still to be carried in, whether or not the run that made it ended normally.
class DirHoldOvers {
 public:
  explicit DirHoldOvers(DosFs& fs) : fs_(fs) {}
  DirHoldOvers(const DirHoldOvers&) = delete;
  DirHoldOvers& operator=(const DirHoldOvers&) = delete;

  // The hold-over name of the old file of the DIR file known by the host path `dir_file`
  // (the name the directory list gives, a link's included) whose first `carried` bytes the
  // DIR file holds.
  static std::string NameFor(const std::string& dir_file, uint64_t carried);

  // Takes charge of the old file of the DIR file `target`, just replaced, which a node
  // opened in the instant of the replace: `old_file` is open here for reading, `name` is
  // NameFor(the DIR file's own host path, carried) when the old file has that name (empty when the
  // host could not give it one: then nothing it gets after the run's end can be carried). What it
  // holds past `carried` is carried in at once.
  void Add(std::unique_ptr<HostFile> old_file, std::string name, const std::string& target,
           uint64_t carried, std::string dos_path);

  // Before the DIR file `dos_path` is read: carries in what the hold-overs an earlier run
  // left beside it hold past their count, and removes those nobody writes any more; one
  // that a node still writes becomes this run's.
  void TakeOver(std::string_view dos_path);

  // A DIR file whose old file a node still writes to at the run's end.
  struct StillWritten {
    std::string dos_path;
    // The old file has its hold-over name: the next run carries in what is written to it
    // from now on. Without one (a file system without hard links) that is lost.
    bool kept = true;
  };
  // At the run's end: waits for the nodes that still write to hold-overs, up to the run's
  // one wait for writers (DosFs::WriterWaitDeadline), carries in what they wrote, removes
  // the hold-overs they let go of, and returns the DIR files whose old file is still
  // written to.
  std::vector<StillWritten> Finish();
  // What the last Finish returned.
  const std::vector<StillWritten>& still_written() const { return still_written_; }

 private:
  struct HoldOver {
    std::unique_ptr<HostFile> file;
    std::string name;  // host path of its name, empty when it has none
    std::string target;
    uint64_t carried = 0;
    std::string dos_path;
  };
  // Carries in what it holds past its count, and renames it after the new count.
  void Carry(HoldOver& h);
  // When nobody writes to it any more: carries the rest in, removes its name and closes
  // it; true then.
  bool Release(HoldOver& h);

  DosFs& fs_;
  std::vector<HoldOver> held_;
  std::vector<StillWritten> still_written_;
};
