// Buffered writing to a host file: bytes collect in one large buffer and go out in big
// writes, so a line costs no system call. A failed write throws UnforeseenError (61 for a
// full disk).
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "host/byte_sink.h"
#include "host/host_fs.h"

class FileWriter final : public ByteSink {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;
  // Bytes past the room Room gives that may be written over too (they are written over
  // again by what is appended next, or never written out): a short line may be copied as a
  // fixed number of bytes.
  static constexpr size_t kRoomSlack = 128;
  // LineWithSlack copies a text of up to this many bytes as this many bytes.
  static constexpr size_t kShortLine = 80;
  static_assert(kShortLine <= kRoomSlack);

  FileWriter(std::unique_ptr<HostFile> file, std::string where);
  ~FileWriter() override;  // closes without reporting when Close was not called
  void Append(std::string_view bytes) override {
    if (bytes.size() <= kBufferSize - used_) {
      std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    AppendPastBuffer(bytes);
  }
  // Every DIR line of a listing or a rewrite comes this way: one check, two copies.
  void Line(std::string_view text) override {
    if (text.size() + 2 <= kBufferSize - used_) {
      char* p = buf_.get() + used_;
      std::memcpy(p, text.data(), text.size());
      p[text.size()] = '\r';
      p[text.size() + 1] = '\n';
      used_ += text.size() + 2;
      return;
    }
    ByteSink::Line(text);
  }
  // The same for a text followed by at least kShortLine readable bytes (a line reader's
  // view: see LineReader::kViewSlack). A text of up to kShortLine bytes, nearly every DIR
  // line, is copied as kShortLine bytes: a copy of fixed length, with no call; the bytes
  // past the line land in the slack or under what is appended next.
  void LineWithSlack(std::string_view text) {
    const size_t n = text.size() + 2;
    if (text.size() > kShortLine || n > kBufferSize - used_) {
      Line(text);
      return;
    }
    char* p = buf_.get() + used_;
    std::memcpy(p, text.data(), kShortLine);
    p[n - 2] = '\r';
    p[n - 1] = '\n';
    used_ += n;
  }
  FileWriter* buffered_writer() override { return this; }
  // Room for `n` more bytes, to be written straight into the buffer and then counted by
  // Wrote(n); null when the buffer lacks it (Append then makes room).
  char* Room(size_t n) { return n <= kBufferSize - used_ ? buf_.get() + used_ : nullptr; }
  void Wrote(size_t n) { used_ += n; }
  void Flush();
  // Writes over bytes already appended (`offset` + size at most length()); a failure throws
  // as a write does.
  void WriteAt(uint64_t offset, std::string_view bytes);
  // Appends the rest of `source` (from its position), inside the kernel where the host can.
  // A failure on either side throws; `source_where` names the source.
  void AppendFile(HostFile& source, const std::string& source_where);
  // Flushes (and with sync, forces the bytes to disk), then closes. Throws on failure.
  enum class Sync { kNo, kYes };
  void Close(Sync sync = Sync::kNo);
  // Flushes and starts forcing the bytes to disk in the background (HostFile::StartSync);
  // Close with sync then waits for it. Nothing may be appended after it. Throws on failure.
  void StartSync();
  // Flushes and hands over the file, still open, to an owner that finishes it itself (a
  // published file sets its length and bits first). Throws on failure, the file closed.
  std::unique_ptr<HostFile> Release();
  // Bytes appended so far, those still in the buffer included.
  uint64_t length() const { return passed_on_ + used_; }
  bool is_open() const { return file_ != nullptr; }
  // A write, sync or close has failed: the file's content is not what was appended.
  bool failed() const { return host_error_ != 0; }

 private:
  void Write(const char* data, size_t n);
  void AppendPastBuffer(std::string_view bytes);

  std::unique_ptr<HostFile> file_;
  std::string where_;
  std::unique_ptr<char[]> buf_;  // kBufferSize + kRoomSlack bytes, the first used_ of them waiting
  size_t used_ = 0;
  uint64_t passed_on_ = 0;  // bytes handed to the file (written or copied)
  int host_error_ = 0;      // the host's errno value of the first failure
};
