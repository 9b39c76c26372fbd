/*
 * Reads and writes one host file at any offset, serving small reads from a single 4096-byte
 * window. ReadAt fills the window, and WriteAt patches or drops it so that it agrees with the
 * file. After Close, calls other than Close throw.
 */
#include "host/random_file.h"

#include "host/unforeseen_error.h"

RandomFile::RandomFile(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {}

uint64_t RandomFile::Length() {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "length of closed " + where_};
  uint64_t size = 0;
  if (int err = file_->Size(&size); err != 0) ThrowHostError(err, "length of " + where_);
  return size;
}

size_t RandomFile::ReadAt(uint64_t offset, char* buf, size_t n) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "reading closed " + where_};
  const auto in_window = [&] {
    // Comparing the start first keeps the unsigned subtraction from wrapping. With 4096 bytes held
    // from 0, a read of 10 at 4090 fails the last test (6 are left) and refills the window from
    // 4090.
    return offset >= window_start_ && offset - window_start_ <= window_.size() &&
           n <= window_.size() - (offset - window_start_);
  };
  if (n < kWindowSize) {
    if (in_window()) {
      window_.copy(buf, n, static_cast<size_t>(offset - window_start_));
      return n;
    }
    window_.resize(kWindowSize);
    size_t got = 0;
    const int err = file_->ReadAt(offset, window_.data(), kWindowSize, &got);
    window_.resize(err == 0 ? got : 0);
    window_start_ = offset;
    if (err != 0) ThrowHostError(err, "reading " + where_);
    // Just read: short only where the file ends now.
    return window_.copy(buf, n, 0);
  }
  size_t got = 0;
  if (int err = file_->ReadAt(offset, buf, n, &got); err != 0) {
    ThrowHostError(err, "reading " + where_);
  }
  return got;
}

void RandomFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  const uint64_t window_end = window_start_ + window_.size();
  if (offset < window_end && offset + bytes.size() > window_start_) {
    if (offset >= window_start_ && offset + bytes.size() <= window_end) {
      window_.replace(static_cast<size_t>(offset - window_start_), bytes.size(), bytes);
    } else {
      window_.clear();
    }
  }
  if (int err = file_->WriteAt(offset, bytes.data(), bytes.size()); err != 0) {
    // How much reached the file is unknown now, so the patched window cannot be kept.
    window_.clear();
    ThrowHostError(err, "writing " + where_);
  }
}

void RandomFile::Close() {
  if (file_ == nullptr) return;
  const int err = file_->Close();
  // Released before the throw, so a second Close just returns.
  file_.reset();
  if (err != 0) ThrowHostError(err, "closing " + where_);
}
