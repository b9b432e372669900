// `dbdel --list [--records | --json] [DIR]`: every entry in use in DBList,
// as script/list_text.h writes them, on standard output in large writes.
// It only reads: DBList is opened for reading, and nothing is written but
// standard output and error, REDAZAV.ERR neither. No DBList is an empty
// listing ("[]" with --json).
//
// Exit statuses: 0 listed; 3 DBList could not be read, or standard output
// failed.
#pragma once

#include "cli/command_line.h"
#include "pc/file_system.h"
#include "text/name_text.h"

namespace dbdel {

// Lists DBList in the current directory (the caller has entered DIR and
// started the PC on files). charset: whether names are UTF-8 glyphs.
int RunList(const CommandLine& line, const NameCharset& charset, FileSystem& files);

}  // namespace dbdel
