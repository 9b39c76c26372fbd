#include "conference/listing_files.h"

#include "report/listing_index.h"

namespace {

constexpr char kAllFilesBody[] = "ALLFILES";
constexpr char kAllFilesIndex[] = "TEMP.NDX";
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

void OpenListingFiles(RunState& run) {
  if (!ListingsBuilt(run)) return;
  if (run.ConfSelector == 'X') {
    run.listing_body = run.fs.Append(kAllFilesBody);
    run.ListingPage = run.AllFilesPage;
    run.listing_index = run.fs.Append(kAllFilesIndex);
    if (run.ConfIndex == 1) {
      WriteAllFilesIndexHead(*run.listing_index);
    } else {
      WriteConferenceSeparator(*run.listing_index, run.ConfName);
    }
  } else if (run.ConfSelector == 'Y') {
    const std::string stem = ListingStem(run.ConfName);
    run.listing_body = run.fs.Create(stem);
    run.listing_index = run.fs.Create(stem + ".NDX");
    WriteOwnIndexHead(*run.listing_index);
    run.ListingPage = 0;
  }
}

void HandOverPages(RunState& run) {
  if (run.ConfSelector == 'X') run.AllFilesPage = run.ListingPage;
  run.ListingPage = 0;
}

void JoinConferenceListing(RunState& run) {
  const std::string stem = ListingStem(run.ConfName);
  const std::string& folder = run.settings.listing_folder;
  std::string status = "Preparing " + stem + ".TXT";
  if (stem.size() < 23) status.append(23 - stem.size(), ' ');
  run.console.PrintAt(kStatusRow, kStatusCol, 14, 9, status);
  run.console.SetCursor(Console::Cursor::kHidden);

  run.fs.JoinFiles({folder + stem + ".VRL", stem + ".NDX", stem, folder + stem + ".END"},
                   stem + ".TXT");
  run.fs.DeleteFile(kJoinTemporary);
  run.fs.DeleteFile(stem);
  run.fs.DeleteFile(stem + ".NDX");
}
