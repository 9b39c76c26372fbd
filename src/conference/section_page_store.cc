#include "conference/section_page_store.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_fs.h"
#include "dos/published_file.h"
#include "host/line_reader.h"
#include "host/unforeseen_error.h"

namespace {

constexpr std::string_view kFirstLine = "VORLA section pages 1";
// Some 60 bytes a DIR file: room for far more directories than any board has.
constexpr uint64_t kMaxStoreBytes = 4 * 1024 * 1024;

// The next blank-separated whole number of `line`, from `*at` on.
template <typename T>
bool TakeNumber(std::string_view line, size_t* at, T* out) {
  const char* begin = line.data() + *at;
  const char* end = line.data() + line.size();
  const auto [stop, err] = std::from_chars(begin, end, *out);
  if (err != std::errc() || stop == begin) return false;
  *at = static_cast<size_t>(stop - line.data());
  if (*at < line.size()) {
    if (line[*at] != ' ') return false;
    ++*at;
  }
  return true;
}

}  // namespace

SectionPageStore::SectionPageStore(int config_number)
    : name_(config_number > 0 ? "VORLA" + std::to_string(config_number) + ".PGS" : "VORLA.PGS") {}

SectionPageStore::Key SectionPageStore::KeyOf(const HostStat& st) {
  return Key{st.device, st.inode, st.size, st.changed_ns};
}

void SectionPageStore::Load(DosFs& fs) {
  loaded_.clear();
  try {
    uint64_t size = 0;
    std::unique_ptr<LineReader> in = fs.OpenLinesIfPresent(name_, &size);
    if (in == nullptr || size > kMaxStoreBytes) return;
    std::string_view line;
    if (!in->Next(&line) || line != kFirstLine) return;
    std::map<Key, int64_t> counts;
    while (in->Next(&line)) {
      Key key;
      int64_t pages = 0;
      size_t at = 0;
      if (!TakeNumber(line, &at, &key.device) || !TakeNumber(line, &at, &key.inode) ||
          !TakeNumber(line, &at, &key.size) || !TakeNumber(line, &at, &key.changed_ns) ||
          !TakeNumber(line, &at, &pages) || at != line.size() || pages < 1) {
        return;
      }
      counts[key] = pages;
    }
    in->Close();
    loaded_ = std::move(counts);
  } catch (const UnforeseenError&) {
    // An unreadable store is no store.
  }
}

std::optional<int64_t> SectionPageStore::Find(const HostStat& now) const {
  const auto it = loaded_.find(KeyOf(now));
  if (it == loaded_.end()) return std::nullopt;
  return it->second;
}

void SectionPageStore::Note(const HostStat& before, int64_t pages) {
  noted_[KeyOf(before)] = pages;
}

void SectionPageStore::Save(DosFs& fs) {
  try {
    if (noted_ == loaded_) {
      // What a killed run left beside the store goes, as a new store would write over it.
      fs.DeleteFile(name_ + kTempSuffix);
      return;
    }
    std::unique_ptr<PublishedFile> out = fs.Publish(name_);
    out->Line(kFirstLine);
    for (const auto& [key, pages] : noted_) {
      out->Line(std::to_string(key.device) + " " + std::to_string(key.inode) + " " +
                std::to_string(key.size) + " " + std::to_string(key.changed_ns) + " " +
                std::to_string(pages));
    }
    out->Close();
    loaded_ = noted_;
  } catch (const UnforeseenError&) {
    // The next run reads its DIR files through instead.
  }
}
