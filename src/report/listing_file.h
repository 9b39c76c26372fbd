// A listing published in one pass: the operator's header piece, an index, the body and the
// operator's trailer piece, each written once into the file that takes the listing's place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/published_file.h"
#include "host/byte_sink.h"

class DosFs;

// The index lies in front of the body but is known for certain only once the body is
// written, so it goes in as planned beforehand; the index the run then writes is collected,
// and when it differs from the plan (a file changed in between) it takes the planned one's
// place before the listing is published, the body moving to stay right behind it. Until
// Finish the previous listing stays for the callers; one dropped unfinished (a run that
// stopped) leaves it too. The previous listing is then kept beside it for the next run to
// write into (DosFs::OldVersion::kKeptBeside): a listing of tens of megabytes is neither
// freed nor allocated again every run.
class ListingFile {
 public:
  // `header_piece` is appended when it exists, then `planned_index`.
  ListingFile(DosFs& fs, std::string_view name, std::string_view header_piece,
              std::string planned_index);
  ~ListingFile();
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  ByteSink& body() { return *out_; }
  ByteSink& index() { return index_; }
  // Appends the trailer piece (when it exists) and publishes the listing with the index
  // the run wrote. Returns whether the planned index was that index. Throws on failure,
  // the previous listing left in place.
  bool Finish(std::string_view trailer_piece);

 private:
  DosFs& fs_;
  std::unique_ptr<PublishedFile> out_;
  uint64_t index_offset_ = 0;
  std::string planned_index_;
  StringSink index_;
};
