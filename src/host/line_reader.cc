#include "host/line_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/unforeseen_error.h"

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

// The CR, LF and byte 26 bytes of p[0..64) as one mask.
inline uint64_t EndMask(const char* p) {
#if defined(__SSE2__)
  // LF (0x0A) and byte 26 (0x1A) differ only in bit 4: both are caught by one comparison.
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i sub = _mm_set1_epi8(kTextEnd);
  const __m128i cr = _mm_set1_epi8('\r');
  static_assert(('\n' | 0x10) == kTextEnd);
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, bit4), sub), _mm_cmpeq_epi8(v, cr));
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits))) << (16 * k);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\r' || p[i] == kTextEnd) mask |= uint64_t{1} << i;
  }
  return mask;
#endif
}

constexpr size_t kNoChunk = static_cast<size_t>(-1);  // no 64 bytes looked at yet

// The end of the line that starts at `begin` when it lies in base[0..end): its place in
// *at and its length in *skip (2 for CR LF). *chunk and *mask are the 64 bytes being looked
// at (kNoChunk: none yet) and their line ends from `begin` on; they move on as the search
// does. False when the line needs the slow path's care: its end not in the
// buffer or on its last byte, or a byte 26.
[[gnu::always_inline]] inline bool FindBufferedEnd(const char* base, size_t end, size_t begin,
                                                   size_t* chunk, uint64_t* mask, size_t* at,
                                                   size_t* skip) {
  if (*chunk == kNoChunk) {
    if (end - begin < 64) return false;
    *chunk = begin;
    *mask = EndMask(base + *chunk);
  }
  while (*mask == 0) {
    if (end - *chunk < 128) return false;
    *chunk += 64;
    *mask = EndMask(base + *chunk);
  }
  const size_t hit = *chunk + static_cast<size_t>(__builtin_ctzll(*mask));
  *skip = 1;
  if (base[hit] != '\n') {
    // A CR on the buffer's last byte waits for the next block to tell whether LF follows.
    if (base[hit] == kTextEnd || hit + 1 == end) return false;
    if (base[hit + 1] == '\n') *skip = 2;
  }
  *at = hit;
  return true;
}

// The mask keeps the line ends from the next line, at `begin`, on; past its 64 bytes it
// starts anew.
[[gnu::always_inline]] inline void MoveMask(size_t begin, size_t* chunk, uint64_t* mask) {
  if (const size_t from = begin - *chunk; from < 64) {
    *mask &= ~uint64_t{0} << from;
  } else {
    *chunk = kNoChunk;
  }
}

// Counts the line ends of the whole 64-byte pieces of [p, stop) in which no byte 26 lies,
// up to the first piece that holds one: each CR, and each LF that does not follow a CR.
// after_cr tells whether the byte before p was a CR. Returns where it stopped.
const char* CountLineEnds(const char* p, const char* stop, bool after_cr, uint64_t* lines) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i sub = _mm_set1_epi8(kTextEnd);
  const __m128i zero = _mm_setzero_si128();
  // The CR bytes of the previous sixteen: only its last byte is looked at.
  __m128i prev_cr = after_cr ? _mm_set1_epi8(-1) : zero;
  while (stop - p >= 64) {
    // Each byte lane counts at most one line end for every sixteen bytes: summed before it
    // could pass 255.
    __m128i counts = zero;
    for (int round = 0; round < 63 && stop - p >= 64; ++round, p += 64) {
      __m128i v[4];
      __m128i subs = zero;
      for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        subs = _mm_or_si128(subs, _mm_cmpeq_epi8(v[k], sub));
      }
      if (_mm_movemask_epi8(subs) != 0) {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        *lines += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
                  static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
        return p;
      }
      for (const __m128i& bytes : v) {
        const __m128i is_cr = _mm_cmpeq_epi8(bytes, cr);
        const __m128i is_lf = _mm_cmpeq_epi8(bytes, lf);
        const __m128i follows_cr =
            _mm_or_si128(_mm_slli_si128(is_cr, 1), _mm_srli_si128(prev_cr, 15));
        prev_cr = is_cr;
        // Matches are -1: subtracting counts them.
        counts = _mm_sub_epi8(counts, is_cr);
        counts = _mm_sub_epi8(counts, _mm_andnot_si128(follows_cr, is_lf));
      }
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    *lines += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
              static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#else
  (void)stop;
  (void)after_cr;
  (void)lines;
#endif
  return p;
}

}  // namespace

