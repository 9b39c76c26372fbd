#include "dos/line_reader.h"

#include <cstring>

#include "dos/unforeseen_error.h"

namespace {

constexpr char kTextEnd = 26;

}  // namespace

LineReader::LineReader(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {
  buf_.resize(kBlockSize);
}

bool LineReader::Fill() {
  if (eof_ || file_ == nullptr) return false;
  // The bytes still needed move to the buffer's start: from the next line on, or from the
  // first line of a block being read.
  const size_t from = keep_ < begin_ ? keep_ : begin_;
  if (from > 0) {
    std::memmove(buf_.data(), buf_.data() + from, end_ - from);
    end_ -= from;
    begin_ -= from;
    if (keep_ != kNone) keep_ -= from;
    if (lf_at_ != kNone) lf_at_ -= from;
    lf_clear_to_ = lf_clear_to_ > from ? lf_clear_to_ - from : 0;
    moved_ += from;
  }
  // A line longer than the block: the block grows to hold it.
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
  size_t got = 0;
  if (int err = file_->Read(buf_.data() + end_, buf_.size() - end_, &got); err != 0) {
    ThrowHostError(err, "reading " + where_);
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

size_t LineReader::FindLf(size_t from) {
  // Remembers the last search, so that a file without LF (lone CR ends) is not searched
  // to the end of the block for every line.
  if (lf_at_ != kNone && lf_at_ >= from) return lf_at_;
  const size_t start = from > lf_clear_to_ ? from : lf_clear_to_;
  const void* found = std::memchr(buf_.data() + start, '\n', end_ - start);
  if (found != nullptr) {
    lf_at_ = static_cast<const char*>(found) - buf_.data();
  } else {
    lf_at_ = kNone;
    lf_clear_to_ = end_;
  }
  return lf_at_;
}

bool LineReader::Next(std::string_view* line) {
  if (text_ended_) return false;
  size_t scan = begin_;  // bytes before it hold no line end
  for (;;) {
    const char* base = buf_.data();
    const char* p = base + scan;
    const char* stop = base + end_;
    // The nearest CR, LF or byte 26; memchr runs over the bytes once per kind.
    const size_t lf_at = FindLf(scan);
    const char* lf = lf_at == kNone ? nullptr : base + lf_at;
    const char* limit = lf != nullptr ? lf : stop;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', limit - p));
    if (cr != nullptr) limit = cr;
    const char* sub = static_cast<const char*>(std::memchr(p, kTextEnd, limit - p));
    if (sub != nullptr) {
      text_ended_ = true;
      const size_t length = sub - (base + begin_);
      consumed_ += length;
      *line = std::string_view(base + begin_, length);
      begin_ = end_ = 0;
      return length > 0;
    }
    if (limit != stop) {
      const size_t at = limit - base;
      size_t skip = 1;
      if (*limit == '\r') {
        if (at + 1 == end_ && !eof_) {
          // A CR at the edge of the block: the next block tells whether LF follows.
          const size_t offset = at - begin_;
          Fill();
          scan = begin_ + offset;
          continue;
        }
        if (at + 1 < end_ && buf_[at + 1] == '\n') skip = 2;
      }
      *line = std::string_view(base + begin_, at - begin_);
      consumed_ += at - begin_ + skip;
      begin_ = at + skip;
      return true;
    }
    scan = end_;
    const size_t offset = scan - begin_;
    if (!Fill()) {
      if (begin_ == end_) return false;
      *line = std::string_view(buf_.data() + begin_, end_ - begin_);
      consumed_ += end_ - begin_;
      begin_ = end_;
      return true;
    }
    scan = begin_ + offset;
  }
}

size_t LineReader::NextLines(std::string_view* lines, size_t max) {
  // Lines are noted by their place in the stream, which stays when the buffer's content
  // moves or the buffer grows, and turned into views once the block is complete.
  if (starts_.size() < max) starts_.resize(max);
  keep_ = begin_;
  size_t n = 0;
  std::string_view line;
  while (n < max && Next(&line)) {
    starts_[n] = moved_ + static_cast<uint64_t>(line.data() - buf_.data());
    lines[n] = line;
    ++n;
  }
  keep_ = kNone;
  for (size_t k = 0; k < n; ++k) {
    lines[k] = std::string_view(buf_.data() + (starts_[k] - moved_), lines[k].size());
  }
  return n;
}

void LineReader::Close() {
  if (file_ != nullptr) {
    file_->Close();
    file_.reset();
  }
}
