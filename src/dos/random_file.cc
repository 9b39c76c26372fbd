/*
 * Forwards each operation to the HostFile it owns, with no buffer in between, and turns a nonzero
 * errno result into an UnforeseenError that names the file through where_. A null file_ marks the
 * closed state, in which everything but Close throws.
 */
#include "dos/random_file.h"

#include "dos/unforeseen_error.h"

RandomFile::RandomFile(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {}

uint64_t RandomFile::Length() {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "length of closed " + where_};
  uint64_t size = 0;
  if (int err = file_->Size(&size); err != 0) ThrowHostError(err, "length of " + where_);
  return size;
}

// A short count is no error here; the caller must compare the result with n.
size_t RandomFile::ReadAt(uint64_t offset, char* buf, size_t n) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "reading closed " + where_};
  size_t got = 0;
  if (int err = file_->ReadAt(offset, buf, n, &got); err != 0) {
    ThrowHostError(err, "reading " + where_);
  }
  return got;
}

void RandomFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  if (int err = file_->WriteAt(offset, bytes.data(), bytes.size()); err != 0) {
    ThrowHostError(err, "writing " + where_);
  }
}

// file_ is released before the throw, so a close error is reported once and a second Close does
// nothing.
void RandomFile::Close() {
  if (file_ == nullptr) return;
  const int err = file_->Close();
  file_.reset();
  if (err != 0) ThrowHostError(err, "closing " + where_);
}
