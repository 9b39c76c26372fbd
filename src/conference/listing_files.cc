#include "conference/listing_files.h"

#include "report/listing_index.h"

namespace {

constexpr char kJoinTemporary[] = "VORLA$$$.TMP";
constexpr int kStatusRow = 15, kStatusCol = 25;

bool ListingsBuilt(const RunState& run) { return run.settings.build_listings; }

}  // namespace

std::string ListingStem(std::string_view conf_name) {
  std::string stem(conf_name);
  for (char& c : stem) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || u < 32) c = '_';
  }
  return stem;
}

ListingNames AllFilesListingNames(const Settings& settings) {
  const std::string& folder = settings.listing_folder;
  return {"ALLFILES", "TEMP.NDX", folder + "ALLFILES.VRL", folder + "ALLFILES.END", "ALLFILES.TXT"};
}

ListingNames OwnListingNames(const Settings& settings, std::string_view conf_name) {
  const std::string stem = ListingStem(conf_name);
  const std::string& folder = settings.listing_folder;
  return {stem, stem + ".NDX", folder + stem + ".VRL", folder + stem + ".END", stem + ".TXT"};
}

void OpenListingFiles(RunState& run) {
  if (!ListingsBuilt(run)) return;
  if (run.ConfSelector == 'X') {
    const ListingNames names = AllFilesListingNames(run.settings);
    run.listing_body = run.fs.Append(names.body);
    run.ListingPage = run.AllFilesPage;
    run.listing_index = run.fs.Append(names.index);
    if (run.ConfIndex == 1) {
      WriteAllFilesIndexHead(*run.listing_index);
    } else {
      WriteConferenceSeparator(*run.listing_index, run.ConfName);
    }
  } else if (run.ConfSelector == 'Y') {
    const ListingNames names = OwnListingNames(run.settings, run.ConfName);
    run.listing_body = run.fs.Create(names.body);
    run.listing_index = run.fs.Create(names.index);
    WriteOwnIndexHead(*run.listing_index);
    run.ListingPage = 0;
  }
}

void HandOverPages(RunState& run) {
  if (run.ConfSelector == 'X') run.AllFilesPage = run.ListingPage;
  run.ListingPage = 0;
}

void JoinConferenceListing(RunState& run) {
  const ListingNames names = OwnListingNames(run.settings, run.ConfName);
  std::string status = "Preparing " + names.result;
  if (names.body.size() < 23) status.append(23 - names.body.size(), ' ');
  run.console.PrintAt(kStatusRow, kStatusCol, 14, 9, status);
  run.console.SetCursor(Console::Cursor::kHidden);

  run.fs.JoinFiles({names.header_piece, names.index, names.body, names.trailer_piece},
                   names.result);
  run.fs.DeleteFile(kJoinTemporary);
  run.fs.DeleteFile(names.body);
  run.fs.DeleteFile(names.index);
}
