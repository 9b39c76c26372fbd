// Reads a text file line by line through one large block buffer: a line costs no system
// call. A line ends at CR LF, at a lone LF or at a lone CR; a byte 26 ends the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/byte_sink.h"
#include "host/host_fs.h"

// Where a line too long to hold lies in the file: its first byte and its length, line end
// not included.
struct CutLine {
  uint64_t offset = 0;
  uint64_t length = 0;
};

class LineReader {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;
  // A longer line is handed over as its first kMaxLineView bytes (all that any rule looks
  // at), the rest of it skipped unread into memory; its place in the file tells those who
  // need every byte where to copy it from. Memory thus stays bounded whatever a line's
  // length.
  static constexpr size_t kMaxLineView = 256 * 1024;
  // The buffer goes on for at least this many bytes past the end of every view handed out
  // (bytes of no meaning): a copy of a short line may take a fixed number of bytes.
  static constexpr size_t kViewSlack = 128;

  explicit LineReader(std::unique_ptr<HostFile> file, std::string where = {});
  // Next line without its line end. The view stays valid until the next call. Returns
  // false at the end of the text. A read failure throws UnforeseenError.
  bool Next(std::string_view* line);
  // Up to `max` next lines into lines[0..n); returns n (0 at the end of the text). All n
  // views stay valid together until the next call of Next or NextLines: a block ends at the
  // buffer's end, so its lines lie in the buffer as it stands.
  size_t NextLines(std::string_view* lines, size_t max);
  // The line Next last returned, when it was cut to kMaxLineView bytes.
  const std::optional<CutLine>& last_cut() const { return last_cut_; }
  // The lines of the block NextLines last returned that were cut, by their index.
  const std::vector<std::pair<size_t, CutLine>>& block_cuts() const { return block_cuts_; }
  size_t buffer_size() const { return buf_.size(); }
  // Reads the rest of the text and returns how many lines Next would have given, without
  // handing them out: the line ends are counted sixteen bytes at a time, with no step per
  // line.
  uint64_t SkipRest();
  // Bytes of the file consumed so far, line ends included (a byte 26 ends it).
  uint64_t consumed() const { return consumed_; }
  // A byte 26 ended the text: consumed() is its offset, and the file may go on after it.
  bool text_ended() const { return text_ended_; }
  // Every byte read from the file goes to `copy` as well, from its first byte on: a copy
  // made in the same read as the lines. False, and nothing copied, when some bytes read
  // have already left the buffer (a first line longer than kMaxLineView, a text ended by a
  // byte 26), so that no copy lacks a byte.
  bool CopyReadsInto(ByteSink* copy);
  // Reads the rest of the file into the copy: the bytes past a byte 26, which no line
  // takes. Nothing more is read for lines after it.
  void CopyRestOfFile();
  // Reads bytes at `offset` of the file, wherever the lines are: up to n, how many returned
  // (0 at the end of the file). A failure throws UnforeseenError.
  size_t ReadAt(uint64_t offset, char* buf, size_t n);
  const std::string& where() const { return where_; }
  void Close();
  // Hands the open file over (for a caller that goes on using it as it stands); the
  // reader reads no more. Nothing once closed.
  std::unique_ptr<HostFile> TakeFile() { return std::move(file_); }

 private:
  bool Fill();  // more bytes into the buffer; false at the end of the file
  // One read into [at, at + n) handed to the copy as well; returns the bytes read (0 at
  // the end of the file). A failure throws UnforeseenError.
  size_t ReadInto(char* at, size_t n);
  // The line at begin_ holds kMaxLineView bytes and no line end: reads on past the rest of
  // it, keeping only its first kMaxLineView bytes and what follows its end.
  void SkipLineRest();
  void Returned(size_t view_length);  // accounts for the line being handed over
  // Takes up to `max` next lines whose ends lie in the buffer, found through the line-end
  // mask of the 64 bytes being looked at, kept from line to line: their views into lines.
  // Returns how many; it stops before a line that needs Next's care: its end not in the
  // buffer or on its last byte, or a byte 26.
  size_t TakeBuffered(std::string_view* lines, size_t max);
  static constexpr size_t kNone = static_cast<size_t>(-1);

  std::unique_ptr<HostFile> file_;
  std::string where_;
  // The block buffer, kViewSlack bytes longer than its size. Only bytes read into it are
  // ever looked at, so it is not cleared.
  class Buffer {
   public:
    explicit Buffer(size_t n) : bytes_(new char[n + kViewSlack]), size_(n) {}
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
  uint64_t moved_ = 0;    // bytes the buffer's content has been moved towards its start
  size_t chunk_ = kNone;  // the 64 bytes of buf_ from here on are in mask_
  uint64_t mask_ = 0;     // their CR, LF and byte 26 bytes from begin_ on, one bit each
  size_t begin_ = 0;      // first unread byte in buf_
  size_t end_ = 0;        // one past the last valid byte in buf_
  bool eof_ = false;
  bool text_ended_ = false;  // a byte 26 was met
  uint64_t read_ = 0;        // bytes read from the file
  ByteSink* copy_ = nullptr;
  uint64_t consumed_ = 0;
  uint64_t skipped_ = 0;  // bytes of the current line skipped by SkipLineRest
  std::optional<CutLine> last_cut_;
  std::vector<std::pair<size_t, CutLine>> block_cuts_;
};
