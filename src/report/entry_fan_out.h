// One entry section for several readers: the listing pass hands its lines to one sink, and
// this one passes each line on to every sink added, in the order they were added.
#pragma once

#include <string_view>
#include <vector>

#include "report/listing_body.h"

class EntryLineFanOut : public EntryLineSink {
 public:
  void Clear() { sinks_.clear(); }
  // A null sink is left out.
  void Add(EntryLineSink* sink) {
    if (sink != nullptr) sinks_.push_back(sink);
  }
  // The one sink added, or this fan-out for several, or null for none: one reader gets the
  // lines with no step between.
  EntryLineSink* Sink() {
    if (sinks_.empty()) return nullptr;
    return sinks_.size() == 1 ? sinks_.front() : this;
  }
  void EntryLine(std::string_view line) override {
    for (EntryLineSink* sink : sinks_) sink->EntryLine(line);
  }

 private:
  std::vector<EntryLineSink*> sinks_;
};
