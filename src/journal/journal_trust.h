// Whether the journal is one only its user controls: the undo takes a
// journal line at its word (the bytes and the permission bits of a list it
// makes again), so a line someone else could have written must not be read
// as one.
//
// The journal file, and each directory on its real path from "/" down,
// must belong to the running user or to root and must not be writable by
// its group or by others; a directory with the sticky bit (as /tmp) is
// excepted, as no one can rename or delete another's names in it. A
// journal that is missing, or a directory on the way that is, passes: the
// journal's writer makes them with its own modes.
#pragma once

#include <cstdint>
#include <string>

#include "pc/file_system.h"

namespace dbdel {

// Empty when the journal at path passes; otherwise the path at fault and
// why, in plain words ("/tmp/j is writable by its group or by others").
// user: the running user's id. file: the journal's status where it is open
// already (then not looked up by name again).
std::string JournalTrustProblem(FileSystem& files, const std::string& path, std::uint32_t user,
                                const FileStatus* file = nullptr);

// Why a journal file of that status is refused, whoever asks: empty for a
// regular file of a trusted owner and modes (owner_checked false: any owner
// and modes).
std::string JournalFileProblem(const std::string& path, const FileStatus& status, std::uint32_t user,
                               bool owner_checked);

}  // namespace dbdel
