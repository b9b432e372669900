// DBList's bytes for an undo: what is on disk now (journal/undo_plan.h's
// ListOnDisk), and the plan's writes, in place or as the file made again.
// The decision is the plan's; this module only reads and writes, each
// write made durable before the next.
//
// In place: the open DBList's records are read and written through the
// record layer (records/record_file.h), as the list core's are: each
// write into its record, then synced, before the next one starts, so that
// a power cut leaves the record as the removal left it, half restored (its
// status still not 0) or restored.
//
// Made again, on the file seam (pc/file_system.h): the list's bytes under
// a temporary name in the current directory (DBList.undo- and 16 random
// hex digits, which no other user can guess and so take first), in a file
// made with an exact mode (pc/file_helpers.h: never an existing file,
// never through a symbolic link, given the removed list's owner and group
// where the process may set them, then exactly the plan's permission bits,
// whatever the umask), and synced; then linked to the list's name,
// which never replaces a file of that name (where the file system has no
// hard links, renamed to it by a rename that never replaces either); then
// the temporary name deleted and the directory synced. A power cut
// therefore leaves no DBList or a whole one, never a part, and never one in
// the place of another; at worst the temporary name stays behind (the undo
// records it, for the next to remove). A temporary name that cannot be
// deleted is only a second name of the file made: it is told, and the file
// counts as made. Once named, DBList must still be the file made; if
// another program put another file there, that is told.
//
// Failures come back in plain words ("cannot write DBList: No space left
// on device"), for the caller to say after "dbdel: ".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/undo_plan.h"
#include "pc/file_helpers.h"
#include "pc/file_system.h"
#include "records/record_file.h"

namespace dbdel {

// Reads what the undo decides on from the open list: its identity, the
// header record and record `record` (each only when the file holds all 15
// of its bytes), and, with whole, all of its bytes where it is no larger
// than kMaxKeptListBytes. exists is set. Empty, or the failure.
std::string ReadListOnDisk(RecordFile& list, std::int32_t record, bool whole, ListOnDisk& disk);

// Makes the writes on the open list, in order, each synced before the
// next; between, where given, is called between two writes once the first
// is durable. Empty, or the failure; written counts the writes made durable.
std::string WriteInPlace(RecordFile& list, const std::vector<ListWrite>& writes, std::size_t& written,
                         const std::function<void()>& between = {});

enum class MadeAgain {
  Made,       // the file is back under name, durably
  NameTaken,  // a file has the name by now: nothing was replaced, the temporary file is gone
  Replaced,   // the name was given, and another program put another file there at once
  Failed,     // see the failure; where the link was made the file is there under name
};

struct MakeAgainResult {
  MadeAgain outcome = MadeAgain::Failed;
  // Failed: why. Made: what went wrong that does not undo it (the
  // temporary name that could not be deleted); empty when nothing did.
  std::string failure;
  FileIdentity identity;  // Made: the file's
};

// What to make again, and where.
struct ListToMake {
  std::string_view bytes;
  ExactMode mode;         // the removed list's permission bits, owner and group
  std::string name;       // in the current directory
  std::string temporary;  // TemporaryListName's
};

// A temporary name for making `name` again: name, ".undo-", 16 random hex
// digits. Empty when the system gives no random bytes.
std::string TemporaryListName(const std::string& name);
// Whether text is a name TemporaryListName(name) can give (for removing
// one a killed undo left, named by the journal).
bool IsTemporaryListName(std::string_view text, const std::string& name);

// Makes the file again in the current directory.
MakeAgainResult MakeListAgain(FileSystem& files, const ListToMake& list);

}  // namespace dbdel
