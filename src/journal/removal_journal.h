// The journal's record of one removal: the list core's recorder
// (dblist/removal_recorder.h) that writes the removal's line to the journal
// (journal_file.h) before the first write to DBList, and its outcome line
// after.
//
// The removal line (journal_event.h) gets its id from the time, the process
// id and a counter; its time is UTC; its user is the name of the real user
// id's passwd entry, or the id in decimal where there is none; its dir is
// the data directory's real path, learnt from "." (the program has entered
// DIR). All of it is learnt only when a removal is about to be written: a
// run that removes nothing, --dry-run among them, never looks at the
// journal.
//
// What a journal that cannot be written does depends on the front end: the
// script mode removes nothing unrecorded (Required: Removing answers
// false), the screen goes on as its screens say (GoOn) and is told why
// afterwards. An outcome line that cannot be written stops nothing: the
// removal line without it reads as a run that was cut off, which the file
// itself then tells; for that reason it is appended without a sync of its
// own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "clock/system_clock.h"
#include "dblist/removal_recorder.h"
#include "journal/journal_file.h"
#include "journal/journal_place.h"
#include "pc/file_system.h"

namespace dbdel {

// The name of the real user id's passwd entry, or the id in decimal.
std::string RealUserName();

// Whether a removal may go on when its line cannot be written.
enum class JournalNeed {
  Required,  // no: nothing is removed unrecorded
  GoOn,      // yes: the removal goes on, unrecorded
};

class RemovalJournal final : public RemovalRecorder {
 public:
  // place: where the journal is, or why there is none.
  RemovalJournal(FileSystem& files, JournalPlace place, JournalNeed need, WallTime (*clock)() = SystemWallTime);

  // How long the journal's lock is waited for while another program holds
  // it (as long as it takes, unless set).
  void SetLockWait(JournalWait wait) { wait_ = std::move(wait); }

  bool Keeps() const override { return true; }
  std::uint64_t KeptListLimit() const override;
  bool Removing(const PlannedRemoval& removal) override;
  void Done(bool erased) override;
  void Failed(std::string_view reason) override;

  // Why the removal's line could not be written; empty when it was, or when
  // no removal was about to be written.
  const std::string& failure() const { return failure_; }
  // Why its outcome line could not be written; empty when it was or when none was due.
  const std::string& outcome_failure() const { return outcome_failure_; }

 private:
  void Outcome(const std::string& line);

  FileSystem& files_;
  JournalPlace place_;
  JournalNeed need_;
  WallTime (*clock_)();
  JournalWait wait_;
  FileIdentity list_;  // DBList's, which the journal must not be
  std::string id_;     // of the removal recorded; empty while none is
  std::string failure_;
  std::string outcome_failure_;
};

}  // namespace dbdel
