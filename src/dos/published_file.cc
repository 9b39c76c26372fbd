#include "dos/published_file.h"

#include <algorithm>

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"

namespace {

// Written over in place, a page that is only partly written must first be read from the
// disk when it is not in memory; a spare's last page is therefore filled up and the file
// then cut to its length.
constexpr uint64_t kPageSize = 4096;
constexpr size_t kMoveChunk = 256 * 1024;

// Moves `count` bytes of the file from `from` to `to`, in the order that never writes over
// bytes still to be moved. `reader` is the same file, open for reading.
int MoveBytes(HostFile& file, HostFile& reader, uint64_t from, uint64_t to, uint64_t count) {
  std::string chunk(static_cast<size_t>(std::min<uint64_t>(count, kMoveChunk)), '\0');
  for (uint64_t done = 0; done < count;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, chunk.size()));
    // Backwards when the bytes move towards the end, forwards when they move to the start.
    const uint64_t at = to > from ? count - done - n : done;
    size_t got = 0;
    if (int err = reader.ReadAt(from + at, chunk.data(), n, &got); err != 0) return err;
    if (got != n) return EIO;
    if (int err = file.WriteAt(to + at, chunk.data(), n); err != 0) return err;
    done += n;
  }
  return 0;
}

}  // namespace

PublishedFile::PublishedFile(DosFs& fs, std::unique_ptr<ReplacingFile> beside,
                             std::optional<uint64_t> spare_bytes,
                             std::unique_ptr<FileWriter> writer, bool keep_beside)
    : fs_(fs),
      beside_(std::move(beside)),
      spare_bytes_(spare_bytes),
      keep_beside_(keep_beside),
      writer_(std::move(writer)) {}

PublishedFile::~PublishedFile() { Discard(); }

FileWriter& PublishedFile::OpenWriter() {
  if (writer_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + host_path()};
  return *writer_;
}

void PublishedFile::Append(std::string_view bytes) { OpenWriter().Append(bytes); }

void PublishedFile::WriteAt(uint64_t offset, std::string_view bytes) {
  OpenWriter().WriteAt(offset, bytes);
}

void PublishedFile::Line(std::string_view text) { OpenWriter().Line(text); }

uint64_t PublishedFile::length() const { return writer_ == nullptr ? 0 : writer_->length(); }

void PublishedFile::ReplaceBeforeClose(uint64_t offset, uint64_t old_length, std::string bytes) {
  replacement_ = Replacement{offset, old_length, std::move(bytes)};
}

void PublishedFile::AppendFile(HostFile& source, const std::string& source_where) {
  OpenWriter().AppendFile(source, source_where);
}

void PublishedFile::RefuseIfOverDirFile() {
  if (writer_ == nullptr) return;
  try {
    fs_.RefusePublishingOverDirFile(host_path());
  } catch (const UnforeseenError&) {
    Discard();
    throw;
  }
}

void PublishedFile::Close() {
  if (writer_ == nullptr) return;
  // What stands in the file's place now (links followed): its bits are the new version's,
  // and it is what the new version is swapped with.
  std::optional<HostStat> old;
  try {
    old = fs_.RefusePublishingOverDirFile(host_path());
  } catch (const UnforeseenError&) {
    Discard();
    throw;
  }
  HostFs& host = fs_.host();
  const uint64_t written = writer_->length();
  uint64_t length = written;
  if (replacement_) length = length - replacement_->old_length + replacement_->bytes.size();
  std::unique_ptr<HostFile> file;
  try {
    if (spare_bytes_ && length % kPageSize != 0) {
      writer_->Append(std::string(kPageSize - length % kPageSize, '\0'));
    }
    file = writer_->Release();
  } catch (const UnforeseenError&) {
    writer_.reset();
    beside_->Abandon();
    throw;
  }
  writer_.reset();
  const auto fail = [&](int err, const char* what) {
    file->Close();
    beside_->Abandon();
    ThrowHostError(err, what + beside_->temp_path());
  };
  if (replacement_) {
    const Replacement& r = *replacement_;
    std::unique_ptr<HostFile> reader;
    int err = host.Open(beside_->temp_path(), OpenMode::kRead, 0, &reader);
    const uint64_t tail = r.offset + r.old_length;
    if (err == 0) {
      err = MoveBytes(*file, *reader, tail, r.offset + r.bytes.size(), written - tail);
      reader->Close();
    }
    if (err == 0) err = file->WriteAt(r.offset, r.bytes.data(), r.bytes.size());
    if (err != 0) fail(err, "writing ");
    // The move takes a while for a large file: what stands in its place is looked at again.
    old = fs_.ReplacedAt(host_path());
  }
  // Cut what a shorter replacement or a spare's padding left past the end.
  if (replacement_ || spare_bytes_) {
    if (int err = file->Truncate(length); err != 0) fail(err, "writing ");
  }
  if (spare_bytes_ && !keep_beside_) {
    // A power loss before the new bytes reach the disk would leave the spare's old ones,
    // those of another file, under this file's name: what lies over them is sent now, as
    // a rename over an existing file would have it sent.
    file->StartWriteBack(std::min(length, *spare_bytes_));
  }
  // The host and the operator may have set the file's bits; the new version keeps them. The
  // temporary's identity and bits are those its open found: nothing here changes them.
  const bool replacing = old && !old->is_dir;
  HostStat mine;
  const bool identified = file->OpenedAs(&mine) == 0;
  if (replacing && !(identified && mine.mode == old->mode) && file->SetMode(old->mode) != 0) {
    host.SetMode(beside_->temp_path(), old->mode);
  }
  if (int err = file->Close(); err != 0) fail(err, "closing ");
  if (int err = fs_.PutInPlace(*beside_, replacing ? &*old : nullptr, identified ? &mine : nullptr,
                               keep_beside_);
      err != 0) {
    ThrowHostError(err, "publishing " + host_path());
  }
  if (identified) published_ = mine;
}

void PublishedFile::Discard() {
  if (writer_ == nullptr) return;
  writer_.reset();
  beside_->Abandon();
}
