// The listing index: one line per listed directory with the page its section begins on, and
// the heads the conference pass writes when it opens an index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/byte_sink.h"

// A directory's index line: the description without trailing blanks, dots up to column 60,
// a blank and `page`, the page on which the directory's section begins (ListingPage + 1).
std::string IndexEntryLine(std::string_view dir_description, int64_t page);

// Heads of the listing index, each followed by an empty line: the all-files index of the
// first conference; the separator of each later "X" conference in it (after a line of one
// blank); an own listing's index.
void WriteAllFilesIndexHead(ByteSink& index);
void WriteConferenceSeparator(ByteSink& index, std::string_view conf_name);
void WriteOwnIndexHead(ByteSink& index);
