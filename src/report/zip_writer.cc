#include "report/zip_writer.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/unforeseen_error.h"

namespace {

// Stored on disk; do not change.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint16_t kVersion20 = 20;  // needed, and made by (high byte 0: MS-DOS)
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kInternalText = 1;  // the member is text
constexpr uint32_t kExternalArchiveBit = 0x20;
constexpr size_t kLocalCrcOffset = 14;         // CRC, compressed and plain sizes follow
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;  // the largest size without zip64
constexpr size_t kDictionarySize = 32 * 1024;  // the window deflate looks back in
// Room for a block's deflated bytes: more than deflate makes of any block of text (its
// worst, stored blocks, adds a few bytes per 64 KB); made once per slot and touched only
// as far as it is written.
constexpr size_t kDeflatedRoom = kZipBlockSize + kZipBlockSize / 16;

void Put16(std::string* s, uint16_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t Zip32(uint64_t value, const char* what) {
  if (value >= kZip32Limit)
    throw UnforeseenError{kErrOverflow, std::string(what) + " too large for a zip archive"};
  return static_cast<uint32_t>(value);
}

}  // namespace

// The member's blocks on their way into the archive: filled by the caller's thread in a
// ring of slots, deflated on the worker threads (or, with none, on the caller's own), and
// handed to the archive in their order. A block's slot is filled again only once the block
// is in the archive and the next block has taken its dictionary from it. Two slots per
// thread: a thread held up (a busy machine) leaves the other threads blocks to go on with.
class ZipWriter::Blocks {
 public:
  Blocks(ZipWriter& zip, unsigned threads)
      : zip_(zip), max_workers_(threads > 1 ? threads : 0), slots_(std::max(3u, 2 * threads + 2)) {
    Reset(0);
  }
  ~Blocks() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;

  std::span<char> Room() {
    Slot* slot = &SlotOf(filling_);
    if (slot->size == kZipBlockSize) {
      // The full block is sealed only once bytes come for the next: the last block of
      // the member must end the deflate stream.
      WaitUntilFree(filling_ + 1);
      Reset(filling_ + 1);
      slot = &SlotOf(filling_ + 1);
    }
    return {slot->data.get() + slot->size, kZipBlockSize - slot->size};
  }

  void Took(size_t n) {
    if (n == 0) return;
    if (SlotOf(filling_).size == kZipBlockSize) {
      Seal(filling_, false);
      ++filling_;
    }
    SlotOf(filling_).size += n;
  }

  // Seals the block being filled as the last one and hands every block to the archive.
  void Finish() {
    Seal(filling_, true);
    while (retired_ <= filling_) RetireNext(true);
  }

 private:
  struct Deflater {  // a thread's zlib stream, reset for each of its blocks
    z_stream z{};
    bool ready = false;
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
      if (ready) deflateEnd(&z);
    }
  };
  struct Slot {
    std::unique_ptr<char[]> data;  // kZipBlockSize bytes, made when first filled
    size_t size = 0;
    bool last = false;
    // Set by the thread that deflates the block, under the mutex.
    bool primed = false;  // its dictionary taken: the slot before it may be filled again
    bool done = false;
    int error = 0;
    std::unique_ptr<char[]> deflated;  // kDeflatedRoom bytes, made with `data`
    size_t deflated_size = 0;
    uint32_t crc = 0;
  };

  Slot& SlotOf(uint64_t block) { return slots_[block % slots_.size()]; }

  void Reset(uint64_t block) {
    Slot& slot = SlotOf(block);
    if (!slot.data) {
      slot.data = std::make_unique_for_overwrite<char[]>(kZipBlockSize);
      slot.deflated = std::make_unique_for_overwrite<char[]>(kDeflatedRoom);
    }
    slot.size = 0;
    slot.last = false;
    const std::lock_guard<std::mutex> lock(mutex_);
    slot.primed = false;
    slot.done = false;
    slot.error = 0;
  }

