// The I/O floor of a VORLA run: the least work that gives the same outputs, done by plain
// system calls in one process, for the benchmark to time against VORLA.
//
//   vorla-floor MANIFEST
//
// Each line of MANIFEST, with paths relative to the current folder:
//   read PATH         reads the file once (a DIR file of a steady run);
//   dir PATH          reads the DIR file once, writing its bytes to PATH.BAK (not synced)
//                     and, durably, as its maintained form: a temporary file written,
//                     synced and renamed over PATH; each folder is synced once at the end;
//   listing PATH N    writes N bytes once over PATH in place and sets its length, as
//                     VORLA writes a listing into its old version kept beside it;
//   small PATH N      the same for a small file (its folder made when missing);
//   zip PATH          reads the listing once and deflates it with zlib at VORLA's level,
//                     taking its CRC, into a new file renamed over PATH.zip.floor.
// Exit status 0, or 1 with a message when a call fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/zip_writer.h"

namespace {

constexpr size_t kBlock = 256 * 1024;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vorla-floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

int OpenOrFail(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) Fail("opening " + path);
  return fd;
}

void WriteAll(int fd, const char* p, size_t n, const std::string& path) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("writing " + path);
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Reads the file through the block buffer, handing each block to `sink`.
template <typename Sink>
void ReadFile(const std::string& path, std::vector<char>& buf, Sink sink) {
  const int fd = OpenOrFail(path, O_RDONLY);
  for (;;) {
    const ssize_t r = ::read(fd, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("reading " + path);
    }
    if (r == 0) break;
    sink(buf.data(), static_cast<size_t>(r));
  }
  ::close(fd);
}

void WriteBytes(int fd, uint64_t n, const std::vector<char>& text, const std::string& path) {
  while (n > 0) {
    const size_t chunk = n < text.size() ? static_cast<size_t>(n) : text.size();
    WriteAll(fd, text.data(), chunk, path);
    n -= chunk;
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorla-floor MANIFEST\n");
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) Fail(std::string("reading ") + argv[1]);
  std::vector<char> buf(kBlock);
  std::vector<char> text(kBlock);
  for (size_t i = 0; i < text.size(); ++i) text[i] = i % 80 == 79 ? '\n' : 'a' + i % 26;
  std::set<std::string> folders_to_sync;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string kind, path;
    uint64_t size = 0;
    fields >> kind >> path >> size;
    if (kind == "read") {
      ReadFile(path, buf, [](const char*, size_t) {});
    } else if (kind == "dir") {
      const std::string backup = path + ".BAK";
      const std::string temp = path + ".floor$";
      const int bak = OpenOrFail(backup, O_WRONLY | O_CREAT | O_TRUNC);
      const int out = OpenOrFail(temp, O_WRONLY | O_CREAT | O_TRUNC);
      ReadFile(path, buf, [&](const char* p, size_t n) {
        WriteAll(bak, p, n, backup);
        WriteAll(out, p, n, temp);
      });
      ::close(bak);
      if (::fsync(out) != 0) Fail("syncing " + temp);
      ::close(out);
      if (::rename(temp.c_str(), path.c_str()) != 0) Fail("renaming " + temp);
      folders_to_sync.insert(FolderOf(path));
    } else if (kind == "listing" || kind == "small") {
      // Written over in place, the length set after: no blocks freed and taken again. The
      // header files' folders are made by the run, as VORLA makes them.
      int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (out < 0 && errno == ENOENT && ::mkdir(FolderOf(path).c_str(), 0755) != 0) {
        Fail("making the folder of " + path);
      }
      if (out < 0) out = OpenOrFail(path, O_WRONLY | O_CREAT);
      WriteBytes(out, size, text, path);
      if (::ftruncate(out, static_cast<off_t>(size)) != 0) Fail("writing " + path);
      ::close(out);
    } else if (kind == "zip") {
      const std::string target = path + ".zip.floor";
      const std::string temp = target + "$";
      const int out = OpenOrFail(temp, O_WRONLY | O_CREAT | O_TRUNC);
      z_stream z{};
      if (deflateInit2(&z, kZipLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        Fail("starting the deflate of " + path);
      }
      std::vector<char> packed(kBlock);
      uLong crc = crc32(0L, Z_NULL, 0);
      const auto deflate_block = [&](const char* p, size_t n, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
        z.avail_in = static_cast<uInt>(n);
        do {
          z.next_out = reinterpret_cast<Bytef*>(packed.data());
          z.avail_out = static_cast<uInt>(packed.size());
          deflate(&z, flush);
          WriteAll(out, packed.data(), packed.size() - z.avail_out, temp);
        } while (z.avail_out == 0);
      };
      ReadFile(path, buf, [&](const char* p, size_t n) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
        deflate_block(p, n, Z_NO_FLUSH);
      });
      deflate_block(nullptr, 0, Z_FINISH);
      deflateEnd(&z);
      WriteAll(out, reinterpret_cast<const char*>(&crc), 4, temp);
      ::close(out);
      if (::rename(temp.c_str(), target.c_str()) != 0) Fail("renaming " + temp);
    } else if (!kind.empty()) {
      errno = EINVAL;
      Fail("manifest line \"" + line + "\"");
    }
  }
  for (const std::string& folder : folders_to_sync) {
    const int fd = OpenOrFail(folder, O_RDONLY | O_DIRECTORY);
    if (::fsync(fd) != 0) Fail("syncing " + folder);
    ::close(fd);
  }
  return 0;
}
