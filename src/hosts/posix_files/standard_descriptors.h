// Descriptors 0, 1 and 2 made safe before the program opens any file.
//
// A process may be started with standard input, output or error closed (a
// cron job, a daemon, `>&-`). The next file opened would then get that
// descriptor, and the program's messages would be written into it: into
// DBList, over its header. So each of the three that is closed is opened
// on /dev/null first of all, through the file seam, and no file of the
// program's can be given one of them. It is opened the other way round (0
// for writing, 1 and 2 for reading), so that it stays closed for what the
// program does with it: a write to a closed output fails with EBADF, as it
// would without the guard, and is told as any other write error, never
// taken for a success.
#pragma once

#include "pc/file_system.h"

namespace dbdel {

// Opens each closed standard descriptor on /dev/null. 0 when all three are
// open; else the errno of the open that failed, and the program must end at
// once, since nothing else would be safe.
int OpenClosedStandardDescriptors(FileSystem& files);

}  // namespace dbdel
