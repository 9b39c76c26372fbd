// A copy of a file made from bytes handed in as they come, as a reader of the source reads
// them for its own purpose: the source is read once for both.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/byte_sink.h"
#include "host/host_fs.h"
#include "host/replacing_file.h"

// Begun by DosFs::BeginCopy and put in place by DosFs::FinishCopy. The bytes go to a
// temporary file beside the destination, which takes the destination's name only when the
// copy is complete, so that a destination (a DIR file's backup) never holds part of its
// source. A write that fails spoils the copy: later bytes are dropped, the reader goes on,
// and FinishCopy reports the failure. A copy never finished is removed.
class FileCopy : public ByteSink {
 public:
  // `made`: the temporary as its create found it, when known.
  FileCopy(std::unique_ptr<ReplacingFile> file, const HostStat& source,
           std::optional<HostStat> made = std::nullopt)
      : file_(std::move(file)), source_(source), made_(made) {}

  void Append(std::string_view bytes) override;
  // Copies the rest of `source` from its read position on.
  void CopyRest(HostFile& source);
  bool spoiled() const { return spoiled_; }
  // The source as it was opened: the copy takes its modification time.
  const HostStat& source() const { return source_; }
  const std::optional<HostStat>& made() const { return made_; }
  ReplacingFile& file() { return *file_; }

 private:
  std::unique_ptr<ReplacingFile> file_;
  HostStat source_;
  std::optional<HostStat> made_;
  bool spoiled_ = false;
};
