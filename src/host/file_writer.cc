/*
 * Gathers appended bytes in a buffer and passes them to the host file in large writes. passed_on_
 * counts the bytes already given to the file and used_ those still waiting, so the buffer's first
 * byte has stream offset passed_on_. A failed write is remembered in host_error_, which makes
 * later flushes throw again. Close and Release both end the writer's hold on the file.
 */
#include "host/file_writer.h"

#include <cerrno>
#include <cstring>

#include "host/unforeseen_error.h"

FileWriter::FileWriter(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {
  buf_.reset(new char[kBufferSize + kRoomSlack]);  // not cleared: only what is appended is written
}

FileWriter::~FileWriter() {
  if (file_ == nullptr) return;
  // On the way out of a stop: what the file holds is kept; nothing is reported.
  if (host_error_ == 0 && used_ > 0) file_->Write(buf_.get(), used_);
  file_->Close();
}

// Flushing first keeps the bytes in order; a piece as large as the buffer then skips it, and a
// smaller one starts it anew.
void FileWriter::AppendPastBuffer(std::string_view bytes) {
  Flush();
  if (bytes.size() >= kBufferSize) {
    Write(bytes.data(), bytes.size());
  } else {
    std::memcpy(buf_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  }
}

void FileWriter::Write(const char* data, size_t n) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  if (int err = file_->Write(data, n); err != 0) {
    // What reached the file is unknown; nothing more is written to it.
    host_error_ = err;
    used_ = 0;
    ThrowHostError(err, "writing " + where_);
  }
  passed_on_ += n;
}

void FileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  // Compared by subtraction, since offset plus size could overflow; the first test keeps the
  // difference from wrapping.
  if (offset > length() || bytes.size() > length() - offset) {
    throw UnforeseenError{kErrIllegalFunction, "writing past the end of " + where_};
  }
  // With passed_on_ at 100, offset 130 is buffer index 30. A range that starts earlier may still
  // end in the buffer, hence the flush before the file is written.
  if (offset >= passed_on_) {  // still in the buffer
    std::memcpy(buf_.get() + (offset - passed_on_), bytes.data(), bytes.size());
    return;
  }
  Flush();
  if (int err = file_->WriteAt(offset, bytes.data(), bytes.size()); err != 0) {
    host_error_ = err;
    ThrowHostError(err, "writing " + where_);
  }
}

void FileWriter::Flush() {
  if (host_error_ != 0) ThrowHostError(host_error_, "writing " + where_);
  if (used_ == 0) return;
  Write(buf_.get(), used_);
  used_ = 0;
}

// The file is closed and released even when the flush or sync fails, and the first error is the
// one thrown.
void FileWriter::Close(Sync sync) {
  if (file_ == nullptr) return;
  int err = 0;
  try {
    Flush();
    if (sync == Sync::kYes) err = file_->Sync();
  } catch (const UnforeseenError&) {
    file_->Close();
    file_.reset();
    throw;
  }
  const int close_err = file_->Close();
  file_.reset();
  if (err == 0) err = close_err;
  if (err != 0) {
    host_error_ = err;
    ThrowHostError(err, "closing " + where_);
  }
}

void FileWriter::StartSync() {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  Flush();
  file_->StartSync();
}

std::unique_ptr<HostFile> FileWriter::Release() {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  try {
    Flush();
  } catch (const UnforeseenError&) {
    file_->Close();
    file_.reset();
    throw;
  }
  return std::move(file_);
}

// The flush puts buffered bytes ahead of the copied ones. Kernel copies bypass Write, so
// passed_on_ is advanced here to keep later offsets right.
void FileWriter::AppendFile(HostFile& source, const std::string& source_where) {
  Flush();
  constexpr size_t kKernelChunk = size_t{1} << 30;
  for (;;) {
    size_t copied = 0;
    const int err = file_->CopyFrom(source, kKernelChunk, &copied);
    if (err == ENOSYS) break;
    if (err != 0) {
      host_error_ = err;
      ThrowHostError(err, "copying " + source_where + " to " + where_);
    }
    if (copied == 0) return;
    passed_on_ += copied;
  }
  std::string block(kBufferSize, '\0');
  for (;;) {
    size_t got = 0;
    if (int err = source.Read(block.data(), block.size(), &got); err != 0) {
      ThrowHostError(err, "reading " + source_where);
    }
    if (got == 0) return;
    Write(block.data(), got);
  }
}
