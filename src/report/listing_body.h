// The paged listing body of one directory, and the DIR file's rewrite into its maintained
// form (marker line + entry section), done in the same pass over the DIR file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/byte_sink.h"
#include "dos/console.h"
#include "dos/dos_fs.h"
#include "run/config_record.h"

inline constexpr int kPageLineLimit = 57;
inline constexpr int kLineBlockSize = 250;

struct ListingSectionArgs {
  std::string_view dir_file_path;  // trailing blanks ignored
  std::string_view header_path;    // forms the marker line
  int dir_number = 0;
  ByteSink* body = nullptr;        // the open listing body; null when listings are not built
};

// Writes the directory's section after its header and keeps the DIR file maintained.
// Returns the new ListingState: 0 the DIR file already began with its marker line, 1 it did
// not (backed up, and rewritten when it holds an entry line). Updates *page_lines and
// *listing_page.
int WriteListingSection(DosFs& fs, Console& console, const Settings& settings,
                        const ListingSectionArgs& args, int* page_lines, int64_t* listing_page);

// The listing index lines.
std::string IndexEntryLine(std::string_view dir_description, int64_t page);
void WriteAllFilesIndexHead(ByteSink& index);                             // first conference
void WriteConferenceSeparator(ByteSink& index, std::string_view conf_name);  // later "X"
void WriteOwnIndexHead(ByteSink& index);

// The continuation fix: a line beginning with a blank is listed as 33 blanks and its
// columns 34-78. `scratch` holds the result when the line changes.
std::string_view ContinuationFix(std::string_view line, std::string* scratch);
