// Reads a text file line by line through one large block buffer: a line costs no system
// call. A line ends at CR LF, at a lone LF or at a lone CR; a byte 26 ends the text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host_fs.h"

class LineReader {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;

  explicit LineReader(std::unique_ptr<HostFile> file, std::string where = {});
  // Next line without its line end. The view stays valid until the next call. Returns
  // false at the end of the text. A read failure throws UnforeseenError.
  bool Next(std::string_view* line);
  // Up to `max` next lines into lines[0..n); returns n (0 at the end of the text). All n
  // views stay valid together until the next call of Next or NextLines: the buffer keeps
  // them in place, growing when a block of lines is larger than it.
  size_t NextLines(std::string_view* lines, size_t max);
  // Reads the rest of the text and returns how many lines Next would have given, without
  // handing them out: one pass over the bytes, sixteen at a time.
  uint64_t SkipRest();
  // Bytes of the file consumed so far, line ends included (a byte 26 ends it).
  uint64_t consumed() const { return consumed_; }
  // A byte 26 ended the text: consumed() is its offset, and the file may go on after it.
  bool text_ended() const { return text_ended_; }
  void Close();

 private:
  bool Fill();  // more bytes into the buffer; false at the end of the file
  static constexpr size_t kNone = static_cast<size_t>(-1);

  std::unique_ptr<HostFile> file_;
  std::string where_;
  // The block buffer. Only bytes read into it are ever looked at, so it is not cleared.
  class Buffer {
   public:
    explicit Buffer(size_t n) : bytes_(new char[n]), size_(n) {}
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    char operator[](size_t i) const { return bytes_[i]; }
    // Grows to n bytes, keeping the first `keep`.
    void Grow(size_t n, size_t keep);

   private:
    std::unique_ptr<char[]> bytes_;
    size_t size_;
  };

  Buffer buf_{kBlockSize};
  size_t keep_ = kNone;           // bytes from here on stay in the buffer (a block of lines is out)
  uint64_t moved_ = 0;            // bytes the buffer's content has been moved towards its start
  std::vector<uint64_t> starts_;  // stream offsets of the lines of a block being read
  size_t begin_ = 0;              // first unread byte in buf_
  size_t end_ = 0;                // one past the last valid byte in buf_
  bool eof_ = false;
  bool text_ended_ = false;  // a byte 26 was met
  uint64_t consumed_ = 0;
};
