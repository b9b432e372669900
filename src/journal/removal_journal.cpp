// The journal's record of a removal; see removal_journal.h.
#include "journal/removal_journal.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "journal/journal_event.h"
#include "journal/journal_file.h"
#include "text/printable_text.h"

namespace dbdel {
namespace {

// The removals this process has recorded, for their ids.
std::atomic<std::uint64_t> removals_recorded{0};

}  // namespace

std::string RealUserName() {
  const uid_t uid = ::getuid();
  // sysconf answers -1 when it has no figure, which gives the 16384-byte start below.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // Doubles the buffer only while the entry does not fit; any other error ends the loop. From
  // 16384 bytes, six doublings reach 1 MiB, where it gives up.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  // found stays null both when there is no entry and when the lookup failed, so both end in the
  // decimal id.
  if (found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') return found->pw_name;
  return std::to_string(uid);
}

RemovalJournal::RemovalJournal(FileSystem& files, JournalPlace place, JournalNeed need, WallTime (*clock)())
    : files_(files), place_(std::move(place)), need_(need), clock_(clock) {}

std::uint64_t RemovalJournal::KeptListLimit() const { return kMaxKeptListBytes; }

bool RemovalJournal::Removing(const PlannedRemoval& removal) {
  id_.clear();
  const bool go_on = need_ == JournalNeed::GoOn;
  if (place_.path.empty()) {
    failure_ = place_.reason;
    return go_on;
  }
  RemovalEvent event;
  if (const int error = files_.RealPath(".", event.dir); error != 0) {
    failure_ = std::string("cannot learn the data directory's real path: ") + std::strerror(error);
    return go_on;
  }
  const WallTime now = clock_();
  event.id = MakeEventId(now.seconds, now.nanoseconds, ::getpid(), removals_recorded.fetch_add(1));
  event.time = now.seconds;
  event.user = RealUserName();
  event.dev = removal.identity.device;
  event.ino = removal.identity.inode;
  event.mode = removal.permissions & 07777;
  event.uid = removal.owner;
  event.gid = removal.group;
  event.record = removal.record;
  event.before = removal.before;
  event.after = removal.after;
  event.header = removal.header;
  event.only_entry = removal.only_entry;
  event.list = removal.list;
  list_ = removal.identity;
  const JournalAppend append =
      AppendJournalLine(files_, place_.path, JournalLine(event), LineSync::Durable, wait_, &list_);
  failure_ = append.failure;
  if (append.appended) id_ = std::move(event.id);
  if (failure_.empty()) return true;
  // A line written but not made durable is told its end like any other:
  // failed where nothing is removed, else what the removal came to.
  if (!go_on) Failed("the removal's line could not be made durable");
  return go_on;
}

void RemovalJournal::Done(bool erased) {
  if (!id_.empty()) Outcome(JournalLine(DoneEvent{id_, erased}));
}

void RemovalJournal::Failed(std::string_view reason) {
  if (!id_.empty()) Outcome(JournalLine(FailedEvent{id_, std::string(reason)}));
}

void RemovalJournal::Outcome(const std::string& line) {
  // Not synced: a lost outcome line reads as a removal cut off, which the
  // file itself then tells, so a sync would buy nothing but time.
  outcome_failure_ = AppendJournalLine(files_, place_.path, line, LineSync::Later, wait_, &list_).failure;
  id_.clear();  // one outcome a removal
}

}  // namespace dbdel
