// Whole writes to the process's own descriptors: the terminal, and the
// script mode's standard output and error. These are not DBList's or the
// journal's files, so they do not go through the file seam
// (pc/file_system.h); they are written here, once, for both.
#pragma once

#include <string_view>

namespace dbdel {

// Writes all of data to fd, carrying on after a signal and after a short
// write, and waiting for room where someone left the descriptor
// non-blocking (a terminal or pipe shared with another program). 0, or the
// errno of the failed write; a write that moves nothing is EIO, as it
// would never end.
int WriteWholeTo(int fd, std::string_view data);

}  // namespace dbdel
