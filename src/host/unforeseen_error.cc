/*
 * Turns failed host calls into UnforeseenError, and an error into the one line the operator reads.
 * ThrowHostError maps the errno to a run number but keeps the errno too, and ErrorReportLine
 * prefers it for the reason. The finished line goes through OneLineOfText last, so that control
 * bytes in a path or reason are replaced as well.
 */
#include "host/unforeseen_error.h"

#include <cerrno>
#include <cstring>

// Several errno values share one number, so the mapping cannot be reversed; an unlisted value
// becomes kErrDeviceIo.
int ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kErrPermissionDenied;
    case EISDIR:
    case EEXIST:
    case EBUSY:
      return kErrPathAccess;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadFileName;
    case ENOMEM:
      return kErrOutOfMemory;
    case EBADF:
      return kErrBadFileMode;
    default:  // EIO among them
      return kErrDeviceIo;
  }
}

void ThrowHostError(int err, const std::string& where) {
  throw UnforeseenError{ErrorNumberFromErrno(err), where, err};
}

std::string ErrorNumberText(int number) {
  switch (number) {
    case kErrIllegalFunction:
      return "Illegal function call";
    case kErrOverflow:
      return "Overflow";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrBadFileName:
      return "Bad file name or number";
    case kErrFileNotFound:
      return "File not found";
    case kErrBadFileMode:
      return "Bad file mode";
    case kErrDeviceIo:
      return "Device I/O error";
    case kErrDiskFull:
      return "Disk full";
    case kErrPastEnd:
      return "Input past end of file";
    case kErrBadRecordNumber:
      return "Bad record number";
    case kErrBadName:
      return "Bad file name";
    case kErrTooManyFiles:
      return "Too many files";
    case kErrPermissionDenied:
      return "Permission denied";
    case kErrPathAccess:
      return "Path/File access error";
    case kErrPathNotFound:
      return "Path not found";
    default:
      return "Error " + std::to_string(number);
  }
}

std::string ErrorReportLine(const UnforeseenError& error, const std::string& run_dir) {
  std::string where = error.where.empty() ? std::string("running") : error.where;
  // Paths inside the run folder are shown from it, as the operator sees them there.
  if (!run_dir.empty() && run_dir != "/") {
    // The closing slash keeps /srv/run from matching inside /srv/run2/x.
    const std::string prefix = run_dir.back() == '/' ? run_dir : run_dir + "/";
    for (size_t at = where.find(prefix); at != std::string::npos; at = where.find(prefix, at)) {
      // Only a path at the start of a word is shortened: with run folder /srv/run, "writing
      // /srv/run/c/A" becomes "writing c/A", but /old/srv/run/c/A keeps its full path.
      const bool starts_name = at == 0 || where[at - 1] == ' ' || where[at - 1] == '\n';
      if (starts_name) {
        where.erase(at, prefix.size());
      } else {
        // Step past the match, or find would return it again forever.
        at += prefix.size();
      }
    }
  }
  const std::string reason =
      error.host_error != 0 ? std::strerror(error.host_error) : ErrorNumberText(error.number);
  return OneLineOfText("vorla: " + where + ": " + reason);
}

std::string OneLineOfText(std::string text) {
  for (char& c : text) {
    // The cast matters where char is signed: a byte such as 0x82 would be negative and count as
    // below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}
