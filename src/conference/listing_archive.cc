/*
 * Packs a listing into a one-member ZIP beside it. The date and time are read first, then the
 * listing is opened, and only then is the archive begun, so an earlier failure leaves nothing to
 * discard.
 */
#include "conference/listing_archive.h"

#include <memory>
#include <span>

#include "host/unforeseen_error.h"
#include "report/zip_writer.h"

namespace {

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ArchiveNameOf(std::string_view listing) {
  const size_t name = listing.size() - FileNameOf(listing).size();
  const size_t dot = listing.rfind('.');
  // A dot in front of the file name belongs to a folder. In "C:\A.B\LIST" the dot is at 4 and the
  // name at 7, so the whole path is kept and ".ZIP" added.
  const size_t stem = dot == std::string_view::npos || dot < name ? listing.size() : dot;
  return std::string(listing.substr(0, stem)) + ".ZIP";
}

void ArchiveListing(DosFs& fs, std::string_view listing) {
  const FileDate date = fs.GetFileDate(listing);
  const FileTimeOfDay time = fs.GetFileTime(listing);
  if (date.month < 0 || time.hour < 0) {
    throw UnforeseenError{kErrFileNotFound, "archiving " + std::string(listing)};
  }
  std::unique_ptr<RandomFile> source = fs.OpenRandom(listing, DosFs::Access::kRead);
  std::unique_ptr<PublishedFile> archive = fs.Publish(ArchiveNameOf(listing));
  try {
    ZipWriter zip(*archive, FileNameOf(listing),
                  DosStampOf(date.year, date.month, date.day, time.hour, time.minute, time.second));
    // Read straight into the archive's blocks, no copy between.
    for (uint64_t offset = 0;;) {
      const std::span<char> room = zip.Room();
      const size_t got = source->ReadAt(offset, room.data(), room.size());
      zip.Took(got);
      // A short read does not end the loop, since the offset moves on by what was got; only zero
      // bytes do.
      if (got == 0) break;
      offset += got;
    }
    zip.Finish();
    source->Close();
    archive->Close();
  } catch (const UnforeseenError&) {
    archive->Discard();
    throw;
  }
}
