/*
 * Opens first and checks the type on the open descriptor, so the file checked is the file read;
 * the stdio form wraps that descriptor.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Vorn2DEngine::platform {

int OpenRegularDescriptor(const char* name) {
  if (!name) {
    errno = ENOENT;
    return -1;
  }
  // Without waiting: opening a FIFO that has no writer would block until one comes.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const bool directory = known && S_ISDIR(st.st_mode);
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = directory ? EISDIR : EINVAL;
    return -1;
  }
  // O_NONBLOCK was needed only for the open; clearing it keeps the other flags.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFile(const char* name) {
  const int fd = OpenRegularDescriptor(name);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

}  // namespace Vorn2DEngine::platform
