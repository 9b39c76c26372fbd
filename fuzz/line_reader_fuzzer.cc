// The block line reader on arbitrary bytes, compared with a plain model of the text-line
// rules: a line ends at CR LF, a lone LF or a lone CR, and a byte 26 ends the text. The
// first input byte sets how many bytes each read of the file returns, so that line ends,
// CR LF pairs and the text end fall on every kind of block edge.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/host_fs.h"
#include "host/line_reader.h"
#include "support/text_model.h"

namespace {

// A file that hands out its bytes at most `chunk` at a time.
class ChunkedFile : public HostFile {
 public:
  ChunkedFile(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  int Read(char* buf, size_t n, size_t* got) override {
    *got = std::min({n, chunk_, bytes_.size() - pos_});
    std::memcpy(buf, bytes_.data() + pos_, *got);
    pos_ += *got;
    return 0;
  }
  int Write(const char*, size_t) override { return 9; }
  int ReadAt(uint64_t, char*, size_t, size_t*) override { return 9; }
  int WriteAt(uint64_t, const char*, size_t) override { return 9; }
  int Size(uint64_t* size) override {
    *size = bytes_.size();
    return 0;
  }
  int Sync() override { return 0; }
  int Close() override { return 0; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Chunks of 1-255 bytes, or 0 for whole blocks.
  const size_t chunk = data[0] == 0 ? LineReader::kBlockSize : data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  uint64_t model_consumed = 0;
  const std::vector<std::string> want = ModelLines(text, &model_consumed);

  LineReader reader(std::make_unique<ChunkedFile>(text, chunk), "fuzz input");
  std::vector<std::string> got;
  std::string_view line;
  while (reader.Next(&line)) {
    FUZZ_CHECK(got.size() < want.size());
    FUZZ_CHECK(line == want[got.size()]);
    got.emplace_back(line);
  }
  FUZZ_CHECK(got.size() == want.size());
  FUZZ_CHECK(!reader.Next(&line));
  FUZZ_CHECK(reader.consumed() <= text.size());
  // Every byte up to the text end is consumed; a byte 26 is not counted.
  FUZZ_CHECK(reader.consumed() == model_consumed);
  reader.Close();
  return 0;
}
