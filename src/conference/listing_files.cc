/*
 * Names, opens and finishes the listings that the conferences write into. The conference's
 * selector decides the target: "X" conferences share one listing and one running page count, while
 * a "Y" conference gets a listing of its own that starts at page 0. OpenListingFiles points
 * run.listing at the target, HandOverPages saves the shared count before the next conference
 * opens, and JoinConferenceListing finishes an own listing and clears leftover pieces.
 */
#include "conference/listing_files.h"

#include <algorithm>
#include <climits>

#include "host/unforeseen_error.h"
#include "report/listing_index.h"

namespace {

constexpr char kJoinTemporary[] = "VORLA$$$.TMP";
constexpr int kStatusRow = 15, kStatusCol = 25;

bool ListingsBuilt(const RunState& run) { return run.settings.build_listings; }

}  // namespace

std::string ListingStem(std::string_view conf_name) {
  std::string stem(conf_name);
  for (char& c : stem) {
    // Where plain char is signed, a byte such as 0xE9 is negative and would pass for a control
    // character; as unsigned it is 233 and stays.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || u < 32) c = '_';
  }
  return stem;
}

ListingNames AllFilesListingNames(const Settings& settings) {
  const std::string& folder = settings.listing_folder;
  return {folder + "ALLFILES.VRL", folder + "ALLFILES.END", "ALLFILES.TXT"};
}

ListingNames OwnListingNames(const Settings& settings, std::string_view conf_name) {
  const std::string stem = ListingStem(conf_name);
  const std::string& folder = settings.listing_folder;
  return {folder + stem + ".VRL", folder + stem + ".END", stem + ".TXT"};
}

void RefuseUnnamedOwnListings(RunState& run) {
  if (!ListingsBuilt(run)) return;
  // The selection file holds one byte per conference, the byte for index at offset index - 1. The
  // cap keeps the cast to int below in range.
  const uint64_t count = std::min<uint64_t>(run.selection_file->Length(), INT_MAX);
  // The main board always goes into ALLFILES.TXT.
  for (uint64_t index = 2; index <= count; ++index) {
    char selector = 0;
    if (run.selection_file->ReadAt(index - 1, &selector, 1) == 0 || selector != 'Y') continue;
    ConferenceRecord record;
    ReadConferenceRecord(*run.conference_file, static_cast<int>(index), run.ConfRecordLength,
                         &record);
    const std::string list =
        TrimTrailing(record.Field(conf_field::kDirList, conf_field::kDirListWidth));
    if (!ListingStem(TrimTrailing(record.Field(conf_field::kName, conf_field::kNameWidth)))
             .empty() ||
        run.fs.FilePresent(list) != FilePresence::kData) {
      continue;
    }
    throw UnforeseenError{kErrBadName, "naming the own listing of conference " +
                                           std::to_string(index - 1) + ", whose name is blank"};
  }
}

ListingFile& AllFilesListing(RunState& run) {
  if (!run.all_files_listing) {
    const ListingNames names = AllFilesListingNames(run.settings);
    // The planned index is handed over on the first call only, so it has to be complete before any
    // "X" conference opens.
    run.all_files_listing = std::make_unique<ListingFile>(run.fs, names.result, names.header_piece,
                                                          run.PlannedAllFilesIndex);
  }
  return *run.all_files_listing;
}

void OpenListingFiles(RunState& run) {
  if (!ListingsBuilt(run)) return;
  if (run.ConfSelector == 'X') {
    run.listing = &AllFilesListing(run);
    run.ListingPage = run.AllFilesPage;
    if (run.ConfIndex == 1) {
      WriteAllFilesIndexHead(run.listing->index());
    } else {
      WriteConferenceSeparator(run.listing->index(), run.ConfName);
    }
  } else if (run.ConfSelector == 'Y') {
    const ListingNames names = OwnListingNames(run.settings, run.ConfName);
    std::string planned;
    // A conference without a plan gets an empty planned index.
    if (auto it = run.PlannedOwnIndexes.find(run.ConfIndex); it != run.PlannedOwnIndexes.end()) {
      planned = it->second;
    }
    run.own_listing =
        std::make_unique<ListingFile>(run.fs, names.result, names.header_piece, std::move(planned));
    run.listing = run.own_listing.get();
    WriteOwnIndexHead(run.listing->index());
    run.ListingPage = 0;
  }
}

void HandOverPages(RunState& run) {
  // If an "X" conference ends at page 12, the next "X" one goes on from 12, even with a "Y"
  // conference in between.
  if (run.ConfSelector == 'X') run.AllFilesPage = run.ListingPage;
  run.ListingPage = 0;
}

void JoinConferenceListing(RunState& run) {
  const std::string stem = ListingStem(run.ConfName);
  const ListingNames names = OwnListingNames(run.settings, run.ConfName);
  std::string status = "Preparing " + names.result;
  // Pads the stem to 23 characters, so a short name also covers what a longer one left on the
  // status line.
  if (stem.size() < 23) status.append(23 - stem.size(), ' ');
  run.console.PrintAt(kStatusRow, kStatusCol, 14, 9, status);
  run.console.SetCursor(Console::Cursor::kHidden);

  if (run.own_listing) {
    // Taken out of the run state first, so that own_listing is already empty should Finish throw.
    std::unique_ptr<ListingFile> listing = std::move(run.own_listing);
    listing->Finish(names.trailer_piece);
  }
  run.fs.DeleteFile(kJoinTemporary);
  // ListingStem has replaced every separator, so these deletes cannot reach into another folder.
  run.fs.DeleteFile(stem);
  run.fs.DeleteFile(stem + ".NDX");
}
