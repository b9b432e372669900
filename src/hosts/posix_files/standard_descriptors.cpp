// The standard descriptors' guard; see standard_descriptors.h.
#include "hosts/posix_files/standard_descriptors.h"

#include <unistd.h>

#include <cerrno>

namespace dbdel {

int OpenClosedStandardDescriptors(FileSystem& files) {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    FileStatus status;
    if (files.Status(fd, status) != EBADF) continue;
    // The lowest descriptor free is this one, as those before it are open.
    int opened = -1;
    if (const int error = files.Open("/dev/null", fd == STDIN_FILENO ? OpenMode::Write : OpenMode::Read, 0, opened);
        error != 0) {
      return error;
    }
    if (opened != fd) {
      files.Close(opened);
      return EBADF;
    }
  }
  return 0;
}

}  // namespace dbdel
