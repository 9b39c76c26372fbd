/*
 * Writes a copy from bytes handed to Append and from what CopyRest takes off the source. Both
 * share spoiled_, which the first failure sets and which stops further writing by either.
 */
#include "dos/file_copy.h"

#include <cerrno>
#include <string>

namespace {

constexpr size_t kCopyBlock = 256 * 1024;

}  // namespace

void FileCopy::Append(std::string_view bytes) {
  if (spoiled_ || bytes.empty()) return;
  spoiled_ = file_->file().Write(bytes.data(), bytes.size()) != 0;
}

void FileCopy::CopyRest(HostFile& source) {
  // The kernel copies where the host can; otherwise blocks go through a buffer.
  HostFile& out = file_->file();
  while (!spoiled_) {
    size_t got = 0;
    const int err = out.CopyFrom(source, size_t{1} << 30, &got);
    // Chunks already copied have moved both positions, so the buffer loop carries on from there.
    if (err == ENOSYS) break;
    if (err != 0) spoiled_ = true;
    if (got == 0) return;
  }
  std::string buf(kCopyBlock, '\0');
  while (!spoiled_) {
    size_t got = 0;
    if (source.Read(buf.data(), buf.size(), &got) != 0) {
      spoiled_ = true;
      return;
    }
    if (got == 0) return;
    Append(std::string_view(buf.data(), got));
  }
}
