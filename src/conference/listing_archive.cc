/*
 * Packs a listing into a ZIP beside it, copying it block by block. The listing's date and time are
 * read first and stamp the single member; then the archive is published, filled and finished. A
 * failure while filling or closing discards the archive and passes the error on.
 */
#include "conference/listing_archive.h"

#include <memory>

#include "dos/unforeseen_error.h"
#include "dos/zip_writer.h"

namespace {

constexpr size_t kReadSize = 256 * 1024;

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ArchiveNameOf(std::string_view listing) {
  const size_t name = listing.size() - FileNameOf(listing).size();
  // A dot in front of the file name belongs to a folder, so C:\A.B\LIST gives C:\A.B\LIST.ZIP.
  const size_t dot = listing.rfind('.');
  const size_t stem = dot == std::string_view::npos || dot < name ? listing.size() : dot;
  return std::string(listing.substr(0, stem)) + ".ZIP";
}

void ArchiveListing(DosFs& fs, std::string_view listing) {
  const FileDate date = fs.GetFileDate(listing);
  const FileTimeOfDay time = fs.GetFileTime(listing);
  // A negative month or hour means no stamp could be had; stopping here comes before Publish.
  if (date.month < 0 || time.hour < 0) {
    throw UnforeseenError{kErrFileNotFound, "archiving " + std::string(listing)};
  }
  std::unique_ptr<RandomFile> source = fs.OpenRandom(listing, DosFs::Access::kRead);
  std::unique_ptr<PublishedFile> archive = fs.Publish(ArchiveNameOf(listing));
  try {
    ZipWriter zip(*archive, FileNameOf(listing),
                  DosStampOf(date.year, date.month, date.day, time.hour, time.minute, time.second));
    std::string block(kReadSize, '\0');
    for (uint64_t offset = 0;;) {
      const size_t got = source->ReadAt(offset, block.data(), block.size());
      if (got == 0) break;
      zip.Append(std::string_view(block.data(), got));
      offset += got;
    }
    zip.Finish();
    // Closed ahead of the archive, so that a failure here still leads to Discard.
    source->Close();
    archive->Close();
  } catch (const UnforeseenError&) {
    archive->Discard();
    throw;
  }
}