  // Until the slot of `block` holds nothing still needed.
  void WaitUntilFree(uint64_t block) {
    if (block < slots_.size()) return;
    const uint64_t previous = block - slots_.size();
    while (retired_ <= previous) RetireNext(true);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return SlotOf(previous + 1).primed; });
  }

  void Seal(uint64_t block, bool last) {
    SlotOf(block).last = last;
    if (max_workers_ == 0 || (last && workers_.empty())) {
      DeflateBlock(own_deflater_, block);
    } else {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        sealed_ = block + 1;
      }
      if (workers_.size() < max_workers_ && workers_.size() <= block) StartWorker();
      work_.notify_one();
    }
    while (retired_ <= block && RetireNext(false)) {
    }
  }

  void StartWorker() {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had (a limit on threads): the ones running do the work, or the
      // caller's own thread when there are none.
      max_workers_ = static_cast<unsigned>(workers_.size());
    }
    if (max_workers_ == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      while (taken_ < sealed_) {
        const uint64_t block = taken_++;
        lock.unlock();
        DeflateBlock(own_deflater_, block);
        lock.lock();
      }
    }
  }

  void Work() {
    Deflater deflater;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || taken_ < sealed_; });
      if (stop_) return;
      const uint64_t block = taken_++;
      lock.unlock();
      DeflateBlock(deflater, block);
      lock.lock();
    }
  }

  // Deflates `block` on its own, primed with the last 32 KB of the block before it. Any
  // block but the last ends on a byte's edge (an empty stored block, as a sync flush
  // makes), so that the next block's deflated bytes follow it directly in one stream.
  void DeflateBlock(Deflater& deflater, uint64_t block) {
    Slot& slot = SlotOf(block);
    z_stream& z = deflater.z;
    int error = 0;
    if (!deflater.ready) {
      if (deflateInit2(&z, kZipLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK)
        deflater.ready = true;
      else
        error = kErrOutOfMemory;
    } else if (deflateReset(&z) != Z_OK) {
      error = kErrIllegalFunction;
    }
    if (error == 0 && block > 0) {
      const Slot& before = SlotOf(block - 1);
      if (deflateSetDictionary(
              &z,
              reinterpret_cast<const Bytef*>(before.data.get()) + (kZipBlockSize - kDictionarySize),
              kDictionarySize) != Z_OK)
        error = kErrIllegalFunction;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.primed = true;
    }
    done_.notify_all();
    uint32_t crc = 0;
    if (error == 0) {
      crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                        reinterpret_cast<const Bytef*>(slot.data.get()),
                                        static_cast<uInt>(slot.size)));
      error = Deflate(z, slot);
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.crc = crc;
      slot.error = error;
      slot.done = true;
    }
    done_.notify_all();
  }

  static int Deflate(z_stream& z, Slot& slot) {
    z.next_in = reinterpret_cast<Bytef*>(slot.data.get());
    z.avail_in = static_cast<uInt>(slot.size);
    z.next_out = reinterpret_cast<Bytef*>(slot.deflated.get());
    z.avail_out = static_cast<uInt>(kDeflatedRoom);
    const int result = deflate(&z, slot.last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result == Z_STREAM_ERROR) return kErrIllegalFunction;
    // All of it in one call, or the room was too small.
    if (slot.last ? result != Z_STREAM_END : z.avail_out == 0) return kErrOverflow;
    slot.deflated_size = kDeflatedRoom - z.avail_out;
    return 0;
  }

  // Hands the next block to the archive; false when it is not deflated yet and `wait` is
  // false.
  bool RetireNext(bool wait) {
    Slot& slot = SlotOf(retired_);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wait)
        done_.wait(lock, [&] { return slot.done; });
      else if (!slot.done)
        return false;
    }
    if (slot.error != 0) throw UnforeseenError{slot.error, "deflating " + zip_.name_};
    zip_.Put(std::string_view(slot.deflated.get(), slot.deflated_size));
    zip_.compressed_ += slot.deflated_size;
    zip_.crc_ =
        static_cast<uint32_t>(crc32_combine(zip_.crc_, slot.crc, static_cast<z_off_t>(slot.size)));
    ++retired_;
    return true;
  }

  ZipWriter& zip_;
  unsigned max_workers_;  // 0: every block deflated on the caller's thread
  std::vector<Slot> slots_;
  Deflater own_deflater_;
  uint64_t filling_ = 0;  // the block the caller fills
  uint64_t retired_ = 0;  // the next block to go into the archive
  std::mutex mutex_;
  std::condition_variable work_;  // a block sealed, or the stop
  std::condition_variable done_;  // a block primed or deflated
  uint64_t sealed_ = 0;           // blocks the workers may take: those before it
  uint64_t taken_ = 0;            // the next block a worker takes
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

