// Where a report's bytes go: a file or a string. Reports append text and whole lines and
// never know which. Lines end with CR LF.
#pragma once

#include <string>
#include <string_view>

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Append(std::string_view bytes) = 0;
  // The text and CR LF; a sink may take both in one step.
  virtual void Line(std::string_view text) {
    Append(text);
    Append("\r\n");
  }
};

// Collects the bytes in memory (tests, and pieces built before they are written).
class StringSink : public ByteSink {
 public:
  void Append(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};