LineReader::LineReader(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {}

void LineReader::Buffer::Grow(size_t n, size_t keep) {
  std::unique_ptr<char[]> grown(new char[n + kViewSlack]);
  std::memcpy(grown.get(), bytes_.get(), keep);
  bytes_ = std::move(grown);
  size_ = n;
}

bool LineReader::Fill() {
  if (eof_ || file_ == nullptr) return false;
  // The bytes still needed, from the next line on, move to the buffer's start.
  chunk_ = kNone;
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    moved_ += begin_;
    begin_ = 0;
  }
  // A line longer than the block: the block grows to hold it.
  if (end_ == buf_.size()) buf_.Grow(buf_.size() * 2, end_);
  const size_t got = ReadInto(buf_.data() + end_, buf_.size() - end_);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

size_t LineReader::ReadInto(char* at, size_t n) {
  size_t got = 0;
  if (int err = file_->Read(at, n, &got); err != 0) ThrowHostError(err, "reading " + where_);
  read_ += got;
  if (copy_ != nullptr && got > 0) copy_->Append(std::string_view(at, got));
  return got;
}

size_t LineReader::ReadAt(uint64_t offset, char* buf, size_t n) {
  size_t got = 0;
  if (int err = file_->ReadAt(offset, buf, n, &got); err != 0) {
    ThrowHostError(err, "reading " + where_);
  }
  return got;
}

bool LineReader::CopyReadsInto(ByteSink* copy) {
  // The buffer holds every byte read when none has moved out of it or been skipped.
  if (moved_ != 0 || end_ != read_) return false;
  copy_ = copy;
  if (end_ > 0) copy_->Append(std::string_view(buf_.data(), end_));
  return true;
}

void LineReader::CopyRestOfFile() {
  if (file_ == nullptr || copy_ == nullptr) return;
  // The lines are over: the buffer's bytes are no longer looked at.
  begin_ = end_ = 0;
  while (!eof_) eof_ = ReadInto(buf_.data(), buf_.size()) == 0;
}

void LineReader::Returned(size_t view_length) {
  if (skipped_ > 0) {
    last_cut_ = CutLine{consumed_ - view_length, view_length + skipped_};
    consumed_ += skipped_;
    skipped_ = 0;
  }
}

void LineReader::SkipLineRest() {
  const size_t head_end = begin_ + kMaxLineView;
  skipped_ += end_ - head_end;  // scanned already: no line end among them
  end_ = head_end;
  if (buf_.size() < head_end + kBlockSize) buf_.Grow(head_end + kBlockSize, end_);
  for (;;) {
    const size_t got = ReadInto(buf_.data() + end_, buf_.size() - end_);
    if (got == 0) {
      eof_ = true;
      return;
    }
    const char* from = buf_.data() + end_;
    const char* hit = FindLineEnd(from, from + got);
    const size_t rest = static_cast<size_t>(hit - from);
    skipped_ += rest;
    if (rest < got) {
      // The line's end and what follows it go right behind the kept first bytes.
      std::memmove(buf_.data() + end_, hit, got - rest);
      end_ += got - rest;
      return;
    }
  }
}

size_t LineReader::TakeBuffered(std::string_view* lines, size_t max) {
  static_assert(kNone == kNoChunk);
  // The state is worked on in locals: the views written out could otherwise be taken for
  // the reader's own fields.
  const char* const base = buf_.data();
  const size_t end = end_;
  size_t begin = begin_;
  size_t chunk = chunk_;
  uint64_t mask = mask_;
  size_t n = 0;
  size_t at = 0;
  size_t skip = 0;
  while (n < max && FindBufferedEnd(base, end, begin, &chunk, &mask, &at, &skip)) {
    lines[n++] = std::string_view(base + begin, at - begin);
    begin = at + skip;
    MoveMask(begin, &chunk, &mask);
  }
  consumed_ += begin - begin_;
  begin_ = begin;
  chunk_ = chunk;
  mask_ = mask;
  return n;
}

bool LineReader::Next(std::string_view* line) {
  last_cut_.reset();
  if (text_ended_) return false;
  size_t at = 0;
  size_t skip = 0;
  if (FindBufferedEnd(buf_.data(), end_, begin_, &chunk_, &mask_, &at, &skip)) {
    *line = std::string_view(buf_.data() + begin_, at - begin_);
    consumed_ += at + skip - begin_;
    begin_ = at + skip;
    MoveMask(begin_, &chunk_, &mask_);
    return true;
  }
  chunk_ = kNone;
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
        Returned(length);
        *line = std::string_view(base + begin_, length);
        begin_ = end_ = 0;
        return length > 0 || last_cut_.has_value();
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
      consumed_ += at - begin_;
      Returned(at - begin_);
      consumed_ += skip;
      begin_ = at + skip;
      return true;
    }
    const size_t offset = end_ - begin_;
    if (offset >= kMaxLineView && !eof_) {
      SkipLineRest();
      scan = begin_ + kMaxLineView;
      continue;
    }
    if (!Fill()) {
      if (begin_ == end_ && skipped_ == 0) return false;
      *line = std::string_view(buf_.data() + begin_, end_ - begin_);
      consumed_ += end_ - begin_;
      Returned(end_ - begin_);
      begin_ = end_;
      return true;
    }
    scan = begin_ + offset;
  }
}

