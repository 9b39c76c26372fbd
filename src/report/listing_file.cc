/*
 * Publishes a listing through one PublishedFile: the constructor writes the header and the planned
 * index, callers fill the body, and Finish settles the index and closes the file.
 */
#include "report/listing_file.h"

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"

ListingFile::ListingFile(DosFs& fs, std::string_view name, std::string_view header_piece,
                         std::string planned_index)
    : fs_(fs),
      out_(fs.Publish(name, DosFs::OldVersion::kKeptBeside)),
      planned_index_(std::move(planned_index)) {
  try {
    fs_.AppendPiece(header_piece, *out_);
    index_offset_ = out_->length();
    out_->Append(planned_index_);
  } catch (const UnforeseenError&) {
    // The destructor does not run when a constructor throws, so the file is discarded here.
    out_->Discard();
    throw;
  }
}

ListingFile::~ListingFile() {
  if (out_ != nullptr) out_->Discard();
}

bool ListingFile::Finish(std::string_view trailer_piece) {
  // Moving leaves out_ null, so the destructor discards nothing after Finish.
  std::unique_ptr<PublishedFile> out = std::move(out_);
  const bool as_planned = index_.text() == planned_index_;
  try {
    fs_.AppendPiece(trailer_piece, *out);
    if (!as_planned) out->ReplaceBeforeClose(index_offset_, planned_index_.size(), index_.text());
    out->Close();
  } catch (const UnforeseenError&) {
    out->Discard();
    throw;
  }
  return as_planned;
}
