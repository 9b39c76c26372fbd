// Where a report's bytes go: a file or a string. Reports append text and whole lines and
// never know which. Lines end with CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class FileWriter;

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Append(std::string_view bytes) = 0;
  // The text and CR LF; a sink may take both in one step.
  virtual void Line(std::string_view text) {
    Append(text);
    Append("\r\n");
  }
  // The buffered file writer that takes this sink's bytes as they come, when there is one:
  // a writer of many small pieces may give them to it directly, with no call per piece.
  virtual FileWriter* buffered_writer() { return nullptr; }
};

// A sink whose bytes already appended can be written over: a header completed once the
// data behind it is known.
class RewritableSink : public ByteSink {
 public:
  // Replaces bytes.size() bytes from `offset`, all of them already appended.
  virtual void WriteAt(uint64_t offset, std::string_view bytes) = 0;
};

// Collects the bytes in memory (tests, and pieces built before they are written).
class StringSink : public RewritableSink {
 public:
  void Append(std::string_view bytes) override { text_.append(bytes); }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    text_.replace(offset, bytes.size(), bytes);
  }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};
