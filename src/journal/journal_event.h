// The journal of removals' events and their lines.
//
// The journal is JSON Lines in UTF-8: one object a line, appended, never
// rewritten. Texts from outside (the user, the directory, a reason) are
// bytes, written by AppendJsonString (text/json_text.h), so they come back
// exactly. The events, each a line of its own, in the order written:
//
//   {"event": "removal", "id": ID, "time": "2026-12-25T05:12:00Z", "user": USER,
//    "dir": DIR, "dev": N, "ino": N, "mode": "0644", "uid": N, "gid": N,
//    "record": N, "before": HEX30, "after": HEX30, "header": HEX30,
//    "only_entry": BOOL, "list": BASE64 or null}
//   {"event": "done", "id": ID, "erased": BOOL}
//   {"event": "failed", "id": ID, "reason": TEXT}
//   {"event": "undo", "id": ID, "time": TIME, "user": USER, "temporary": NAME or null}
//   {"event": "undone", "id": ID, "dev": N, "ino": N}
//   {"event": "undo_failed", "id": ID, "reason": TEXT, "outcome": OUTCOME}
//
// A removal is written before the first write to DBList: record is the
// entry's record, before and after its 15 bytes (lower-case hex) as loaded
// and as written, header the header record as read at the open, dev, ino
// and mode DBList's (mode as four octal digits), dir the data directory's
// real path, time UTC. only_entry says the entry was the only one in use,
// so that the erase may follow; list then holds the whole file before the
// removal (base64) when it is at most kMaxKeptListBytes, and is null
// otherwise. uid and gid are DBList's owner and group (lines written
// before they were recorded have neither). done and failed are its outcome.
//
// An undo names the removal it takes back by its id. Its undo line is
// written before its first write to DBList, temporary the name of the file
// it makes again (null when it writes in place); undone, after its writes,
// gives DBList's device and inode then (the file made again has new ones),
// and undo_failed tells an undo that stopped with DBList as the removal
// left it, outcome the removal's outcome before it ("done", "erased" or
// "cut off"). An undo line without temporary is one written after its
// writes, as the undo did before it wrote a line first: the undo is done.
//
// A line is damaged when it is not such an object: not JSON of the reader's
// form (text/json_reader.h), an unknown event, or a field missing, of the
// wrong type or out of range: a time not of the form above, dev or ino
// negative or beyond 64 bits, a mode not four octal digits, a record below
// 1 or above 2^31 - 1, hex not of 30 digits, a list that is not base64 of
// 15 bytes (the header record) to kMaxKeptListBytes, or a list that is not
// null where only_entry is false. Members of other names are passed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dblist/database_entry.h"
#include "text/json_reader.h"

namespace dbdel {

// The largest DBList whose bytes a removal line keeps.
inline constexpr std::size_t kMaxKeptListBytes = 1 << 20;
// The largest record number (2^31 - 1).
inline constexpr std::int64_t kMaxJournalRecord = 0x7FFFFFFF;

struct RemovalEvent {
  std::string id;
  std::int64_t time = 0;  // UTC, seconds since 1970-01-01
  std::string user;
  std::string dir;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint32_t mode = 0;            // the permission bits, 0 to 07777
  std::optional<std::uint32_t> uid;  // DBList's owner; none in older lines
  std::optional<std::uint32_t> gid;  // DBList's group; none in older lines
  std::int32_t record = 0;
  EntryBytes before{};
  EntryBytes after{};
  EntryBytes header{};
  bool only_entry = false;
  std::optional<std::string> list;  // the file's bytes before the removal
};

struct DoneEvent {
  std::string id;
  bool erased = false;
};

struct FailedEvent {
  std::string id;
  std::string reason;
};

// An undo line without temporary: one written after the undo's writes.
struct UndoEvent {
  std::string id;  // the removal's
  std::int64_t time = 0;
  std::string user;
};

// An undo line with temporary: one written before the undo's writes.
struct UndoBegunEvent {
  std::string id;  // the removal's
  std::int64_t time = 0;
  std::string user;
  std::string temporary;  // the name of the file it makes again; empty when it writes in place
};

struct UndoneEvent {
  std::string id;  // the removal's
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

struct UndoFailedEvent {
  std::string id;  // the removal's
  std::string reason;
  std::string outcome;  // the removal's before the undo: "done", "erased" or "cut off"
};

using JournalEvent =
    std::variant<RemovalEvent, DoneEvent, FailedEvent, UndoEvent, UndoBegunEvent, UndoneEvent, UndoFailedEvent>;

// The event's line, its line end included.
std::string JournalLine(const JournalEvent& event);
// The event's id: a removal's own, or that of the removal it follows.
const std::string& EventId(const JournalEvent& event);

// What the legible start of a damaged line says: the members read whole
// before its fault (json_reader.h), for the undo to judge what the line may
// have been. Views into the reader, good until its next Read.
struct DamagedLineClue {
  bool blank = false;    // nothing but whitespace: no event at all
  bool cut_off = false;  // the start of an object, ended before it closes: an append cut short
  std::optional<std::string_view> event;
  std::optional<std::string_view> dir;
  std::optional<std::int64_t> record;  // an integer that fits 64 bits
};

// Reads lines one at a time, keeping its buffers from one line to the next.
class JournalLineReader {
 public:
  // What a removal's line written by JournalLine shows before it is read:
  // its id and dir as the line has them, where both (and the user before
  // the dir) are plain text (no escape, well-formed UTF-8), so that a line
  // of another directory can be passed over without reading it whole.
  // Nothing for any other line.
  struct Glance {
    std::string_view id;
    std::string_view dir;
  };
  static std::optional<Glance> GlanceAtRemoval(std::string_view line);
  // A done line exactly as JournalLine writes it, with a plain id: what
  // Read would make of it, without the JSON reader.
  struct DoneGlance {
    std::string_view id;
    bool erased = false;
  };
  static std::optional<DoneGlance> GlanceAtDone(std::string_view line);
  // The JSON text of dir as a removal's line has it, for comparing with a glance.
  static std::string DirText(std::string_view dir);

  // The line's event (without its line end), or nothing when it is damaged.
  std::optional<JournalEvent> Read(std::string_view line);
  // After a Read that gave nothing: what its legible part says. The line
  // given to Read must still be there.
  DamagedLineClue Clue() const;

 private:
  std::string_view line_;
  bool json_read_ = false;  // the line was JSON of the reader's form
  JsonObjectReader json_;
};

// A time's parts, as a calendar shows them.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The UTC calendar time of seconds since 1970-01-01.
CivilTime UtcCivilTime(std::int64_t unix_seconds);
// Appends the time as "YYYY-MM-DD", separator, "HH:MM:SS".
void AppendCivilTime(std::string& out, const CivilTime& time, char separator);
// The journal's form of a UTC time: "2026-12-25T05:12:00Z".
std::string UtcTimeText(std::int64_t unix_seconds);
// Appends UtcTimeText(unix_seconds).
void AppendUtcTime(std::string& out, std::int64_t unix_seconds);
// The seconds of a time in that form, years 0000 to 9999; nothing when the
// text is not exactly that form or names no such moment.
std::optional<std::int64_t> ReadUtcTime(std::string_view text);

// A removal's id: the time, the process id and a counter of the process's
// removals, which no two removals share.
std::string MakeEventId(std::int64_t unix_seconds, std::uint32_t nanoseconds, std::int64_t process_id,
                        std::uint64_t counter);

}  // namespace dbdel
