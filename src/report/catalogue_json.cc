/*
 * Streams the board's catalogue as one JSON document, nested as conferences, directories, entries
 * and description lines. A new conference, directory or entry first closes what is still open at
 * its own level and below, and the flags record what is open and whether a comma is due. Entry
 * lines reach Entry and Continuation through the CatalogueLines that BeginDirectory returns, and
 * pieces go to the file as they come. Finish must be the last call; without it the destructor
 * discards the file.
 */
#include "report/catalogue_json.h"

#include <cstdio>
#include <cstdlib>

#include "base/conference_file.h"
#include "base/picture.h"

namespace {

void AppendString(std::string_view text, std::string* out) {
  out->push_back('"');
  AppendJsonText(text, out);
  out->push_back('"');
}

void AppendCounts(const DirCounters& counters, std::string* out) {
  // The header box's order: online, off-line, deleted.
  constexpr struct {
    const char* name;
    int slot;
  } kSlots[] = {{"online", kSlotOnline}, {"offline", kSlotOffLine}, {"deleted", kSlotDeleted}};
  out->append("\"counts\":{");
  bool first = true;
  for (const auto& slot : kSlots) {
    if (!first) out->push_back(',');
    first = false;
    out->append("\"" + std::string(slot.name) +
                "\":{\"files\":" + Digits(counters.DirFiles[slot.slot]) +
                ",\"bytes\":" + Digits(counters.DirBytes[slot.slot]) + "}");
  }
  out->push_back('}');
}

}  // namespace

std::string IsoDateTime(const LocalTime& local, int utc_offset_minutes) {
  const int offset = std::abs(utc_offset_minutes);
  char text[40];
  // The sign is written apart from the digits, since -30 / 60 is 0 and would lose it: -30 gives
  // "-00:30" and 330 gives "+05:30".
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.year,
                local.month, local.day, local.hour, local.minute, local.second,
                utc_offset_minutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
  return text;
}

CatalogueJson::CatalogueJson(DosFs& fs, const std::string& path, std::string_view board_name,
                             const LocalTime& updated, int utc_offset_minutes)
    : file_(fs.Publish(path)) {
  std::string head = "{\"board\":{\"name\":";
  AppendString(TrimTrailing(board_name), &head);
  head += ",\"updated\":\"" + IsoDateTime(updated, utc_offset_minutes) + "\"},\n\"conferences\":[";
  file_->Append(head);
}

CatalogueJson::~CatalogueJson() {
  if (file_) file_->Discard();
}

void CatalogueJson::BeginConference(int number, std::string_view name, char selection) {
  EndConference();
  scratch_.assign(first_conference_ ? "\n" : ",\n");
  first_conference_ = false;
  scratch_ += "{\"number\":" + Digits(number) + ",\"name\":";
  AppendString(TrimTrailing(name), &scratch_);
  scratch_ += ",\"selection\":\"";
  scratch_.push_back(selection);
  scratch_ += "\",\"directories\":[";
  file_->Append(scratch_);
  in_conference_ = true;
  first_directory_ = true;
}

void CatalogueJson::EndConference() {
  EndDirectory();
  if (!in_conference_) return;
  file_->Append("]}");
  in_conference_ = false;
}

void CatalogueJson::DirectoryHead(int number, std::string_view description,
                                  const DirCounters& counters) {
  EndDirectory();
  // A directory given before any conference gets one numbered 0. This must come before the comma
  // is chosen, as BeginConference resets first_directory_.
  if (!in_conference_) BeginConference(0, "", 'X');
  scratch_.assign(first_directory_ ? "\n" : ",\n");
  first_directory_ = false;
  scratch_ += "{\"number\":" + Digits(number) + ",\"description\":";
  AppendString(TrimTrailing(description), &scratch_);
  scratch_.push_back(',');
  // The object stays open in scratch_ and is not yet written: the caller adds entries or same_as
  // and appends it.
  AppendCounts(counters, &scratch_);
}

EntryLineSink* CatalogueJson::BeginDirectory(int number, std::string_view description,
                                             const DirCounters& counters) {
  DirectoryHead(number, description, counters);
  scratch_ += ",\"entries\":[";
  file_->Append(scratch_);
  in_entries_ = true;
  first_entry_ = true;
  // The cast is made here because the base is private and make_unique could not convert the
  // pointer itself.
  lines_ = std::make_unique<CatalogueLines>(static_cast<CatalogueEntrySink*>(this));
  return lines_.get();
}

void CatalogueJson::LinkDirectory(int number, std::string_view description,
                                  const DirCounters& counters, int listed_conference,
                                  int listed_directory) {
  DirectoryHead(number, description, counters);
  // The last two braces close same_as and the directory. in_entries_ stays false, so the next
  // EndDirectory writes nothing for it.
  scratch_ += ",\"same_as\":{\"conference\":" + Digits(listed_conference) +
              ",\"directory\":" + Digits(listed_directory) + "}}";
  file_->Append(scratch_);
}

void CatalogueJson::EndEntry() {
  if (!in_entry_) return;
  file_->Append("]}");
  in_entry_ = false;
}

void CatalogueJson::EndDirectory() {
  if (!in_entries_) return;
  EndEntry();
  file_->Append("\n]}");
  in_entries_ = false;
  // The sink BeginDirectory returned is gone from here on.
  lines_.reset();
}

void CatalogueJson::Entry(const CatalogueEntry& entry) {
  EndEntry();
  scratch_.assign(first_entry_ ? "\n{\"name\":" : ",\n{\"name\":");
  first_entry_ = false;
  AppendString(entry.name, &scratch_);
  scratch_ += ",\"size\":";
  scratch_ += entry.size_exact ? Digits(entry.size) : std::string("null");
  scratch_ += ",\"date\":";
  if (entry.iso_date[0] != '\0') {
    scratch_ += "\"" + std::string(entry.iso_date) + "\"";
  } else {
    scratch_ += "null";
  }
  scratch_ += ",\"status\":\"" + std::string(StatusWord(entry.status)) + "\",\"description\":[";
  if (!entry.description.empty()) AppendString(entry.description, &scratch_);
  // The description array is left open for Continuation; EndEntry closes it.
  file_->Append(scratch_);
  in_entry_ = true;
  // With no text on the entry line the first continuation takes no comma: "" then "Maps" gives
  // ["Maps"], while "Tools" then "Maps" gives ["Tools","Maps"].
  first_line_ = entry.description.empty();
}

void CatalogueJson::Continuation(std::string_view text) {
  scratch_.assign(first_line_ ? "" : ",");
  first_line_ = false;
  AppendString(text, &scratch_);
  file_->Append(scratch_);
}

void CatalogueJson::Finish() {
  EndConference();
  file_->Append("\n]}\n");
  // Emptying file_ first keeps the destructor from discarding the file once Close has been called.
  std::unique_ptr<PublishedFile> file = std::move(file_);
  file->Close();
}
