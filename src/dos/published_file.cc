#include "dos/published_file.h"

#include <algorithm>

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"

namespace {

// Written over in place, a page that is only partly written must first be read from the
// disk when it is not in memory; a spare's last page is therefore filled up and the file
// then cut to its length.
constexpr uint64_t kPageSize = 4096;

}  // namespace

PublishedFile::PublishedFile(DosFs& fs, std::string host_path, std::string temp_path,
                             std::optional<uint64_t> spare_bytes,
                             std::unique_ptr<FileWriter> writer)
    : fs_(fs),
      host_path_(std::move(host_path)),
      temp_path_(std::move(temp_path)),
      spare_bytes_(spare_bytes),
      writer_(std::move(writer)) {}

PublishedFile::~PublishedFile() {
  if (writer_ == nullptr) return;
  if (writer_->failed()) {
    Discard();
    return;
  }
  try {
    Close();
  } catch (const UnforeseenError&) {
    // Nothing to report on the way out; Close has removed the temporary file.
  }
}

void PublishedFile::Append(std::string_view bytes) {
  if (writer_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + host_path_};
  writer_->Append(bytes);
}

void PublishedFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (writer_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + host_path_};
  writer_->WriteAt(offset, bytes);
}

void PublishedFile::AppendFile(HostFile& source, const std::string& source_where) {
  if (writer_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + host_path_};
  writer_->AppendFile(source, source_where);
}

void PublishedFile::Close() {
  if (writer_ == nullptr) return;
  HostFs& host = fs_.host();
  const uint64_t length = writer_->length();
  std::unique_ptr<HostFile> file;
  try {
    if (spare_bytes_ && length % kPageSize != 0) {
      writer_->Append(std::string(kPageSize - length % kPageSize, '\0'));
    }
    file = writer_->Release();
  } catch (const UnforeseenError&) {
    writer_.reset();
    host.Remove(temp_path_);
    throw;
  }
  writer_.reset();
  const auto fail = [&](int err, const char* what) {
    file->Close();
    host.Remove(temp_path_);
    ThrowHostError(err, what + temp_path_);
  };
  if (spare_bytes_) {
    if (int err = file->Truncate(length); err != 0) fail(err, "writing ");
    // A power loss before the new bytes reach the disk would leave the spare's old ones,
    // those of another file, under this file's name: what lies over them is sent now, as
    // a rename over an existing file would have it sent.
    file->StartWriteBack(std::min(length, *spare_bytes_));
  }
  // The host and the operator may have set the file's bits; the new version keeps them.
  HostStat old;
  const bool replacing = host.Stat(host_path_, &old) == 0 && !old.is_dir;
  if (replacing && file->SetMode(old.mode) != 0) host.SetMode(temp_path_, old.mode);
  HostStat mine;
  const bool identified = file->Identify(&mine) == 0;
  if (int err = file->Close(); err != 0) fail(err, "closing ");
  if (int err = fs_.PutInPlace(temp_path_, host_path_, replacing ? &old : nullptr,
                               identified ? &mine : nullptr);
      err != 0) {
    ThrowHostError(err, "publishing " + host_path_);
  }
}

void PublishedFile::Discard() {
  if (writer_ == nullptr) return;
  writer_.reset();
  fs_.host().Remove(temp_path_);
}
