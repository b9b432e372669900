// What the list core tells a recorder of a removal (the journal of
// removals): what it is about to write, once the checks before the write
// have passed and before the first write to DBList, and how it ended. The
// core knows nothing of where or how the recorder keeps it.
//
// The order, for one removal: Removing, then at most one of Done or
// Failed. Done: the record is removed (made durable), whatever became of
// the close; erased says the file was deleted. Failed: nothing was written
// to DBList, because a signal came first, the record's write failed before
// changing it, or the file written was no longer DBList (another program
// put another file under the name meanwhile). Neither: the run stopped where the file alone can tell what was
// written (a write that failed after changing the record).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dblist/database_entry.h"
#include "pc/file_system.h"

namespace dbdel {

// A removal as it is about to be written.
struct PlannedRemoval {
  std::int32_t record = 0;
  EntryBytes before{};  // the record as loaded (and checked)
  EntryBytes after{};   // what the removal writes into it
  EntryBytes header{};  // the header record as read at the open
  // The entry was the only one in use at the load, so the erase may follow.
  bool only_entry = false;
  FileIdentity identity;          // DBList's device and inode
  std::uint32_t permissions = 0;  // DBList's permission bits
  std::uint32_t owner = 0;        // DBList's owner and group, for an undo to give back
  std::uint32_t group = 0;
  // only_entry: the whole file's bytes, when it is no larger than the
  // recorder's KeptListLimit; otherwise none.
  std::optional<std::string> list;
};

class RemovalRecorder {
 public:
  virtual ~RemovalRecorder() = default;
  // Whether it keeps anything. One that does not is told nothing, and the
  // core gathers nothing for it: no status of DBList, no read of the whole
  // file, no read of the record after a failed write.
  virtual bool Keeps() const = 0;
  // The largest DBList whose bytes a removal of its only entry keeps.
  virtual std::uint64_t KeptListLimit() const = 0;
  // The removal about to be written; false stops it, with nothing written.
  virtual bool Removing(const PlannedRemoval& removal) = 0;
  // The record is removed; erased: DBList was deleted after it.
  virtual void Done(bool erased) = 0;
  // Nothing was written; reason in plain words.
  virtual void Failed(std::string_view reason) = 0;
};

// The recorder of a run without a journal: it keeps nothing.
class NoRemovalRecorder final : public RemovalRecorder {
 public:
  bool Keeps() const override { return false; }
  std::uint64_t KeptListLimit() const override { return 0; }
  bool Removing(const PlannedRemoval& /*removal*/) override { return true; }
  void Done(bool /*erased*/) override {}
  void Failed(std::string_view /*reason*/) override {}
};

}  // namespace dbdel
