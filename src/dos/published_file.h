// Files that callers on other nodes may read while the run writes them (header files, the
// joined listings, the menus and the bulletin) are never seen half-written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/byte_sink.h"
#include "host/file_writer.h"
#include "host/replacing_file.h"

class DosFs;

// The suffix of the temporary file beside a published file or a rewritten DIR file. The
// name is fixed, so a run that was killed leaves at most one such file per file it was
// writing, named after a file it writes (a folder's spare is named after the first file the
// run published there), which the next run writing that file writes over.
inline constexpr char kTempSuffix[] = "$$$";

// The bytes go to a temporary file beside the target, which takes the target's place when
// the file is closed, and only then: one destroyed before (a stop on the way) is dropped,
// and the previous version stays, as a killed run leaves it. The published file keeps the
// permission bits of the one it replaces. The temporary file may be its folder's spare, an old
// version written over in place (see DosFs::Publish).
class PublishedFile : public RewritableSink {
 public:
  // `beside` is the temporary, which `writer` writes. `spare_bytes`: the temporary is a
  // spare of this length, written over from the start; nothing when it is a new file.
  // `keep_beside`: the temporary is, or becomes, the old version kept beside the file (see
  // DosFs::OldVersion). The bytes over a spare's old ones are sent to the disk before the
  // swap, since they are another file's; over the file's own old version they are not.
  PublishedFile(DosFs& fs, std::unique_ptr<ReplacingFile> beside,
                std::optional<uint64_t> spare_bytes, std::unique_ptr<FileWriter> writer,
                bool keep_beside = false);
  // Discards a file not closed: the previous version stays.
  ~PublishedFile() override;
  void Append(std::string_view bytes) override;
  void Line(std::string_view text) override;
  // The writer while the file is open.
  FileWriter* buffered_writer() override { return writer_.get(); }
  void WriteAt(uint64_t offset, std::string_view bytes) override;
  // Appends the rest of an open file (see FileWriter::AppendFile).
  void AppendFile(HostFile& source, const std::string& source_where);
  // Bytes appended so far.
  uint64_t length() const;
  // Done by Close, before the file takes its place: the `old_length` bytes at `offset` are
  // replaced by `bytes`, and what follows them moves to stay right behind. Nothing may be
  // appended after this call.
  void ReplaceBeforeClose(uint64_t offset, uint64_t old_length, std::string bytes);
  // Flushes and renames into place. Throws on failure (the temporary is then removed).
  void Close();
  // Throws UnforeseenError, the temporary removed, when the file this one replaces has
  // become a DIR file of the run since it was begun. Close checks the same.
  void RefuseIfOverDirFile();
  // Drops what was written: the temporary is removed, the previous version stays.
  void Discard();
  const std::string& host_path() const { return beside_->target(); }
  // The identity (device, inode) of the file Close put in place, when known.
  const std::optional<HostStat>& published() const { return published_; }

 private:
  // The writer while the file is open; throws once it is closed or discarded.
  FileWriter& OpenWriter();

  DosFs& fs_;
  std::unique_ptr<ReplacingFile> beside_;  // outlives the writer, which closes first
  std::optional<uint64_t> spare_bytes_;
  bool keep_beside_ = false;
  std::unique_ptr<FileWriter> writer_;
  struct Replacement {
    uint64_t offset = 0;
    uint64_t old_length = 0;
    std::string bytes;
  };
  std::optional<Replacement> replacement_;
  std::optional<HostStat> published_;
};
