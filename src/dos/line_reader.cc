#include "dos/line_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dos/unforeseen_error.h"

namespace {

constexpr char kTextEnd = 26;

// The first CR, LF or byte 26 in [p, stop), or stop. One pass over the bytes, sixteen at a
// time where the processor has the instructions for it.
const char* FindLineEnd(const char* p, const char* stop) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i sub = _mm_set1_epi8(kTextEnd);
  while (stop - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                      _mm_cmpeq_epi8(v, sub));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  for (; p < stop; ++p) {
    if (*p == '\n' || *p == '\r' || *p == kTextEnd) return p;
  }
  return stop;
}

}  // namespace

LineReader::LineReader(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {}

void LineReader::Buffer::Grow(size_t n, size_t keep) {
  std::unique_ptr<char[]> grown(new char[n]);
  std::memcpy(grown.get(), bytes_.get(), keep);
  bytes_ = std::move(grown);
  size_ = n;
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
    moved_ += from;
  }
  // A line longer than the block: the block grows to hold it.
  if (end_ == buf_.size()) buf_.Grow(buf_.size() * 2, end_);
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

bool LineReader::Next(std::string_view* line) {
  if (text_ended_) return false;
  size_t scan = begin_;  // bytes before it hold no line end
  for (;;) {
    const char* base = buf_.data();
    const char* stop = base + end_;
    const char* hit = FindLineEnd(base + scan, stop);
    if (hit != stop) {
      const size_t at = static_cast<size_t>(hit - base);
      if (*hit == kTextEnd) {
        text_ended_ = true;
        const size_t length = at - begin_;
        consumed_ += length;
        *line = std::string_view(base + begin_, length);
        begin_ = end_ = 0;
        return length > 0;
      }
      size_t skip = 1;
      if (*hit == '\r') {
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
    const size_t offset = end_ - begin_;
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

uint64_t LineReader::SkipRest() {
  if (text_ended_) return 0;
  uint64_t lines = 0;
  bool open = false;      // bytes of a line not yet ended
  bool after_cr = false;  // the last byte was a CR, which an LF right after it joins
  for (;;) {
    const char* start = buf_.data() + begin_;
    const char* stop = buf_.data() + end_;
    for (const char* p = start; p < stop;) {
      const char* hit = FindLineEnd(p, stop);
      if (hit != p) {
        open = true;
        after_cr = false;
      }
      if (hit == stop) break;
      if (*hit == kTextEnd) {
        if (open) ++lines;
        text_ended_ = true;
        consumed_ += static_cast<uint64_t>(hit - start);
        begin_ = end_ = 0;
        return lines;
      }
      if (*hit == '\r' || !after_cr) ++lines;
      after_cr = *hit == '\r';
      open = false;
      p = hit + 1;
    }
    consumed_ += end_ - begin_;
    begin_ = end_;
    if (!Fill()) break;
  }
  if (open) ++lines;
  return lines;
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
