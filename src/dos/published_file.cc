#include "dos/published_file.h"

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"

PublishedFile::PublishedFile(DosFs& fs, std::string host_path, std::string temp_path,
                             std::unique_ptr<FileWriter> writer)
    : fs_(fs),
      host_path_(std::move(host_path)),
      temp_path_(std::move(temp_path)),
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

void PublishedFile::AppendFile(HostFile& source, const std::string& source_where) {
  if (writer_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + host_path_};
  writer_->AppendFile(source, source_where);
}

void PublishedFile::Close() {
  if (writer_ == nullptr) return;
  HostFs& host = fs_.host();
  try {
    writer_->Close();
  } catch (const UnforeseenError&) {
    writer_.reset();
    host.Remove(temp_path_);
    throw;
  }
  writer_.reset();
  // The host and the operator may have set the file's bits; the new version keeps them.
  HostStat old;
  if (host.Stat(host_path_, &old) == 0 && !old.is_dir) host.SetMode(temp_path_, old.mode);
  if (int err = host.Rename(temp_path_, host_path_); err != 0) {
    host.Remove(temp_path_);
    ThrowHostError(err, "publishing " + host_path_);
  }
  fs_.NoteCreated(host_path_);
}

void PublishedFile::Discard() {
  if (writer_ == nullptr) return;
  writer_.reset();
  fs_.host().Remove(temp_path_);
}