uint64_t LineReader::SkipRest() {
  if (text_ended_) return 0;
  chunk_ = kNone;
  uint64_t lines = 0;
  bool open = false;      // bytes of a line not yet ended
  bool after_cr = false;  // the last byte was a CR, which an LF right after it joins
  for (;;) {
    const char* start = buf_.data() + begin_;
    const char* stop = buf_.data() + end_;
    const char* p = CountLineEnds(start, stop, after_cr, &lines);
    if (p != start) {
      after_cr = p[-1] == '\r';
      open = p[-1] != '\r' && p[-1] != '\n';
    }
    // The last bytes, and the piece that holds a byte 26, one at a time.
    for (; p < stop; ++p) {
      const char c = *p;
      if (c == kTextEnd) {
        if (open) ++lines;
        text_ended_ = true;
        consumed_ += static_cast<uint64_t>(p - start);
        begin_ = end_ = 0;
        return lines;
      }
      if (c == '\r' || (c == '\n' && !after_cr)) ++lines;
      after_cr = c == '\r';
      open = c != '\r' && c != '\n';
    }
    consumed_ += end_ - begin_;
    begin_ = end_;
    if (!Fill()) break;
  }
  if (open) ++lines;
  return lines;
}

size_t LineReader::NextLines(std::string_view* lines, size_t max) {
  block_cuts_.clear();
  if (max == 0) return 0;
  // The lines whose ends lie in the buffer as it stands. Only when it holds none comes the
  // one line that needs Next's care, which may fill or move the buffer: no view of the
  // block is out yet then. The block ends at the buffer's end, so the next read moves only
  // the line begun to the buffer's start.
  if (const size_t n = TakeBuffered(lines, max)) {
    last_cut_.reset();
    return n;
  }
  if (!Next(&lines[0])) return 0;
  if (last_cut_) block_cuts_.emplace_back(0, *last_cut_);
  const size_t more = TakeBuffered(lines + 1, max - 1);
  if (more > 0) last_cut_.reset();  // the block's last line is not Next's
  return 1 + more;
}

void LineReader::Close() {
  if (file_ != nullptr) {
    file_->Close();
    file_.reset();
  }
}