unsigned ZipThreadsOfThisMachine() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return std::max(1u, std::thread::hardware_concurrency());
}

DosStamp DosStampOf(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return DosStampOf(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return DosStampOf(2107, 12, 31, 23, 59, 58);
  DosStamp stamp;
  stamp.date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  stamp.time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return stamp;
}

ZipWriter::ZipWriter(RewritableSink& out, std::string_view name, DosStamp stamp, unsigned threads)
    : out_(out), name_(name), stamp_(stamp) {
  if (name_.size() > std::numeric_limits<uint16_t>::max()) {
    throw UnforeseenError{kErrIllegalFunction, "zip member name too long"};
  }
  crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  // The CRC and the sizes are written over when the data is done.
  std::string header;
  Put32(&header, kLocalHeaderSignature);
  Put16(&header, kVersion20);
  Put16(&header, 0);  // flags: no data descriptor, no UTF-8 name
  Put16(&header, kMethodDeflated);
  Put16(&header, stamp_.time);
  Put16(&header, stamp_.date);
  Put32(&header, 0);  // CRC
  Put32(&header, 0);  // compressed size
  Put32(&header, 0);  // plain size
  Put16(&header, static_cast<uint16_t>(name_.size()));
  Put16(&header, 0);  // no extra field
  header += name_;
  Put(header);
  blocks_ = std::make_unique<Blocks>(*this, threads);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::Put(std::string_view bytes) {
  out_.Append(bytes);
  written_ += bytes.size();
}

void ZipWriter::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::span<char> room = Room();
    const size_t n = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), n);
    Took(n);
    bytes.remove_prefix(n);
  }
}

std::span<char> ZipWriter::Room() {
  if (finished_) throw UnforeseenError{kErrIllegalFunction, "zip archive already finished"};
  return blocks_->Room();
}

void ZipWriter::Took(size_t n) {
  if (finished_) throw UnforeseenError{kErrIllegalFunction, "zip archive already finished"};
  size_ += n;
  Zip32(size_, name_.c_str());
  blocks_->Took(n);
}

void ZipWriter::Finish() {
  if (finished_) return;
  blocks_->Finish();
  blocks_.reset();
  finished_ = true;
  const uint32_t crc = crc_;
  const uint32_t compressed = Zip32(compressed_, "compressed member");
  const uint32_t plain = Zip32(size_, "member");

  std::string sizes;
  Put32(&sizes, crc);
  Put32(&sizes, compressed);
  Put32(&sizes, plain);
  out_.WriteAt(kLocalCrcOffset, sizes);

  const uint64_t central_offset = written_;
  std::string central;
  Put32(&central, kCentralHeaderSignature);
  Put16(&central, kVersion20);
  Put16(&central, kVersion20);
  Put16(&central, 0);  // flags
  Put16(&central, kMethodDeflated);
  Put16(&central, stamp_.time);
  Put16(&central, stamp_.date);
  central += sizes;
  Put16(&central, static_cast<uint16_t>(name_.size()));
  Put16(&central, 0);  // extra field
  Put16(&central, 0);  // comment
  Put16(&central, 0);  // disk number
  Put16(&central, kInternalText);
  Put32(&central, kExternalArchiveBit);
  Put32(&central, 0);  // the local header's offset
  central += name_;

  std::string end;
  Put32(&end, kEndRecordSignature);
  Put16(&end, 0);  // this disk
  Put16(&end, 0);  // the disk with the central directory
  Put16(&end, 1);  // entries on this disk
  Put16(&end, 1);  // entries
  Put32(&end, static_cast<uint32_t>(central.size()));
  Put32(&end, Zip32(central_offset, "zip archive"));
  Put16(&end, 0);  // comment
  Put(central);
  Zip32(written_ + end.size(), "zip archive");
  Put(end);
}
