/*
 * Maps errno values to the program's kErr numbers, many to one, so the exact errno is lost in the
 * thrown error: ENOSPC, EDQUOT and EFBIG all become kErrDiskFull, and a value not listed becomes
 * kErrDeviceIo.
 */
#include "dos/unforeseen_error.h"

#include <cerrno>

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
  throw UnforeseenError{ErrorNumberFromErrno(err), where};
}
